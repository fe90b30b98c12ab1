/*
 * Decides which misspelt words of a text unit get an underline in a frame and turns them into
 * points to draw. Word spans are filtered against the caret and the inline code, their characters
 * are looked up in the laid-out text, the character edges are merged into one stretch per row, and
 * each stretch becomes a zigzag. No state is kept between calls.
 */
#include "editor/spelling_spans.hpp"

#include <cmath>

namespace mirefold::editor {

using document::BlockKind;
using document::TextRun;

namespace {

constexpr float SAME_ROW = 0.5f;
constexpr float MIN_SEGMENT_WIDTH = 2.0f;
constexpr float ZIGZAG_STEP = 2.5f;
constexpr float ZIGZAG_LIFT = 2.5f;
constexpr float ZIGZAG_AMPLITUDE = 1.2f;

bool overlaps(const WordSpan& span, const std::pair<std::uint64_t, std::uint64_t>& range)
{
    // Both ranges exclude their end, so a word at bytes 4 to 7 does not overlap code at 7 to 9.
    return range.first < span.byte_end && span.byte_start < range.second;
}

// The row that shows character `index` as its start: the row it begins, at a wrap.
std::size_t row_of_index(const ui::Galley& galley, std::size_t index)
{
    return ui::caret_for_index(galley, index).row;
}

}

SpellingStep spelling_step(bool spell_checking, BlockKind kind, std::string_view laid_out_text,
    std::string_view unit_text)
{
    if (!spell_checking || kind == BlockKind::Code || kind == BlockKind::Rule || kind == BlockKind::Kept)
        return SpellingStep::Nothing;
    // Span offsets count in the unit's text, so against a layout of another text they would point
    // at the wrong characters.
    return laid_out_text == unit_text ? SpellingStep::Underline : SpellingStep::WaitForLayout;
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> collect_flagged_run_offsets(std::span<const TextRun> runs)
{
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
    std::uint64_t at = 0;
    for (const auto& run : runs) {
        if (run.style.marks & document::MARK_CODE)
            ranges.emplace_back(at, at + run.len);
        at += run.len;
    }
    return ranges;
}

std::vector<WordSpan> spans_not_in_list(std::span<const WordSpan> spans, std::optional<std::size_t> caret,
    std::span<const std::pair<std::uint64_t, std::uint64_t>> code_ranges)
{
    std::vector<WordSpan> kept;
    for (const auto& span : spans) {
        // The caret is compared in characters, the code ranges below in bytes. With the word at 0
        // to 4, a caret at 4 hides it and a caret at 2 does not.
        if (caret && span.char_end == *caret)
            continue;
        bool in_code = false;
        for (const auto& range : code_ranges)
            in_code = in_code || overlaps(span, range);
        if (!in_code)
            kept.push_back(span);
    }
    return kept;
}

std::optional<WordSpan> span_at_character(std::span<const WordSpan> spans, std::size_t position)
{
    for (const auto& span : spans)
        if (span.char_start <= position && position <= span.char_end)
            return span;
    return std::nullopt;
}

std::vector<CharEdges> galley_char_edges(const ui::Galley& galley, std::size_t start, std::size_t end)
{
    std::vector<CharEdges> edges;
    for (std::size_t i = start; i < end; ++i) {
        const ui::Caret from { i, row_of_index(galley, i) };
        ui::Caret to = ui::caret_for_index(galley, i + 1);
        // At a wrap, an index resolves to the row it begins. If row 0 ends at 10, the end of
        // character 9 would land at the start of row 1, so it is put back on row 0.
        if (from.row < galley.rows.size() && i + 1 == galley.rows[from.row].char_end)
            to.row = from.row;
        const ui::Rect a = ui::caret_rect(galley, from);
        const ui::Rect b = ui::caret_rect(galley, to);
        edges.push_back({ a.min_x, a.max_y, b.min_x, b.max_y });
    }
    return edges;
}

std::vector<UnderlineSegment> underline_segments(std::span<const CharEdges> chars)
{
    std::vector<UnderlineSegment> segments;
    for (const auto& c : chars) {
        if (std::fabs(c.start_bottom - c.end_bottom) > SAME_ROW)
            continue;
        // Comparing with the last segment alone is enough while the characters come in text order.
        if (!segments.empty() && std::fabs(segments.back().y - c.start_bottom) <= SAME_ROW)
            segments.back().right = c.end_x;
        else
            segments.push_back({ c.start_x, c.end_x, c.start_bottom });
    }
    return segments;
}

std::vector<ui::Point> zigzag_points(const UnderlineSegment& segment)
{
    std::vector<ui::Point> points;
    if (segment.right - segment.left < MIN_SEGMENT_WIDTH)
        return points;
    const float base = segment.y - ZIGZAG_LIFT;
    const auto y_of = [&](std::size_t i) { return i % 2 == 0 ? base + ZIGZAG_AMPLITUDE : base - ZIGZAG_AMPLITUDE; };
    std::size_t i = 0;
    // x is computed from the index, so rounding errors do not add up. A segment from 0 to 6 gives
    // points at 0, 2.5 and 5, and the closing point at 6 carries on the alternation with index 3.
    for (float x = segment.left; x < segment.right; x = segment.left + static_cast<float>(++i) * ZIGZAG_STEP)
        points.push_back({ x, y_of(i) });
    points.push_back({ segment.right, y_of(i) });
    return points;
}

}
