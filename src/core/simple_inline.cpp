#include "core/simple_inline.hpp"

#include "core/chars.hpp"
#include "core/utf8.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

namespace mirefold::core {

namespace {

// Elements whose start tag opens them at the insertion point and whose own end tag, met while
// they are the current node, closes exactly them. Index 0 is the one void element.
constexpr std::array<std::string_view, 14> ELEMENTS = {"br", "a", "b", "i", "u", "s", "em", "strong", "code",
    "sub", "sup", "span", "del", "strike"};
constexpr std::uint8_t BR = 0;
constexpr std::uint8_t ANCHOR = 1;
constexpr std::size_t MAX_DEPTH = 32;
constexpr std::size_t MAX_ATTRIBUTES = 16;
constexpr std::size_t MAX_REFERENCE_DIGITS = 7;

std::optional<std::uint8_t> element_index(std::string_view name)
{
    for (std::size_t i = 0; i < ELEMENTS.size(); ++i)
        if (ELEMENTS[i] == name)
            return static_cast<std::uint8_t>(i);
    return std::nullopt;
}

bool is_lower_alnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool is_tag_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

// Bytes of kept characters from `pos`, stopping at `stop` or '&'; npos when a character that is not
// kept comes first. Eight bytes go at a time while all are printable ASCII and none stops the run,
// which is most of a passage's text.
std::size_t kept_run_end(std::string_view text, std::size_t pos, char stop)
{
    while (pos < text.size()) {
        if (pos + 8 <= text.size()) {
            std::uint64_t v = 0;
            std::memcpy(&v, text.data() + pos, 8);
            if (((v & swar::TOPS) | swar::bytes_below(v, 0x20) | swar::bytes_equal(v, 0x7F) | swar::bytes_equal(v, stop)
                    | swar::bytes_equal(v, '&'))
                == 0) {
                pos += 8;
                continue;
            }
        }
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (byte < 0x80) {
            if (byte == static_cast<unsigned char>(stop) || byte == '&')
                return pos;
            if (!is_kept_html_char(byte))
                return std::string_view::npos;
            ++pos;
            continue;
        }
        if (!is_kept_html_char(decode_utf8(text, pos)))
            return std::string_view::npos;
    }
    return pos;
}

struct NamedReference {
    std::string_view name;
    std::string_view text;
};

// References written with their semicolon: no longer name starts with one of these and a
// semicolon, so the parser's longest match is the whole reference.
constexpr std::array<NamedReference, 6> NAMED = {{{"amp;", "&"}, {"lt;", "<"}, {"gt;", ">"}, {"quot;", "\""},
    {"apos;", "'"}, {"nbsp;", "\xC2\xA0"}}};

int digit_value(char c, bool hex)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}

const InlineAttribute* InlinePiece::attribute(std::string_view name) const
{
    for (const InlineAttribute& a : attributes)
        if (a.name == name)
            return &a;
    return nullptr;
}

bool SimpleInlineReader::fail()
{
    failed_ = true;
    return false;
}

bool SimpleInlineReader::next(InlinePiece& piece)
{
    if (failed_)
        return false;
    if (pos_ >= html_.size())
        return open_.empty() ? false : fail();
    piece.attributes = {};
    const char c = html_[pos_];
    if (c == '<')
        return read_tag(piece);
    if (c == '&')
        return read_reference(piece);
    const std::size_t end = kept_run_end(html_, pos_, '<');
    if (end == std::string_view::npos)
        return fail();
    piece.kind = InlinePiece::Kind::Text;
    piece.text = html_.substr(pos_, end - pos_);
    pos_ = end;
    return true;
}

bool SimpleInlineReader::read_reference(InlinePiece& piece)
{
    const std::string_view rest = html_.substr(pos_ + 1);
    piece.kind = InlinePiece::Kind::Text;
    for (const NamedReference& named : NAMED)
        if (rest.starts_with(named.name)) {
            piece.text = named.text;
            pos_ += 1 + named.name.size();
            return true;
        }
    if (!rest.starts_with('#'))
        return fail();
    std::size_t at = 1;
    const bool hex = at < rest.size() && (rest[at] == 'x' || rest[at] == 'X');
    if (hex)
        ++at;
    const std::size_t digits_start = at;
    char32_t value = 0;
    while (at < rest.size() && at - digits_start < MAX_REFERENCE_DIGITS && digit_value(rest[at], hex) >= 0)
        value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit_value(rest[at++], hex));
    if (at == digits_start || at >= rest.size() || rest[at] != ';' || !is_kept_html_char(value))
        return fail();
    std::string encoded;
    append_utf8(encoded, value);
    std::copy(encoded.begin(), encoded.end(), decoded_);
    piece.text = std::string_view(decoded_, encoded.size());
    pos_ += 1 + at + 1;
    return true;
}

