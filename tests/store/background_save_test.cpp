/*
 * Runs saves whose writing is done on a thread of their own and holds them to the result of the
 * direct save. prepare_save_text keeps copies of changed chapters in idle frames,
 * start_background_save hands the draft over, and finish_background_save waits for the outcome and
 * brings the store up to date. files_kept_current and save_text_cache remember chapters between
 * saves, so a test that changes the project without a store command must call forget for the
 * chapter. Most checks end by comparing the disk with a text made without the cache, which shows
 * up a stale chapter.
 */
#include "session_fixture.hpp"

#include "core/load.hpp"
#include "store/autosave.hpp"
#include "store/project_json.hpp"
#include "store/recovery.hpp"

#include <atomic>
#include <fmt/format.h>
#include <functional>
#include <future>
#include <mutex>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace mirefold::store {
namespace {

using test::SessionTest;
using namespace std::chrono_literals;

// Compared as raw bytes, so that a rewrite of the ledger shows even where it would read the same.
std::string settings_bytes(const std::filesystem::path& root)
{
    return test::read_bytes(root / "settings.json");
}

// Makes the whole text from the project and the revision alone, without the store's text cache. A
// chapter saved from an outdated cached text therefore shows as a difference from the stored
// bytes.
std::string cacheless_file_text(const LibraryStore& store)
{
    auto text = project_file_text(*store.project, store.revision);
    return text ? *text : std::string("<unencodable>");
}

// The draft saved at once: by the window's save on its own thread or by the direct save; nothing
// when the window's save could not start.
std::optional<LibraryStatus> save_now(LibraryStore& store, bool background)
{
    // The direct save always gives a result, so an empty answer from this function can only mean
    // that the background save did not start.
    if (!background)
        return save_project_checked(store);
    if (!start_background_save(store))
        return std::nullopt;
    // Two layers come back: the outer one says whether there was a save to take, the inner one
    // whether that save succeeded. Tests check the outer before they read the inner.
    return finish_background_save(store, SaveWait::Yes);
}

// Two chapters, so that the second save of the pair takes the unchanged one from the text cache.
class BackgroundSaveTest : public SessionTest {
protected:
    void SetUp() override
    {
        // The store is opened by the base, so it has to run before a command can be applied.
        SessionTest::SetUp();
        auto inserted = apply_project_command(store,
            core::InsertItem { store.project->tree.id, std::nullopt, core::ManuscriptNode(core::new_file_node("Two")) });
        ASSERT_TRUE(inserted);
        // Leaves the store clean with both chapters on disk, so that a test's first edit is the
        // one change its save has to deal with.
        ASSERT_TRUE(save_project_checked(store));
    }
};

// The save and its text's worker share a single processor with the window: both stay below it.
TEST_F(BackgroundSaveTest, TheSavesThreadsRunBelowTheWindowThread)
{
    // Shared with the hook, which the worker may still be running when the test is over.
    auto priority = std::make_shared<std::promise<int>>();
    std::future<int> seen = priority->get_future();
    // The hook runs on the thread that makes the text, and on Linux getpriority with a thread's id
    // gives the nice value of that thread alone. A promise takes one value, so the hook must not
    // run for a second save.
    set_save_text_test_hook([priority] { priority->set_value(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()))); });
    type("a background save");
    ASSERT_TRUE(start_background_save(store));
    auto outcome = finish_background_save(store, SaveWait::Yes);
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(*outcome);
    const int saving = seen.get();
    set_save_text_test_hook({});
    // A higher nice value means less processor time: 0 is the usual one, and the save has to be at
    // 10 or above.
    EXPECT_GE(saving, 10);
}

TEST_F(BackgroundSaveTest, WritesTheBytesTheSynchronousSaveWrites)
{
    type("The tide came over the causeway.");
    const std::string project_before = stored_bytes();
    const std::string settings_before = settings_bytes(root);
    // A successful save drops the events, so they are copied now, along with the bytes of both
    // files, to let the second save start from the same point.
    const auto events = store.pending_progress;
    const std::uint64_t revision = store.revision;
    ASSERT_FALSE(events.empty());

    ASSERT_TRUE(start_background_save(store));
    // The store shows Saving until the outcome is taken, even if the thread is done sooner.
    EXPECT_EQ(store.save_state, SaveState::Saving);
    auto outcome = finish_background_save(store, SaveWait::Yes);
    ASSERT_TRUE(outcome);
    ASSERT_TRUE(*outcome) << outcome->error().to_string();
    EXPECT_FALSE(store.background_save);
    EXPECT_EQ(store.revision, revision + 1);
    EXPECT_FALSE(store.dirty);
    EXPECT_EQ(store.save_state, SaveState::Saved);
    EXPECT_TRUE(store.pending_progress.empty());
    const std::string project_async = stored_bytes();
    const std::string settings_async = settings_bytes(root);
    EXPECT_EQ(project_async, cacheless_file_text(store));

    // The same save again, made the synchronous way from the files as they were.
    ASSERT_TRUE(platform::write_file_synced(root / "projects" / (store.project->id + ".json"), project_before,
        platform::FileCreation::ReplaceExisting));
    ASSERT_TRUE(platform::write_file_synced(root / "settings.json", settings_before, platform::FileCreation::ReplaceExisting));
    // The files were put back without the store knowing, so what it remembers of its last write no
    // longer describes the disk.
    store.last_written.reset();
    // Has to match the file just put back. The save then writes revision + 1 again, without which
    // the bytes could not be equal.
    store.revision = revision;
    store.pending_progress = events;
    // A store that is not dirty saves nothing, and the comparison would be with the old files.
    store.dirty = true;
    ASSERT_TRUE(save_project_checked(store));
    EXPECT_EQ(stored_bytes(), project_async);
    EXPECT_EQ(settings_bytes(root), settings_async);
}

