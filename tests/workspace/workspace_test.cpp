/*
 * Runs workspace operations against a real store: showing, opening and closing tabs, splitting,
 * focusing and closing panes, saving typed text, deletion, jumps, undo and error reporting. Most
 * tests build a workspace with new_workspace, set its tabs, panes or pending fields directly, run
 * an operation and read the result back from the workspace and the stored project. Editors stay
 * unloaded until refresh_after_project_change, so a test that types refreshes first. The focused
 * pane lives in the workspace's own fields and the others in workspace.panes, so moving the focus
 * exchanges the two.
 */
#include "workspace_fixture.hpp"

#include "workspace/tabs.hpp"
#include "workspace/view_state.hpp"

using namespace mirefold;
using namespace mirefold::workspace;
using namespace std::chrono_literals;

namespace {

// Adds nothing of its own and only names the suite; store, file_id, clock and the typing helpers
// are inherited.
class WorkspaceTest : public test::WorkspaceSession { };

using Ids = std::vector<std::string>;

}

TEST_F(WorkspaceTest, NewWorkspaceShowsTheFirstDocumentInTreeOrder)
{
    auto folder = core::new_folder_node("Part One");
    auto inner = core::new_file_node("Inside");
    // The id is copied out here because inner is moved into the folder on the next line.
    std::string inner_id = inner.id;
    folder.children.push_back(core::ManuscriptNode(std::move(inner)));
    // Index 0 puts the folder ahead of the fixture's own document, so its child must win over a
    // file that was there first.
    ASSERT_TRUE(store::apply_project_command(store, core::InsertItem { store.project->tree.id, 0, core::ManuscriptNode(std::move(folder)) }));

    Workspace workspace = new_workspace(store);
    EXPECT_EQ(workspace.project_id, store.project->id);
    EXPECT_EQ(workspace.pane_id, "p1");
    EXPECT_EQ(workspace.tabs, std::vector<std::string> { inner_id }) << "a folder's documents come before its following siblings";
    EXPECT_EQ(workspace.active_tab, inner_id);
    EXPECT_EQ(workspace.selected_item, inner_id);
    EXPECT_TRUE(workspace.binder_open);
    EXPECT_FALSE(workspace.sort_by_title);
    EXPECT_TRUE(workspace.collapsed.empty());
    EXPECT_FALSE(workspace.editor) << "the first refresh loads the editors";
    refresh_after_project_change(workspace, store);
    ASSERT_TRUE(workspace.editor);
    EXPECT_EQ(workspace.editor->document.file_id, inner_id);
    EXPECT_EQ(workspace.editor->session.pane_id, "p1");
    EXPECT_TRUE(workspace.editor->session.focus) << "the focused pane's new document gets the caret";
}

// Covers both ways a refresh can find its tabs outdated: a document is gone from the same project,
// or the store holds another project altogether.
TEST_F(WorkspaceTest, RefreshDropsTabsOfDeletedDocumentsAndFollowsAProjectSwitch)
{
    std::string second_id = add_file("Two");
    Workspace workspace = new_workspace(store);
    workspace.tabs = { second_id, file_id };
    workspace.active_tab = file_id;
    // The jump aims at the document deleted next, so the refresh has to discard it and not keep it
    // waiting.
    workspace.pending_jump = PendingJump { file_id, "b", "x" };

    ASSERT_TRUE(store::apply_project_command(store, core::DeleteItem { file_id }));
    refresh_after_project_change(workspace, store);
    EXPECT_EQ(workspace.tabs, std::vector<std::string> { second_id });
    EXPECT_EQ(workspace.active_tab, second_id) << "the first remaining tab takes over";
    EXPECT_TRUE(workspace.view_changed);
    EXPECT_FALSE(workspace.pending_jump);
    ASSERT_TRUE(workspace.editor);
    EXPECT_EQ(workspace.editor->document.file_id, second_id);

    ASSERT_TRUE(store::create_and_open_project(store, "Another Book"));
    // Set while the workspace still carries the old project's id: the refresh must reset tabs,
    // editor and selection, yet leave this switch as it is.
    workspace.outline_mode = true;
    refresh_after_project_change(workspace, store);
    EXPECT_EQ(workspace.project_id, store.project->id);
    EXPECT_TRUE(workspace.tabs.empty()) << "a project without documents shows none";
    EXPECT_FALSE(workspace.active_tab);
    EXPECT_FALSE(workspace.editor);
    EXPECT_FALSE(workspace.selected_item);
    EXPECT_TRUE(workspace.outline_mode) << "the outline switch carries over to the next project";
}

