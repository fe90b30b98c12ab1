#include "document/convert.hpp"
#include "editor/edits.hpp"
#include "editor/session.hpp"
#include "editor/tables.hpp"

#include <gtest/gtest.h>

using namespace mirefold;
using namespace mirefold::editor;
using namespace mirefold::document;

namespace {

core::File file_of(std::vector<core::Block> blocks)
{
    core::File file;
    file.id = "doc";
    file.blocks = std::move(blocks);
    return file;
}

core::Block b(std::string id, std::string tag, std::string html)
{
    return core::Block { std::move(id), std::move(tag), std::move(html), std::nullopt };
}

}

TEST(Session, ReloadReusesUnchangedBlocksAndDropsAStaleFocus)
{
    EditorDocument document = new_editor_document(file_of({ b("b1", "p", "one"), b("b2", "p", "two"), b("b3", "p", "three") }), 4);
    document.blocks[0].units[0].text = "marked as the reused copy";
    document.focus = UnitRef { 2, 0 };
    document.cross_selection = CrossSelection {};
    reload_document_blocks(document, file_of({ b("b1", "p", "one"), b("b2", "p", "changed") }), 9);
    ASSERT_EQ(document.blocks.size(), 2u);
    EXPECT_EQ(document.blocks[0].units[0].text, "marked as the reused copy") << "an unchanged block is reused, not converted again";
    EXPECT_EQ(document.blocks[1].units[0].text, "changed");
    EXPECT_EQ(document.loaded_revision, 9u);
    EXPECT_EQ(document.revision, 1u);
    EXPECT_FALSE(document.focus);
    EXPECT_FALSE(document.cross_selection);
}

TEST(Session, CaretAtStartAppendsAParagraphAfterARule)
{
    EditorDocument document = new_editor_document(file_of({ b("r", "hr", "") }), 0);
    place_caret_at_start(document);
    ASSERT_EQ(document.blocks.size(), 2u);
    EXPECT_EQ(document.blocks[1].tag, "p");
    EXPECT_EQ(document.focus, (UnitRef { 1, 0 }));
    EXPECT_FALSE(document.dirty);
}

TEST(Session, SelectTextInBlock)
{
    EditorDocument document = new_editor_document(file_of({ b("r", "hr", ""), b("l", "ul", "<li>a \xF0\x9F\x98\x80 b</li><li>x \xF0\x9F\x98\x80 b</li>") }), 0);
    EXPECT_TRUE(select_text_in_block(document, "l", "\xF0\x9F\x98\x80 b"));
    EXPECT_EQ(document.focus, (UnitRef { 1, 0 }));
    EXPECT_EQ(document.selection_start, 2u);
    EXPECT_EQ(document.selection_end, 5u);
    EXPECT_TRUE(select_text_in_block(document, "r", ""));
    EXPECT_EQ(document.focus, (UnitRef { 1, 0 })) << "a rule has no unit: the next block that has one";
    EXPECT_FALSE(select_text_in_block(document, "missing", "a"));
}

TEST(Session, CaretTypographyAndLink)
{
    EditorDocument document = new_editor_document(file_of({ b("p", "p", "a<a href=\"https://h.example\">bc</a>"), b("q", "blockquote", "<p>x</p>") }), 0);
    document.focus = UnitRef { 0, 0 };
    document.selection_start = document.selection_end = 2;
    EXPECT_EQ(caret_block_typography(document), (core::Typography { "left", 1.6, 0, 12, 0 }));
    EXPECT_EQ(link_at_caret(document), "https://h.example");
    document.selection_start = document.selection_end = 3;
    EXPECT_FALSE(link_at_caret(document)) << "at the link's end it does not continue";
    document.focus = UnitRef { 1, 0 };
    EXPECT_FALSE(caret_block_typography(document));
}

TEST(Session, CopiedTextOfACrossSelection)
{
    EditorDocument document = new_editor_document(file_of({ b("a", "p", "abc"), b("k", "div", "<p>kept</p>"), b("c", "p", "def") }), 0);
    CrossSelection selection { { 0, 0 }, { { 0, 0 }, 1 }, { { 2, 0 }, 2 } };
    EXPECT_EQ(cross_selection_text(document, selection), "bc\nkept\nde");
}

TEST(Tables, CellsIntoRows)
{
    std::vector<TableCell> cells(7, TableCell { 1, false });
    cells[6].unit_count = 5;
    std::vector<TextUnit> units(8);
    auto rows = cells_into_rows(cells, 3, units);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].size(), 3u);
    EXPECT_EQ(rows[2].size(), 1u);
    EXPECT_EQ(rows[2][0].units.size(), 2u) << "a cell takes only the units left";
}