// Every kind of change the store knows a file by, and those it does not, between saves: the frames
// before a save and the frame that starts it write no file's text, and the save's thread writes the
// project's bytes as they are when the save starts.
TEST_F(BackgroundSaveTest, TheWindowThreadHandsTheDraftOverAndTheSaveThreadWritesItsText)
{
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // Steps back through the store's own history, so the store itself learns which chapter changed
    // and no forget is needed here.
    auto undo = [&] { ASSERT_TRUE(undo_or_redo(store, HistoryStep::Undo)); };
    auto rename = [&](const char* title) { ASSERT_TRUE(apply_project_command(store, core::Rename { file_id, title })); };
    const Case cases[] = {
        { "typing", [&] { type("The tide came over the causeway."); } },
        { "typing again", [&] { type("The tide went out again."); } },
        { "a rename", [&] { rename("Low water"); } },
        { "typing undone", [&] { type("Gone soon."); clock.advance(5s); type("Gone sooner."); undo(); } },
        { "a rename undone", [&] { rename("Soon undone"); undo(); } },
        { "a new chapter", [&] {
            ASSERT_TRUE(apply_project_command(store,
                core::InsertItem { store.project->tree.id, std::nullopt, core::ManuscriptNode(core::new_file_node("Three")) }));
        } },
        { "typing after the new chapter", [&] { type("Three chapters now."); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock.advance(5s);
        c.change();
        // An undo must leave the store dirty as well, or there would be nothing for the save to
        // start on.
        ASSERT_TRUE(store.dirty);
        // The count belongs to the calling thread, so files written by the save's thread do not
        // raise it.
        const std::uint64_t written_before = files_written_on_this_thread();
        // Answers true while chapters are left to keep. The allowance of an hour means the loop
        // ends because the work is done and not because a frame's time is up.
        while (prepare_save_text(store, 1h)) { }
        ASSERT_TRUE(start_background_save(store));
        // Checked before the outcome is taken, so the count covers the idle frames and the
        // hand-over and nothing else.
        EXPECT_EQ(files_written_on_this_thread(), written_before);
        auto outcome = finish_background_save(store, SaveWait::Yes);
        ASSERT_TRUE(outcome && *outcome) << (outcome ? outcome->error().to_string() : "no outcome");
        EXPECT_FALSE(store.dirty);
        EXPECT_EQ(stored_bytes(), cacheless_file_text(store));
    }
}

// The frame that starts a save copies the chapters changed since the last one, however many the
// book has.
TEST_F(BackgroundSaveTest, TheHandOverCopiesTheChangedChapterAloneAtAnyLength)
{
    // The same counts are expected for 2 and for 40 chapters, which shows that the copying does
    // not grow with the book.
    for (int chapters : { 2, 40 }) {
        SCOPED_TRACE(chapters);
        for (auto i = store.project->tree.children.size(); i < static_cast<std::size_t>(chapters); ++i)
            ASSERT_TRUE(apply_project_command(store,
                core::InsertItem { store.project->tree.id, std::nullopt, core::ManuscriptNode(core::new_file_node("More")) }));
        while (prepare_save_text(store, 1h)) { }
        // With 2 chapters the loop above adds none and the store is still clean; with 40 it adds
        // 38, which have to be saved before the single edit can be measured.
        if (store.dirty) {
            ASSERT_TRUE(start_background_save(store));
            EXPECT_EQ(store.background_save->taken().files_copied, 0u) << "the frames before it kept every chapter";
            ASSERT_TRUE(finish_background_save(store, SaveWait::Yes));
        }

        clock.advance(5s);
        type(fmt::format("Chapter one of {}.", chapters));
        // Started without prepare_save_text this time, so the hand-over has to copy the typed
        // chapter itself: one copy, whatever the length.
        ASSERT_TRUE(start_background_save(store));
        EXPECT_EQ(store.background_save->taken().files_copied, 1u);
        auto outcome = finish_background_save(store, SaveWait::Yes);
        ASSERT_TRUE(outcome && *outcome);
        EXPECT_EQ(stored_bytes(), cacheless_file_text(store));
    }
}

TEST_F(BackgroundSaveTest, AnEditMadeWhileSavingStaysDirtyAndIsSavedNext)
{
    type("First light on the water.");
    ASSERT_TRUE(start_background_save(store));
    EXPECT_FALSE(start_background_save(store)) << "one save at a time";
    // The save's events stay in the list until it is finished, and later ones are added behind
    // them, so this size marks where the later ones begin.
    const std::size_t events_taken = store.pending_progress.size();
    type("First light on the water, and gulls.");
    const auto later_events = std::vector(store.pending_progress.begin() + static_cast<std::ptrdiff_t>(events_taken),
        store.pending_progress.end());
    ASSERT_FALSE(later_events.empty());

    // Longer than the 600 ms pause, so the second edit is due as soon as the first save has been
    // taken.
    clock.advance(1s);
    auto outcome = finish_background_save(store, SaveWait::Yes);
    ASSERT_TRUE(outcome && *outcome);
    // The finished save holds an older text than the draft, so it must not mark the store clean.
    EXPECT_TRUE(store.dirty);
    EXPECT_EQ(store.save_state, SaveState::Edited);
    EXPECT_EQ(store.pending_progress, later_events) << "only the events the save took are dropped";
    // The closing quote tells the two texts apart: the later one goes on with a comma after the
    // water.
    EXPECT_NE(stored_bytes().find("First light on the water.\""), std::string::npos);
    EXPECT_EQ(stored_bytes().find("gulls"), std::string::npos);

    // Due again at once: the edit has waited its pause.
    EXPECT_FALSE(autosave_in_background(store, {}));
    // No wait was returned above, which alone could also mean nothing to do; the save under way
    // shows it was started.
    ASSERT_TRUE(store.background_save);
    ASSERT_TRUE(finish_background_save(store, SaveWait::Yes));
    EXPECT_FALSE(store.dirty);
    EXPECT_EQ(store.save_state, SaveState::Saved);
    EXPECT_EQ(stored_bytes(), cacheless_file_text(store));
    EXPECT_NE(stored_bytes().find("gulls"), std::string::npos);
}

TEST_F(BackgroundSaveTest, AFailedSaveGivesItsSentenceWhenTaken)
{
    // The file is missed by the save's thread and not by the frame that starts it, so the error
    // can come out only when the outcome is taken.
    ASSERT_TRUE(platform::remove_file(root / "projects" / (store.project->id + ".json")));
    type("draft");
    std::atomic<int> woken { 0 };
    clock.advance(600ms);
    // The wait below is woken by the notice, or finds the count already raised.
    EXPECT_FALSE(autosave_in_background(store, [&] {
        // Raised before the notice, so that a waiter that wakes finds the count changed. A wait on
        // 0 that begins later returns at once.
        ++woken;
        woken.notify_all();
    }));
    ASSERT_TRUE(store.background_save);
    EXPECT_FALSE(store.error) << "the frame that starts the save does not wait for it";

    auto outcome = finish_background_save(store, SaveWait::Yes);
    ASSERT_TRUE(outcome);
    ASSERT_FALSE(*outcome);
    EXPECT_EQ(outcome->error().to_string(), "Project not found.");
    // The thread wakes the window right after its outcome is ready.
    woken.wait(0);
    // One save gives one notice, also when it fails.
    EXPECT_EQ(woken.load(), 1);
    EXPECT_EQ(store.save_state, SaveState::SaveFailed);
    EXPECT_EQ(store.error, "Project not found.");
    EXPECT_TRUE(store.dirty);
    // Past both deadlines with a dirty store, so the failed state alone keeps autosave from
    // starting.
    clock.advance(5s);
    EXPECT_FALSE(autosave_in_background(store, {}));
    EXPECT_FALSE(store.background_save) << "autosave stays off after a failure";
}

TEST_F(BackgroundSaveTest, AConflictKeepsTheDraftWithEditsMadeMeanwhile)
{
    core::Project theirs = *store.project;
    theirs.project_name = "Saved elsewhere";
    // Puts a newer revision on disk than the store knows of, which the save finds when it compares
    // the two.
    ASSERT_TRUE(write_project_file(root, theirs, store.revision + 1));
    const std::string their_bytes = stored_bytes();

    type("My draft.");
    ASSERT_TRUE(start_background_save(store));
    // The save already has the shorter draft. The recovery copy is made from the project as it is
    // when the outcome is taken, so it must hold the longer one.
    type("My draft, longer.");
    auto outcome = finish_background_save(store, SaveWait::Yes);
    ASSERT_TRUE(outcome && !*outcome);
    EXPECT_EQ(store.save_state, SaveState::WindowConflict);
    EXPECT_EQ(store.error, std::string(CONFLICT_TEXT));
    EXPECT_EQ(stored_bytes(), their_bytes);
    auto copies = list_recovery_copies(store);
    ASSERT_TRUE(copies);
    ASSERT_EQ(copies->size(), 1u);
    std::string draft_json;
    // Nothing is typed after the outcome was taken, so the open project is still what the copy has
    // to hold.
    ASSERT_TRUE(write_project_json(*store.project, draft_json));
    EXPECT_EQ((*copies)[0].content, draft_json);
}

// An undo or a redo right after a save puts back a state of a chapter other than the one the save
// made its text from: the next save writes the state stepped to, not the text kept for the one
// before. A document edit steps back one chapter, a rename the whole project.
TEST_F(BackgroundSaveTest, ASaveRightAfterAnUndoOrRedoWritesTheStateSteppedTo)
{
    // What the frames do: keep the chapters' copies while idle, then save in the background once due.
    auto save_as_the_window_does = [&] {
        while (prepare_save_text(store, 1h)) { }
        // One second is past the 600 ms pause, so autosave starts the save and returns no wait.
        clock.advance(1s);
        EXPECT_FALSE(autosave_in_background(store, {}));
        ASSERT_TRUE(store.background_save) << "a save is due";
        auto outcome = finish_background_save(store, SaveWait::Yes);
        ASSERT_TRUE(outcome && *outcome) << (outcome ? outcome->error().to_string() : "no outcome");
        ASSERT_FALSE(store.dirty);
    };
    auto step = [&](HistoryStep direction) {
        ASSERT_TRUE(undo_or_redo(store, direction));
        // The state stepped to differs from the one on disk, so the step has to count as an
        // unsaved change.
        ASSERT_TRUE(store.dirty);
    };
    struct Case {
        const char* name;
        std::function<void()> change;
        std::string changed; // in the stored bytes after the change alone
    };
    const Case cases[] = {
        { "a document edit", [&] { type("Words the writer takes back."); }, "Words the writer takes back." },
        { "a rename", [&] { ASSERT_TRUE(apply_project_command(store, core::Rename { file_id, "Named in haste" })); },
            "Named in haste" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock.advance(5s);
        // Saved before the change under test, so the undo has a known state to return to, and
        // these words must outlast both steps.
        type("Words that stay.");
        save_as_the_window_does();
        clock.advance(5s);
        c.change();
        save_as_the_window_does();
        // Makes sure the change was on disk first; otherwise not finding it after the undo would
        // prove nothing.
        ASSERT_NE(stored_bytes().find(c.changed), std::string::npos);

        step(HistoryStep::Undo);
        save_as_the_window_does();
        // The cache last kept this chapter with the change in it. A save that took that text would
        // differ here from one made out of the project.
        EXPECT_EQ(stored_bytes(), cacheless_file_text(store));
        EXPECT_EQ(stored_bytes().find(c.changed), std::string::npos) << "the undone state is on disk";
        EXPECT_NE(stored_bytes().find("Words that stay."), std::string::npos);

        // The redo goes back to a state an earlier save has written, but the cache has since kept
        // the undone one.
        step(HistoryStep::Redo);
        save_as_the_window_does();
        EXPECT_EQ(stored_bytes(), cacheless_file_text(store));
        EXPECT_NE(stored_bytes().find(c.changed), std::string::npos) << "the redone state is on disk";
    }
}

TEST_F(BackgroundSaveTest, ASaveOrASwitchWaitsForTheSaveUnderWayAndLosesNothing)
{
    type("Before the close.");
    ASSERT_TRUE(start_background_save(store));
    type("Before the close, and after.");
    // Read while the save is under way, and starting a save does not raise the revision. The close
    // takes that save in and then saves the later edit, which makes two.
    const std::uint64_t revision = store.revision;

    // What closing the window does.
    ASSERT_TRUE(save_project_checked(store));
    EXPECT_FALSE(store.background_save);
    EXPECT_EQ(store.revision, revision + 2);
    EXPECT_FALSE(store.dirty);
    EXPECT_TRUE(store.pending_progress.empty());
    EXPECT_EQ(stored_bytes(), cacheless_file_text(store));
    EXPECT_NE(stored_bytes().find("and after"), std::string::npos);

    // Switching projects saves the same way first.
    const std::string first_id = store.project->id;
    type("Left behind only on disk.");
    // The switch comes while the save is still out, so it must be finished before the store turns
    // to another project.
    ASSERT_TRUE(start_background_save(store));
    ASSERT_TRUE(create_and_open_project(store, "Second Book"));
    EXPECT_FALSE(store.background_save);
    // The store now holds the second book, so the first is read back from its file.
    auto reopened = read_stored_project(store, first_id);
    ASSERT_TRUE(reopened);
    std::string text;
    ASSERT_TRUE(write_project_json(reopened->project, text));
    EXPECT_NE(text.find("Left behind only on disk."), std::string::npos);
}


// Gives a top-level chapter by its place. It throws when the place does not exist or holds a
// folder; the folders that tests add go to the end, so places 0 and 1 stay chapters.
core::File& chapter(core::Project& project, std::size_t index)
{
    return std::get<core::File>(project.tree.children.at(index));
}

// A draft that does not validate, however it came about, is refused by the save and by the window's
// autosave alike with the sentence that says why: nothing is written, and the draft stays open,
// unsaved, with its events pending. Put right, it saves as ever.
TEST_F(BackgroundSaveTest, ADraftThatDoesNotValidateIsRefusedAndNothingIsWritten)
{
    struct Case {
        const char* name;
        std::function<void(LibraryStore&)> spoil;
    };
    // What a change leaves for the save: the file it touched is no longer kept as it is.
    auto spoil_file = [](LibraryStore& s, std::size_t index, const std::function<void(core::File&)>& change) {
        core::File& file = chapter(*s.project, index);
        // The change goes around the store's commands. Without this the save would go by the
        // chapter it kept and could miss the damage.
        s.files_kept_current.forget(file.id);
        change(file);
    };
    // The new chapter may stand before or after the first one, so the place of file_id is looked
    // up; with two chapters the other is at 1 - typed.
    const std::size_t typed = chapter(*store.project, 0).id == file_id ? 0 : 1;
    ASSERT_EQ(chapter(*store.project, typed).id, file_id);
    const Case cases[] = {
        { "a block id that no project may hold in the chapter typed in",
            [&](LibraryStore& s) { spoil_file(s, typed, [](core::File& f) { f.blocks.at(0).id = "not an id"; }); } },
        { "the other chapter given the same id",
            [&](LibraryStore& s) { spoil_file(s, 1 - typed, [&](core::File& f) { f.id = file_id; }); } },
        { "a link to nothing, the chapters as the cache keeps them",
            [](LibraryStore& s) {
                // A link belongs to the project and not to a chapter, so nothing is forgotten, and
                // the refusal has to come from a check made even when all chapters are as kept.
                s.project->links.push_back(core::Link { "link-1", { "file", "no-such-file" }, { "file", "no-such-file-either" }, "", std::nullopt });
            } },
    };
    const std::string projects_dir_names = store.project->id + ".json";
    for (bool background : { false, true }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(background ? "window's autosave: " : "save: ") + c.name);
            clock.advance(5s);
            type(std::string("A draft before ") + c.name);
            while (prepare_save_text(store, 1h)) { }
            // Taken after the typing and before the damage, so that putting it back loses none of
            // the draft.
            const core::Project good = *store.project;
            c.spoil(store);
            const std::string before = stored_bytes();
            const std::string settings_before = settings_bytes(root);
            // The refusal must leave the list as it is, or the words typed would be missing from
            // the ledger after the draft is put right.
            const auto events = store.pending_progress;
            ASSERT_FALSE(events.empty());
            const std::uint64_t revision = store.revision;

            std::optional<LibraryStatus> outcome = save_now(store, background);
            ASSERT_TRUE(outcome);
            ASSERT_FALSE(*outcome);
            const std::string sentence = outcome->error().to_string();
            EXPECT_TRUE(sentence.starts_with("Invalid project: ")) << sentence;
            EXPECT_EQ(store.error, sentence);
            EXPECT_EQ(store.save_state, SaveState::SaveFailed);
            EXPECT_TRUE(store.dirty);
            EXPECT_EQ(store.revision, revision);
            EXPECT_EQ(store.pending_progress, events);
            EXPECT_EQ(stored_bytes(), before) << "the project file is left as it was";
            EXPECT_EQ(settings_bytes(root), settings_before) << "and so is the ledger";
            // The project's file is the one name in the folder, so no staged text was left beside
            // it.
            EXPECT_EQ(test::names_in(root / "projects"), std::vector<std::string> { projects_dir_names });
            clock.advance(5s);
            EXPECT_FALSE(autosave_in_background(store, {}));
            EXPECT_FALSE(store.background_save) << "autosave stays off after the refusal";

            *store.project = good;
            // The whole project was replaced, so what is kept for any chapter may describe the
            // damaged one.
            for (const core::ManuscriptNode& node : good.tree.children)
                store.files_kept_current.forget(std::get<core::File>(node).id);
            // An explicit save goes ahead from the failed state, where autosave does not, and
            // brings the store back to Saved.
            ASSERT_TRUE(save_project_checked(store));
            EXPECT_EQ(store.save_state, SaveState::Saved);
            EXPECT_EQ(stored_bytes(), cacheless_file_text(store));
        }
    }
}

// A save validates whole only the chapters changed since the last save, however many the project
// holds: the others, kept as they are by the text cache and checked by an earlier save, are checked
// only against the rest of the project. Every chapter of a saved project is known checked.
TEST_F(BackgroundSaveTest, ASaveValidatesWholeOnlyTheChaptersChangedSinceTheLast)
{
    // The number of chapters checked whole must be 1 for both sizes.
    for (std::size_t chapters : { 2u, 40u }) {
        for (auto i = store.project->tree.children.size(); i < chapters; ++i)
            ASSERT_TRUE(apply_project_command(store,
                core::InsertItem { store.project->tree.id, std::nullopt, core::ManuscriptNode(core::new_file_node("More")) }));
        // With 2 chapters nothing was added and the store is clean; with 40 the new ones have to
        // be checked by a save before the counting begins.
        if (store.dirty) {
            ASSERT_TRUE(save_project_checked(store));
        }
        for (bool background : { false, true }) {
            SCOPED_TRACE(fmt::format("{} chapters, {}", chapters, background ? "window's autosave" : "save"));
            // The cache counts on from save to save, so the test looks at the difference.
            const std::size_t checked_before = store.save_text_cache.files_checked();
            clock.advance(5s);
            // Both values go into the text, so each pass types something new. Typing the same
            // words again might leave nothing to save.
            type(fmt::format("Chapter one of {}, {}.", chapters, background));
            if (background) {
                while (prepare_save_text(store, 1h)) { }
                ASSERT_TRUE(start_background_save(store));
                auto outcome = finish_background_save(store, SaveWait::Yes);
                ASSERT_TRUE(outcome && *outcome);
            } else {
                ASSERT_TRUE(save_project_checked(store));
            }
            EXPECT_EQ(store.save_text_cache.files_checked(), checked_before + 1) << "the chapter typed in alone";
            // Looks at the chapters that were not checked again too: what an earlier save found
            // must still be known after this one.
            for (const core::ManuscriptNode& node : store.project->tree.children)
                EXPECT_TRUE(store.save_text_cache.checked(std::get<core::File>(node).id).ids);
            EXPECT_EQ(stored_bytes(), cacheless_file_text(store));
        }
    }
}

// The rules that span chapters are checked at every save, also over a chapter the cache keeps as it
// is and an earlier save checked; a refusal gives the sentence of the whole validation, the first
// rule broken in its order, and writes nothing.
TEST_F(BackgroundSaveTest, TheRulesSpanningChaptersAreCheckedAtEverySaveInTheirOrder)
{
    const std::size_t typed = chapter(*store.project, 0).id == file_id ? 0 : 1;
    const std::size_t other = 1 - typed;
    const std::string other_id = chapter(*store.project, other).id;
    // Gives the chapter left alone a block of its own, whose id the cases below borrow.
    ASSERT_TRUE(apply_project_command(store, core::ReplaceDocument { other_id, { core::new_block("p", "Kept as it is.") } },
        "doc:" + other_id));
    // The chapter left alone also keeps, in a snapshot, a block it no longer has.
    {
        core::File& kept = chapter(*store.project, other);
        // The snapshot holds one block the chapter still has, which is allowed, and one that is
        // left nowhere else. The second gives a case an id known from history alone.
        kept.versions.push_back(core::Snapshot { "snapshot-kept", kept.created, "Earlier",
            { kept.blocks.at(0), core::new_block("p", "Gone since.", "gone-block") }, std::nullopt });
        store.files_kept_current.forget(other_id);
    }
    // Checks the chapter whole this once. The saves in the loop must then find breaches that
    // involve it without checking it again.
    ASSERT_TRUE(save_project_checked(store));
    auto spoil_typed = [typed](LibraryStore& s, const std::function<void(core::File&)>& change) {
        core::File& file = chapter(*s.project, typed);
        s.files_kept_current.forget(file.id);
        change(file);
    };
    // A block of the chapter left alone, which every save but the first finds checked.
    auto kept_block = [other](LibraryStore& s) { return chapter(*s.project, other).blocks.at(0).id; };
    auto loose_folder = [&](LibraryStore& s) {
        // A folder is not a chapter, so the cache has nothing to forget, and the clash shows only
        // when the tree's ids are held against those known for the kept chapter.
        s.project->tree.children.emplace_back(core::new_folder_node("Loose", kept_block(s)));
    };
    struct Case {
        const char* name;
        // Spoils the draft; gives the sentence after "Invalid project: ".
        std::function<std::string(LibraryStore&)> spoil;
    };
    const Case cases[] = {
        { "a folder given the id of a block of the chapter kept as it is",
            [&](LibraryStore& s) {
                loose_folder(s);
                return "duplicate ID " + kept_block(s);
            } },
        { "a link to a block that no chapter holds",
            [&](LibraryStore& s) {
                s.project->links.push_back(core::Link { "link-1", { "file", file_id }, { "block", "no-such-block" }, "", std::nullopt });
                return std::string("dangling or incorrectly typed relationship");
            } },
        { "a link that names a block of the kept chapter as a file",
            [&](LibraryStore& s) {
                // The id exists, but as a block and not as a file. A check that merely asked
                // whether the id is known would let this pass.
                s.project->links.push_back(core::Link { "link-1", { "file", file_id }, { "file", kept_block(s) }, "", std::nullopt });
                return std::string("dangling or incorrectly typed relationship");
            } },
        { "the chapter typed in given a block with the id of one of the kept chapter",
            [&](LibraryStore& s) {
                // Read before the draft is damaged, so the expected sentence names the id as it
                // was in the kept chapter.
                const std::string id = kept_block(s);
                spoil_typed(s, [&](core::File& f) { f.blocks.push_back(core::new_block("p", "Twice.", id)); });
                return "duplicate ID " + id;
            } },
        { "a snapshot of the chapter typed in keeping a block of the kept chapter",
            [&](LibraryStore& s) {
                const std::string id = kept_block(s);
                // A block in a snapshot may share its id with a block of its own chapter, as the
                // kept chapter shows, but not with one of another chapter.
                spoil_typed(s, [&](core::File& f) {
                    f.versions.push_back(core::Snapshot { "snapshot-1", f.created, "Kept", { core::new_block("p", "Then.", id) }, std::nullopt });
                });
                return std::string("historical block identity belongs to another entity or document");
            } },
        { "the chapter typed in given a block with the id only a snapshot of the kept chapter keeps",
            [&](LibraryStore& s) {
                // The other way round: the id is in no chapter's present text, yet the kept
                // chapter's snapshot still lays claim to it.
                spoil_typed(s, [](core::File& f) { f.blocks.push_back(core::new_block("p", "Back again.", "gone-block")); });
                return std::string("historical block identity belongs to another entity or document");
            } },
        { "a tag no block may have in the chapter typed in, before a folder with a kept block's id",
            [&](LibraryStore& s) {
                // Breaks two rules at once. The tag comes first in the validation's order, so its
                // sentence must be given and not the one about the duplicate ID.
                spoil_typed(s, [](core::File& f) { f.blocks.push_back(core::new_block("marquee", "Odd.")); });
                loose_folder(s);
                return std::string("unsupported block tag");
            } },
    };
    for (bool background : { false, true }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(background ? "window's autosave: " : "save: ") + c.name);
            clock.advance(5s);
            type(std::string("A draft before ") + c.name);
            while (prepare_save_text(store, 1h)) { }
            const std::size_t checked_before = store.save_text_cache.files_checked();
            // A good save first, with the kept chapter as the cache has it, so that the damaged
            // draft which follows differs from a checked project by the typed text and the damage
            // alone.
            ASSERT_TRUE(save_project_checked(store));
            EXPECT_EQ(store.save_text_cache.files_checked(), checked_before + 1) << "the kept chapter is not checked whole";
            clock.advance(5s);
            type(std::string("A draft with ") + c.name);
            while (prepare_save_text(store, 1h)) { }
            const core::Project good = *store.project;
            const std::string broken = c.spoil(store);
            // Asks the full validation directly. The save, which checks just part of the project
            // whole, is then held to that sentence and not merely to one written down here.
            ASSERT_EQ(core::validation_error_of(*store.project), broken) << "the whole validation's own sentence";
            const std::string expected = "Invalid project: " + broken;
            const std::string before = stored_bytes();
            const std::uint64_t revision = store.revision;

            std::optional<LibraryStatus> outcome = save_now(store, background);
            ASSERT_TRUE(outcome);
            ASSERT_FALSE(*outcome);
            EXPECT_EQ(outcome->error().to_string(), expected);
            EXPECT_EQ(store.error, expected);
            EXPECT_EQ(store.revision, revision);
            EXPECT_EQ(stored_bytes(), before) << "nothing is written";

            *store.project = good;
            for (const core::ManuscriptNode& node : good.tree.children)
                store.files_kept_current.forget(std::get<core::File>(node).id);
            // Shows that the refusal left nothing behind that would spoil a later save of the good
            // draft.
            ASSERT_TRUE(save_project_checked(store));
            EXPECT_EQ(stored_bytes(), cacheless_file_text(store));
        }
    }
}

}
}

