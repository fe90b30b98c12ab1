#pragma once

// Reading and writing UTF-8 one character at a time, and finding character boundaries.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mirefold::core {

// Decodes the code point starting at byte `pos` and advances `pos` past it. Malformed bytes decode
// as U+FFFD one byte at a time, so a scan over any input always moves forward.
char32_t decode_utf8(std::string_view text, std::size_t& pos);

// Bytes of the character starting at `pos`, as decode_utf8 reads it (1 for a malformed byte).
std::size_t utf8_char_length(std::string_view text, std::size_t pos);

// Every code point of the text, decoded as decode_utf8 does.
std::u32string to_utf32(std::string_view text);

void append_utf8(std::string& out, char32_t cp);

// Whether the bytes are well-formed UTF-8 throughout.
bool is_valid_utf8(std::string_view text);

// The length of the well-formed character that starts at `pos` (1 for ASCII; no overlong forms,
// encoded surrogates or code points past U+10FFFF), or 0 where the bytes there are not one.
std::size_t well_formed_utf8_length(std::string_view text, std::size_t pos);

// Characters of well-formed UTF-8 text: the bytes that do not continue a sequence.
std::size_t utf8_char_count(std::string_view text);

// Largest byte offset <= `pos` that does not fall inside a UTF-8 sequence.
std::size_t floor_char_boundary(std::string_view text, std::size_t pos);

// Smallest byte offset >= `pos` that does not fall inside a UTF-8 sequence.
std::size_t ceil_char_boundary(std::string_view text, std::size_t pos);

}
