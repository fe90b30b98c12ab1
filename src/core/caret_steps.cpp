/*
 * Finds caret and word boundaries by scanning code points outwards from an offset. Caret steps
 * move one character and then pass over whatever joins_previous_character accepts. Word steps
 * cross the gap first and then the word, so a step that starts between words still reaches the far
 * edge of the next one.
 */
#include "core/caret_steps.hpp"

#include "core/chars.hpp"
#include "core/search.hpp"
#include "core/utf8.hpp"

#include <algorithm>
#include <unicode/uchar.h>

namespace mirefold::core {

std::string to_utf8(std::u32string_view text)
{
    std::string out;
    for (char32_t c : text)
        append_utf8(out, c);
    return out;
}

bool joins_previous_character(char32_t c)
{
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_GRAPHEME_EXTEND) || c == U'\u200D';
}

std::size_t next_caret_stop(std::u32string_view text, std::size_t i)
{
    if (i >= text.size())
        return text.size();
    ++i;
    // For "e", U+0301, "a", a step from 0 passes the accent and gives 2.
    while (i < text.size() && joins_previous_character(text[i]))
        ++i;
    return i;
}

std::size_t previous_caret_stop(std::u32string_view text, std::size_t i)
{
    if (i == 0)
        return 0;
    i = std::min(i, text.size()) - 1;
    while (i > 0 && joins_previous_character(text[i]))
        --i;
    return i;
}

std::size_t next_word_end(std::u32string_view text, std::size_t i)
{
    while (i < text.size() && !is_word_char(text[i]))
        ++i;
    while (i < text.size() && is_word_char(text[i]))
        ++i;
    return i;
}

std::size_t previous_word_start(std::u32string_view text, std::size_t i)
{
    i = std::min(i, text.size());
    while (i > 0 && !is_word_char(text[i - 1]))
        --i;
    while (i > 0 && is_word_char(text[i - 1]))
        --i;
    return i;
}

CharSpan word_span_at(std::u32string_view chars, std::size_t char_offset)
{
    if (chars.empty())
        return {};
    std::size_t at = std::min(char_offset, chars.size());
    // An offset at the end takes the last character, so 3 in "cat" gives [0, 3).
    if (at == chars.size())
        --at;
    bool word = is_word_char(chars[at]);
    if (!word && is_unicode_white_space(chars[at]))
        return { at, at + 1 };
    // In "a ?! b", offset 2 gives [2, 4): the blanks on both sides stop the run.
    auto same = [&](char32_t c) { return is_word_char(c) == word && (word || !is_unicode_white_space(c)) && c != U'\n'; };
    std::size_t start = at, end = at + 1;
    while (start > 0 && same(chars[start - 1]))
        --start;
    while (end < chars.size() && same(chars[end]))
        ++end;
    return { start, end };
}

}
