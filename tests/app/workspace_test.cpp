/*
 * Drives the window's state through the functions that its frames, shortcuts and dialogs use, and
 * checks what reaches the store, the disk and standard error. A test that needs a whole window
 * moves the fixture's store into an AppState and moves it back when done. Between those two moves
 * the store has to be read through the state, and fixture helpers such as file_text and
 * stored_bytes are used only after the store is back. Time passes by advancing the fixture's
 * clock, and the two tests that draw ImGui frames do so headless.
 */
#include "../store/session_fixture.hpp"
#include "../support/headless_gui.hpp"

#include "app/command_bar.hpp"
#include "app/dialog.hpp"
#include "app/save_status.hpp"
#include "app/unsaved_close.hpp"
#include "core/backup.hpp"
#include "core/derived_text.hpp"
#include "core/lookup.hpp"
#include "core/validate.hpp"
#include "editor/session.hpp"
#include "app/frame.hpp"
#include "app/projects_page.hpp"
#include "app/tool_host.hpp"
#include "editor/edits.hpp"
#include "platform/random.hpp"
#include "store/library_session.hpp"
#include "store/recovery.hpp"
#include "workspace/save.hpp"

#include <algorithm>
#include <cstdlib>
#include <imgui.h>

using namespace mirefold;
using namespace mirefold::app;
using namespace std::chrono_literals;

namespace {

// Adds nothing of its own: the store, clock, temporary folder, file_id and the helpers type,
// file_text and stored_bytes are inherited, and the name groups the tests.
class WorkspaceTest : public test::SessionTest { };

// How many times the letter stands in the manuscript's blocks, and whether every block fits the
// store's limit.
std::pair<std::size_t, bool> letters_in_manuscript(const core::Folder& folder, char letter)
{
    // An empty folder gives 0 and true, so only a block that is really there can make the second
    // value false.
    std::size_t count = 0;
    bool fit = true;
    for (auto const& child : folder.children) {
        // A folder is finished inside this branch. The continue matters, since
        // std::get<core::File> below throws on a node that holds a folder.
        if (auto const* inner = std::get_if<core::Folder>(&child)) {
            auto [c, f] = letters_in_manuscript(*inner, letter);
            // Counts add up over the levels while fit is and-ed, so one overlong block at any
            // depth makes the whole answer false.
            count += c;
            fit = fit && f;
            continue;
        }
        for (auto const& block : std::get<core::File>(child).blocks) {
            // The letter is counted in the plain text, not the html, so a letter inside a tag does
            // not add to the sum. The limit on the next line is checked against the html, markup
            // included, and in UTF-16 units rather than bytes.
            count += static_cast<std::size_t>(std::ranges::count(core::derived_text(block)->plain_text(block), letter));
            fit = fit && core::within_utf16_length(block.html, core::BLOCK_HTML_MAX_UNITS);
        }
    }
    return { count, fit };
}

}

TEST_F(WorkspaceTest, ClosingTheDeleteDialogCancelsThePendingDeletion)
{
    // No store is put in this state: the workspace is built from the fixture's store, and closing
    // a dialog is checked without one.
    AppState state;
    state.views.workspace = workspace::new_workspace(store);
    // The pending deletion lives in the workspace and the dialog in the state, so closing has two
    // separate places to clear.
    state.views.workspace->pending_delete = workspace::PendingDelete { file_id, "One" };
    state.dialog = dialog::DeleteManuscriptItem {};
    close_dialog(state);
    EXPECT_FALSE(state.dialog);
    EXPECT_FALSE(state.views.workspace->pending_delete);

    // The same pending deletion under another dialog: if close_dialog cleared it whatever was
    // open, the first half would still pass and only this half would fail.
    state.views.workspace->pending_delete = workspace::PendingDelete { file_id, "One" };
    state.dialog = dialog::SettingsPage {};
    close_dialog(state);
    EXPECT_TRUE(state.views.workspace->pending_delete) << "only the deletion's own dialog cancels it";
}