// The deleted document is open in both panes, inactive in the focused one and active in the other,
// so one refresh shows that the first keeps its active tab and the second falls back to file_id.
TEST_F(WorkspaceTest, AReloadUnderOpenEditorsKeepsTheirTextAndDropsOnlyDeletedTabs)
{
    std::string kept = add_file("Kept");
    std::string doomed = add_file("Doomed");
    Workspace workspace = new_workspace(store);
    workspace.tabs = { file_id, doomed, kept };
    workspace.active_tab = kept;
    split_pane(workspace, SplitDirection::Vertical);
    // The new pane starts with a copy of the active tab, so its list is replaced to make the
    // doomed document the active one.
    workspace.panes[0].tabs = { doomed, file_id };
    workspace.panes[0].active_tab = doomed;
    refresh_after_project_change(workspace, store);
    // This typing is never saved. It exists only in the editor, so reloading that editor from the
    // project would lose it.
    type_into(*workspace.editor, "unsaved ");

    ASSERT_TRUE(store::apply_project_command(store, core::DeleteItem { doomed }));
    refresh_after_project_change(workspace, store);
    EXPECT_EQ(workspace.tabs, (Ids { file_id, kept }));
    EXPECT_EQ(workspace.active_tab, kept);
    EXPECT_TRUE(workspace.editor->document.dirty);
    EXPECT_EQ(workspace.editor->document.blocks.at(0).units.at(0).text, "unsaved ") << "an editor with unsaved edits keeps its text";
    EXPECT_EQ(workspace.panes[0].tabs, Ids { file_id });
    EXPECT_EQ(workspace.panes[0].active_tab, file_id);
    ASSERT_TRUE(workspace.panes[0].editor);
    EXPECT_EQ(workspace.panes[0].editor->document.file_id, file_id);
    EXPECT_EQ(workspace.panes[0].editor->session.pane_id, workspace.panes[0].id);
    EXPECT_FALSE(workspace.panes[0].editor->session.focus) << "other panes get no caret";
}

// Three panes show the same file. The focused pane and the first other one are clean when the undo
// comes, while the last has unsaved typing.
TEST_F(WorkspaceTest, UndoInOnePaneRefreshesEveryCleanPaneShowingTheFile)
{
    Workspace workspace = new_workspace(store);
    split_pane(workspace, SplitDirection::Horizontal);
    split_pane(workspace, SplitDirection::Vertical);
    refresh_after_project_change(workspace, store);
    type_into(*workspace.editor, "Typed");
    save_workspace(workspace, store);
    // The save puts "Typed" into the project, and this refresh carries it to the other panes,
    // which were clean and showed the old text.
    refresh_after_project_change(workspace, store);
    ASSERT_EQ(workspace.panes.size(), 2u);
    EXPECT_EQ(workspace.panes[0].editor->document.blocks.at(0).units.at(0).text, "Typed");
    clock.advance(2s);
    // Typing goes in at the start of the paragraph, so this pane now holds "mine Typed" while the
    // project still holds "Typed".
    type_into(*workspace.panes[1].editor, "mine ");

    // The step back as the history sees it, with the third pane's typing not yet saved.
    ASSERT_TRUE(store::undo_or_redo(store, store::HistoryStep::Undo));
    refresh_after_project_change(workspace, store);
    // html_of gives an empty string for a file without blocks as well as for an empty first block;
    // a missing file would give "<no file>" instead.
    EXPECT_EQ(html_of(file_id), "");
    EXPECT_EQ(first_text(workspace.editor->document), "");
    EXPECT_EQ(first_text(workspace.panes[0].editor->document), "");
    EXPECT_EQ(first_text(workspace.panes[1].editor->document), "mine Typed") << "a pane with unsaved edits keeps them";
    EXPECT_TRUE(workspace.panes[1].editor->document.dirty);
}

