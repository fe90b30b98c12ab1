/*
 * Follows typed text from the editor into the project, the undo history and the disk, on a clock
 * the tests advance by hand. Typing marks a document dirty; after a pause without typing, or at
 * once through save_workspace, an undo or a command, it becomes one change in the store, whose
 * change count, merge key and undo list the tests read. The workspace itself holds the focused
 * pane's tabs and editor, and workspace.panes holds the other panes. A refresh after a project
 * change brings editors in line with the store.
 */
#include "store/autosave.hpp"
#include "workspace_fixture.hpp"

#include "store/library_session.hpp"
#include "workspace/tabs.hpp"

using namespace mirefold;
using namespace mirefold::workspace;
using namespace std::chrono_literals;

namespace {

class SaveTest : public test::WorkspaceSession {
protected:
    void SetUp() override
    {
        WorkspaceSession::SetUp();
        workspace = new_workspace(store);
        // A new workspace already has the first document as its tab, so a refresh alone is enough
        // to open its editor.
        refresh_after_project_change(workspace, store);
        ASSERT_TRUE(workspace.editor);
    }

    // A document of its own opened in a second pane, beside the first document.
    std::string open_in_second_pane(const std::string& title)
    {
        std::string id = add_file(title);
        // The split leaves the focus where it was and puts the new pane into panes, so panes[0] is
        // the second pane. Its tabs are set by hand, and the refresh then opens an editor for the
        // new active tab.
        split_pane(workspace, SplitDirection::Horizontal);
        workspace.panes[0].tabs = { id };
        workspace.panes[0].active_tab = id;
        refresh_after_project_change(workspace, store);
        return id;
    }

    Workspace workspace;
};

}

TEST_F(SaveTest, AnEditBecomesOneReplaceDocumentAfterThePauseAndReachesTheDisk)
{
    type_into(*workspace.editor, "Fog ");
    // The pause is 500 ms, and the return value is what is left of it: 500 - 400 = 100.
    clock.advance(400ms);
    EXPECT_EQ(autosave_after_pause(workspace, store), 100ms);
    // This edit starts the pause anew, so 499 ms later 1 ms is still to go. Typing goes in at the
    // start of the text, which is why the result reads "Marsh Fog ".
    type_into(*workspace.editor, "Marsh ");
    auto changes = store.change_count;
    clock.advance(499ms);
    EXPECT_EQ(autosave_after_pause(workspace, store), 1ms) << "the pause counts from the last keystroke";
    EXPECT_EQ(store.change_count, changes);
    clock.advance(1ms);
    EXPECT_EQ(autosave_after_pause(workspace, store), std::nullopt);
    EXPECT_EQ(store.change_count, changes + 1) << "exactly one command";
    EXPECT_EQ(html_of(file_id), "Marsh Fog ");
    EXPECT_FALSE(workspace.editor->document.dirty);
    // The document takes the change count of its own save as its revision. The refresh at the end
    // of this test relies on that to tell its own save from a foreign change.
    EXPECT_EQ(workspace.editor->document.loaded_revision, store.change_count);
    EXPECT_EQ(store.merge_key, "doc:" + file_id);
    EXPECT_EQ(autosave_after_pause(workspace, store), std::nullopt) << "nothing dirty, nothing to wait for";

    // Two waits follow one another: the editor's pause puts the text into the project, and the
    // store's own pause puts the project on the disk.
    clock.advance(store::AUTOSAVE_PAUSE);
    EXPECT_FALSE(store::autosave_if_due(store));
    EXPECT_NE(stored_bytes().find("Marsh Fog "), std::string::npos);

    refresh_after_project_change(workspace, store);
    EXPECT_FALSE(workspace.editor->document.dirty) << "the saved stamp keeps the refresh from reloading its own save";
}

TEST_F(SaveTest, SavesCloserThanTheMergeWindowUndoAsOneStep)
{
    auto undo_steps = store.undo.size();
    type_into(*workspace.editor, "a");
    save_workspace(workspace, store);
    // Exactly 1500 ms between saves of one document still merges them; the 1501 ms further down
    // starts a new step.
    clock.advance(1500ms);
    type_into(*workspace.editor, "b");
    save_workspace(workspace, store);
    EXPECT_EQ(store.undo.size(), undo_steps + 1) << "1.5 s apart with the same key: one step";
    clock.advance(1501ms);
    type_into(*workspace.editor, "c");
    save_workspace(workspace, store);
    EXPECT_EQ(store.undo.size(), undo_steps + 2);

    // The text is "cba" here. The first undo takes back the step holding "c" alone, the second
    // takes back "b" and "a" together.
    undo_redo_project_change(workspace, store, HistoryStep::Undo);
    EXPECT_EQ(html_of(file_id), "ba");
    undo_redo_project_change(workspace, store, HistoryStep::Undo);
    EXPECT_EQ(html_of(file_id), "");
}