TEST_F(WorkspaceTest, ResearchTargetsOpenTheirSource)
{
    auto board = core::new_whiteboard("Cast");
    // The id is copied here because the board itself is moved into the command on the next line.
    std::string board_id = board.id;
    ASSERT_TRUE(store::apply_project_command(store, core::CreateBoard { store.project->wb_folder_tree.id, std::nullopt, std::move(board) }));

    // The target's strings go by position: the kind, then the document, block, folder, board and
    // card ids, then the matched text. Only the block case carries a text and expects a jump.
    struct Case {
        ResearchOpenTarget target;
        bool boards_space;
        std::optional<std::string> active_tab;
        bool jump;
    } cases[] = {
        { { "file", file_id, "", "", "", "", "" }, false, file_id, false },
        { { "block", file_id, "b1", "", "", "", "died in 1849" }, false, file_id, true },
        { { "folder", "", "", "f1", "", "", "" }, false, std::nullopt, false },
        { { "character", "", "", "", board_id, "c9", "" }, true, std::nullopt, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.kind);
        AppState state;
        // Each case gets a new state but the same store, which is why the loop's last line has to
        // hand it back before the next case takes it.
        state.store = std::move(store);
        state.views.workspace = workspace::new_workspace(*state.store);
        // With no tabs left, an active tab after the call can only have come from the target. The
        // folder and character cases expect it to stay empty.
        state.views.workspace->tabs.clear();
        state.views.workspace->active_tab.reset();
        state.views.workspace->outline_mode = true;
        // Starts in the space opposite to the expected one, so the check proves a switch. Focus
        // mode, the open tool and the outline are likewise turned on first, so finding them off
        // afterwards means the call did it.
        state.boards_space = !c.boards_space;
        state.views.focus_mode = true;
        state.views.open_tool = 2;
        open_research_target(state, c.target);
        EXPECT_EQ(state.boards_space, c.boards_space);
        EXPECT_EQ(state.views.workspace->active_tab, c.active_tab);
        EXPECT_EQ(state.views.workspace->pending_jump.has_value(), c.jump);
        // Guards the dereference as well: in the other three cases pending_jump is empty and has
        // no text to read.
        if (c.jump) {
            EXPECT_EQ(state.views.workspace->pending_jump->text, c.target.text) << "the matched text is selected in the block";
        }
        EXPECT_FALSE(state.views.focus_mode);
        EXPECT_FALSE(state.views.open_tool);
        // A folder opens no tab; it becomes the selected item instead.
        if (c.target.kind == "folder") {
            EXPECT_EQ(state.views.workspace->selected_item, "f1");
        }
        if (c.boards_space) {
            EXPECT_EQ(state.boards.selected_board, board_id);
            EXPECT_EQ(state.boards.focus_card, "c9");
        } else {
            EXPECT_FALSE(state.views.workspace->outline_mode);
        }
        store = std::move(*state.store);
    }
}

