/*
 * Every conversion here walks the text one character at a time with decode_utf8, which moves the
 * position it is given past the character it read. UTF-16 counts add up utf16_width per character,
 * while character counts add one per call. Nothing is cached, so each call costs time in
 * proportion to the stretch it walks. The slices are built on the advance functions and so inherit
 * their rule for a straddling character.
 */
#include "core/text_offsets.hpp"

#include "core/utf8.hpp"

namespace mirefold::core {

std::size_t utf16_length(std::string_view text)
{
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < text.size();)
        units += utf16_width(decode_utf8(text, pos));
    return units;
}

Utf16Index utf16_index_at(std::string_view text, ByteOffset offset)
{
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < to_size(offset) && pos < text.size();)
        units += utf16_width(decode_utf8(text, pos));
    return Utf16Index{units};
}

ByteOffset utf16_advance_leaving_out_straddler(std::string_view text, ByteOffset start, std::size_t units)
{
    std::size_t pos = to_size(start);
    while (pos < text.size()) {
        // Decoding moves a copy, so `pos` still stands before a character that does not fit. With
        // 1 unit left before a 4-byte character of width 2, the result is the offset before it.
        std::size_t next = pos;
        const std::size_t width = utf16_width(decode_utf8(text, next));
        if (width > units)
            break;
        units -= width;
        pos = next;
    }
    return ByteOffset{pos};
}

ByteOffset utf16_advance_including_straddler(std::string_view text, ByteOffset start, std::size_t units)
{
    std::size_t pos = to_size(start);
    while (units > 0 && pos < text.size()) {
        const std::size_t width = utf16_width(decode_utf8(text, pos));
        // Clamped because a width of 2 can exceed the 1 unit left, and the unsigned subtraction
        // would wrap and run on to the text's end.
        units = units > width ? units - width : 0;
    }
    return ByteOffset{pos};
}

ByteOffset utf16_step_back_including_straddler(std::string_view text, ByteOffset end, std::size_t units)
{
    std::size_t pos = to_size(end);
    while (units > 0 && pos > 0) {
        // `pos - 1` is the last byte of the preceding character, and the floor finds where that
        // character starts. Decoding then moves `p`, leaving `prev` as the new position.
        const std::size_t prev = floor_char_boundary(text, pos - 1);
        std::size_t p = prev;
        const std::size_t width = utf16_width(decode_utf8(text, p));
        units = units > width ? units - width : 0;
        pos = prev;
    }
    return ByteOffset{pos};
}

std::string_view utf16_slice_including_straddler(std::string_view text, ByteOffset start, std::size_t units)
{
    return text.substr(to_size(start), utf16_advance_including_straddler(text, start, units) - start);
}

std::string_view utf16_slice_leaving_out_straddlers(std::string_view text, Utf16Index from, Utf16Index to)
{
    std::size_t pos = 0;
    std::size_t units = 0;
    // A character straddling `from` is passed whole, so `units` may end one above `from`. In "a",
    // a width-2 character, "b" with the range [2, 4), the walk stops at 3 units and the budget of
    // 1 yields "b".
    while (pos < text.size() && units < to_size(from))
        units += utf16_width(decode_utf8(text, pos));
    // For [2, 2) in that text `units` is 3, already past `to`, so the budget must be 0 instead of
    // wrapping.
    const std::size_t budget = to_size(to) > units ? to_size(to) - units : 0;
    const ByteOffset begin{pos};
    return text.substr(pos, utf16_advance_leaving_out_straddler(text, begin, budget) - begin);
}

ByteOffset advance_chars(std::string_view text, ByteOffset start, std::size_t count)
{
    std::size_t pos = to_size(start);
    for (std::size_t n = 0; n < count && pos < text.size(); ++n)
        decode_utf8(text, pos);
    return ByteOffset{pos};
}

std::size_t chars_between(std::string_view text, ByteOffset start, ByteOffset end)
{
    std::size_t count = 0;
    for (std::size_t pos = to_size(start); pos < to_size(end) && pos < text.size(); ++count)
        decode_utf8(text, pos);
    return count;
}

}