TEST_F(SaveTest, UndoFirstSavesPendingTypingSoTheSameUndoRemovesIt)
{
    type_into(*workspace.editor, "Kept");
    save_workspace(workspace, store);
    // Three seconds is past the merge window, so the next save becomes a step of its own. Closer
    // together, one undo would remove "Kept" as well.
    clock.advance(3s);
    type_into(*workspace.editor, "Typed ");
    workspace.title_edit = TitleEdit { file_id, "half a tit" };
    // The undo saves "Typed " as a new step and then takes that step back. Without the save it
    // would undo the step before, and "Kept" would go while the typing stayed in the editor.
    undo_redo_project_change(workspace, store, HistoryStep::Undo);
    EXPECT_EQ(html_of(file_id), "Kept");
    EXPECT_FALSE(workspace.title_edit) << "a title being typed is abandoned";
    refresh_after_project_change(workspace, store);
    EXPECT_EQ(workspace.editor->document.blocks.at(0).units.at(0).text, "Kept") << "the clean editor follows the undo";
    undo_redo_project_change(workspace, store, HistoryStep::Redo);
    EXPECT_EQ(html_of(file_id), "Typed Kept");
    undo_redo_project_change(workspace, store, HistoryStep::Redo);
    EXPECT_EQ(html_of(file_id), "Typed Kept");
    EXPECT_FALSE(workspace.error) << "redo with nothing to redo says nothing";
}

TEST_F(SaveTest, AFailingSaveKeepsTheDocumentDirtyWithItsSentenceAndOthersStillGo)
{
    std::string second = add_file("Two");
    open_document_tab(workspace, store, second);
    split_pane(workspace, SplitDirection::Vertical);
    workspace.tabs = { file_id };
    workspace.active_tab = file_id;
    // After the split both panes show the second document. Setting the tabs by hand and dropping
    // the editor lets the refresh open the first document in the focused pane, while panes[0]
    // keeps the second.
    workspace.editor.reset();
    refresh_after_project_change(workspace, store);
    ASSERT_TRUE(workspace.panes.at(0).editor);
    type_into(*workspace.editor, "Lost? ");
    type_into(*workspace.panes[0].editor, "Saved ");

    // Deleting the focused pane's document under its dirty editor makes its save a refusal.
    ASSERT_TRUE(store::apply_project_command(store, core::DeleteItem { file_id }));
    clock.advance(1s);
    // No wait is returned although one document stays dirty: its save was tried and refused, not
    // put off.
    EXPECT_EQ(autosave_after_pause(workspace, store), std::nullopt);
    ASSERT_TRUE(workspace.error);
    EXPECT_FALSE(workspace.error->empty());
    EXPECT_TRUE(workspace.editor->document.dirty);
    EXPECT_EQ(workspace.editor->document.blocks.at(0).units.at(0).text, "Lost? ");
    EXPECT_FALSE(workspace.panes[0].editor->document.dirty) << "a failure does not stop the next document";
    EXPECT_EQ(html_of(second), "Saved ");
}

TEST_F(SaveTest, TheStoresFailureSentencesReachTheErrorUnchanged)
{
    type_into(*workspace.editor, "Draft");
    // With no project open the store refuses the save. The error must equal the store's own
    // sentence, and the typing stays in the dirty editor.
    store.project.reset();
    save_workspace(workspace, store);
    EXPECT_EQ(workspace.error, std::string(store::WAIT_FOR_OPEN_TEXT));
    EXPECT_TRUE(workspace.editor->document.dirty);

}

TEST_F(SaveTest, TwoDirtyPanesWaitForTheLatestEditThenBothGoFocusedFirst)
{
    std::string second = open_in_second_pane("Two");
    ASSERT_TRUE(workspace.panes[0].editor);

    type_into(*workspace.editor, "first ");
    clock.advance(1700ms);
    type_into(*workspace.panes[0].editor, "second ");
    clock.advance(300ms);
    auto changes = store.change_count;
    // Two seconds have passed since the first edit but only 300 ms since the second, so 500 - 300
    // = 200 ms remain. The latest edit in any pane holds back the save of all of them.
    EXPECT_EQ(autosave_after_pause(workspace, store), 200ms);
    EXPECT_EQ(store.change_count, changes);
    clock.advance(200ms);
    EXPECT_EQ(autosave_after_pause(workspace, store), std::nullopt);
    EXPECT_EQ(store.change_count, changes + 2);
    // The store keeps the merge key of the last command, so finding the second document here shows
    // that the focused one was saved before it.
    EXPECT_EQ(store.merge_key, "doc:" + second) << "the focused pane's document went first";
    EXPECT_EQ(html_of(file_id), "first ");
    EXPECT_EQ(html_of(second), "second ");
}