namespace mirefold::store {
namespace {

// A save writes the chapters the text cache keeps as they were from where it keeps them: the text
// the store keeps holds the rest alone, and the file holds the same bytes as the text made whole.
TEST_F(BackgroundSaveTest, ASaveWritesTheChaptersTheCacheKeepsWithoutCopyingThem)
{
    const std::size_t typed = chapter(*store.project, 0).id == file_id ? 0 : 1;
    const std::string other_id = chapter(*store.project, 1 - typed).id;
    // The sentence has 47 characters and is repeated 200 times, 9400 in all. Looking for one
    // sentence finds even a partial copy of the chapter.
    const std::string kept_text = "The heron stood in the reeds and did not move. ";
    std::string long_text;
    for (int i = 0; i < 200; ++i)
        long_text += kept_text;
    ASSERT_TRUE(apply_project_command(store, core::ReplaceDocument { other_id, { core::new_block("p", long_text) } },
        "doc:" + other_id));
    // After this save the cache keeps the long chapter, and the loop types only in the other one.
    ASSERT_TRUE(save_project_checked(store));
    for (bool background : { false, true }) {
        SCOPED_TRACE(background ? "window's autosave" : "save");
        clock.advance(5s);
        type(background ? "Typed before the window's autosave." : "Typed before the save.");
        while (prepare_save_text(store, 1h)) { }
        std::optional<LibraryStatus> outcome = save_now(store, background);
        ASSERT_TRUE(outcome && *outcome);
        const std::string bytes = stored_bytes();
        // The file is whole although the text the store keeps is not, so the kept chapter must
        // have been put in at its right place while writing.
        EXPECT_EQ(bytes, cacheless_file_text(store));
        EXPECT_NE(bytes.find(long_text), std::string::npos);
        EXPECT_EQ(store.save_text.find(kept_text), std::string::npos) << "the kept chapter was copied into the text";
        // The shorter search text stops before the apostrophe, so it does not depend on how that
        // is written in the JSON.
        EXPECT_NE(store.save_text.find(background ? "Typed before the window" : "Typed before the save."), std::string::npos)
            << "the chapter typed in is made anew";
    }
}

}
}

