/*
 * Lays out short texts with layout_text and checks the resulting Galley: its rows, alignment,
 * glyph faces and memory, and the carets and selection rectangles worked out from it. Each test
 * builds a LayoutJob through job() and uses the shared fonts(). Wrap widths are often multiples of
 * a measured character width, so the expected rows do not hang on one font's exact metrics. Caret
 * and selection positions count characters of the whole text, line breaks included, not bytes.
 */
#include "ui/font_library.hpp"
#include "ui/rich_paragraph.hpp"
#include "ui/text_layout.hpp"

#include "test_fonts.hpp"

#include <gtest/gtest.h>
#include <set>

using namespace mirefold::ui;
using mirefold::test_support::fonts;
using mirefold::test_support::one_style_job;

namespace {

LayoutJob job(std::string text, float wrap, std::string family = std::string(FAMILY_MONOSPACE), float size = 16.0f)
{
    return one_style_job(std::move(text), std::move(family), size, wrap);
}

// Gives the text of each row by joining the bytes of its clusters, with cluster_end excluded. Line
// breaks are left out but spaces at a row's end stay, so "a\n" reads as "a" and an empty row.
std::vector<std::string> row_texts(const Galley& g)
{
    std::vector<std::string> rows;
    for (auto const& row : g.rows) {
        std::string text;
        for (auto i = row.cluster_start; i < row.cluster_end; ++i)
            if (!g.clusters[i].is_newline)
                text += g.job.text.substr(g.clusters[i].byte_start, g.clusters[i].byte_end - g.clusters[i].byte_start);
        rows.push_back(text);
    }
    return rows;
}

// The width is measured on a line too wide to wrap. In the monospace family, the default of job(),
// it serves as the width of one column.
float advance(const char* ch)
{
    return layout_text(fonts(), job(ch, 1e9f)).width;
}

}

