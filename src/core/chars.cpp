/*
 * Tests for Unicode white space through ICU and trims text without copying, so the views returned
 * depend on the caller's text.
 */
#include "core/chars.hpp"

#include <unicode/uchar.h>

namespace mirefold::core {

bool is_unicode_white_space(char32_t c)
{
    return u_isUWhiteSpace(static_cast<UChar32>(c));
}

std::string_view trim_unicode_white(std::string_view text)
{
    return trim_by(text, is_unicode_white_space);
}

std::string_view trim_ascii_white(std::string_view text)
{
    constexpr std::string_view WHITE = " \t\n\v\f\r";
    const auto first = text.find_first_not_of(WHITE);
    if (first == std::string_view::npos)
        return {};
    // A non-white byte was found above, so the search from the end finds one too.
    return text.substr(first, text.find_last_not_of(WHITE) - first + 1);
}

}