namespace mirefold::store {
namespace {

// A draft that does not validate is refused before anything reaches the disk, however far its text
// was made meanwhile: no file is created, written or renamed, not even a temporary one.
TEST_F(BackgroundSaveTest, ARefusedDraftCreatesNoFileAtAnyMoment)
{
    class Changes final : public platform::FsTestHook {
    public:
        // The mutex and the list are declared before m_previous and so are ready when its
        // initializer installs the hook.
        Changes() : m_previous(platform::set_fs_test_hook(this)) {}
        ~Changes() override { platform::set_fs_test_hook(m_previous); }
        void changed(const platform::FsChange& change) override
        {
            // A change can be reported from any of the save's threads, so the list is locked for
            // each entry.
            std::lock_guard lock(m_mutex);
            m_paths.push_back(change.path.string());
        }
        std::vector<std::string> paths()
        {
            // Returns a copy made under the lock, so the caller can read it while changes may
            // still be reported.
            std::lock_guard lock(m_mutex);
            return m_paths;
        }

    private:
        std::mutex m_mutex;
        std::vector<std::string> m_paths;
        platform::FsTestHook* m_previous;
    };
    const std::size_t typed = chapter(*store.project, 0).id == file_id ? 0 : 1;
    const std::string other_block = "kept-block";
    const std::string other_id = chapter(*store.project, 1 - typed).id;
    ASSERT_TRUE(apply_project_command(store, core::ReplaceDocument { other_id, { core::new_block("p", "Kept.", other_block) } },
        "doc:" + other_id));
    ASSERT_TRUE(save_project_checked(store));
    for (bool background : { false, true }) {
        SCOPED_TRACE(background ? "window's autosave" : "save");
        clock.advance(5s);
        type(background ? "Before the window's autosave." : "Before the save.");
        // Done before the draft is damaged, so the cache has as much text ready as it can when the
        // save is refused.
        while (prepare_save_text(store, 1h)) { }
        const core::Project good = *store.project;
        // The block is added without a store command, so the chapter must be forgotten for the
        // save to look at it again.
        store.files_kept_current.forget(file_id);
        chapter(*store.project, typed).blocks.push_back(core::new_block("p", "Twice.", other_block));
        // Both results are declared outside the inner block, so they outlive the hook, which is
        // removed before anything is checked or saved again.
        std::optional<LibraryStatus> outcome;
        std::vector<std::string> changed;
        {
            Changes changes;
            // Returns after the outcome has been taken, so the paths read next cover the whole of
            // the refused save.
            outcome = save_now(store, background);
            changed = changes.paths();
        }
        ASSERT_TRUE(outcome);
        ASSERT_FALSE(*outcome);
        EXPECT_EQ(outcome->error().to_string(), "Invalid project: duplicate ID " + other_block);
        // The folder's names before and after would miss a temporary file made and removed in
        // between; the list of changes would not.
        EXPECT_EQ(changed, std::vector<std::string> {});
        *store.project = good;
        for (const core::ManuscriptNode& node : good.tree.children)
            store.files_kept_current.forget(std::get<core::File>(node).id);
        ASSERT_TRUE(save_project_checked(store));
        EXPECT_EQ(stored_bytes(), cacheless_file_text(store));
    }
}

}
}
