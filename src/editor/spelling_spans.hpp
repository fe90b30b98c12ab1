#pragma once

// Which words of a text unit are underlined as misspelt in a frame.

#include "document/document.hpp"
#include "editor/spell_words.hpp"
#include "ui/input.hpp"
#include "ui/text_layout.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace mirefold::editor {

// What the spelling step of a text unit does this frame.
enum class SpellingStep : std::uint8_t {
    // Spell checking is off, or the block is code, a rule or kept: no underlines, no menu.
    Nothing,
    // The laid-out text is not the unit's text (the widget changed it after laying it out):
    // nothing is drawn and another frame is asked for at once.
    WaitForLayout,
    Underline,
};

SpellingStep spelling_step(bool spell_checking, document::BlockKind kind, std::string_view laid_out_text,
    std::string_view unit_text);

// Byte ranges (start, end) of a unit's inline-code runs; adjacent code runs give separate ranges.
std::vector<std::pair<std::uint64_t, std::uint64_t>> collect_flagged_run_offsets(std::span<const document::TextRun> runs);

// The misspelt spans to underline: without the one whose character end is the caret (given only
// while the unit has the focus and nothing is selected: the word being typed) and without those
// that overlap inline code.
std::vector<WordSpan> spans_not_in_list(std::span<const WordSpan> spans, std::optional<std::size_t> caret,
    std::span<const std::pair<std::uint64_t, std::uint64_t>> code_ranges);

// The first span with character start <= position <= character end: the word a secondary click
// at that character position opens the spelling menu for.
std::optional<WordSpan> span_at_character(std::span<const WordSpan> spans, std::size_t position);

// Where one character starts and ends in the laid-out text: x, and the bottom of its row.
struct CharEdges {
    float start_x = 0.0f;
    float start_bottom = 0.0f;
    float end_x = 0.0f;
    float end_bottom = 0.0f;
};

// A horizontal stretch of underline from left to right, at a row's bottom.
struct UnderlineSegment {
    float left = 0.0f;
    float right = 0.0f;
    float y = 0.0f;

    bool operator==(const UnderlineSegment&) const = default;
};

// The edges of characters [start, end) of a galley, in galley coordinates. A character at the end
// of a wrapped row ends on that row, not at the start of the next.
std::vector<CharEdges> galley_char_edges(const ui::Galley& galley, std::size_t start, std::size_t end);

// One segment per row that a word's characters cover; a character whose start and end lie on
// different rows is left out.
std::vector<UnderlineSegment> underline_segments(std::span<const CharEdges> chars);

// The zigzag drawn under a segment, as a polyline: nothing for a segment narrower than 2 points.
std::vector<ui::Point> zigzag_points(const UnderlineSegment& segment);

}
