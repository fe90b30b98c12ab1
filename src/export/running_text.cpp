/*
 * Fills the placeholders of running headers and footers, either as plain text for one known page
 * or as a CSS value in which the page number stays a counter. Both routes first put in project,
 * section and author and leave "{page}" to the end, because only that step differs between them.
 * The CSS route cuts the filled text at each "{page}" and quotes the pieces, so escaping happens
 * after the values are in.
 */
#include "export/running_text.hpp"

#include "core/utf8.hpp"

#include <fmt/format.h>

namespace mirefold::exporter {

namespace {

// Reads `value` as a pattern: a project titled "US$$" comes out as "US$", while "Cost $5" is
// unchanged. `text` is the searched text, not the output so far, so the parts before and after the
// match never show earlier replacements.
void append_replacement(std::string& out, std::string_view text, std::size_t at, std::size_t length,
    std::string_view value)
{
    for (std::size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        // A "$" at the very end has no partner and stands for itself; the test also keeps the read
        // of the next character in range.
        if (c != '$' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        char next = value[i + 1];
        switch (next) {
        case '$': out += '$'; break;
        case '&': out += text.substr(at, length); break;
        case '`': out += text.substr(0, at); break;
        case '\'': out += text.substr(at + length); break;
        default: out += '$'; out += next; break;
        }
        ++i;
    }
}

// Each pass searches the result of the one before, so the order counts: a "{section}" inside the
// project title is filled in too. Without a layout the author becomes empty text.
std::string expand_without_page(std::string_view template_text, const ExportDocument& document,
    const ExportedDocument& exported, const std::optional<core::PublicationLayout>& layout)
{
    std::string text = replace_placeholder(template_text, "{project}", document.title);
    text = replace_placeholder(text, "{section}", exported.section);
    return replace_placeholder(text, "{author}", layout ? std::string_view(layout->author) : std::string_view());
}

}

std::string replace_placeholder(std::string_view text, std::string_view placeholder, std::string_view value)
{
    std::string out;
    if (placeholder.empty()) {
        // Matches before every character and once at the end, as an empty pattern does.
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t start = pos;
            // Moves `pos` past one whole character, so a value never lands inside a multi-byte
            // one: "ab" with "-" gives "-a-b-".
            core::decode_utf8(text, pos);
            append_replacement(out, text, start, 0, value);
            out += text.substr(start, pos - start);
        }
        append_replacement(out, text, text.size(), 0, value);
        return out;
    }
    std::size_t from = 0;
    while (true) {
        std::size_t at = text.find(placeholder, from);
        if (at == std::string_view::npos)
            break;
        out += text.substr(from, at - from);
        append_replacement(out, text, at, placeholder.size(), value);
        // The search goes on after the match in the source text, so an inserted value that
        // contains the placeholder is not expanded again.
        from = at + placeholder.size();
    }
    out += text.substr(from);
    return out;
}

std::string expand_page_text(const std::optional<std::string>& template_text, const ExportDocument& document,
    const ExportedDocument& exported, const std::optional<core::PublicationLayout>& layout,
    std::uint64_t page_number)
{
    std::string text = expand_without_page(template_text ? *template_text : std::string(), document, exported, layout);
    return replace_placeholder(text, "{page}", std::to_string(page_number));
}

std::string expand_page_placeholders(std::string_view template_text, const ExportDocument& document,
    const ExportedDocument& exported, const core::PublicationLayout& layout)
{
    std::string text = expand_without_page(template_text, document, exported, layout);
    constexpr std::string_view PAGE = "{page}";
    std::string out;
    std::size_t from = 0;
    while (true) {
        std::size_t at = text.find(PAGE, from);
        // The piece after the last "{page}" is written even when empty: "- {page} -" gives "- "
        // counter(page) " -", and "{page}" alone gives "" counter(page) "".
        out += css_string(std::string_view(text).substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos)
            break;
        out += " counter(page) ";
        from = at + PAGE.size();
    }
    return out;
}

std::string css_string(std::string_view text)
{
    std::string out = "\"";
    // Bytes are taken as unsigned so that those of multi-byte characters, 0x80 and above, fail the
    // control character test and pass through unchanged.
    for (unsigned char c : text) {
        if (c == '"') {
            out += "\\\"";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == 0) {
            // CSS cannot carry NUL; it reads U+FFFD in its place.
            out += "\\fffd ";
        } else if (c < 0x20) {
            // The space ends the hex escape; without it a following hex digit would be read as
            // part of it. A line feed before "b" becomes "\a b", not "\ab".
            out += fmt::format("\\{:x} ", c);
        } else if (c == '<') {
            // Angle brackets are escaped so that the text cannot form a closing style tag when the
            // CSS stands inside HTML.
            out += "\\3c ";
        } else if (c == '>') {
            out += "\\3e ";
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
    return out;
}

}
