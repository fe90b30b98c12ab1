#pragma once

// Where a caret may stand and how it steps through text in code points: the editor's paragraphs and
// the interface's text fields move the same way.
#include <cstddef>
#include <string>
#include <string_view>

namespace mirefold::core {

// The text in UTF-8.
std::string to_utf8(std::u32string_view text);

// A character drawn together with the one before it (a combining mark, a variation selector, a
// joiner), so the caret never stands between them.
bool joins_previous_character(char32_t c);

// The next and the previous place a caret may stand, over whole characters with their marks.
std::size_t next_caret_stop(std::u32string_view text, std::size_t i);
std::size_t previous_caret_stop(std::u32string_view text, std::size_t i);

// The end of the next word and the start of the previous one (Ctrl with an arrow, Backspace or Delete).
std::size_t next_word_end(std::u32string_view text, std::size_t i);
std::size_t previous_word_start(std::u32string_view text, std::size_t i);

// The word (letters, marks, digits, underscore) or the run of other characters at the offset, as
// a double click selects it: [start, end). A white-space character is a run of its own.
struct CharSpan {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const CharSpan&) const = default;
};
CharSpan word_span_at(std::u32string_view text, std::size_t char_offset);

}
