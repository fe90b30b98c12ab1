/*
 * Converts between UTF-8 bytes and code points and finds character boundaries. Two readers work by
 * different means: decode_utf8 builds the code point and then checks its range, while
 * well_formed_utf8_length judges the bytes alone. Both accept the same sequences, so a change to
 * one needs its match in the other. Conversion and the validity check run on decode_utf8; counting
 * and boundary search look only at the continuation bits.
 */
#include "core/utf8.hpp"

namespace mirefold::core {

namespace {

bool is_continuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

}

// `pos` must be below text.size(), since the lead byte is read before any bound is checked.
char32_t decode_utf8(std::string_view text, std::size_t& pos)
{
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    int length = 0;
    char32_t cp = 0;
    // Smallest code point that needs this length: C0 AF would give 0x2F, below 0x80, and is
    // refused as overlong.
    char32_t min = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        cp = lead & 0x1F;
        min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        cp = lead & 0x0F;
        min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        cp = lead & 0x07;
        min = 0x10000;
    } else {
        ++pos;
        return 0xFFFD;
    }
    if (pos + length > text.size()) {
        ++pos;
        return 0xFFFD;
    }
    // A failure skips the lead byte alone, so E2 41 42 yields U+FFFD and then still "A" and "B".
    for (int i = 1; i < length; ++i) {
        unsigned char c = byte(pos + i);
        if (!is_continuation(c)) {
            ++pos;
            return 0xFFFD;
        }
        // Six bits join per byte: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return 0xFFFD;
    }
    pos += length;
    return cp;
}

std::size_t utf8_char_length(std::string_view text, std::size_t pos)
{
    std::size_t end = pos;
    decode_utf8(text, end);
    return end - pos;
}

std::u32string to_utf32(std::string_view text)
{
    std::u32string out;
    // Each decode consumes at least one byte, so the byte count bounds the code points.
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();)
        out.push_back(decode_utf8(text, pos));
    return out;
}

void append_utf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::size_t floor_char_boundary(std::string_view text, std::size_t pos)
{
    if (pos >= text.size())
        return text.size();
    while (pos > 0 && is_continuation(static_cast<unsigned char>(text[pos])))
        --pos;
    return pos;
}

std::size_t ceil_char_boundary(std::string_view text, std::size_t pos)
{
    // A `pos` past the end comes back unchanged, whereas floor_char_boundary clamps it to the
    // size.
    while (pos < text.size() && is_continuation(static_cast<unsigned char>(text[pos])))
        ++pos;
    return pos;
}

bool is_valid_utf8(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t start = pos;
        // U+FFFD also stands for malformed bytes, so only its own encoding counts as valid.
        if (decode_utf8(text, pos) == 0xFFFD && text.substr(start, pos - start) != "\xEF\xBF\xBD")
            return false;
    }
    return true;
}

std::size_t well_formed_utf8_length(std::string_view text, std::size_t pos)
{
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 9F BF would be U+07FF, which fits two bytes; ED A0 80 would be the surrogate U+D800.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // F0 90 80 80 is U+10000 and F4 8F BF BF is U+10FFFF, the two ends of the four-byte range.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The length test comes first, so that the second byte exists when it is read.
    if (text.size() - pos < length || byte(pos + 1) < low || byte(pos + 1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(pos + i) < 0x80 || byte(pos + i) > 0xBF)
            return 0;
    return length;
}

std::size_t utf8_char_count(std::string_view text)
{
    std::size_t n = 0;
    for (char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

}
