#include "../store/session_fixture.hpp"

#include "app/dialog.hpp"
#include "app/frame.hpp"
#include "app/workspace.hpp"

using namespace mirefold;
using namespace mirefold::app;
using namespace std::chrono_literals;

namespace {

class WorkspaceTest : public test::SessionTest { };

}

TEST_F(WorkspaceTest, NewWorkspaceShowsTheFirstDocumentInTreeOrder)
{
    auto folder = core::new_folder_node("Part One");
    auto inner = core::new_file_node("Inside");
    std::string inner_id = inner.id;
    folder.children.push_back(core::ManuscriptNode(std::move(inner)));
    ASSERT_TRUE(store::apply_project_command(store, core::InsertItem { store.project->tree.id, 0, core::ManuscriptNode(std::move(folder)) }));

    Workspace workspace = new_workspace(store);
    EXPECT_EQ(workspace.project_id, store.project->id);
    EXPECT_EQ(workspace.pane_id, "p1");
    EXPECT_EQ(workspace.tabs, std::vector<std::string> { inner_id }) << "a folder's documents come before its following siblings";
    EXPECT_EQ(workspace.active_tab, inner_id);
    EXPECT_EQ(workspace.selected_item, inner_id);
    EXPECT_TRUE(workspace.binder_open);
}

TEST_F(WorkspaceTest, UndoAndRedoStepTheProjectAndAnEmptyHistoryIsQuiet)
{
    Workspace workspace = new_workspace(store);
    type("first");
    clock.advance(2s);
    type("second");
    undo_redo_project_change(workspace, store, HistoryStep::Undo);
    EXPECT_EQ(file_text(), "first");
    undo_redo_project_change(workspace, store, HistoryStep::Redo);
    EXPECT_EQ(file_text(), "second");
    undo_redo_project_change(workspace, store, HistoryStep::Redo);
    EXPECT_EQ(file_text(), "second");
    EXPECT_FALSE(workspace.error) << "redo with nothing to redo changes nothing and says nothing";
}

TEST_F(WorkspaceTest, RefusedCommandBecomesTheWorkspaceError)
{
    Workspace workspace = new_workspace(store);
    auto outcome = run_workspace_command(workspace, store, core::DeleteItem { "no-such-item" });
    EXPECT_FALSE(outcome);
    ASSERT_TRUE(workspace.error);
    EXPECT_FALSE(workspace.error->empty());
}