TEST_F(SaveTest, IdleTimes)
{
    std::int64_t now = 10'000;
    // Fresh has no recorded edit at all, and late was edited 50 ms after now.
    document::EditorDocument fresh, late, dirty_02, dirty_09, clean;
    fresh.dirty = true;
    late.dirty = true;
    late.last_edit = now + 50;
    dirty_02.dirty = true;
    dirty_02.last_edit = now - 200;
    dirty_09.dirty = true;
    dirty_09.last_edit = now - 900;
    clean.last_edit = now - 1;
    EXPECT_EQ(idle_time(fresh, now), LONGEST_IDLE);
    EXPECT_EQ(idle_time(late, now), 0ns) << "a clock reading earlier than the edit counts as no time";
    // The fourth pane has no editor. Of the dirty ones, 900 and 200 ms idle, the shorter counts;
    // the clean document's 1 ms would win if it were not left out.
    std::vector<Pane> panes(4);
    panes[0].editor = editor::OpenDocument { dirty_09, {} };
    panes[1].editor = editor::OpenDocument { clean, {} };
    panes[2].editor = editor::OpenDocument { dirty_02, {} };
    EXPECT_EQ(shortest_idle_time(panes, LONGEST_IDLE, now), 200ms) << "clean and empty panes do not count";
    // The second argument is the result when no pane has anything dirty to compare.
    EXPECT_EQ(shortest_idle_time({}, 5ms, now), 5ms);

    workspace.editor->document.dirty = true;
    workspace.editor->document.last_edit.reset();
    auto changes = store.change_count;
    EXPECT_EQ(autosave_after_pause(workspace, store), std::nullopt) << "no recorded edit never delays the save";
    EXPECT_EQ(store.change_count, changes + 1);
}

TEST_F(SaveTest, CommandsRunAfterTheTypingIsSaved)
{
    type_into(*workspace.editor, "Before the rename");
    auto outcome = run_workspace_command(workspace, store, core::Rename { file_id, "Renamed" });
    ASSERT_TRUE(outcome);
    EXPECT_EQ(html_of(file_id), "Before the rename");
    EXPECT_EQ(core::find_file_from_root(*store.project, file_id)->title, "Renamed");
    EXPECT_FALSE(workspace.error);

    // A refused command returns an empty outcome and leaves its sentence in workspace.error, where
    // the successful rename left none.
    EXPECT_FALSE(run_workspace_command(workspace, store, core::DeleteItem { "no-such-item" }));
    ASSERT_TRUE(workspace.error);
    EXPECT_FALSE(workspace.error->empty());
}

TEST_F(SaveTest, AQueueStopsAtItsFirstFailure)
{
    std::string a = add_file("A");
    std::optional<std::string> error;
    std::vector<QueuedCommand> queue;
    queue.push_back({ core::Rename { a, "First" }, std::nullopt });
    queue.push_back({ core::DeleteItem { "no-such-item" }, std::nullopt });
    queue.push_back({ core::Rename { a, "Third" }, "title:" + a });
    // The first rename is applied and the refused delete ends the run, so the title stays "First"
    // and does not become "Third".
    apply_queued_commands(error, store, std::move(queue));
    EXPECT_EQ(core::find_file_from_root(*store.project, a)->title, "First");
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->empty());
}

TEST_F(SaveTest, EachSaveOfASettledProjectTellsWhichDocumentItReplacedAndInWhichChange)
{
    std::string second = open_in_second_pane("Two");
    ASSERT_TRUE(workspace.panes[0].editor);
    ASSERT_EQ(store.project_state, core::ProjectState::Settled);
    workspace.saved_documents.clear();

    type_into(*workspace.editor, "first ");
    type_into(*workspace.panes[0].editor, "second ");
    save_workspace(workspace, store);
    const std::uint64_t changes = store.change_count;
    // The count is read after both saves, so the focused document's change is one less than the
    // second's. The order of the list is the order of saving.
    EXPECT_EQ(workspace.saved_documents, (std::vector<store::ReplacedDocument> { { file_id, changes - 1 }, { second, changes } }));
    workspace.saved_documents.clear();

    // An undo leaves the project unchecked: the next save's command may change other documents too.
    undo_redo_project_change(workspace, store, HistoryStep::Undo);
    ASSERT_EQ(store.project_state, core::ProjectState::Unchecked);
    refresh_after_project_change(workspace, store);
    type_into(*workspace.editor, "again ");
    save_workspace(workspace, store);
    // The text is saved all the same, but an empty list means that it is not known which documents
    // the change touched.
    EXPECT_TRUE(workspace.saved_documents.empty());

    // That save settled the project again: the next one is told.
    ASSERT_EQ(store.project_state, core::ProjectState::Settled);
    type_into(*workspace.editor, "more ");
    save_workspace(workspace, store);
    EXPECT_EQ(workspace.saved_documents, (std::vector<store::ReplacedDocument> { { file_id, store.change_count } }));
}
