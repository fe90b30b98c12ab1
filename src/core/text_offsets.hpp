#pragma once

#include <cstddef>
#include <string_view>

#include "core/text_index.hpp"

namespace mirefold::core {

// Conversions between byte offsets, characters and UTF-16 units of UTF-8 text. Offsets handed in lie
// on character boundaries and not beyond the text; characters are read as decode_utf8 reads them.

// UTF-16 units of one character: 2 above U+FFFF, else 1.
constexpr std::size_t utf16_width(char32_t cp)
{
    return cp > 0xFFFF ? 2 : 1;
}

// Number of UTF-16 code units the text would take. Stored-text limits count in these units.
std::size_t utf16_length(std::string_view text);

// UTF-16 units before the byte offset.
Utf16Index utf16_index_at(std::string_view text, ByteOffset offset);

// A count of UTF-16 units can end inside a character above U+FFFF. Two rules meet that character,
// and each caller names the one it needs:
// - leaving it out keeps the result within the count (a limit that must hold, a cut that gives the
//   character wholly to the next piece);
// - including it takes the character whole, so the result may cover one unit more than asked (the
//   pattern layer's excerpts and context cuts, which never drop a character they reach).
ByteOffset utf16_advance_leaving_out_straddler(std::string_view text, ByteOffset start, std::size_t units);
ByteOffset utf16_advance_including_straddler(std::string_view text, ByteOffset start, std::size_t units);
// Back from `end` by whole characters while units remain; stops at the start of the text.
ByteOffset utf16_step_back_including_straddler(std::string_view text, ByteOffset end, std::size_t units);
// The text from `start` to where utf16_advance_including_straddler lands.
std::string_view utf16_slice_including_straddler(std::string_view text, ByteOffset start, std::size_t units);
// The characters that lie wholly inside the units [from, to): one straddling either end is left out.
std::string_view utf16_slice_leaving_out_straddlers(std::string_view text, Utf16Index from, Utf16Index to);

// The byte offset `count` characters on from `start`, or the text's end.
ByteOffset advance_chars(std::string_view text, ByteOffset start, std::size_t count);
// Characters between two byte offsets.
std::size_t chars_between(std::string_view text, ByteOffset start, ByteOffset end);

inline ByteOffset byte_offset_of(std::string_view text, CharIndex index)
{
    return advance_chars(text, ByteOffset{0}, to_size(index));
}

inline CharIndex char_index_at(std::string_view text, ByteOffset offset)
{
    return CharIndex{chars_between(text, ByteOffset{0}, offset)};
}

}