TEST_F(WorkspaceTest, OpeningTabsInsertsAfterTheActiveOneAndKeepsTwelve)
{
    struct Case {
        std::vector<std::string> tabs;
        std::optional<std::string> active;
        std::string open;
        std::vector<std::string> expected;
    } cases[] = {
        { { "a", "b", "c" }, "a", "d", { "a", "d", "b", "c" } },
        { { "a", "b" }, std::nullopt, "d", { "a", "b", "d" } },
        { { "a", "b" }, "b", "a", { "a", "b" } },
        { { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12" }, "1", "n",
            { "1", "n", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12" } },
        { { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12" }, std::nullopt, "n",
            { "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "n" } },
    };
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

TEST_F(WorkspaceTest, ClosingTheDeleteDialogCancelsThePendingDeletion)
{
    AppState state;
    state.workspace = new_workspace(store);
    state.workspace->pending_delete = PendingDelete { file_id, "One" };
    state.dialog = dialog::DeleteManuscriptItem {};
    close_dialog(state);
    EXPECT_FALSE(state.dialog);
    EXPECT_FALSE(state.workspace->pending_delete);

    state.workspace->pending_delete = PendingDelete { file_id, "One" };
    state.dialog = dialog::SettingsPage {};
    close_dialog(state);
    EXPECT_TRUE(state.workspace->pending_delete) << "only the deletion's own dialog cancels it";
}

TEST_F(WorkspaceTest, ResearchTargetsOpenTheirSource)
{
    auto board = core::new_whiteboard("Cast");
    std::string board_id = board.id;
    ASSERT_TRUE(store::apply_project_command(store, core::CreateBoard { store.project->wb_folder_tree.id, std::nullopt, std::move(board) }));

    struct Case {
        ResearchOpenTarget target;
        bool boards_space;
        std::optional<std::string> active_tab;
        bool jump;
    } cases[] = {
        { { "file", file_id, "", "", "", "" }, false, file_id, false },
        { { "block", file_id, "b1", "", "", "" }, false, file_id, true },
        { { "folder", "", "", "f1", "", "" }, false, std::nullopt, false },
        { { "character", "", "", "", board_id, "c9" }, true, std::nullopt, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.kind);
        AppState state;
        state.store = std::move(store);
        state.workspace = new_workspace(*state.store);
        state.workspace->tabs.clear();
        state.workspace->active_tab.reset();
        state.workspace->outline_mode = true;
        state.boards_space = !c.boards_space;
        state.focus_mode = true;
        state.open_tool = 2;
        open_research_target(state, c.target);
        EXPECT_EQ(state.boards_space, c.boards_space);
        EXPECT_EQ(state.workspace->active_tab, c.active_tab);
        EXPECT_EQ(state.workspace->pending_jump.has_value(), c.jump);
        EXPECT_FALSE(state.focus_mode);
        EXPECT_FALSE(state.open_tool);
        if (c.target.kind == "folder") {
            EXPECT_EQ(state.workspace->selected_item, "f1");
        }
        if (c.boards_space) {
            EXPECT_EQ(state.boards.selected_board, board_id);
            EXPECT_EQ(state.boards.focus_card, "c9");
        } else {
            EXPECT_FALSE(state.workspace->outline_mode);
        }
        store = std::move(*state.store);
    }
}

namespace {

ui::FrameInput presses(std::initializer_list<std::pair<ui::Modifiers, ui::Key>> keys)
{
    ui::FrameInput input;
    for (auto [modifiers, key] : keys)
        input.events.push_back(ui::KeyEvent { key, true, false, modifiers });
    return input;
}

}

TEST_F(WorkspaceTest, RedoShortcutRedoesOnceAndLeavesUndoAlone)
{
    type("first");
    clock.advance(2s);
    type("second");
    clock.advance(2s);
    type("third");
    ASSERT_TRUE(store::undo_or_redo(store, HistoryStep::Undo));
    ASSERT_TRUE(store::undo_or_redo(store, HistoryStep::Undo));
    ASSERT_EQ(file_text(), "first");

    AppState state;
    state.store = std::move(store);
    state.workspace = new_workspace(*state.store);
    auto input = presses({ { ui::Modifiers::ctrl_shift(), ui::Key::Z }, { ui::Modifiers::ctrl_only(), ui::Key::Y } });
    apply_global_shortcuts(state, input);
    store = std::move(*state.store);
    EXPECT_EQ(file_text(), "second") << "one redo: Ctrl+Y is not tested in the frame Ctrl+Shift+Z fired";
    ASSERT_EQ(input.events.size(), 1u);

    state.store = std::move(store);
    input = presses({ { ui::Modifiers::ctrl_only(), ui::Key::Z } });
    state.dialog = dialog::SettingsPage {};
    apply_global_shortcuts(state, input);
    EXPECT_EQ(input.events.size(), 1u) << "a dialog keeps the shortcuts off";
    state.dialog.reset();
    apply_global_shortcuts(state, input);
    EXPECT_TRUE(input.events.empty());
    store = std::move(*state.store);
    EXPECT_EQ(file_text(), "first");
}

TEST(Dialog, FramesByVariant)
{
    struct Case {
        AppDialog dialog;
        std::string_view title;
        float width, left, top, bottom, radius;
    } cases[] = {
        { dialog::SettingsPage {}, "Settings", 498, 30, 30, 30, 12 },
        { dialog::ProjectsPage {}, "Projects", 762, 28, 28, 28, 12 },
        { dialog::DeleteRecoveryCopy {}, "Delete this recovery copy?", 400, 30, 30, 30, 12 },
        { dialog::DeleteManuscriptItem {}, "Delete manuscript item?", 400, 30, 30, 30, 12 },
        { dialog::ContinuityResearch {}, "Read-only continuity research", 728, 26, 24, 20, 14 },
    };
    for (const auto& c : cases) {
        DialogFrame frame = dialog_frame(c.dialog);
        EXPECT_EQ(frame.title, c.title);
        EXPECT_EQ(frame.width, c.width);
        EXPECT_EQ(frame.margin.left, c.left);
        EXPECT_EQ(frame.margin.right, c.left);
        EXPECT_EQ(frame.margin.top, c.top);
        EXPECT_EQ(frame.margin.bottom, c.bottom);
        EXPECT_EQ(frame.corner_radius, c.radius);
    }
}

TEST_F(WorkspaceTest, RefreshDropsTabsOfDeletedDocumentsAndFollowsAProjectSwitch)
{
    auto second = core::new_file_node("Two");
    std::string second_id = second.id;
    ASSERT_TRUE(store::apply_project_command(store, core::InsertItem { store.project->tree.id, std::nullopt, core::ManuscriptNode(std::move(second)) }));
    Workspace workspace = new_workspace(store);
    workspace.tabs = { second_id, file_id };
    workspace.active_tab = file_id;
    workspace.pending_jump = PendingJump { file_id, "b", "x" };

    ASSERT_TRUE(store::apply_project_command(store, core::DeleteItem { file_id }));
    refresh_after_project_change(workspace, store);
    EXPECT_EQ(workspace.tabs, std::vector<std::string> { second_id });
    EXPECT_EQ(workspace.active_tab, second_id) << "the first remaining tab takes over";
    EXPECT_TRUE(workspace.view_changed);
    EXPECT_FALSE(workspace.pending_jump);

    ASSERT_TRUE(store::create_and_open_project(store, "Another Book"));
    workspace.outline_mode = true;
    refresh_after_project_change(workspace, store);
    EXPECT_EQ(workspace.project_id, store.project->id);
    EXPECT_TRUE(workspace.tabs.empty()) << "a project without documents shows none";
    EXPECT_FALSE(workspace.active_tab);
    EXPECT_TRUE(workspace.outline_mode) << "the outline switch carries over to the next project";
}
