/*
 * Turns a WindowState into a small bracketed text of `key: value` fields and reads that text back.
 * The writer escapes the one free-form string, and the reader undoes the same escapes while it
 * moves a single cursor forward through the text. Parsing fills a fresh state and gives nothing at
 * the first malformed token, so a caller never gets a half-read one. Fields may come in any order,
 * and a repeated key keeps its last value.
 */
#include "ui/window_state.hpp"

#include <cctype>
#include <charconv>
#include <fmt/format.h>

namespace mirefold::ui {

namespace {

// Only the quote, the backslash and the newline are escaped; other bytes pass as they are, which
// matches what Reader::string undoes. For example, a"b becomes "a\"b".
std::string string_literal(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out.push_back('\\');
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out.push_back(c);
    }
    return out + "\"";
}

struct Reader {
    std::string_view text;
    std::size_t pos = 0;

    void skip_space()
    {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\n' || text[pos] == '\r' || text[pos] == '\t'))
            ++pos;
    }
    // On a mismatch only white space has been passed, so the caller can try another token at the
    // same place.
    bool take(char c)
    {
        skip_space();
        if (pos < text.size() && text[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    std::string_view word()
    {
        skip_space();
        std::size_t start = pos;
        while (pos < text.size() && (std::isalnum(static_cast<unsigned char>(text[pos])) || text[pos] == '_' || text[pos] == '-'))
            ++pos;
        return text.substr(start, pos - start);
    }
    std::optional<std::string> string()
    {
        if (!take('"'))
            return std::nullopt;
        std::string out;
        while (pos < text.size() && text[pos] != '"') {
            char c = text[pos++];
            // Taking the escaped character here keeps an escaped quote from ending the string in
            // the loop's test.
            if (c == '\\' && pos < text.size()) {
                char e = text[pos++];
                out.push_back(e == 'n' ? '\n' : e);
            } else {
                out.push_back(c);
            }
        }
        if (pos >= text.size())
            return std::nullopt;
        ++pos;
        return out;
    }
};

}

std::string window_state_text(const WindowState& s)
{
    return fmt::format("(\n    x: {},\n    y: {},\n    width: {},\n    height: {},\n    maximized: {},\n    interface: {},\n)\n", s.x, s.y, s.width, s.height, s.maximized, string_literal(s.interface_memory));
}

std::optional<WindowState> parse_window_state(std::string_view text)
{
    WindowState state;
    Reader r { text };
    if (!r.take('('))
        return std::nullopt;
    bool seen_size = false;
    // Testing for the bracket first accepts the comma that the writer puts after the last field.
    while (!r.take(')')) {
        std::string_view key = r.word();
        if (key.empty() || !r.take(':'))
            return std::nullopt;
        if (key == "interface") {
            auto value = r.string();
            if (!value)
                return std::nullopt;
            state.interface_memory = std::move(*value);
        } else if (key == "maximized") {
            auto value = r.word();
            if (value != "true" && value != "false")
                return std::nullopt;
            state.maximized = value == "true";
        } else {
            // An unknown key also lands here: its value must be an integer, which is read and then
            // dropped.
            r.skip_space();
            std::size_t start = r.pos;
            if (r.pos < text.size() && text[r.pos] == '-')
                ++r.pos;
            while (r.pos < text.size() && std::isdigit(static_cast<unsigned char>(text[r.pos])))
                ++r.pos;
            int value = 0;
            // A lone minus sign, no digits or a number outside int's range fails here. For 12.5
            // the scan stops at the point, and the missing comma or bracket then refuses the text.
            auto [end, ec] = std::from_chars(text.data() + start, text.data() + r.pos, value);
            if (ec != std::errc {} || end == text.data() + start)
                return std::nullopt;
            if (key == "x")
                state.x = value;
            else if (key == "y")
                state.y = value;
            else if (key == "width")
                state.width = value, seen_size = true;
            else if (key == "height")
                state.height = value;
        }
        if (!r.take(',')) {
            if (!r.take(')'))
                return std::nullopt;
            break;
        }
    }
    // A missing height is still 0 and is refused here, while a missing x or y just stays 0.
    if (!seen_size || state.width <= 0 || state.height <= 0)
        return std::nullopt;
    return state;
}

}
