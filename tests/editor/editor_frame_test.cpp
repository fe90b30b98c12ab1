/*
 * Checks the layout arithmetic behind an editor frame: column widths, estimated block heights,
 * page breaks, which blocks get drawn, list markers, heading spacing and the click areas of table
 * cells. The functions are called directly on documents built in memory. The height estimate links
 * several of them, since the walk over the blocks uses heights to decide what lies near the view,
 * and its test returns the same estimate as the drawn height.
 */
#include "document_fixture.hpp"

#include "editor/block_drawing.hpp"
#include "editor/editor_frame.hpp"
#include "editor/session.hpp"
#include "ui/widgets.hpp"

#include <gtest/gtest.h>

#include <array>

using namespace mirefold;
using namespace mirefold::editor;
using namespace mirefold::document;
using namespace mirefold::editor::testing;

namespace {

// Equal paragraphs have equal estimated heights, so a test can work out where any block lies from
// its index.
std::vector<core::Block> paragraphs(std::size_t count, std::size_t chars)
{
    std::vector<core::Block> blocks;
    for (std::size_t i = 0; i < count; ++i)
        blocks.push_back(block("p", std::string(chars, 'a')));
    return blocks;
}

}

TEST(EditorFrame, ColumnGeometryForPaneWidthsAndLooks)
{
    struct Case {
        float width;
        bool page_view, letter, wide;
        ColumnGeometry expected;
    };
    // In each row the last value is the second less twice the third: 320 - 2 x 36 = 248, and 1040
    // - 2 x 186 = 668. A narrow pane of 300 still gets 320, and a wide one stops at 740 unless the
    // wide look is on. In page view the letter flag chooses 816 over 794, and a pane of 600
    // reduces both widths to 552.
    const std::vector<Case> cases = {
        { 300, false, false, false, { 320, 320, 36, 248 } },
        { 2000, false, false, false, { 740, 740, 36, 668 } },
        { 2000, false, false, true, { 740, 1040, 186, 668 } },
        { 900, true, true, false, { 740, 816, 70, 676 } },
        { 900, true, false, false, { 740, 794, 70, 654 } },
        { 600, true, false, false, { 552, 552, 70, 412 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(column_geometry(c.width, c.page_view, c.letter, c.wide), c.expected) << c.width;
}

TEST(EditorFrame, BlockHeightEstimates)
{
    EditorDocument document = document_of({ block("hr", ""), block("p", std::string(100, 'a')), block("ul", "<li>a</li><li>b</li><li>c</li>") });
    EXPECT_FLOAT_EQ(estimate_block_height(document.blocks[0], 600, false), 49);
    // 600 / (0.48 x 18) = 69.4 characters a line: 100 characters take two lines.
    EXPECT_FLOAT_EQ(estimate_block_height(document.blocks[1], 600, false), 18 + 33.3f * 2);
    // Each short list item counts as one line, so three items give 16 + 76.8 = 92.8.
    EXPECT_FLOAT_EQ(estimate_block_height(document.blocks[2], 600, true), 16 + 25.6f * 3);
}

TEST(EditorFrame, PageBreaksFollowPageSizeAndRevision)
{
    EditorDocument document = document_of(paragraphs(40, 1000));
    Session session;
    std::vector<std::size_t> a4 = compute_page_breaks(document, session, false);
    ASSERT_GE(a4.size(), 3u);
    EXPECT_TRUE(std::ranges::is_sorted(a4));
    // Same session and same revision as the call before, so a cached answer must not be reused for
    // another page size.
    std::vector<std::size_t> letter = compute_page_breaks(document, session, true);
    EXPECT_NE(a4, letter);
    // The cache answers for the same revision; a new revision computes again.
    document.blocks.resize(2);
    EXPECT_EQ(compute_page_breaks(document, session, true), letter);
    ++document.revision;
    // The two paragraphs left fit on one page, so there is no break to list.
    EXPECT_TRUE(compute_page_breaks(document, session, true).empty());

    // A paragraph longer than a page is listed once, not once per page it spans.
    EditorDocument tall = document_of({ block("p", "a"), block("p", std::string(20000, 'a')) });
    // A fresh session starts with no breaks cached for the document above.
    Session tall_session;
    EXPECT_EQ(compute_page_breaks(tall, tall_session, false), (std::vector<std::size_t> { 1 }));
    // A list taller than a page starts a new page and is not split.
    std::string items;
    for (int i = 0; i < 60; ++i)
        items += "<li>item</li>";
    EditorDocument list = document_of({ block("p", std::string(1000, 'a')), block("ul", items), block("p", "after") });
    Session list_session;
    // Block 1, the list, starts a page, and so does the paragraph after it. No break is recorded
    // inside the list.
    EXPECT_EQ(compute_page_breaks(list, list_session, false), (std::vector<std::size_t> { 1, 2 }));
}

TEST(EditorFrame, WalkDrawsOnlyBlocksNearTheViewAndTheCaretBlock)
{
    EditorDocument document = document_of(paragraphs(2000, 300));
    Session session;
    session.pane_id = "p1";
    // The view runs from 5000 to 5800 down the document, and at first no widget holds the focus.
    BlockWalkView view { 600, false, 5000, 5800, std::nullopt };
    std::vector<std::size_t> drawn;
    // Records each block the walk asks for and returns its estimate as the drawn height, so drawn
    // and skipped blocks add up the same way.
    auto draw = [&](std::size_t block, float, std::optional<unsigned>) {
        drawn.push_back(block);
        return estimate_block_height(document.blocks[block], 600, false);
    };
    BlockWalkResult result = walk_blocks(document, session, {}, view, draw);
    // Each block is 18 + 33.3 x 5 = 184.5 high: the view and its margins span 2000 points.
    EXPECT_EQ(result.drawn, drawn.size());
    // 2000 / 184.5 is about 10.8 blocks. The bounds leave room for blocks that are partly inside
    // at either end.
    EXPECT_LE(drawn.size(), 13u);
    EXPECT_GE(drawn.size(), 10u);
    // The blocks below the view are not drawn but still take up their height as one gap, far more
    // than a thousand blocks here.
    EXPECT_GT(result.trailing_gap, 1000 * 184.0f);

    // The caret's block is drawn however far it is, once its widget holds the focus.
    session.focus = UnitRef { 1500, 0 };
    // The id is made from the pane id, the block's id and the unit, so "p1" has to match
    // session.pane_id. Block 1500 starts near 276750, far below the view.
    view.focused_widget = ui::editor_unit_id("p1", document.blocks[1500].id, 0);
    drawn.clear();
    walk_blocks(document, session, {}, view, draw);
    EXPECT_NE(std::ranges::find(drawn, 1500u), drawn.end());
    // So is the block of a pending caret placement.
    session.focus_request = FocusRequest { { 1900, 0 }, core::CharIndex { 0 }, core::CharIndex { 0 } };
    drawn.clear();
    walk_blocks(document, session, {}, view, draw);
    EXPECT_NE(std::ranges::find(drawn, 1900u), drawn.end());
}

TEST(EditorFrame, ListMarkersAndHeadingSpacing)
{
    EditorDocument document = document_of({ block("ol", "<li>a</li><li>b</li><li value=\"7\">c</li><li>d</li><li value=\"x\">e</li>"),
        block("h2", "T"), block("h2", "T", core::Typography { "left", 1.6, 0, 12, 0 }), block("h2", "T", core::Typography { "left", 1.6, 0, 6, 0 }) });
    std::vector<std::string> markers;
    for (std::size_t u = 0; u < document.blocks[0].units.size(); ++u)
        markers.push_back(list_marker(document.blocks[0], u).value_or("-"));
    // An item's own value replaces its number for that item alone: the third shows 7, yet the
    // fourth goes back to its position, 4. A value that is no number, such as "x", is ignored.
    EXPECT_EQ(markers, (std::vector<std::string> { "1.", "2.", "7.", "4.", "5." }));
    // A heading without typography and one whose typography holds 0 and 12 get the same spacing.
    for (std::size_t b : { 1u, 2u }) {
        BlockSpacing s = block_spacing(document.blocks[b], false);
        EXPECT_NEAR(s.before, 22.41, 0.02) << b;
        EXPECT_NEAR(s.after, 22.41, 0.02) << b;
    }
    // With 6 in place of 12 the stored numbers are used: nothing before, and 6 x 4/3 = 8 after.
    BlockSpacing custom = block_spacing(document.blocks[3], false);
    EXPECT_FLOAT_EQ(custom.before, 0);
    EXPECT_FLOAT_EQ(custom.after, 8);
}

TEST(EditorFrame, TableCellClickAreasRunFromTheCellPaddingToTheRowBottom)
{
    // One row of three cells: "ab" + U+1F600 alone, two units ending in "e" + U+0301, and a cell
    // that holds no unit.
    EditorBlock table;
    table.kind = BlockKind::Table;
    table.units.resize(3);
    table.units[0].text = "ab\xF0\x9F\x98\x80";
    table.units[1].text = "first";
    table.units[2].text = "e\xCC\x81";
    // The cells hold 1, 2 and 0 units, which accounts for the table's three units in order: unit
    // 0, then units 1 and 2, then none.
    table.table = TableGrid { { TableCell { 1, false }, TableCell { 2, false }, TableCell { 0, false } }, 3 };
    std::vector<DrawnCell> row {
        { 0, 0, 0, 100, 60, 0 },
        { 0, 1, 100, 200, 140, 2 },
        { 0, 2, 200, 300, 16, std::nullopt },
    };
    auto areas = cell_click_areas(table, 4, row, 140);
    // Stops here on another count, because the loop below indexes the expected values by area.
    ASSERT_EQ(areas.size(), 2u);
    struct Expected {
        std::size_t column;
        float left, top, right, bottom;
        std::size_t offset, unit;
    };
    // Each area starts 8 above the bottom of the cell's content, 60 - 8 = 52 and 140 - 8 = 132,
    // and ends at the row's bottom, 140. The caret goes to the end of the cell's last unit,
    // counted in code points: "ab" and the emoji make 3, "e" and its accent make 2.
    const Expected expected[] = { { 0, 0, 52, 100, 140, 3, 0 }, { 1, 100, 132, 200, 140, 2, 2 } };
    for (std::size_t i = 0; i < areas.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& a = areas[i];
        const auto& e = expected[i];
        EXPECT_EQ(a.row, 0u);
        EXPECT_EQ(a.column, e.column);
        EXPECT_EQ((std::array { a.left, a.top, a.right, a.bottom }), (std::array { e.left, e.top, e.right, e.bottom }));
        EXPECT_EQ(a.caret.char_offset, e.offset);
        EXPECT_EQ(a.caret.block, 4u);
        EXPECT_EQ(a.caret.unit, e.unit);
    }
    // A last unit past the table's units (a grid out of step with them) gives no area either.
    row[0].last_unit = 9;
    EXPECT_EQ(cell_click_areas(table, 4, row, 140).size(), 1u);
}