TEST_F(WorkspaceTest, SplittingStopsAtFourPanes)
{
    Workspace workspace = new_workspace(store);
    // Five splits are asked for and three succeed: the focused pane plus three entries in panes
    // make four, and the last two calls leave the layout alone.
    for (int i = 0; i < 5; ++i)
        split_pane(workspace, SplitDirection::Horizontal);
    EXPECT_EQ(workspace.panes.size(), 3u);
    auto ids = layout_pane_ids(workspace.layout);
    ASSERT_EQ(ids.size(), 4u);
    EXPECT_EQ(ids.front(), "p1") << "the focus stays on the pane that was split";
    for (const auto& pane : workspace.panes) {
        EXPECT_EQ(pane.tabs, Ids { file_id });
        EXPECT_EQ(pane.active_tab, file_id);
    }
    workspace.active_tab.reset();
    // One entry is taken from the list and one from the layout, leaving three panes in each count,
    // so the next split is below the limit again.
    workspace.panes.pop_back();
    workspace.layout = *remove_layout_pane(workspace.layout, ids.back());
    split_pane(workspace, SplitDirection::Vertical);
    EXPECT_TRUE(workspace.panes.back().tabs.empty()) << "a pane split from one without an active tab starts empty";
}

TEST_F(WorkspaceTest, ClosingPanes)
{
    // p1 beside (A above B), then the focused pane p1 is closed.
    Workspace workspace = new_workspace(store);
    workspace.layout = PaneLayout::split(SplitDirection::Horizontal, PaneLayout::leaf("p1"),
        PaneLayout::split(SplitDirection::Vertical, PaneLayout::leaf("A"), PaneLayout::leaf("B")));
    // The panes are listed as B, A while the layout has A before B. The focus is expected to go to
    // A, so the successor must come from the layout order and not from this list.
    workspace.panes = { Pane { "B", { file_id }, file_id, std::nullopt, std::nullopt }, Pane { "A", {}, std::nullopt, std::nullopt, std::nullopt } };
    workspace.palette_open = true;
    workspace.format_popover_open = true;
    refresh_after_project_change(workspace, store);
    type_into(*workspace.editor, "closing ");
    close_pane(workspace, store, "p1");
    // With p1 gone the outer split has one child left, and that child takes its place instead of
    // staying inside a split of one.
    EXPECT_EQ(workspace.layout, PaneLayout::split(SplitDirection::Vertical, PaneLayout::leaf("A"), PaneLayout::leaf("B")));
    EXPECT_EQ(workspace.pane_id, "A");
    ASSERT_EQ(workspace.panes.size(), 1u);
    EXPECT_EQ(workspace.panes[0].id, "B");
    EXPECT_EQ(html_of(file_id), "closing ") << "the closed pane's typing is saved";
    EXPECT_FALSE(workspace.palette_open);
    EXPECT_FALSE(workspace.format_popover_open);
    EXPECT_TRUE(workspace.view_changed);

    // B is not the focused pane, so the focus stays on A and only the layout and the list shrink.
    close_pane(workspace, store, "B");
    EXPECT_EQ(workspace.layout, PaneLayout::leaf("A"));
    EXPECT_TRUE(workspace.panes.empty());

    workspace.view_changed = false;
    // Pane A was built without tabs and has no editor, so it needs a document and a refresh before
    // anything can be typed into it.
    workspace.tabs = { file_id };
    workspace.active_tab = file_id;
    refresh_after_project_change(workspace, store);
    type_into(*workspace.editor, "kept ");
    // The count is taken after the typing and before the close, so a save triggered by the refused
    // close would show up as a difference.
    auto changes = store.change_count;
    close_pane(workspace, store, "A");
    EXPECT_EQ(workspace.layout, PaneLayout::leaf("A")) << "the only pane cannot be closed";
    EXPECT_EQ(store.change_count, changes) << "and nothing is saved";
    EXPECT_FALSE(workspace.view_changed);
}

