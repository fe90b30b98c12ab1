/*
 * Checks the palette's command list as plain data, then runs commands by query text on a document
 * kept in a real store. The fixture tests share one workspace: open() stores the blocks and builds
 * a new workspace around them, a caret is placed, run() executes the first match, and
 * saved_blocks() saves and reads the result back. The order matters, because open() replaces the
 * workspace and any caret placed before it. A command's success is read from the saved project,
 * its refusal from the workspace's error.
 */
#include "workspace_fixture.hpp"

#include "editor/block_format.hpp"
#include "editor/session.hpp"
#include "editor/tables.hpp"
#include "workspace/command_palette.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace mirefold;
using namespace mirefold::workspace;

namespace {

// The filter returns pointers to entries. Copying their labels into strings lets a test compare
// text, and the vector keeps the order, which decides what Enter runs.
std::vector<std::string> labels(std::string_view query)
{
    std::vector<std::string> out;
    for (const CommandEntry* entry : matching_commands(query))
        out.emplace_back(entry->label);
    return out;
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa". An empty part would match at every position and at the end.
std::size_t count_of(std::string_view text, std::string_view part)
{
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// A real store holding one document, opened in the workspace's focused pane.
class PaletteTest : public test::WorkspaceSession {
protected:
    // A failed ASSERT leaves only this function, not the test that called it. It also requires a
    // void return type, so the blocks cannot be opened by a function that returns the editor.
    void open(std::vector<core::Block> blocks)
    {
        ASSERT_TRUE(store::apply_project_command(store, core::ReplaceDocument { file_id, std::move(blocks) }));
        // Starting from a new workspace drops the caret, error and palette state of the previous
        // document. The test that opens a document for each command relies on this.
        workspace = new_workspace(store);
        refresh_after_project_change(workspace, store);
        ASSERT_TRUE(workspace.editor);
    }

    // The stored blocks of the document after the workspace saved its editor, as "tag:html" lines.
    std::string saved_blocks()
    {
        // Edits stay in the editor's document until the save, so the project has to be read after
        // it.
        save_workspace(workspace, store);
        // The streamed message is evaluated only when the expectation fails, which is when the
        // error holds a value to dereference.
        EXPECT_FALSE(workspace.error) << *workspace.error;
        std::string out;
        for (const core::Block& block : core::find_file_from_root(*store.project, file_id)->blocks)
            out += block.tag + ":" + block.html + "\n";
        return out;
    }

    // Stands in for typing a query and pressing Enter. The palette is marked open first, so that
    // finding it closed afterwards shows that the run closed it. The editor must exist, since its
    // document and session are passed on.
    void run(std::string_view query)
    {
        workspace.palette_open = true;
        workspace.palette_query = std::string(query);
        run_first_match(workspace, workspace.editor->document, workspace.editor->session);
    }

    Workspace workspace;
};

}

// An empty query is a substring of every label and so lists the whole table.
TEST(CommandPalette, ListsTheEighteenCommandsInTableOrder)
{
    const std::vector<std::string> all { "Paragraph", "Heading 1", "Heading 2", "Table", "Scene divider", "Bold", "Italic", "Underline",
        "Bulleted list", "Numbered list", "Quote", "Code block", "Strikethrough", "Add row", "Add column", "Delete row", "Delete column",
        "Delete table" };
    EXPECT_EQ(labels(""), all);
}

// The filter lower-cases both sides with the full Unicode mapping: the Kelvin sign becomes an ASCII
// "k", while a capital I with a dot gains a combining dot that no label has.
TEST(CommandPalette, FiltersByLowerCasedSubstringInTableOrder)
{
    struct Case {
        const char* query;
        std::vector<std::string> expected;
    };
    // The space in "d r" is an ordinary character, so it matches across the words of "Add row" and
    // is not split into two terms. "de" matches inside words as well, as in "Underline" and "Code
    // block". The last query is an unfinished UTF-8 sequence, which must list nothing rather than
    // everything.
    const Case cases[] = {
        { "head", { "Heading 1", "Heading 2" } },
        { "ROW", { "Add row", "Delete row" } },
        { "able", { "Table", "Delete table" } },
        { "xyz", {} },
        { "de", { "Scene divider", "Underline", "Code block", "Delete row", "Delete column", "Delete table" } },
        { "d r", { "Add row" } },
        { "bloc\xE2\x84\xAA", { "Code block" } },
        { "\xC4\xB0talic", {} },
        { "\xEF\xBC\xA2old", {} },
        { "caf\xC3\xA9", {} },
        { "\xC3", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(labels(c.query), c.expected) << c.query;
}

TEST_F(PaletteTest, EnterRunsTheFirstMatchAndClosesWithAnEmptyQuery)
{
    open({ core::new_block("p", "Fog over the marsh") });
    editor::place_caret(workspace.editor->session, 0, 0, core::CharIndex { 0 }, core::CharIndex { 3 });
    run("de");
    EXPECT_FALSE(workspace.palette_open);
    EXPECT_EQ(workspace.palette_query, "");
    EXPECT_TRUE(workspace.editor->session.focus_request) << "the editor takes the keyboard back";
    EXPECT_EQ(count_of(saved_blocks(), "hr:"), 1u) << "the scene divider, first of six matches";
}

TEST_F(PaletteTest, EnterWithNothingListedClosesAndLeavesTheDocument)
{
    open({ core::new_block("p", "Fog over the marsh") });
    workspace.editor->session.focus.reset();
    std::string before = saved_blocks();
    // Read after the first save, so that a change of revision made by saving would not be mistaken
    // for one made by the run.
    auto revision = workspace.editor->document.revision;
    run("xyz");
    EXPECT_FALSE(workspace.palette_open);
    EXPECT_EQ(workspace.editor->document.revision, revision);
    EXPECT_EQ(saved_blocks(), before);
    EXPECT_EQ(workspace.editor->session.focus, (document::UnitRef { 0, 0 })) << "without a caret the keyboard goes to the start";
}

// Each command, run through the palette on a document in a real store, shows in the saved project.
TEST_F(PaletteTest, EveryCommandReachesTheProjectThroughTheSave)
{
    // The start tag differs from the tag the command produces. "Paragraph" starts from a heading,
    // since a document that was already a paragraph would pass without the command doing anything.
    struct Case {
        const char* label;
        const char* start_tag;
        bool in_table;
        std::function<void(const std::string&)> check;
    };
    // The part is captured by value because the returned check outlives this call and runs later
    // from the table of cases.
    auto has = [](std::string part) { return [part](const std::string& saved) { EXPECT_NE(saved.find(part), std::string::npos) << part << " in\n" << saved; }; };
    // "<td" is counted without its closing bracket, so cells that carry attributes count as well.
    auto cells = [](std::size_t rows, std::size_t cells) {
        return [=](const std::string& saved) {
            EXPECT_EQ(count_of(saved, "<tr>"), rows) << saved;
            EXPECT_EQ(count_of(saved, "<td"), cells) << saved;
        };
    };
    // An inserted table has two rows and two columns, which gives the other numbers: a third row
    // makes 3 rows and 6 cells, a third column 2 rows and 6 cells, and deleting a row leaves 1 row
    // and 2 cells.
    const Case cases[] = {
        { "Paragraph", "h2", false, has("p:Fog over the marsh") },
        { "Heading 1", "p", false, has("h1:Fog over the marsh") },
        { "Heading 2", "p", false, has("h2:Fog over the marsh") },
        { "Table", "p", false, cells(2, 4) },
        { "Scene divider", "p", false, has("hr:") },
        { "Bold", "p", false, has("<strong>Fog</strong> over") },
        { "Italic", "p", false, has("<em>Fog</em> over") },
        { "Underline", "p", false, has("<u>Fog</u> over") },
        { "Bulleted list", "p", false, has("ul:<li><p>Fog over the marsh</p></li>") },
        { "Numbered list", "p", false, has("ol:<li><p>Fog over the marsh</p></li>") },
        { "Quote", "p", false, has("blockquote:") },
        { "Code block", "p", false, has("pre:") },
        { "Strikethrough", "p", false, has("<s>Fog</s> over") },
        { "Add row", "p", true, cells(3, 6) },
        { "Add column", "p", true, cells(2, 6) },
        { "Delete row", "p", true, cells(1, 2) },
        { "Delete column", "p", true, cells(2, 2) },
        { "Delete table", "p", true, cells(0, 0) },
    };
    // A command added to the palette without a case here fails at this point instead of going
    // untested.
    ASSERT_EQ(std::size(cases), palette_commands().size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        open({ core::new_block(c.start_tag, "Fog over the marsh") });
        // The selection covers "Fog", so the mark commands wrap just that word, while the block
        // commands change the whole block it lies in.
        editor::place_caret(workspace.editor->session, 0, 0, core::CharIndex { 0 }, core::CharIndex { 3 });
        if (c.in_table) {
            // The table commands act on the table around the caret, so one is inserted first and
            // the caret is left where the insertion put it.
            ASSERT_TRUE(editor::insert_table(workspace.editor->document, workspace.editor->session));
        }
        // The full label is the query. "Table" is also found in "Delete table", and runs the right
        // command only because it comes earlier in the table.
        run(c.label);
        c.check(saved_blocks());
    }
}

TEST_F(PaletteTest, TogglingTwiceOpensThenClosesAndEmptiesTheQueryEachTime)
{
    open({ core::new_block("p", "Fog") });
    // Text left from an earlier use must not filter the next listing, so the query is emptied on
    // opening as well as on closing.
    workspace.palette_query = "left over";
    toggle_command_palette(workspace);
    EXPECT_TRUE(workspace.palette_open);
    EXPECT_EQ(workspace.palette_query, "");
    workspace.palette_query = "bo";
    toggle_command_palette(workspace);
    EXPECT_FALSE(workspace.palette_open);
    EXPECT_EQ(workspace.palette_query, "");
}

// A paragraph holding a note marker is not made a code block, which would lose the note's anchor;
// the palette has closed by then, so the window shows why through the workspace's error.
TEST_F(PaletteTest, ARefusedCommandLeavesItsSentenceForTheWindow)
{
    open({ core::new_block("p", "Fog over the marsh") });
    std::string block_id = core::find_file_from_root(*store.project, file_id)->blocks[0].id;
    ASSERT_TRUE(store::apply_project_command(store, core::AddNote { file_id, "footnote", "Salt marsh.", block_id, std::nullopt }));
    // The note went straight into the store, so the editor's document shows its marker only after
    // this refresh. The next assertion makes sure of it, as without a marker the command would not
    // be refused.
    refresh_after_project_change(workspace, store);
    ASSERT_TRUE(document::holds_note_marker(workspace.editor->document.blocks[0].units[0]));
    editor::place_caret(workspace.editor->session, 0, 0, core::CharIndex { 0 }, core::CharIndex { 0 });
    run("Code block");
    EXPECT_FALSE(workspace.palette_open);
    // The refusal lands in the workspace's error, so saved_blocks(), which expects no error,
    // cannot be used here. The block's kind is read from the editor instead.
    EXPECT_EQ(workspace.error, std::string(editor::NOTE_IN_CODE_BLOCK));
    EXPECT_EQ(workspace.editor->document.blocks[0].kind, document::BlockKind::Text);
}