// The Tools panel's actions reach the window's own state: its notice, its error banner, the
// planning space's board and the editor pane; another project puts the panel back as it started.
TEST_F(WorkspaceTest, ToolActionsChangeTheWindowThroughTheHost)
{
    auto board = core::new_whiteboard("Cast");
    std::string board_id = board.id;
    ASSERT_TRUE(store::apply_project_command(store, core::CreateBoard { store.project->wb_folder_tree.id, std::nullopt, std::move(board) }));
    AppState state;
    state.store = std::move(store);
    state.views.workspace = workspace::new_workspace(*state.store);
    state.views.workspace->tabs.clear();
    state.views.workspace->active_tab.reset();
    state.views.workspace->outline_mode = true;
    // The host acts on this very state, as the checks after each call read the state and not the
    // host. The store is therefore moved out only after the host's last use.
    auto host = tool_host(state);

    state.views.open_tool = 4;
    // One batch with two actions: opening the board switches the space and closes the open tool,
    // and the plain notice is shown as it confirms no command.
    std::vector<toolpanel::ToolAction> actions { toolpanel::tool_action::OpenItem { toolpanel::OpenKind::BoardItem, board_id },
        toolpanel::tool_action::Notice { "Shown." } };
    toolpanel::carry_out_tool_actions(host, actions);
    EXPECT_TRUE(state.boards_space);
    EXPECT_EQ(state.boards.selected_board, board_id);
    ASSERT_TRUE(state.notice);
    EXPECT_EQ(state.notice->text, "Shown.");
    EXPECT_FALSE(state.views.open_tool);

    state.views.open_tool = 0;
    // The snapshot names a document that does not exist, so the store refuses it. The notice
    // marked ConfirmsCommand::Yes is then dropped, but the action after it still runs: a refusal
    // does not end the batch.
    actions = { toolpanel::tool_action::RunCommand { core::CreateSnapshot { "missing-file", "Kept" }, std::nullopt },
        toolpanel::tool_action::Notice { "Snapshot saved with this document.", toolpanel::ConfirmsCommand::Yes },
        toolpanel::tool_action::OpenItem { toolpanel::OpenKind::DocumentItem, file_id } };
    toolpanel::carry_out_tool_actions(host, actions);
    EXPECT_TRUE(state.action_error) << "a refused command shows in the error banner";
    EXPECT_EQ(state.notice->text, "Shown.") << "and its confirming notice is not shown";
    EXPECT_FALSE(state.boards_space);
    EXPECT_EQ(state.views.workspace->active_tab, file_id);
    EXPECT_FALSE(state.views.workspace->outline_mode);

    // Both fields are filled first, so finding them empty shows that reset_project_views cleared
    // them.
    state.views.tools_panel.search_query = "fen";
    state.views.tools_panel.snapshot_name = "Kept";
    reset_project_views(state);
    EXPECT_TRUE(state.views.tools_panel.search_query.empty());
    EXPECT_TRUE(state.views.tools_panel.snapshot_name.empty());
    store = std::move(*state.store);
}

namespace {

// Puts the pairs into a single frame's input in the order given, so two shortcuts can compete
// within one frame.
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
    // The two seconds between the typings keep them as separate undo steps: from "third", one undo
    // gives "second" and the next gives "first", which leaves two steps to redo.
    type("first");
    clock.advance(2s);
    type("second");
    clock.advance(2s);
    type("third");
    ASSERT_TRUE(store::undo_or_redo(store, store::HistoryStep::Undo));
    ASSERT_TRUE(store::undo_or_redo(store, store::HistoryStep::Undo));
    ASSERT_EQ(file_text(), "first");

    AppState state;
    state.store = std::move(store);
    state.views.workspace = workspace::new_workspace(*state.store);
    // Both keys ask for a redo. Taking both would go from "first" past "second" to "third", so the
    // text shows how many were carried out.
    auto input = presses({ { ui::Modifiers::ctrl_shift(), ui::Key::Z }, { ui::Modifiers::ctrl_only(), ui::Key::Y } });
    apply_global_shortcuts(state, input);
    store = std::move(*state.store);
    EXPECT_EQ(file_text(), "second") << "one redo: Ctrl+Y is not tested in the frame Ctrl+Shift+Z fired";
    // A shortcut that fires removes its event from the input; the Ctrl+Y event that was not tested
    // is still there.
    ASSERT_EQ(input.events.size(), 1u);

    state.store = std::move(store);
    input = presses({ { ui::Modifiers::ctrl_only(), ui::Key::Z } });
    // The blocked shortcut leaves its event in the input, so the same input is used again once the
    // dialog is gone, and this time it is consumed.
    state.dialog = dialog::SettingsPage {};
    apply_global_shortcuts(state, input);
    EXPECT_EQ(input.events.size(), 1u) << "a dialog keeps the shortcuts off";
    state.dialog.reset();
    apply_global_shortcuts(state, input);
    EXPECT_TRUE(input.events.empty());
    store = std::move(*state.store);
    EXPECT_EQ(file_text(), "first");
}