// focus_pane takes an index into panes. The chosen pane moves into the workspace's own fields and
// the pane that had the focus takes its slot, its typing saved on the way.
TEST_F(WorkspaceTest, FocusingAPaneSelectsItsDocument)
{
    std::string second = add_file("Two");
    Workspace workspace = new_workspace(store);
    split_pane(workspace, SplitDirection::Horizontal);
    workspace.panes[0].tabs = { second };
    workspace.panes[0].active_tab = second;
    std::string other = workspace.panes[0].id;
    refresh_after_project_change(workspace, store);
    type_into(*workspace.editor, "left ");
    workspace.view_changed = false;
    workspace.palette_open = true;
    focus_pane(workspace, store, 0);
    EXPECT_EQ(workspace.pane_id, other);
    EXPECT_EQ(workspace.selected_item, second);
    EXPECT_EQ(workspace.panes[0].id, "p1");
    EXPECT_FALSE(workspace.panes[0].editor->document.dirty);
    EXPECT_EQ(html_of(file_id), "left ");
    EXPECT_FALSE(workspace.palette_open);
    EXPECT_TRUE(workspace.view_changed);

    // After the first switch slot 0 holds p1, so focusing index 0 again goes back to it, this time
    // with no active tab to select.
    workspace.panes[0].active_tab.reset();
    focus_pane(workspace, store, 0);
    EXPECT_EQ(workspace.selected_item, second) << "a pane without an active tab leaves the selection alone";
}

TEST_F(WorkspaceTest, ConfirmedDeletionDropsTabsAtOnce)
{
    std::string second = add_file("Two");
    Workspace workspace = new_workspace(store);
    // The new tab becomes the active one, so the deletion below must also hand the active tab back
    // to file_id.
    open_document_tab(workspace, store, second);
    workspace.pending_delete = PendingDelete { second, "Two" };
    confirm_pending_delete(workspace, store);
    EXPECT_FALSE(workspace.pending_delete);
    EXPECT_EQ(workspace.tabs, Ids { file_id });
    EXPECT_EQ(workspace.active_tab, file_id);
    EXPECT_FALSE(core::find_file_from_root(*store.project, second));
    // The first call cleared pending_delete, so this one finds nothing to do and must not report
    // an error.
    confirm_pending_delete(workspace, store);
    EXPECT_FALSE(workspace.error) << "nothing pending does nothing";

    // The store refuses to delete an id it does not know, and the refusal has to reach
    // workspace.error.
    workspace.pending_delete = PendingDelete { "no-such-item", "Ghost" };
    confirm_pending_delete(workspace, store);
    EXPECT_TRUE(workspace.error);
}

// The tab was just opened and its editor is loaded by the same refresh that carries out the jump,
// so loading must come before selecting.
TEST_F(WorkspaceTest, APendingJumpSelectsItsTextInTheSameRefresh)
{
    std::string second = add_file("Two");
    ASSERT_TRUE(store::apply_project_command(store, core::ReplaceDocument { second, { core::new_block("p", "The heron waits"), } }));
    std::string block_id = core::find_file_from_root(*store.project, second)->blocks[0].id;
    Workspace workspace = new_workspace(store);
    open_document_tab(workspace, store, second);
    workspace.pending_jump = PendingJump { second, block_id, "heron" };
    refresh_after_project_change(workspace, store);
    EXPECT_FALSE(workspace.pending_jump);
    ASSERT_TRUE(workspace.editor && workspace.editor->session.focus);
    // In "The heron waits" the word heron begins after four characters and has five, so the
    // selection runs from 4 to 9.
    EXPECT_EQ(core::to_size(workspace.editor->session.anchor), 4u);
    EXPECT_EQ(core::to_size(workspace.editor->session.caret), 9u);

    // The active tab is still the second document, so this target is not on show, and the jump
    // must not linger and fire later.
    workspace.pending_jump = PendingJump { file_id, block_id, "heron" };
    refresh_after_project_change(workspace, store);
    EXPECT_FALSE(workspace.pending_jump) << "a jump to a file the pane does not show is dropped";
}

