/*
 * Byte-level text helpers that run no pattern themselves: a substring search from an offset and a
 * backslash escaper.
 */
#include "pattern/js_regex.hpp"

#include "core/utf8.hpp"

namespace mirefold::pattern {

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

std::string escape_regex_meta(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Hyphens, slashes and spaces are not in this set, so "a.b-c" becomes "a\.b-c".
        if (std::string_view(".^$*+?()[]{}|\\").find(c) != std::string_view::npos)
            out += '\\';
        out += c;
    }
    return out;
}

}
