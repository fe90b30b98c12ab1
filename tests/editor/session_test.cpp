/*
 * Checks the editor's session functions without a window: small files built in memory are
 * converted to documents, a session is set by hand, and the functions are called on both. The
 * session's focus names a block and a unit by index, so whatever changes the blocks must also put
 * the session right. Caret and anchor count characters and not bytes, which the tests with an
 * emoji bring out.
 */
#include "document/convert.hpp"
#include "editor/edits.hpp"
#include "editor/session.hpp"
#include "editor/tables.hpp"
#include "editor/text_unit_edit.hpp"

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
    Session session;
    // Only the converted copy is changed, not the file's block. A second conversion would bring
    // back "one", so this text survives only if the block is reused.
    document.blocks[0].units[0].text = "marked as the reused copy";
    // The reloaded file has two blocks, so index 2 no longer exists and the focus has to go.
    session.focus = UnitRef { 2, 0 };
    session.cross_selection = CrossSelection {};
    reload_document_blocks(document, session, file_of({ b("b1", "p", "one"), b("b2", "p", "changed") }), 9);
    ASSERT_EQ(document.blocks.size(), 2u);
    EXPECT_EQ(document.blocks[0].units[0].text, "marked as the reused copy") << "an unchanged block is reused, not converted again";
    EXPECT_EQ(document.blocks[1].units[0].text, "changed");
    // The two revisions are separate: the loaded one is the number passed to the reload, the other
    // is the document's own count.
    EXPECT_EQ(document.loaded_revision, 9u);
    EXPECT_EQ(document.revision, 1u);
    EXPECT_FALSE(session.focus);
    EXPECT_FALSE(session.cross_selection);
}

TEST(Session, CaretAtStartAppendsAParagraphAfterARule)
{
    EditorDocument document = new_editor_document(file_of({ b("r", "hr", "") }), 0);
    Session session;
    // A rule has no unit that could hold a caret, so a paragraph is added for it. That does not
    // make the document dirty.
    place_caret_at_start(document, session);
    ASSERT_EQ(document.blocks.size(), 2u);
    EXPECT_EQ(document.blocks[1].tag, "p");
    EXPECT_EQ(session.focus, (UnitRef { 1, 0 }));
    EXPECT_FALSE(document.dirty);
}

TEST(Session, SelectTextInBlock)
{
    EditorDocument document = new_editor_document(file_of({ b("r", "hr", ""), b("l", "ul", "<li>a \xF0\x9F\x98\x80 b</li><li>x \xF0\x9F\x98\x80 b</li>") }), 0);
    Session session;
    // Both items contain the text, and the first one is taken. In "a 😀 b" the emoji is character 2
    // and the match is three characters long, so it ends at 5; counted in bytes it would end at 8.
    EXPECT_TRUE(select_text_in_block(document, session, "l", "\xF0\x9F\x98\x80 b"));
    EXPECT_EQ(session.focus, (UnitRef { 1, 0 }));
    EXPECT_EQ(core::to_size(session.anchor), 2u);
    EXPECT_EQ(core::to_size(session.caret), 5u) << "the found text is selected from its start, the caret at its end";
    EXPECT_EQ(session.focus_request, (FocusRequest { .unit = { 1, 0 }, .anchor = core::CharIndex { 2 }, .caret = core::CharIndex { 5 } }));
    EXPECT_TRUE(select_text_in_block(document, session, "r", ""));
    EXPECT_EQ(session.focus, (UnitRef { 1, 0 })) << "a rule has no unit: the next block that has one";
    EXPECT_FALSE(select_text_in_block(document, session, "missing", "a"));
}

TEST(Session, CaretTypographyAndLink)
{
    EditorDocument document = new_editor_document(file_of({ b("p", "p", "a<a href=\"https://h.example\">bc</a>"), b("q", "blockquote", "<p>x</p>") }), 0);
    Session session;
    session.focus = UnitRef { 0, 0 };
    // The link covers characters 1 to 3 of "abc". Position 2 lies inside it, while 3 is its end
    // and no longer counts.
    session.caret = session.anchor = core::CharIndex { 2 };
    EXPECT_EQ(caret_block_typography(document, session), (core::Typography { "left", 1.6, 0, 12, 0 }));
    EXPECT_EQ(link_at_caret(document, session), "https://h.example");
    session.caret = session.anchor = core::CharIndex { 3 };
    EXPECT_FALSE(link_at_caret(document, session)) << "at the link's end it does not continue";
    session.focus = UnitRef { 1, 0 };
    EXPECT_FALSE(caret_block_typography(document, session));
}

