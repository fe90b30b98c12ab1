#pragma once

// A strict JSON reader for the one text that grows with the book, the project file: it drives a
// handler with the same events, in the same order and with the same values, as the JSON library's
// strict SAX parse gives for every text that parse accepts. Long strings are scanned a word at a
// time and handed over as views into the text, where the library builds each string byte by byte.
// It never accepts a text the library refuses; it may refuse a few the library accepts (a number
// that underflows, a NUL byte where a token would start), which the library then reads instead.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::core {

namespace json_scan {

// Where a scan stands in its text, and the buffer that holds a string decoded from escapes.
struct Cursor {
    const char* at;
    const char* end;
    std::string decoded;
};

void skip_space(Cursor& c);

// The string whose opening quote is at `c.at`, decoded: a view into the text, or into
// `c.decoded` where it had escapes. False for any string the library would refuse.
bool read_string(Cursor& c, std::string_view& out);

struct Number {
    enum class Kind : std::uint8_t { Unsigned, Integer, Float } kind;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double f = 0;
    std::string_view written;
};

// The number that starts at `c.at`, of the kind and value the library would give. False for one
// the library refuses, and for a float `from_chars` cannot give (out of range).
bool read_number(Cursor& c, Number& out);

// True when `c.at` starts `word`, which it then passes.
bool read_word(Cursor& c, std::string_view word);

// What the library passes as the size of a container it has not yet read.
inline constexpr std::size_t UNKNOWN_SIZE = static_cast<std::size_t>(-1);

}

// Reads `text` as one JSON value and nothing after it but white space, handing each event to
// `handler` (null, boolean, number_integer, number_unsigned, number_float(value, written), string,
// start_object, key, end_object, start_array, end_array; each answers whether to go on). True
// when the text was read to its end and every event was taken. Nesting is kept on a stack of its
// own, never on the call stack.
template<class Handler>
bool scan_json(std::string_view text, Handler& handler)
{
    using namespace json_scan;
    Cursor c { text.data(), text.data() + text.size(), {} };
    if (text.starts_with("\xEF\xBB\xBF"))
        c.at += 3;
    // True for each open object, false for each open array.
    std::vector<bool> open;
    std::string_view s;
    Number number;
    // A member's key, its colon and what follows up to its value.
    auto read_key = [&] {
        skip_space(c);
        if (c.at == c.end || *c.at != '"' || !read_string(c, s) || !handler.key(s))
            return false;
        skip_space(c);
        if (c.at == c.end || *c.at != ':')
            return false;
        ++c.at;
        return true;
    };
    for (;;) {
        // A value.
        skip_space(c);
        if (c.at == c.end)
            return false;
        bool taken = false;
        switch (*c.at) {
        case '{':
            ++c.at;
            if (!handler.start_object(UNKNOWN_SIZE))
                return false;
            skip_space(c);
            if (c.at != c.end && *c.at == '}') {
                ++c.at;
                taken = handler.end_object();
                break;
            }
            if (!read_key())
                return false;
            open.push_back(true);
            continue;
        case '[':
            ++c.at;
            if (!handler.start_array(UNKNOWN_SIZE))
                return false;
            skip_space(c);
            if (c.at != c.end && *c.at == ']') {
                ++c.at;
                taken = handler.end_array();
                break;
            }
            open.push_back(false);
            continue;
        case '"': taken = read_string(c, s) && handler.string(s); break;
        case 't': taken = read_word(c, "true") && handler.boolean(true); break;
        case 'f': taken = read_word(c, "false") && handler.boolean(false); break;
        case 'n': taken = read_word(c, "null") && handler.null(); break;
        default:
            if (!read_number(c, number))
                return false;
            switch (number.kind) {
            case Number::Kind::Unsigned: taken = handler.number_unsigned(number.u); break;
            case Number::Kind::Integer: taken = handler.number_integer(number.i); break;
            case Number::Kind::Float: taken = handler.number_float(number.f, number.written); break;
            }
        }
        if (!taken)
            return false;
        // What follows a value: the next element or member, or the end of one or more containers.
        for (;;) {
            skip_space(c);
            if (open.empty())
                return c.at == c.end;
            if (c.at == c.end)
                return false;
            const char next = *c.at++;
            if (next == ',') {
                if (open.back() && !read_key())
                    return false;
                break;
            }
            if (next != (open.back() ? '}' : ']'))
                return false;
            if (!(open.back() ? handler.end_object() : handler.end_array()))
                return false;
            open.pop_back();
        }
    }
}

}