TEST_F(WorkspaceTest, TypingJustBeforeSaveCloseOrExitReachesTheDisk)
{
    // The texts differ because the second case runs on the store the first one saved: with equal
    // texts, the first save could pass for the second.
    struct Case {
        const char* name;
        std::string text;
        bool shortcut;
    } cases[] = {
        { "Ctrl+S", "saved by the shortcut ", true },
        { "close request and exit", "saved on the way out ", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppState state;
        state.store = std::move(store);
        state.views.workspace = workspace::new_workspace(*state.store);
        workspace::refresh_after_project_change(*state.views.workspace, *state.store);
        auto& document = state.views.workspace->editor->document;
        // Writes at the start of the first unit, in the editor's document only. The store learns
        // of the words when the workspace is saved.
        editor::insert_text_at(document, state.views.workspace->editor->session, editor::UnitPoint { { 0, 0 }, core::CharIndex {} }, c.text);
        // Stamps the edit with the store's own clock, so that the 100 ms added next is measured
        // from it.
        document.last_edit = workspace::now_millis(*state.store);
        clock.advance(100ms);
        // A true result means the save is still being held back, so if the text is on the disk at
        // the end, the shortcut or the closing save put it there.
        ASSERT_TRUE(workspace::autosave_after_pause(*state.views.workspace, *state.store)) << "still inside the typing pause";
        if (c.shortcut) {
            auto input = presses({ { ui::Modifiers::ctrl_only(), ui::Key::S } });
            apply_global_shortcuts(state, input);
            EXPECT_TRUE(input.events.empty());
        } else {
            save_project_now(state);
        }
        EXPECT_FALSE(state.action_error);
        EXPECT_FALSE(state.views.workspace->editor->document.dirty);
        store = std::move(*state.store);
        // Two stages are checked: the document above has handed its edit to the store, and the
        // store here has nothing left to write. The stored bytes then confirm it on the disk.
        EXPECT_FALSE(store.dirty);
        EXPECT_NE(stored_bytes().find(c.text), std::string::npos);
    }
}

TEST(Dialog, FramesByVariant)
{
    // There is no column for the right margin, as the loop expects it to equal the left one in
    // every dialog listed.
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


// The window test opens the dialogs no control opens yet by name, each delete dialog over what it
// would delete; with nothing of that kind, or a name that is no such dialog, nothing opens.
TEST_F(WorkspaceTest, DialogsOpenByNameOnlyOverSomethingToDelete)
{
    AppState state;
    state.store = std::move(store);
    // The store is open and has a manuscript item, yet the call is refused, because the pending
    // deletion has to be kept in a workspace.
    EXPECT_FALSE(open_dialog_by_name(state, "DeleteManuscriptItem")) << "no workspace, no binder item";
    state.views.workspace = workspace::new_workspace(*state.store);
    EXPECT_FALSE(open_dialog_by_name(state, "DeleteRecoveryCopy")) << "no recovery copy yet";
    EXPECT_FALSE(open_dialog_by_name(state, "SettingsPage"));
    EXPECT_FALSE(state.dialog);
    // This dialog deletes nothing, so it opens by name without a pending item or a recovery copy.
    ASSERT_TRUE(open_dialog_by_name(state, "ContinuityResearch"));
    EXPECT_TRUE(std::holds_alternative<dialog::ContinuityResearch>(*state.dialog));

    // The research dialog is still open here; the new one takes its place without a close in
    // between.
    ASSERT_TRUE(open_dialog_by_name(state, "DeleteManuscriptItem"));
    EXPECT_TRUE(state.dialog && std::holds_alternative<dialog::DeleteManuscriptItem>(*state.dialog));
    // A reference into the open project, so it is used up before another project is opened below.
    // The visits are needed because the first child may be a folder or a document.
    const auto& first = state.store->project->tree.children.front();
    ASSERT_TRUE(state.views.workspace->pending_delete);
    EXPECT_EQ(state.views.workspace->pending_delete->item_id, std::visit([](const auto& item) { return item.id; }, first));
    EXPECT_EQ(state.views.workspace->pending_delete->title, std::visit([](const auto& item) { return item.title; }, first));

    // Opening another project keeps a recovery copy of the one that was open.
    std::string first_id = state.store->project->id;
    ASSERT_TRUE(store::create_and_open_project(*state.store, "Salt Flats"));
    ASSERT_TRUE(store::open_project(*state.store, first_id));
    auto copies = store::list_recovery_copies(*state.store);
    ASSERT_TRUE(copies && !copies->empty());
    ASSERT_TRUE(open_dialog_by_name(state, "DeleteRecoveryCopy"));
    auto* copy = std::get_if<dialog::DeleteRecoveryCopy>(&*state.dialog);
    ASSERT_TRUE(copy);
    // The dialog gets the first copy in the list, whole and not just its id.
    EXPECT_EQ(copy->copy, copies->front());
    store = std::move(*state.store);
}

// The deletion dialog's content drawn headless in a plain window; a press on "Delete reviewed copy"
// is a hover frame, a press frame and the release frame in which the button reports it.
TEST_F(WorkspaceTest, DeleteReviewedCopyDeletesThatCopyOnlyAndClosesTheDialog)
{
    auto first = store::create_recovery_copy(store, *store.project, store::REASON_BEFORE_REVISION, false);
    ASSERT_TRUE(first);
    // The typing between the two makes the second copy hold a different draft from the first.
    type("a later draft");
    auto second = store::create_recovery_copy(store, *store.project, store::REASON_BEFORE_REVISION, false);
    ASSERT_TRUE(second);
    // If the ids were equal, the last check could not tell which copy was deleted.
    ASSERT_NE(*first, *second);
    auto listed = store::list_recovery_copies(store);
    ASSERT_TRUE(listed);
    // Found by id and not by position, so the test does not depend on the order in which copies
    // are listed.
    auto reviewed = std::ranges::find_if(*listed, [&](const store::RecoveryCopy& c) { return c.id == *first; });
    ASSERT_NE(reviewed, listed->end());

    AppState state;
    state.store = std::move(store);
    state.dialog = dialog::DeleteRecoveryCopy { *reviewed };
    // Set by hand so that finding it false at the end shows that the deletion asked for the list
    // to be read again.
    state.lists_key.loaded = true;
    test_support::HeadlessGui gui { 800, 600 };
    test_support::HeadlessShell shell { 800, 600 };
    bool close = false;
    ImVec2 button_min, button_max;
    // Draws one complete ImGui frame. Its FrameInput stays empty, as the mouse reaches the button
    // through ImGuiIO, and close is declared outside so that it outlives the frame that sets it.
    auto frame = [&] {
        ui::FrameInput input;
        std::optional<ResearchOpenTarget> target;
        ImGui::NewFrame();
        // A fixed place and size keep the button where it was, so the rectangle measured in one
        // frame can be pressed in the next.
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(800, 600));
        ImGui::Begin("##dialog", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        DialogFrame framed = dialog_frame(*state.dialog);
        run_pending_dialog(framed.title, framed.width, state.palette, false, state, shell, input, close, target);
        // The button is the content's last item.
        button_min = ImGui::GetItemRectMin();
        // Read before ImGui::End, while the button is still the current window's last item.
        button_max = ImGui::GetItemRectMax();
        ImGui::End();
        ImGui::Render();
    };

    // The first frame measures the button; until then its corners are zero and there is nothing to
    // aim at.
    frame();
    EXPECT_FALSE(close);
    ASSERT_EQ(store::list_recovery_copies(*state.store)->size(), 2u) << "drawing the dialog deletes nothing";
    ImGuiIO& io = ImGui::GetIO();
    // The middle of the button: corners at 100 and 180 would give 140.
    io.MousePos = ImVec2((button_min.x + button_max.x) / 2, (button_min.y + button_max.y) / 2);
    frame();
    io.MouseDown[0] = true;
    frame();
    io.MouseDown[0] = false;
    frame();

    EXPECT_TRUE(close);
    // The message dereferences an optional that is normally empty. gtest evaluates it only when
    // the check fails, and then there is an error to read.
    EXPECT_FALSE(state.action_error) << *state.action_error;
    EXPECT_FALSE(state.lists_key.loaded) << "the recovery list is read again";
    auto left = store::list_recovery_copies(*state.store);
    ASSERT_TRUE(left);
    ASSERT_EQ(left->size(), 1u);
    EXPECT_EQ(left->front().id, *second);
    store = std::move(*state.store);
}

// A document whose save the store refuses (a paragraph over its limit, which no edit should make)
// is not offered again every frame, is never called saved, and stops a close to ask; a copy kept
// then holds its words as the window shows them.
TEST_F(WorkspaceTest, EditsTheStoreRefusedAreKeptInTheWindowAndInTheCopy)
{
    AppState state;
    state.store = std::move(store);
    state.views.workspace = workspace::new_workspace(*state.store);
    core::File file = *core::find_file_from_root(*state.store->project, file_id);
    // Replaces the workspace's editor with one made from the file and the store's current change
    // count. The reference points into that editor and is used down to the end of the test, so
    // nothing in between may replace or reset it.
    auto& editor = state.views.workspace->editor.emplace(editor::OpenDocument { editor::new_editor_document(file, state.store->change_count), {} }).document;
    document::ensure_trailing_text_block(editor);
    ASSERT_FALSE(editor.blocks.empty());
    // Each 'w' is one UTF-16 unit, so this is exactly one unit over the limit.
    std::string huge(core::BLOCK_HTML_MAX_UNITS + 1, 'w');
    document::replace_unit_text(editor.blocks[0].units[0], huge, std::nullopt);
    editor.blocks[0].source.reset();
    // The unit was changed directly, so the edit has to be recorded by hand before a save.
    document::record_block_edit(editor);
    // Kept to show that the refused save changed nothing in the store: the count must be the same
    // afterwards.
    auto changes = state.store->change_count;

    workspace::save_workspace(*state.views.workspace, *state.store);
    EXPECT_TRUE(state.views.workspace->error);
    EXPECT_EQ(state.store->change_count, changes);
    EXPECT_TRUE(workspace::holds_refused_edits(*state.views.workspace));
    EXPECT_TRUE(holds_unwritten_work(state)) << "a close asks";
    EXPECT_EQ(save_status(*state.store, document_dirty(state), edits_refused(state), state.palette).text, NOT_SAVED_TEXT);

    // With the error cleared, a second offer would show itself, since another refusal would set it
    // again.
    state.views.workspace->error.reset();
    clock.advance(2s);
    EXPECT_FALSE(workspace::autosave_after_pause(*state.views.workspace, *state.store));
    EXPECT_FALSE(state.views.workspace->error) << "the same text is not offered to the store again";

    // Takes the workspace as well as the store, because the refused words are in the editor and
    // the store still has the older text.
    auto copy = unsaved_copy_bytes(*state.store, &*state.views.workspace);
    ASSERT_TRUE(copy);
    // The paragraph too long to store is cut into paragraphs that fit: the copy imports with
    // every letter.
    auto imported = core::read_backup(*copy, [] { return platform::uuid_v4(); });
    ASSERT_TRUE(imported) << imported.error();
    // The limit plus one letter cannot fit in one block, so at least two must come back. The exact
    // equality also relies on no other 'w' standing in the manuscript's text.
    auto [letters, fit] = letters_in_manuscript(imported->project.tree, 'w');
    EXPECT_EQ(letters, huge.size());
    EXPECT_TRUE(fit);

    // Ended by the system, the window says why the work was not saved: the store's refusal, which
    // the window showed once and no longer holds.
    const char* cache_was = std::getenv("XDG_CACHE_HOME");
    // The value is copied into a string because setenv may invalidate the pointer that getenv
    // returned. The cache folder is then moved under the test's temporary folder, so a copy kept
    // there stays out of the user's own cache.
    std::optional<std::string> cache_before = cache_was ? std::optional<std::string>(cache_was) : std::nullopt;
    ::setenv("XDG_CACHE_HOME", (tmp.path() / "cache").c_str(), 1);
    test_support::HeadlessShell shell { 800, 600 };
    ui::FrameInput input;
    input.close_requested = true;
    // With both flags set the process is being ended, so the outcome is looked for on standard
    // error and not in a dialog.
    input.termination_requested = true;
    testing::internal::CaptureStderr();
    apply_close_request(state, shell, input);
    std::string said = testing::internal::GetCapturedStderr();
    // A variable that was not set before is unset again, not left as an empty value, so later
    // tests see the environment as it was.
    if (cache_before)
        ::setenv("XDG_CACHE_HOME", cache_before->c_str(), 1);
    else
        ::unsetenv("XDG_CACHE_HOME");
    EXPECT_NE(said.find("could not be saved (Invalid project: invalid block HTML)."), std::string::npos) << said;
    // Empty brackets would mean that the sentence was written without its reason.
    EXPECT_EQ(said.find("()"), std::string::npos) << said;
    EXPECT_NE(said.find("use Import project as a separate copy to bring it back"), std::string::npos) << said;
    state.dialog.reset();

    // The refusal belonged to the overlong text. Once a new edit is recorded the document is
    // offered to the store again, and a successful save clears the refusal and the reason to ask
    // at a close.
    document::replace_unit_text(editor.blocks[0].units[0], "Short again.", std::nullopt);
    document::record_block_edit(editor);
    workspace::save_workspace(*state.views.workspace, *state.store);
    EXPECT_FALSE(state.views.workspace->error);
    EXPECT_FALSE(workspace::holds_refused_edits(*state.views.workspace));
    EXPECT_FALSE(holds_unwritten_work(state));
    store = std::move(*state.store);
}

// Ctrl+Z and Ctrl+Y in the writing space step a change made on the boards back and forth, and the
// window adds no notice of its own for it.
TEST_F(WorkspaceTest, AnUndoOfABoardChangeInTheWritingSpaceShowsNoNotice)
{
    AppState state;
    state.store = std::move(store);
    state.views.workspace = workspace::new_workspace(*state.store);
    // The fixture's number of boards is not assumed. If it held 2, the command makes 3, the undo
    // must give 2 and the redo 3.
    const std::size_t before = state.store->project->whiteboards.size();
    ASSERT_TRUE(store::apply_project_command(*state.store,
        core::CreateBoard { state.store->project->wb_folder_tree.id, std::nullopt, core::new_whiteboard("Cast") }));
    test_support::HeadlessGui gui { 1320, 860 };
    test_support::HeadlessShell shell { 1320, 860 };
    // Runs a whole app update inside one ImGui frame, with Ctrl and the key if one is given and
    // with no input for nullopt.
    auto frame = [&](std::optional<ui::Key> key) {
        ui::FrameInput input;
        if (key)
            input.events.push_back(ui::KeyEvent { *key, true, false, ui::Modifiers::ctrl_only() });
        ImGui::NewFrame();
        update_app(state, shell, input);
        ImGui::Render();
        shell.count_frame();
    };
    // A frame without keys first shows that opening the window raises no notice of its own, which
    // would spoil the checks below.
    frame(std::nullopt);
    ASSERT_FALSE(state.notice);
    const struct {
        const char* name;
        ui::Key key;
        std::size_t boards;
    } steps[] = { { "undo", ui::Key::Z, before }, { "redo", ui::Key::Y, before + 1 } };
    // The order matters: the redo has something to bring back only because the undo came just
    // before it.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        frame(step.key);
        EXPECT_EQ(state.store->project->whiteboards.size(), step.boards);
        // One more frame without input, so that a notice appearing only in the frame after the
        // step is caught too.
        frame(std::nullopt);
        EXPECT_FALSE(state.notice) << state.notice->text;
    }
    store = std::move(*state.store);
}
