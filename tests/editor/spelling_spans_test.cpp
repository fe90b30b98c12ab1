/*
 * Checks the steps between a list of misspelt words and the zigzags drawn under them: whether a
 * block is underlined, which spans are left out, which span a click hits, and where the lines and
 * their points fall. The inputs are hand-made spans, character edges and a small galley, so
 * neither a checker nor a font is needed. A WordSpan gives its character range first and its byte
 * range second; the two are equal here because the texts are plain ASCII.
 */
#include "editor/spelling_spans.hpp"

#include <gtest/gtest.h>

namespace mirefold::editor {

using document::BlockKind;
using document::TextRun;
namespace {

using Ranges = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

TEST(SpellingStepGate, OnlyProseBlocksWithAFreshLayoutAreUnderlined)
{
    struct Case {
        bool on;
        BlockKind kind;
        const char* laid_out;
        SpellingStep expected;
    };
    // "wor" is a layout older than the current text "word", so a prose block has to wait for a new
    // one. The block's kind counts before the layout: a Rule with the old layout gives Nothing,
    // not a wait.
    const Case cases[] = {
        { true, BlockKind::Text, "word", SpellingStep::Underline },
        { true, BlockKind::Table, "word", SpellingStep::Underline },
        { true, BlockKind::Quote, "wor", SpellingStep::WaitForLayout },
        { false, BlockKind::Text, "word", SpellingStep::Nothing },
        { true, BlockKind::Code, "word", SpellingStep::Nothing },
        { true, BlockKind::Rule, "wor", SpellingStep::Nothing },
        { true, BlockKind::Kept, "word", SpellingStep::Nothing },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        EXPECT_EQ(spelling_step(c.on, c.kind, c.laid_out, "word"), c.expected);
    }
}

TEST(SpellingUnderlines, CodeRunsGiveTheirOwnByteRanges)
{
    std::vector<TextRun> runs(4);
    runs[0].len = 3;
    runs[1].len = 4;
    runs[1].style.marks = document::MARK_CODE | document::MARK_BOLD;
    runs[2].len = 2;
    runs[2].style.marks = document::MARK_CODE;
    runs[3].len = 5;
    // Offsets are the summed lengths of the runs before: 3, then 3 + 4 = 7, then 7 + 2 = 9. Code
    // that is also bold still counts, and neighbouring code runs stay separate ranges.
    EXPECT_EQ(collect_flagged_run_offsets(runs), (Ranges { { 3, 7 }, { 7, 9 } }));
}

TEST(SpellingUnderlines, LeaveOutTheWordAtTheCaretAndWordsTouchingCode)
{
    // "teh qick brwn": three misspelt words.
    const std::vector<WordSpan> spans { { 0, 3, 0, 3 }, { 4, 8, 4, 8 }, { 9, 13, 9, 13 } };
    struct Case {
        const char* name;
        std::optional<std::size_t> caret;
        Ranges code;
        std::vector<WordSpan> expected;
    };
    // A caret at 8 stands at the end of "qick", as while typing it, and hides that underline; at 6
    // it is inside the word and hides nothing. Code over bytes 7 to 9 shares byte 7 with "qick",
    // whereas 3 to 4 covers only the space between two words.
    const Case cases[] = {
        { "no focus", std::nullopt, {}, spans },
        { "caret ends a word", 8, {}, { spans[0], spans[2] } },
        { "caret inside a word", 6, {}, spans },
        { "code overlaps one byte", std::nullopt, { { 7, 9 } }, { spans[0], spans[2] } },
        { "code touches without overlap", std::nullopt, { { 3, 4 } }, spans },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(spans_not_in_list(spans, c.caret, c.code), c.expected);
    }
}

TEST(SpellingUnderlines, TheClickedWordIncludesBothEnds)
{
    const std::vector<WordSpan> spans { { 0, 3, 0, 3 }, { 3, 6, 3, 6 }, { 8, 10, 8, 10 } };
    EXPECT_EQ(span_at_character(spans, 0), spans[0]);
    // Offset 3 is both the end of the first span and the start of the second; the earlier span
    // wins.
    EXPECT_EQ(span_at_character(spans, 3), spans[0]);
    EXPECT_EQ(span_at_character(spans, 4), spans[1]);
    EXPECT_EQ(span_at_character(spans, 7), std::nullopt);
    EXPECT_EQ(span_at_character(spans, 10), spans[2]);
}

TEST(SpellingUnderlines, OneSegmentPerRowAndNoneForAWrappingCharacter)
{
    // Each entry is the start x, its row bottom, the end x and its row bottom. The bottoms 20 and
    // 20.4 are near enough to count as one row, and the segment keeps the first value.
    const std::vector<CharEdges> chars {
        { 10, 20, 16, 20 },
        { 16, 20, 22, 20.4f },
        // Starts on the first row and ends on the second: left out.
        { 22, 20, 0, 40 },
        { 0, 40, 6, 40 },
        { 6, 40, 12, 40 },
    };
    EXPECT_EQ(underline_segments(chars), (std::vector<UnderlineSegment> { { 10, 22, 20 }, { 0, 12, 40 } }));
}

// "abcdef" wrapped after "abc": three 6-point characters on each of two 20-point rows.
ui::Galley wrapped_galley()
{
    ui::Galley galley;
    galley.char_count = 6;
    // Character and cluster indexes run on through both rows, but x starts again at 0 on the
    // second. With one byte and one cluster per character, index 3 is "d" in each numbering.
    for (std::size_t r = 0; r < 2; ++r) {
        ui::Row row;
        row.top = 20.0f * static_cast<float>(r);
        row.height = 20.0f;
        row.char_start = 3 * r;
        row.char_end = 3 * r + 3;
        row.cluster_start = static_cast<std::uint32_t>(3 * r);
        row.cluster_end = static_cast<std::uint32_t>(3 * r + 3);
        galley.rows.push_back(row);
        for (std::size_t c = 0; c < 3; ++c) {
            ui::Cluster cluster;
            cluster.char_start = 3 * r + c;
            cluster.char_end = cluster.char_start + 1;
            cluster.byte_start = cluster.char_start;
            cluster.byte_end = cluster.char_end;
            cluster.x = 6.0f * static_cast<float>(c);
            cluster.width = 6.0f;
            galley.clusters.push_back(cluster);
        }
    }
    return galley;
}

TEST(SpellingUnderlines, AWordWrappedOverTwoRowsGetsOneFullSegmentOnEach)
{
    const auto galley = wrapped_galley();
    const auto edges = galley_char_edges(galley, 0, 6);
    // The last character of the first row ends there, not at the start of the second row.
    EXPECT_EQ(underline_segments(edges), (std::vector<UnderlineSegment> { { 0, 18, 20 }, { 0, 18, 40 } }));
    // Characters 4 and 5 are "e" and "f", the second and third on their row, so the line starts at
    // x 6 and ends at 18.
    EXPECT_EQ(underline_segments(galley_char_edges(galley, 4, 6)), (std::vector<UnderlineSegment> { { 6, 18, 40 } }));
}

TEST(SpellingUnderlines, ZigzagAlternatesFromTheLowerPointAndEndsAtTheRightEdge)
{
    const auto points = zigzag_points({ 10, 16, 20 });
    // Points are 2.5 apart, at 1.3 and 3.7 above the bottom in turn. After 15 the next would be
    // 17.5, so it is pulled back to the right edge at 16 and still takes its turn in height.
    const std::vector<ui::Point> expected { { 10, 18.7f }, { 12.5f, 16.3f }, { 15, 18.7f }, { 16, 16.3f } };
    ASSERT_EQ(points.size(), expected.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_FLOAT_EQ(points[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(points[i].y, expected[i].y) << i;
    }
    // A segment narrower than 2 gets no line; at exactly 2 it gets the start point and the right
    // edge.
    EXPECT_TRUE(zigzag_points({ 10, 11.9f, 20 }).empty());
    EXPECT_EQ(zigzag_points({ 10, 12, 20 }).size(), 2u);
}

}
}
