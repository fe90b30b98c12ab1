#include "core/json_scan.hpp"

#include "core/utf8.hpp"

#include <bit>
#include <charconv>
#include <cstring>
#include <limits>

namespace mirefold::core::json_scan {

namespace {

constexpr std::uint64_t EVERY_BYTE = 0x0101010101010101;
constexpr std::uint64_t HIGH_BITS = 0x8080808080808080;

// The high bit of each byte of `word` below `n` (n at most 0x80). A borrow only reaches upward, so
// the lowest bit set is exact.
constexpr std::uint64_t bytes_below(std::uint64_t word, std::uint8_t n) { return (word - EVERY_BYTE * n) & ~word & HIGH_BITS; }

// The bytes that end a run of plain string text: a quote, a backslash, a control character, or
// the first byte of a multi-byte character.
constexpr std::uint64_t run_enders(std::uint64_t word)
{
    return bytes_below(word, 0x20) | bytes_below(word ^ (EVERY_BYTE * '"'), 1) | bytes_below(word ^ (EVERY_BYTE * '\\'), 1) | (word & HIGH_BITS);
}

bool plain_byte(unsigned char b) { return b >= 0x20 && b < 0x80 && b != '"' && b != '\\'; }

// Past the run of plain bytes that starts at `p`, eight at a time.
const char* skip_plain(const char* p, const char* end)
{
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        const std::uint64_t enders = run_enders(word);
        if (enders != 0) {
            if constexpr (std::endian::native == std::endian::little)
                return p + std::countr_zero(enders) / 8;
            break;
        }
        p += 8;
    }
    while (p != end && plain_byte(static_cast<unsigned char>(*p)))
        ++p;
    return p;
}

// Past the multi-byte character at `p`, or null where it is not well-formed UTF-8, by the
// library's ranges.
const char* skip_character(const char* p, const char* end)
{
    const std::size_t length = well_formed_utf8_length(std::string_view(p, static_cast<std::size_t>(end - p)), 0);
    return length == 0 ? nullptr : p + length;
}

int hex_digit(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// The four hex digits of a \u escape that starts at `p` (its backslash), or -1.
long code_unit(const char* p, const char* end)
{
    if (end - p < 6 || p[0] != '\\' || p[1] != 'u')
        return -1;
    long unit = 0;
    for (int i = 2; i < 6; ++i) {
        const int digit = hex_digit(p[i]);
        if (digit < 0)
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

// Decodes the escape at `p` (its backslash) onto `out`; past it, or null where the library would
// refuse it: an unknown escape, a short \u, or a surrogate that is not half of a pair.
const char* read_escape(const char* p, const char* end, std::string& out)
{
    if (end - p < 2)
        return nullptr;
    switch (p[1]) {
    case '"': out.push_back('"'); return p + 2;
    case '\\': out.push_back('\\'); return p + 2;
    case '/': out.push_back('/'); return p + 2;
    case 'b': out.push_back('\b'); return p + 2;
    case 'f': out.push_back('\f'); return p + 2;
    case 'n': out.push_back('\n'); return p + 2;
    case 'r': out.push_back('\r'); return p + 2;
    case 't': out.push_back('\t'); return p + 2;
    case 'u': break;
    default: return nullptr;
    }
    const long unit = code_unit(p, end);
    if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF))
        return nullptr;
    if (unit < 0xD800 || unit > 0xDBFF) {
        append_utf8(out, static_cast<char32_t>(unit));
        return p + 6;
    }
    const long low = code_unit(p + 6, end);
    if (low < 0xDC00 || low > 0xDFFF)
        return nullptr;
    append_utf8(out, static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
    return p + 12;
}

bool digit_at(const char* p, const char* end) { return p != end && *p >= '0' && *p <= '9'; }

const char* skip_digits(const char* p, const char* end)
{
    while (digit_at(p, end))
        ++p;
    return p;
}

}

void skip_space(Cursor& c)
{
    while (c.at != c.end && (*c.at == ' ' || *c.at == '\n' || *c.at == '\r' || *c.at == '\t'))
        ++c.at;
}

bool read_string(Cursor& c, std::string_view& out)
{
    const char* p = c.at + 1;
    const char* run = p;
    bool escaped = false;
    for (;;) {
        p = skip_plain(p, c.end);
        if (p == c.end)
            return false;
        const auto b = static_cast<unsigned char>(*p);
        if (b == '"') {
            if (escaped) {
                c.decoded.append(run, p);
                out = c.decoded;
            } else {
                out = std::string_view(run, static_cast<std::size_t>(p - run));
            }
            c.at = p + 1;
            return true;
        }
        if (b == '\\') {
            if (!escaped)
                c.decoded.clear();
            escaped = true;
            c.decoded.append(run, p);
            p = read_escape(p, c.end, c.decoded);
            run = p;
        } else if (b < 0x20) {
            return false;
        } else {
            p = skip_character(p, c.end);
        }
        if (p == nullptr)
            return false;
    }
}

bool read_number(Cursor& c, Number& out)
{
    const char* start = c.at;
    const char* p = start;
    const bool negative = p != c.end && *p == '-';
    if (negative)
        ++p;
    if (!digit_at(p, c.end))
        return false;
    // No leading zeros: a 0 ends the whole part, and what follows it is the next token's.
    p = *p == '0' ? p + 1 : skip_digits(p, c.end);
    const char* whole_end = p;
    bool fraction_or_exponent = false;
    if (p != c.end && *p == '.') {
        ++p;
        if (!digit_at(p, c.end))
            return false;
        p = skip_digits(p, c.end);
        fraction_or_exponent = true;
    }
    if (p != c.end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p != c.end && (*p == '+' || *p == '-'))
            ++p;
        if (!digit_at(p, c.end))
            return false;
        p = skip_digits(p, c.end);
        fraction_or_exponent = true;
    }
    c.at = p;
    out.written = std::string_view(start, static_cast<std::size_t>(p - start));
    if (!fraction_or_exponent) {
        // A whole number in range of its kind is one; past it the library reads it as a float.
        std::uint64_t magnitude = 0;
        const char* digits = negative ? start + 1 : start;
        const auto [end, error] = std::from_chars(digits, whole_end, magnitude);
        constexpr auto most_negative = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
        if (error == std::errc {} && end == whole_end) {
            if (!negative) {
                out.kind = Number::Kind::Unsigned;
                out.u = magnitude;
                return true;
            }
            if (magnitude <= most_negative) {
                out.kind = Number::Kind::Integer;
                out.i = magnitude == most_negative ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
                return true;
            }
        }
    }
    // Correctly rounded, as the library's strtod; out of range (overflow the library refuses, or an
    // underflow) is left to the library.
    const auto [end, error] = std::from_chars(start, p, out.f);
    out.kind = Number::Kind::Float;
    return error == std::errc {} && end == p;
}

bool read_word(Cursor& c, std::string_view word)
{
    if (static_cast<std::size_t>(c.end - c.at) < word.size() || std::string_view(c.at, word.size()) != word)
        return false;
    c.at += word.size();
    return true;
}

}