TEST_F(WorkspaceTest, OpeningTabsInsertsAfterTheActiveOneAndKeepsTwelve)
{
    Ids twelve { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12" };
    // A tab list and active tab before the call, the id to open, and the list expected afterwards.
    // The ids name no real documents; only the order of the list matters here.
    struct Case {
        std::vector<std::string> tabs;
        std::optional<std::string> active;
        std::string open;
        std::vector<std::string> expected;
    } cases[] = {
        { { "a", "b", "c" }, "a", "d", { "a", "d", "b", "c" } },
        { { "a", "b" }, std::nullopt, "d", { "a", "b", "d" } },
        { { "a", "b" }, "gone", "d", { "a", "b", "d" } },
        { { "a", "b" }, "b", "a", { "a", "b" } },
        { twelve, "1", "n", { "1", "n", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12" } },
        { twelve, "3", "n", { "2", "3", "n", "4", "5", "6", "7", "8", "9", "10", "11", "12" } },
        { twelve, std::nullopt, "n", { "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "n" } },
        { twelve, "5", "7", twelve },
    };
    // With twelve tabs, 3 active and n opened, n goes in after 3 and the leftmost tab, 1, is
    // dropped. With 1 active the drop falls on 2, so the tab just left survives. An id that is
    // already open is activated where it stands, and a missing or unknown active tab makes the new
    // one go last.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.open);
        Workspace workspace = new_workspace(store);
        workspace.tabs = c.tabs;
        workspace.active_tab = c.active;
        open_document_tab(workspace, store, c.open);
        EXPECT_EQ(workspace.tabs, c.expected);
        EXPECT_EQ(workspace.active_tab, c.open);
        EXPECT_EQ(workspace.selected_item, c.open);
        EXPECT_TRUE(workspace.view_changed);
    }
}

TEST_F(WorkspaceTest, ClosingTabsHandsOverToANeighbour)
{
    // The active tab passes to the right neighbour, or to the left one when the last tab closes:
    // closing b in a, b, c gives c, closing c gives b. Closing an inactive tab leaves the active
    // one alone.
    struct Case {
        const char* name;
        Ids tabs;
        std::optional<std::string> active;
        std::string close;
        Ids expected;
        std::optional<std::string> expected_active;
        bool two_panes;
        bool pane_closes;
    } cases[] = {
        { "active last tab", { "a", "b", "c" }, "c", "c", { "a", "b" }, "b", false, false },
        { "active middle tab", { "a", "b", "c" }, "b", "b", { "a", "c" }, "c", false, false },
        { "inactive tab", { "a", "b", "c" }, "c", "a", { "b", "c" }, "c", false, false },
        { "not open", { "a" }, "a", "z", { "a" }, "a", false, false },
        { "only tab of the only pane", { "a" }, "a", "a", {}, std::nullopt, false, false },
        { "only tab of one of two panes", { "a" }, "a", "a", {}, std::nullopt, true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace workspace = new_workspace(store);
        if (c.two_panes)
            split_pane(workspace, SplitDirection::Vertical);
        workspace.tabs = c.tabs;
        workspace.active_tab = c.active;
        // A marker that is no item's id, so any change to the selection by the close would be
        // noticed.
        workspace.selected_item = "selected";
        // Cleared after the setup, since the set-up calls may have raised it and the check below
        // is about the close alone.
        workspace.view_changed = false;
        close_document_tab(workspace, store, c.close);
        EXPECT_EQ(workspace.tabs, c.expected);
        EXPECT_EQ(workspace.active_tab, c.expected_active);
        // Emptying a pane only requests its closing through pending_close, and only when another
        // pane remains to take over.
        EXPECT_EQ(workspace.pending_close.has_value(), c.pane_closes);
        EXPECT_EQ(workspace.selected_item, "selected");
        // "z" is the case where the tab is not open, and the one where the view must stay
        // unmarked.
        EXPECT_EQ(workspace.view_changed, c.close != "z");
    }
}

TEST_F(WorkspaceTest, TabsSaveTheTypingFirstAndShowOnlyExistingDocuments)
{
    Workspace workspace = new_workspace(store);
    refresh_after_project_change(workspace, store);
    type_into(*workspace.editor, "before the switch ");
    // The untitled file is added behind the editor's back, without a refresh, so the typing is
    // still only in the editor when the tab opens.
    std::string second = add_file("");
    open_document_tab(workspace, store, second);
    EXPECT_EQ(html_of(file_id), "before the switch ");
    // OpenTab carries the raw empty title; the "Untitled document" wording comes from tab_title
    // and tab_label.
    EXPECT_EQ(open_tab_filter_map(*store.project, second), (OpenTab { second, "" }));
    EXPECT_EQ(open_tab_filter_map(*store.project, store.project->tree.id), std::nullopt) << "folders never match";
    EXPECT_EQ(open_tab_filter_map(*store.project, "gone"), std::nullopt);
}

TEST(TabLabels, CutToThirtyTwoCharacters)
{
    // The limit includes the ellipsis: forty characters become 31 plus the ellipsis, while exactly
    // 32 stay whole. The accented title keeps 31 characters, which take 32 bytes in UTF-8 because
    // of its first letter, so counting bytes would cut it one character too early.
    const std::string forty(40, 'x');
    struct Case {
        std::string title;
        std::size_t max_chars;
        std::string label;
    } cases[] = {
        { forty, TAB_LABEL_CHARS, std::string(31, 'x') + "\u2026" },
        { std::string(32, 'y'), TAB_LABEL_CHARS, std::string(32, 'y') },
        { "Fen", TAB_LABEL_CHARS, "Fen" },
        { "Fen", 3, "Fen" },
        { "", TAB_LABEL_CHARS, "Untitled document" },
        { forty, 4, "xxx\u2026" },
        { "\u00c9tang du nord, chapitre premier, sc\u00e8ne deux", TAB_LABEL_CHARS, "\u00c9tang du nord, chapitre premier\u2026" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(tab_label(c.title, c.max_chars), c.label);
    }
    EXPECT_EQ(tab_title(""), "Untitled document");
    EXPECT_EQ(tab_title("Fen"), "Fen");
}

TEST_F(WorkspaceTest, UndoAndRedoStepTheProjectAndAnEmptyHistoryIsQuiet)
{
    Workspace workspace = new_workspace(store);
    type("first");
    // The clock moves on between the two edits, and the undo below must take back the second one
    // only.
    clock.advance(2s);
    type("second");
    undo_redo_project_change(workspace, store, HistoryStep::Undo);
    EXPECT_EQ(file_text(), "first");
    undo_redo_project_change(workspace, store, HistoryStep::Redo);
    EXPECT_EQ(file_text(), "second");
    // The redo above used up the only step, so this one meets an empty redo history.
    undo_redo_project_change(workspace, store, HistoryStep::Redo);
    EXPECT_EQ(file_text(), "second");
    EXPECT_FALSE(workspace.error) << "redo with nothing to redo changes nothing and says nothing";
}

TEST_F(WorkspaceTest, RefusedCommandBecomesTheWorkspaceError)
{
    Workspace workspace = new_workspace(store);
    // The refusal is reported twice: to the caller through the outcome, and to the user through a
    // non-empty workspace.error.
    auto outcome = run_workspace_command(workspace, store, core::DeleteItem { "no-such-item" });
    EXPECT_FALSE(outcome);
    ASSERT_TRUE(workspace.error);
    EXPECT_FALSE(workspace.error->empty());
}
