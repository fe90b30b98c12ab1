#pragma once

// Character classes and trimming for UTF-8 text: ASCII classes that are safe on single bytes, and the Unicode
// ones.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/utf8.hpp"

namespace mirefold::core {

// ASCII classes by ASCII rules only: a byte or code point outside ASCII is never in them, so these
// are safe on single bytes of UTF-8 text.
constexpr bool is_ascii_digit(char32_t c)
{
    return c >= '0' && c <= '9';
}

constexpr bool is_ascii_upper(char32_t c)
{
    return c >= 'A' && c <= 'Z';
}

constexpr bool is_ascii_letter(char32_t c)
{
    return is_ascii_upper(c) || (c >= 'a' && c <= 'z');
}

constexpr bool is_ascii_alnum(char32_t c)
{
    return is_ascii_letter(c) || is_ascii_digit(c);
}

constexpr bool is_lower_hex_digit(char32_t c)
{
    return is_ascii_digit(c) || (c >= 'a' && c <= 'f');
}

// A SHA-256 digest as stored: exactly 64 characters of 0-9 and a-f.
constexpr bool is_lower_hex64(std::string_view text)
{
    if (text.size() != 64)
        return false;
    for (char c : text)
        if (!is_lower_hex_digit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Whether every byte of the text is ASCII, the case most text is in and that can skip Unicode rules.
constexpr bool is_ascii(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Tests on eight bytes at a time: each gives the high bit of every byte of a word that passes, and
// no other bit, exactly (no carry or borrow crosses from one byte to the next).
namespace swar {

inline constexpr std::uint64_t ONES = 0x0101010101010101ULL;
inline constexpr std::uint64_t TOPS = 0x80 * ONES;

constexpr std::uint64_t repeated(char c) { return ONES * static_cast<unsigned char>(c); }

constexpr std::uint64_t zero_bytes(std::uint64_t v) { return ~(((v & ~TOPS) + ~TOPS) | v | ~TOPS); }

constexpr std::uint64_t bytes_equal(std::uint64_t v, char c) { return zero_bytes(v ^ repeated(c)); }

// Bytes below N, for N up to 0x80: a byte's low seven bits plus 0x80 - N reach its high bit
// exactly when they are N or more.
constexpr std::uint64_t bytes_below(std::uint64_t v, unsigned char n)
{
    return ~((v & ~TOPS) + (0x80 - n) * ONES) & ~v & TOPS;
}

}

constexpr char ascii_lower(char c)
{
    return is_ascii_upper(static_cast<unsigned char>(c)) ? static_cast<char>(c - 'A' + 'a') : c;
}

// Refills `out` with the text, ASCII capitals made small and every other byte as it is. Eight
// bytes go at a time: a capital is a byte below 0x80 from 'A' to 'Z', found by adding to each byte's
// low seven bits what carries exactly those into the top bit, and made small by setting 0x20.
inline void ascii_lower_into(std::string_view text, std::string& out)
{
    out.resize(text.size());
    const char* src = text.data();
    char* dst = out.data();
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t tops = 0x80 * ones;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t v = 0;
        std::memcpy(&v, src + i, 8);
        const std::uint64_t low = v & ~tops;
        const std::uint64_t from_a = low + (0x80 - 'A') * ones;
        const std::uint64_t past_z = low + (0x80 - 'Z' - 1) * ones;
        const std::uint64_t capitals = from_a & ~past_z & ~v & tops;
        v |= capitals >> 2;
        std::memcpy(dst + i, &v, 8);
    }
    for (; i < text.size(); ++i)
        dst[i] = ascii_lower(src[i]);
}

inline std::string ascii_lower(std::string_view text)
{
    std::string out;
    ascii_lower_into(text, out);
    return out;
}

// The Unicode White_Space property.
bool is_unicode_white_space(char32_t c);

// The text without its leading (trailing) characters for which `pred` holds, read as UTF-8.
template<class Pred>
std::string_view trim_start_by(std::string_view text, Pred pred)
{
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t next = start;
        if (!pred(decode_utf8(text, next)))
            break;
        start = next;
    }
    return text.substr(start);
}

template<class Pred>
std::string_view trim_end_by(std::string_view text, Pred pred)
{
    std::size_t end = text.size();
    while (end > 0) {
        const std::size_t prev = floor_char_boundary(text, end - 1);
        std::size_t p = prev;
        if (!pred(decode_utf8(text, p)))
            break;
        end = prev;
    }
    return text.substr(0, end);
}

template<class Pred>
std::string_view trim_by(std::string_view text, Pred pred)
{
    return trim_end_by(trim_start_by(text, pred), pred);
}

std::string_view trim_unicode_white(std::string_view text);

// Space, tab, line feed, vertical tab, form feed and carriage return only.
std::string_view trim_ascii_white(std::string_view text);

}
