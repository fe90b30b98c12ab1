/*
 * Puts a library store through commands, undo, redo and saves, and checks its fields after each
 * move. Commands go in through apply_project_command or the fixture's type(), which edits one file
 * under the merge key "doc:" plus the file id. An accepted change adds to the undo list or joins
 * the last step, and undo_or_redo moves steps between the undo and redo lists. Time comes from the
 * fixture's clock, so a test advances it past the 1500 ms merge window whenever two edits must
 * stay separate steps. Refused commands and steps are checked against copies of the state taken
 * just beforehand.
 */
#include "session_fixture.hpp"

#include "core/ids.hpp"
#include "store/autosave.hpp"
#include "store/library_paths.hpp"

namespace mirefold::store {
namespace {

using test::SessionTest;
using namespace std::chrono_literals;

// The lock is moved into the store, so it lives as long as the store does. A second lock attempt
// inside the scope is refused, and one made after the scope closes succeeds. Both stores use the
// same folder, yet their session ids differ.
TEST(LibraryStoreRecord, NewStoreIsEmptyAndDroppingItReleasesTheLock)
{
    test::TempFolder tmp;
    std::string first_session;
    {
        auto lock = lock_library(tmp.path());
        ASSERT_TRUE(lock);
        LibraryStore store = new_library_store(std::move(*lock), tmp.path(), 20, 104'857'600);
        EXPECT_FALSE(store.project);
        EXPECT_TRUE(store.undo.empty() && store.redo.empty() && store.pending_progress.empty());
        EXPECT_EQ(store.save_state, SaveState::NoProject);
        EXPECT_EQ(store.revision, 0u);
        EXPECT_EQ(store.change_count, 0u);
        EXPECT_EQ(store.undo_limit, 80u);
        EXPECT_EQ(store.merge_window_ms, 1500u);
        EXPECT_EQ(store.session_id.size(), 36u);
        first_session = store.session_id;

        auto second = lock_library(tmp.path());
        ASSERT_FALSE(second);
        EXPECT_EQ(second.error(), LibraryError::already_open());
    }
    auto again = lock_library(tmp.path());
    ASSERT_TRUE(again);
    LibraryStore next = new_library_store(std::move(*again), tmp.path(), 20, 104'857'600);
    EXPECT_NE(next.session_id, first_session);
    // The folders are looked for after the second store is made on the same root, so making a
    // store again over an existing library must leave them in place.
    for (auto folder : { "projects", "recovery", "layouts", "research" })
        EXPECT_TRUE(std::filesystem::is_directory(tmp.path() / folder)) << folder;
}

// A store without a project refuses a command with a message, but takes an undo as a success that
// does nothing.
TEST_F(SessionTest, CommandWithoutProjectAsksToWait)
{
    LibraryStore empty;
    auto applied = apply_project_command(empty, write_text("x"));
    ASSERT_FALSE(applied);
    EXPECT_EQ(applied.error().to_string(), "Wait for the project to finish opening.");
    EXPECT_TRUE(undo_or_redo(empty, HistoryStep::Undo));
}

TEST_F(SessionTest, ExecutorErrorLeavesTheStoreAlone)
{
    type("before");
    auto count = store.change_count;
    auto undo_size = store.undo.size();
    // The failed command carries a merge key of its own. The store must still hold the key of the
    // last accepted edit afterwards, or a refusal would break a run of typing into two steps.
    auto applied = apply_project_command(store, core::ReplaceDocument { "no-such-file", {} }, "doc:no-such-file");
    ASSERT_FALSE(applied);
    EXPECT_TRUE(applied.error().to_string().starts_with("Invalid project: ")) << applied.error().to_string();
    EXPECT_EQ(store.change_count, count);
    EXPECT_EQ(store.undo.size(), undo_size);
    EXPECT_EQ(store.merge_key, "doc:" + file_id);
    EXPECT_EQ(file_text(), "before");
}

// The same faulty command is refused by two routes: first on a Settled project, then on an
// Unchecked one. The error text must be equal on both, so a caller cannot tell which route ran.
TEST_F(SessionTest, ARefusalInsideTheFileLeavesTheSettledProjectAsItWas)
{
    type("before");
    ASSERT_EQ(store.project_state, core::ProjectState::Settled);
    // new_block is called once and its result used twice, so both entries are the same block and
    // the document breaks the rule against duplicates.
    core::Block twice = core::new_block("p", "again");
    const core::ReplaceDocument clash { file_id, { twice, twice } };
    // Copies are taken by value before the attempt, so an edit applied halfway and not rolled back
    // would show up in the comparisons below.
    auto project_before = *store.project;
    auto undo_before = store.undo;
    auto trusted = apply_project_command(store, clash, "doc:" + file_id);
    ASSERT_FALSE(trusted);
    EXPECT_EQ(trusted.error().to_string(), "Invalid project: duplicate block in document or snapshot");
    EXPECT_EQ(*store.project, project_before);
    EXPECT_EQ(store.undo, undo_before);

    // After an undo the project is validated whole again, and refused in the same words.
    ASSERT_TRUE(undo_or_redo(store, HistoryStep::Undo));
    EXPECT_EQ(store.project_state, core::ProjectState::Unchecked);
    auto checked = apply_project_command(store, clash, "doc:" + file_id);
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error().to_string(), trusted.error().to_string());
}

// The window includes its end: a gap of 1500 ms merges and 1501 ms does not. In the third case the
// gap is only 100 ms, but the rename has no key, so the second edit finds no matching key and the
// list holds edit, rename, edit.
TEST_F(SessionTest, SameKeyMergesWithinTheWindow)
{
    struct Case {
        const char* name;
        std::chrono::milliseconds gap;
        bool keyless_between;
        std::size_t steps;
    } cases[] = {
        { "1500 ms apart merge", 1500ms, false, 1 },
        { "1501 ms apart do not", 1501ms, false, 2 },
        { "a keyless change splits the run", 100ms, true, 3 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without clearing the list and the key, the first edit could merge into the last step of
        // the case before, and the count would include that case's steps.
        store.undo.clear();
        store.merge_key.reset();
        type("a " + std::string(c.name));
        clock.advance(c.gap);
        if (c.keyless_between) {
            ASSERT_TRUE(apply_project_command(store, core::Rename { file_id, c.name }));
        }
        type("b " + std::string(c.name));
        EXPECT_EQ(store.undo.size(), c.steps);
    }
}

// The window runs from the latest edit, not from the first. Sixty edits one second apart cover
// about a minute, far more than 1500 ms, and still make one step, which a single undo takes back
// whole.
TEST_F(SessionTest, ARunOfEditsOneSecondApartIsOneStep)
{
    std::string before = file_text();
    for (int second = 0; second < 60; ++second) {
        type("word " + std::to_string(second));
        clock.advance(1s);
    }
    EXPECT_EQ(store.undo.size(), 1u);
    ASSERT_TRUE(undo_or_redo(store, HistoryStep::Undo));
    EXPECT_EQ(file_text(), before);

    // After an undo the same key starts a new step and the redo list is emptied.
    type("fresh");
    // Only 1000 ms have passed since the last word, so time alone would allow a merge. The undo
    // has ended the run, so the edit becomes a step of its own.
    EXPECT_EQ(store.undo.size(), 1u);
    EXPECT_TRUE(store.redo.empty());
}

// The 2 s gaps make 81 separate steps, one more than the limit, so the oldest is dropped: the
// state from before "text 0". Eighty undos therefore stop at "text 0", and one more succeeds
// without changing the text, the change count or the redo list.
TEST_F(SessionTest, UndoKeepsEightySteps)
{
    for (int i = 0; i < 81; ++i) {
        type("text " + std::to_string(i));
        clock.advance(2s);
    }
    EXPECT_EQ(store.undo.size(), 80u);
    for (int i = 0; i < 80; ++i)
        ASSERT_TRUE(undo_or_redo(store, HistoryStep::Undo));
    EXPECT_EQ(file_text(), "text 0");
    auto count = store.change_count;
    ASSERT_TRUE(undo_or_redo(store, HistoryStep::Undo));
    EXPECT_EQ(file_text(), "text 0");
    EXPECT_EQ(store.change_count, count);
    EXPECT_EQ(store.redo.size(), 80u);
}

// Adding a link the project already has is accepted but changes nothing. The redo step left by the
// undo must survive it, and the store must stay clean. The save comes first so that a wrongly set
// dirty flag would be seen.
TEST_F(SessionTest, UnchangedCommandKeepsRedoAndStaysClean)
{
    core::AddLink link { core::new_endpoint("file", file_id), core::new_endpoint("folder", store.project->tree.id), "" };
    ASSERT_TRUE(apply_project_command(store, link));
    type("one two");
    ASSERT_TRUE(undo_or_redo(store, HistoryStep::Undo));
    ASSERT_TRUE(save_project_checked(store));
    auto count = store.change_count;
    ASSERT_TRUE(apply_project_command(store, link));
    EXPECT_EQ(store.redo.size(), 1u);
    EXPECT_FALSE(store.dirty);
    EXPECT_EQ(store.change_count, count);
    EXPECT_EQ(store.save_state, SaveState::Saved);
}

// Undo brings back the old text but not the old time: content_modified ends later than both
// earlier values. The times are compared as strings, so their text form has to sort in time order.
TEST_F(SessionTest, UndoMovesTimeForwardAndRecordsNegativeWords)
{
    store.pending_progress.clear();
    std::string modified_before = store.project->content_modified;
    type("one two three four five six seven eight nine ten");
    std::string modified_after = store.project->content_modified;
    ASSERT_TRUE(undo_or_redo(store, HistoryStep::Undo));
    EXPECT_EQ(file_text(), "");
    EXPECT_GT(store.project->content_modified, modified_after);
    EXPECT_GT(store.project->content_modified, modified_before);
    ASSERT_TRUE(undo_or_redo(store, HistoryStep::Redo));
    EXPECT_EQ(file_text(), "one two three four five six seven eight nine ten");

    // Progress is kept as one record per move and not summed up. Typing ten words gives 10, the
    // undo -10 and the redo 10, which together come to the ten words left in the file.
    ASSERT_EQ(store.pending_progress.size(), 3u);
    std::int64_t nets[] = { 10, -10, 10 };
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(store.pending_progress[i].net, nets[i]);
        EXPECT_EQ(store.pending_progress[i].session_id, store.session_id);
        EXPECT_EQ(store.pending_progress[i].day, core::today_local_date());
    }
}

// A rename is a change to be saved, so the store turns dirty, but the words of a title are not
// counted as written words.
TEST_F(SessionTest, TitlesRecordNoProgress)
{
    store.pending_progress.clear();
    ASSERT_TRUE(apply_project_command(store, core::Rename { file_id, "Renamed" }));
    EXPECT_TRUE(store.dirty);
    EXPECT_TRUE(store.pending_progress.empty());
}

// Makes a kept state one that fails validation: a whole project of an unknown version, or a file
// holding one block twice.
void damage_kept_state(HistoryEntry& entry)
{
    // get_if gives null when the entry is not a whole project. The std::get further down would
    // throw for anything but a FileStep.
    if (auto* project = std::get_if<core::Project>(&entry)) {
        project->version = 2;
        return;
    }
    core::Block twice = core::new_block("p", "twice");
    auto& blocks = std::get<FileStep>(entry).file.blocks;
    blocks.push_back(twice);
    blocks.push_back(twice);
}

// The 2 s gap makes two steps, and one undo leaves one step on either list. That way the undo and
// the redo direction each have an entry to damage.
TEST_F(SessionTest, FailedUndoLeavesTheHistoryAsItWas)
{
    type("kept");
    clock.advance(2s);
    type("later");
    ASSERT_TRUE(undo_or_redo(store, HistoryStep::Undo));
    // A damaged state at the end of the undo list must stay there, and the redo list must not grow.
    damage_kept_state(store.undo.back());
    // These copies are taken after the damage, so the lists are compared with the damaged entry
    // still in its place.
    auto undo_before = store.undo;
    auto redo_before = store.redo;
    auto project_before = *store.project;
    auto count = store.change_count;

    auto stepped = undo_or_redo(store, HistoryStep::Undo);
    ASSERT_FALSE(stepped);
    EXPECT_TRUE(stepped.error().to_string().starts_with("Invalid project: ")) << stepped.error().to_string();
    EXPECT_EQ(store.undo, undo_before);
    EXPECT_EQ(store.redo, redo_before);
    EXPECT_EQ(*store.project, project_before);
    EXPECT_EQ(store.change_count, count);

    damage_kept_state(store.redo.back());
    // Damaging the redo entry changed that list, so its copy is taken afresh. The copy of the undo
    // list still holds, since the failed undo left it alone.
    redo_before = store.redo;
    ASSERT_FALSE(undo_or_redo(store, HistoryStep::Redo));
    EXPECT_EQ(store.redo, redo_before);
    EXPECT_EQ(store.undo, undo_before);
}

// Typing is kept for undo as its one file's state and other commands as the whole project; either
// way, stepping back and forth gives each state again exactly, but for the moved-on time.
TEST_F(SessionTest, UndoAndRedoThroughFileAndWholeStepsGiveBackEachState)
{
    // Undo and redo move content_modified forward, so it is blanked on both sides, and the rest of
    // the project has to match exactly.
    auto without_time = [](core::Project project) {
        project.content_modified.clear();
        return project;
    };
    std::vector<core::Project> states { without_time(*store.project) };
    auto step = [&](const core::ProjectCommand& command, std::optional<std::string> key) {
        // The last two edits share a key. Without a gap above 1500 ms they would merge and leave
        // three steps instead of four.
        clock.advance(2s);
        ASSERT_TRUE(apply_project_command(store, command, std::move(key)));
        states.push_back(without_time(*store.project));
    };
    step(write_text("one"), "doc:" + file_id);
    step(core::Rename { file_id, "Renamed" }, std::nullopt);
    step(write_text("one two"), "doc:" + file_id);
    step(write_text("one two three"), "doc:" + file_id);
    ASSERT_EQ(store.undo.size(), 4u);
    EXPECT_TRUE(std::holds_alternative<FileStep>(store.undo.back()));
    EXPECT_TRUE(std::holds_alternative<core::Project>(store.undo[1]));

    // Five states lie four steps apart. The condition compares first and then lowers the index, so
    // the body sees 3, 2, 1 and 0, and the loop ends without using an index below zero.
    for (std::size_t at = states.size() - 1; at-- > 0;) {
        ASSERT_TRUE(undo_or_redo(store, HistoryStep::Undo));
        EXPECT_EQ(without_time(*store.project), states[at]) << "undone to state " << at;
    }
    for (std::size_t at = 1; at < states.size(); ++at) {
        ASSERT_TRUE(undo_or_redo(store, HistoryStep::Redo));
        EXPECT_EQ(without_time(*store.project), states[at]) << "redone to state " << at;
    }
}

// The failed state is set by hand here, with no save run. A new edit marks the store dirty but
// must not replace SaveFailed, so the failure stays visible while the user goes on typing.
TEST_F(SessionTest, ChangeDuringAFailedSaveKeepsTheFailedState)
{
    store.error = "earlier failure";
    store.save_state = SaveState::SaveFailed;
    type("more");
    EXPECT_EQ(store.save_state, SaveState::SaveFailed);
    EXPECT_TRUE(store.dirty);
}

}
}