TEST(TextLayout, WrapsAtWordBoundariesAndCutsLongWords)
{
    float a = advance("a");
    ASSERT_GT(a, 0.0f);
    using V = std::vector<std::string>;
    // `columns` is the wrap width in monospace characters, with a half added so that rounding
    // cannot decide whether a character fits. Spaces at a row's end may hang past the width: "one
    // " takes four columns yet stays whole at 3.5, while "three" is cut after three letters.
    struct Case {
        std::string text;
        float columns;
        V rows;
    } cases[] = {
        { "one two three", 8.5f, { "one two ", "three" } },
        { "one two three", 3.5f, { "one ", "two ", "thr", "ee" } },
        { "abcdefghij", 4.5f, { "abcd", "efgh", "ij" } },
        { "a\nb", 10.0f, { "a", "b" } },
        { "a\n", 10.0f, { "a", "" } },
        { "", 10.0f, { "" } },
        { "spaces   hang", 7.5f, { "spaces   ", "hang" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        Galley g = layout_text(fonts(), job(c.text, a * c.columns));
        EXPECT_EQ(row_texts(g), c.rows);
    }
    // Ideographs break between any two characters.
    Galley cjk = layout_text(fonts(), job("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x96\x87", advance("\xE6\x97\xA5") * 2.5f));
    // Two of the four ideographs fit in a width of 2.5, which leaves two for the second row.
    EXPECT_EQ(cjk.rows.size(), 2u);
}

TEST(TextLayout, EmptyParagraphKeepsOneRowOfItsHeight)
{
    LayoutJob j = job("", 100.0f, "serif", 18.0f);
    // Even an empty text has one section, and its format is what gives the row and the caret their
    // height.
    j.sections[0].format.line_height = 27.0f;
    Galley g = layout_text(fonts(), j);
    ASSERT_EQ(g.rows.size(), 1u);
    EXPECT_FLOAT_EQ(g.rows[0].height, 27.0f);
    EXPECT_FLOAT_EQ(g.height, 27.0f);
    Rect caret = caret_rect(g, caret_for_index(g, 0));
    EXPECT_FLOAT_EQ(caret.max_y - caret.min_y, 27.0f);
}

TEST(TextLayout, JustifiedRowsFillTheWidthButTheLastDoesNot)
{
    LayoutJob j = job("aa bb cc dd ee ff gg", advance("a") * 7.5f, "serif");
    j.justify = true;
    Galley g = layout_text(fonts(), j);
    ASSERT_GE(g.rows.size(), 2u);
    // Stops before the last row, which keeps its natural width and is checked separately.
    for (std::size_t r = 0; r + 1 < g.rows.size(); ++r)
        EXPECT_NEAR(g.rows[r].right, j.wrap_width, 0.01f);
    EXPECT_LT(g.rows.back().right, j.wrap_width - 1.0f);
}

TEST(TextLayout, AlignmentMovesRows)
{
    for (auto align : { HorizontalAlign::Center, HorizontalAlign::Right }) {
        LayoutJob j = job("abc", 300.0f);
        j.halign = align;
        Galley g = layout_text(fonts(), j);
        float w = g.rows[0].right - g.rows[0].left;
        float expected = align == HorizontalAlign::Center ? (300.0f - w) / 2 : 300.0f - w;
        EXPECT_NEAR(g.rows[0].left, expected, 0.01f);
        // Cluster positions already include the row's shift, so callers must not add the row's
        // left edge again.
        EXPECT_NEAR(g.clusters[0].x, expected, 0.01f);
    }
}

TEST(TextLayout, CaretRoundTripsOverMarksAndAstralCharacters)
{
    // e + combining acute, an emoji above U+FFFF, a CJK character, plain letters, a line break.
    std::string text = "xe\xCC\x81y \xF0\x9F\x98\x80z \xE6\x97\xA5 ab\ncd";
    Galley g = layout_text(fonts(), job(text, advance("a") * 6.5f, "serif"));
    // The accent, the emoji, the ideograph and the line break count one each, as does every letter
    // and space.
    ASSERT_EQ(g.char_count, 15u);
    // The places where a caret can stand: each cluster's start and the end of the text. Index 2,
    // between "e" and its accent, is not among them and would not come back as itself.
    std::set<std::size_t> boundaries;
    for (auto const& c : g.clusters)
        boundaries.insert(c.char_start);
    boundaries.insert(g.char_count);
    for (std::size_t index : boundaries) {
        SCOPED_TRACE(index);
        Caret caret = caret_for_index(g, index);
        Rect r = caret_rect(g, caret);
        // Aims at the middle of the caret's height, so the hit falls inside the row and not on the
        // border between two.
        Caret back = caret_at(g, r.min_x, (r.min_y + r.max_y) / 2);
        EXPECT_EQ(back.index, index);
        EXPECT_EQ(back.row, caret.row);
    }
    // Between a base and its combining mark the caret snaps to the cluster's start.
    EXPECT_EQ(caret_for_index(g, 2).index, 1u);
}

TEST(TextLayout, HitTestingPastTheEndGivesTheRowEnd)
{
    Galley g = layout_text(fonts(), job("ab\ncdef", 1000.0f));
    ASSERT_EQ(g.rows.size(), 2u);
    // The end of the first row is 2, before the line break, which is itself character 2; the
    // second row therefore runs from 3 to 7.
    EXPECT_EQ(caret_at(g, 999.0f, g.rows[0].top + 1).index, 2u);
    EXPECT_EQ(caret_at(g, 999.0f, g.rows[1].top + 1).index, 7u);
    EXPECT_EQ(caret_at(g, -50.0f, g.rows[1].top + 1).index, 3u);
    // Below the last row and above the first clamp to those rows.
    EXPECT_EQ(caret_at(g, 999.0f, 1e6f).index, 7u);
    EXPECT_EQ(caret_at(g, -1.0f, -1e6f).index, 0u);
}

TEST(TextLayout, WrappedRowEndAndNextRowStartAreDistinctCarets)
{
    float a = advance("a");
    Galley g = layout_text(fonts(), job("aaaa bbbb", a * 6.5f));
    ASSERT_EQ(g.rows.size(), 2u);
    // Index 5 is both the end of "aaaa " and the start of "bbbb". Looked up by index the caret
    // goes to the later row, while a hit past the first row's end stays there, so a caret needs
    // its row as well as its index.
    Caret next = caret_for_index(g, 5);
    EXPECT_EQ(next.row, 1u);
    Caret end = caret_at(g, 1000.0f, g.rows[0].top + 1);
    EXPECT_EQ(end.index, 5u);
    EXPECT_EQ(end.row, 0u);
    EXPECT_GT(caret_rect(g, end).min_x, caret_rect(g, next).min_x);
}

TEST(TextLayout, SelectionRectanglesCoverRows)
{
    float a = advance("a");
    Galley g = layout_text(fonts(), job("abcd\nefgh", 1000.0f));
    // Characters 2 to 7 are "cd", the line break and "ef", hence one rectangle from column 2 and
    // another up to column 2.
    auto rects = selection_rects(g, 2, 7);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_NEAR(rects[0].min_x, 2 * a, 0.01f);
    EXPECT_GT(rects[0].max_x, 4 * a) << "the selected line break shows past the row end";
    EXPECT_FLOAT_EQ(rects[0].min_y, g.rows[0].top);
    EXPECT_FLOAT_EQ(rects[0].max_y, g.rows[0].bottom());
    EXPECT_NEAR(rects[1].min_x, 0.0f, 0.01f);
    EXPECT_NEAR(rects[1].max_x, 2 * a, 0.01f);
    EXPECT_TRUE(selection_rects(g, 3, 3).empty());
    // The two ends may come in either order, as when a selection is made backwards.
    EXPECT_EQ(selection_rects(g, 7, 2), rects);
}

TEST(TextLayout, FallsBackPerGlyphThroughTheFamily)
{
    Galley g = layout_text(fonts(), job("a\xE6\x97\xA5", 1000.0f, "serif"));
    ASSERT_EQ(g.glyphs.size(), 2u);
    EXPECT_EQ(fonts().face_name(g.glyphs[0].face), "serif");
    EXPECT_EQ(fonts().face_name(g.glyphs[1].face), "cjk");
    // Glyph 0 is the one a font shows for characters it lacks.
    EXPECT_NE(g.glyphs[1].glyph_id, 0u);
}

// A galley is kept for as long as its paragraph stays on screen: its clusters and glyphs hold no
// spare room beyond one for each character, in any script and with any number of faces.
TEST(TextLayout, AGalleyKeepsNoSpareRoomPastItsCharacters)
{
    std::string latin;
    while (latin.size() < 300)
        latin += "The quick brown fox jumps over the lazy dog. ";
    std::string mixed;
    // Counts bytes: each repeat has 21 bytes but 13 characters, so 29 repeats give 377 characters,
    // above the 256 required below.
    while (mixed.size() < 600)
        mixed += "Mir \xD0\x9C\xD0\xB8\xD1\x80 \xE6\x97\xA5\xE6\x9C\xAC \xCE\xA9\n";
    struct Case {
        const char* name;
        std::string text;
        std::string family;
    } cases[] = {
        { "latin", latin, "serif" },
        { "several faces and rows", mixed, "serif" },
        { "monospace", latin, std::string(FAMILY_MONOSPACE) },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Galley g = layout_text(fonts(), job(c.text, 200.0f, c.family));
        ASSERT_GT(g.char_count, 256u);
        // Capacity is never below size, so the bound on glyph capacity can only hold if there are
        // no more glyphs than characters.
        ASSERT_LE(g.glyphs.size(), g.char_count);
        EXPECT_LE(g.clusters.capacity(), g.char_count);
        EXPECT_LE(g.glyphs.capacity(), g.char_count);
    }
}