bool SimpleInlineReader::read_tag(InlinePiece& piece)
{
    std::size_t at = pos_ + 1;
    const bool closing = at < html_.size() && html_[at] == '/';
    if (closing)
        ++at;
    const std::size_t name_start = at;
    while (at < html_.size() && is_lower_alnum(html_[at]))
        ++at;
    const auto index = element_index(html_.substr(name_start, at - name_start));
    if (!index || at >= html_.size())
        return fail();
    piece.text = ELEMENTS[*index];
    if (closing) {
        if (html_[at] != '>' || open_.empty() || open_.back() != *index)
            return fail();
        open_.pop_back();
        piece.kind = InlinePiece::Kind::End;
        pos_ = at + 1;
        return true;
    }
    if (*index == ANCHOR && std::ranges::find(open_, ANCHOR) != open_.end())
        return fail();
    pos_ = at;
    if (!read_attributes(*index == BR))
        return fail();
    if (*index != BR) {
        if (open_.size() >= MAX_DEPTH)
            return fail();
        open_.push_back(*index);
    }
    piece.kind = InlinePiece::Kind::Start;
    piece.attributes = attributes_;
    return true;
}

// From just after the tag name to just after its ">": white-space-separated attributes, each a
// name of lower-case letters, digits, "-" and "_" (a letter first) with no value, a quoted value
// or an unquoted one of plain characters; "/" before the ">" only on a void element.
bool SimpleInlineReader::read_attributes(bool void_element)
{
    attributes_.clear();
    auto at_end = [&] { return pos_ >= html_.size(); };
    while (true) {
        const std::size_t before_space = pos_;
        while (!at_end() && is_tag_space(html_[pos_]))
            ++pos_;
        if (at_end())
            return false;
        if (html_[pos_] == '>') {
            ++pos_;
            return true;
        }
        if (html_[pos_] == '/')
            return void_element && pos_ + 1 < html_.size() && html_[pos_ + 1] == '>' && (pos_ += 2, true);
        if (pos_ == before_space || attributes_.size() >= MAX_ATTRIBUTES)
            return false;
        const std::size_t name_start = pos_;
        if (html_[pos_] < 'a' || html_[pos_] > 'z')
            return false;
        while (!at_end() && (is_lower_alnum(html_[pos_]) || html_[pos_] == '-' || html_[pos_] == '_'))
            ++pos_;
        const std::string_view name = html_.substr(name_start, pos_ - name_start);
        for (const InlineAttribute& a : attributes_)
            if (a.name == name)
                return false;
        std::size_t after_name = pos_;
        while (!at_end() && is_tag_space(html_[pos_]))
            ++pos_;
        if (at_end())
            return false;
        if (html_[pos_] != '=') {
            // No value: what follows must start the next attribute or end the tag.
            const char next = html_[after_name];
            if (!is_tag_space(next) && next != '>' && next != '/')
                return false;
            attributes_.push_back({name, {}});
            pos_ = after_name;
            continue;
        }
        ++pos_;
        while (!at_end() && is_tag_space(html_[pos_]))
            ++pos_;
        if (at_end())
            return false;
        const char quote = html_[pos_];
        std::size_t value_start = pos_;
        std::size_t value_end = 0;
        if (quote == '"' || quote == '\'') {
            value_start = pos_ + 1;
            value_end = kept_run_end(html_, value_start, quote);
            if (value_end == std::string_view::npos || value_end >= html_.size() || html_[value_end] != quote)
                return false;
            pos_ = value_end + 1;
            // A quoted value must be followed by white space, "/" or ">".
            if (at_end() || (!is_tag_space(html_[pos_]) && html_[pos_] != '>' && html_[pos_] != '/'))
                return false;
        } else {
            value_end = value_start;
            while (value_end < html_.size()) {
                const char b = html_[value_end];
                if (is_tag_space(b) || b == '>')
                    break;
                if (static_cast<unsigned char>(b) < 0x21 || static_cast<unsigned char>(b) > 0x7E || b == '"' || b == '\''
                    || b == '<' || b == '=' || b == '`' || b == '&' || b == '/')
                    return false;
                ++value_end;
            }
            if (value_end == value_start)
                return false;
            pos_ = value_end;
        }
        attributes_.push_back({name, html_.substr(value_start, value_end - value_start)});
    }
}

void InlinePlainText::take(const InlinePiece& piece)
{
    switch (piece.kind) {
    case InlinePiece::Kind::Text:
        if (skipped_ > 0)
            return;
        if (line_ended_ && !line_has_text_)
            out_ += '\n';
        out_ += piece.text;
        line_has_text_ = true;
        return;
    case InlinePiece::Kind::End:
        if (skipped_ > 0)
            --skipped_;
        return;
    case InlinePiece::Kind::Start:
        // A br has no End piece: inside a skipped element it counts for nothing, and one with a
        // note id is itself left out rather than breaking the line.
        if (piece.text == "br") {
            if (skipped_ == 0 && !piece.attribute("data-note-id"))
                end_line();
        } else if (skipped_ > 0 || piece.attribute("data-note-id")) {
            ++skipped_;
        }
        return;
    }
}

void InlinePlainText::end_line()
{
    // Lines without text give nothing, so only a line that holds text is separated from the next.
    if (line_has_text_) {
        line_ended_ = true;
        line_has_text_ = false;
    }
}

bool read_inline_plain_text(std::string_view html, InlinePlainText& plain)
{
    SimpleInlineReader reader(html);
    InlinePiece piece;
    while (reader.next(piece))
        plain.take(piece);
    return !reader.failed();
}

}