TEST(Session, CopiedTextOfACrossSelection)
{
    EditorDocument document = new_editor_document(file_of({ b("a", "p", "abc"), b("k", "div", "<p>kept</p>"), b("c", "p", "def") }), 0);
    // The first block gives its text from character 1, "bc", the last its text up to character 2,
    // "de", and the block between is taken whole.
    CrossSelection selection { { 0, 0 }, { { 0, 0 }, core::CharIndex { 1 } }, { { 2, 0 }, core::CharIndex { 2 } } };
    EXPECT_EQ(cross_selection_text(document, selection), "bc\nkept\nde");
}

TEST(Tables, CellsIntoRows)
{
    std::vector<TableCell> cells(7, TableCell { 1, false });
    // Six cells use one unit each, so 2 of the 8 units are left for a cell that claims 5. Seven
    // cells in three columns make rows of 3, 3 and 1.
    cells[6].unit_count = 5;
    std::vector<TextUnit> units(8);
    auto rows = cells_into_rows(cells, 3, units);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].size(), 3u);
    EXPECT_EQ(rows[2].size(), 1u);
    EXPECT_EQ(rows[2][0].units.size(), 2u) << "a cell takes only the units left";
}

// Undo and redo reload the focused unit with its text changed under the caret: the caret and the
// anchor follow the change, and the unit widget takes them on its next frame.
TEST(Session, ReloadCarriesTheCaretAcrossAChangeOfTheFocusedUnit)
{
    // A position behind the change moves by the difference in length: in "harxbour" the caret at 4
    // goes to 3 when the x is removed. A position right where text is inserted ends up behind it:
    // with "old " put in at 4, the caret goes from 4 to 8. Positions before the change stay.
    struct Case {
        const char* name;
        const char* before;
        const char* after;
        std::size_t caret, anchor;
        std::size_t carried_caret, carried_anchor;
    } cases[] = {
        { "a typed letter undone mid-text", "harxbour", "harbour", 4, 4, 3, 3 },
        { "a typed letter undone at the end", "harbourx", "harbour", 8, 8, 7, 7 },
        { "the letter redone", "harbour", "harxbour", 3, 3, 4, 4 },
        { "a deleted word brought back", "the wall", "the old wall", 4, 4, 8, 8 },
        { "a change after the caret", "fog rolled", "fog rolls", 1, 3, 1, 3 },
        { "the unit's text unchanged", "harbour", "harbour", 4, 2, 4, 2 },
        { "a change before the selection", "\xF0\x9F\x98\x80x calm sea", "\xF0\x9F\x98\x80 calm sea", 10, 6, 9, 5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorDocument document = new_editor_document(file_of({ b("b0", "p", "above"), b("b1", "p", c.before) }), 4);
        Session session;
        session.focus = UnitRef { 1, 0 };
        session.caret = core::CharIndex { c.caret };
        session.anchor = core::CharIndex { c.anchor };
        reload_document_blocks(document, session, file_of({ b("b0", "p", "above"), b("b1", "p", c.after) }), 5);
        EXPECT_EQ(core::to_size(session.caret), c.carried_caret);
        EXPECT_EQ(core::to_size(session.anchor), c.carried_anchor);
        // The widget had the caret where the writer left it; the reload's request moves it.
        UnitCursor cursor { c.caret, c.anchor };
        run_focus_request(document, session, UnitRef { 1, 0 }, cursor, true);
        // The cursor started with the old positions, so where the ends move these checks hold only
        // if the request has written the new ones into it.
        EXPECT_EQ(cursor.caret, c.carried_caret);
        EXPECT_EQ(cursor.anchor, c.carried_anchor);
    }
}
