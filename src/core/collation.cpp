#include "core/collation.hpp"

#include "core/chars.hpp"
#include "core/utf8.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

namespace mirefold::core {

namespace {

bool is_blank_or_control(char32_t c)
{
    if (c <= 0x20 || (c >= 0x7F && c <= 0x9F))
        return true;
    return c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

constexpr std::string_view PUNCTUATION_ORDER = "_-,;:!?.'\"()[]{}@*/\\&#%`^+<=>|~$";

char32_t lower_for_compare(char32_t c)
{
    if (is_ascii_upper(c))
        return c + 32;
    if (c >= 0xC0)
        return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
    return c;
}

// Base letters of the lower-case Latin-1 letters U+00E0 to U+00FF. A zero keeps the letter as it is:
// U+00E6, U+00F0, U+00F8 and U+00FE are letters of their own (as is U+00DF below the range), and
// U+00F7 is no letter.
constexpr std::string_view LATIN1_BASE_LETTERS { "aaaaaa\0ceeeeiiii\0nooooo\0\0uuuuy\0y", 32 };

char32_t fold_accent(char32_t c)
{
    if (c < 0xE0 || c > 0xFF)
        return c;
    const char base = LATIN1_BASE_LETTERS[c - 0xE0];
    return base != '\0' ? static_cast<char32_t>(base) : c;
}

std::pair<int, char32_t> collation_key(char32_t c)
{
    if (is_blank_or_control(c))
        return {0, c};
    if (c < 0x80) {
        if (const auto at = PUNCTUATION_ORDER.find(static_cast<char>(c)); at != std::string_view::npos)
            return {1, static_cast<char32_t>(at)};
        if (is_ascii_digit(c))
            return {2, c};
        if (is_ascii_letter(c))
            return {3, lower_for_compare(c)};
        return {1, c + 100};
    }
    if (c < 0xAA || !u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC))
        return {1, c + 100};
    return {3, fold_accent(lower_for_compare(c))};
}

bool is_upper_for_compare(char32_t c)
{
    if (is_ascii_upper(c))
        return true;
    return c >= 0xC0 && u_isUUppercase(static_cast<UChar32>(c));
}

template<class Key>
int compare_by(const std::u32string& a, const std::u32string& b, Key key)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ka = key(a[i]);
        const auto kb = key(b[i]);
        if (ka < kb)
            return -1;
        if (kb < ka)
            return 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return 0;
}

}

int locale_compare(std::string_view a, std::string_view b)
{
    const std::u32string ca = to_utf32(a);
    const std::u32string cb = to_utf32(b);
    if (int r = compare_by(ca, cb, collation_key); r != 0)
        return r;
    if (int r = compare_by(ca, cb, lower_for_compare); r != 0)
        return r;
    // Lower case sorts first, so an upper-case character weighs more.
    return compare_by(ca, cb, is_upper_for_compare);
}

namespace {

void append_three_bytes(std::string& key, std::uint32_t value)
{
    key.push_back(static_cast<char>(value >> 16));
    key.push_back(static_cast<char>(value >> 8 & 0xFF));
    key.push_back(static_cast<char>(value & 0xFF));
}

}

std::string locale_order_key(std::string_view text)
{
    const std::u32string chars = to_utf32(text);
    std::string key;
    key.reserve(chars.size() * 7 + 3);
    // The first level as class * 2^21 + value, plus one so that its end mark, zero, sorts a text
    // before every longer text it begins. Equal first levels mean equal lengths, so the second and
    // third levels need no end mark.
    for (const char32_t c : chars) {
        const auto [order_class, value] = collation_key(c);
        append_three_bytes(key, (static_cast<std::uint32_t>(order_class) << 21 | static_cast<std::uint32_t>(value)) + 1);
    }
    append_three_bytes(key, 0);
    for (const char32_t c : chars)
        append_three_bytes(key, lower_for_compare(c));
    for (const char32_t c : chars)
        key.push_back(is_upper_for_compare(c) ? '\1' : '\0');
    return key;
}

}
