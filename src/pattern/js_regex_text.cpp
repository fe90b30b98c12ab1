#include <sodium.h>
#include <unicode/uchar.h>

#include <array>
#include <utility>

#include "pattern/js_regex.hpp"
#include "core/utf8.hpp"
#include "platform/hex.hpp"

namespace mirefold::pattern {

namespace {

std::size_t units_of(char32_t cp)
{
    return cp > 0xFFFF ? 2 : 1;
}

}

std::size_t utf8_to_js_index(std::string_view text, std::size_t offset)
{
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < offset && pos < text.size();)
        units += units_of(core::decode_utf8(text, pos));
    return units;
}

std::size_t js_index_to_utf8(std::string_view text, std::size_t start, std::size_t units)
{
    std::size_t pos = start;
    while (units > 0 && pos < text.size()) {
        const std::size_t n = units_of(core::decode_utf8(text, pos));
        units = units > n ? units - n : 0;
    }
    return pos;
}

std::size_t js_step_back(std::string_view text, std::size_t end, std::size_t units)
{
    std::size_t pos = end;
    while (units > 0 && pos > 0) {
        const std::size_t prev = core::floor_char_boundary(text, pos - 1);
        std::size_t p = prev;
        const std::size_t n = units_of(core::decode_utf8(text, p));
        units = units > n ? units - n : 0;
        pos = prev;
    }
    return pos;
}

std::string_view js_substring(std::string_view text, std::size_t start, std::size_t units)
{
    return text.substr(start, js_index_to_utf8(text, start, units) - start);
}

std::optional<std::size_t> find_text_from(std::string_view text, std::string_view needle, std::size_t start)
{
    if (start > text.size())
        return std::nullopt;
    start = core::ceil_char_boundary(text, start);
    const std::size_t at = text.find(needle, start);
    if (at == std::string_view::npos)
        return std::nullopt;
    return at;
}

std::string sha256_hex(std::string_view bytes)
{
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    std::string out;
    platform::hex_encode(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()), out);
    return out;
}

std::string escape_regex_meta(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (std::string_view(".^$*+?()[]{}|\\").find(c) != std::string_view::npos)
            out += '\\';
        out += c;
    }
    return out;
}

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
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    if (c >= 0xC0)
        return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
    return c;
}

char32_t fold_accent(char32_t c)
{
    if (c >= 0xE0 && c <= 0xE5)
        return 'a';
    if (c == 0xE7)
        return 'c';
    if (c >= 0xE8 && c <= 0xEB)
        return 'e';
    if (c >= 0xEC && c <= 0xEF)
        return 'i';
    if (c == 0xF1)
        return 'n';
    if (c >= 0xF2 && c <= 0xF6)
        return 'o';
    if (c >= 0xF9 && c <= 0xFC)
        return 'u';
    if (c == 0xFD || c == 0xFF)
        return 'y';
    return c;
}

std::pair<int, char32_t> collation_key(char32_t c)
{
    if (is_blank_or_control(c))
        return {0, c};
    if (c < 0x80) {
        if (const auto at = PUNCTUATION_ORDER.find(static_cast<char>(c)); at != std::string_view::npos)
            return {1, static_cast<char32_t>(at)};
        if (c >= '0' && c <= '9')
            return {2, c};
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            return {3, lower_for_compare(c)};
        return {1, c + 100};
    }
    if (c < 0xAA || !u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC))
        return {1, c + 100};
    return {3, fold_accent(lower_for_compare(c))};
}

bool is_upper_for_compare(char32_t c)
{
    if (c >= 'A' && c <= 'Z')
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

int js_locale_compare(std::string_view a, std::string_view b)
{
    const std::u32string ca = core::to_utf32(a);
    const std::u32string cb = core::to_utf32(b);
    if (int r = compare_by(ca, cb, collation_key); r != 0)
        return r;
    if (int r = compare_by(ca, cb, lower_for_compare); r != 0)
        return r;
    // Lower case sorts first, so an upper-case character weighs more.
    return compare_by(ca, cb, is_upper_for_compare);
}

}
