/*
 * Moves a test clock past the autosave deadlines and compares the bytes on disk, the revision, the
 * save state and the progress ledger in settings.json with what a save should leave. Typing makes
 * the store dirty and queues progress events. autosave_if_due then answers with the time left, or
 * answers nothing and leaves its result in the store, while save_project_checked saves at once and
 * returns its result. The failure tests break one step from outside, such as a newer file on disk
 * or a failing flush, and look at what a later save still finds.
 */
#include "session_fixture.hpp"

#include "store/autosave.hpp"
#include "store/library_settings.hpp"
#include "store/recovery.hpp"

#include <condition_variable>
#include <csignal>
#include <memory>
#include <mutex>
#include <sys/resource.h>

namespace mirefold::store {
namespace {

using test::SessionTest;
using namespace std::chrono_literals;

// Encodes the open project with the store's own revision, so one comparison with the stored bytes
// covers both the text and the revision number. A project that cannot be encoded gives a text no
// stored file equals, and the test fails there instead of reading an empty result.
std::string expected_file(const LibraryStore& store)
{
    auto text = project_file_text(*store.project, store.revision);
    return text ? *text : std::string("<unencodable>");
}

TEST_F(SessionTest, EditsReachTheDiskAtTheDeadlinesAndAConflictLosesNothing)
{
    std::uint64_t first_revision = store.revision;
    type("The fen was quiet.");
    // The pause after an edit is 600 ms: at 599 ms the answer is the 1 ms still to wait, and
    // nothing is written.
    clock.advance(599ms);
    auto wait = autosave_if_due(store);
    ASSERT_TRUE(wait);
    EXPECT_EQ(*wait, 1ms);
    EXPECT_EQ(store.revision, first_revision);
    clock.advance(1ms);
    // No wait is also the answer when there is nothing to save or autosave is off, so the revision
    // and the state below have to show that a save took place.
    EXPECT_FALSE(autosave_if_due(store));
    EXPECT_EQ(store.revision, first_revision + 1);
    EXPECT_EQ(store.save_state, SaveState::Saved);
    EXPECT_EQ(stored_bytes(), expected_file(store));
    EXPECT_NE(stored_bytes().find("The fen was quiet."), std::string::npos);

    // Typing without pause: saved 4 s after the first unsaved change, not later.
    for (int step = 1; step <= 20; ++step) {
        type("word " + std::to_string(step));
        // Gaps of 200 ms never use up the 600 ms pause, so the other deadline alone can fire.
        // After step 19 the first edit is 3800 ms old and nothing is saved; after step 20 it is
        // 4000 ms old and due.
        clock.advance(200ms);
        (void)autosave_if_due(store);
        if (step < 20) {
            EXPECT_EQ(store.revision, first_revision + 1) << step;
        }
    }
    EXPECT_EQ(store.revision, first_revision + 2);
    EXPECT_EQ(stored_bytes(), expected_file(store));
    EXPECT_FALSE(store.dirty);

    // Another window saves a newer revision of the project.
    core::Project theirs = *store.project;
    // The copy goes straight to the file, so the store still counts from the older revision and
    // can learn of the newer one only from the disk.
    theirs.project_name = "Saved elsewhere";
    ASSERT_TRUE(write_project_file(root, theirs, store.revision + 1));
    std::string their_bytes = stored_bytes();

    type("My unsaved draft.");
    // Copied before the save, because the later typing changes the project while the recovery copy
    // must stay as the draft was at the conflict.
    core::Project draft = *store.project;
    clock.advance(600ms);
    EXPECT_FALSE(autosave_if_due(store));
    EXPECT_EQ(store.save_state, SaveState::WindowConflict);
    EXPECT_EQ(store.error, std::string(CONFLICT_TEXT));
    EXPECT_TRUE(store.dirty);
    EXPECT_EQ(stored_bytes(), their_bytes);

    auto copies = list_recovery_copies(store);
    ASSERT_TRUE(copies);
    ASSERT_EQ(copies->size(), 1u);
    EXPECT_EQ((*copies)[0].reason, "Unresolved window conflict");
    EXPECT_TRUE((*copies)[0].is_protected);
    // A recovery copy holds the project's JSON without a revision, so it is compared with
    // write_project_json and not with expected_file.
    std::string draft_json;
    ASSERT_TRUE(write_project_json(draft, draft_json));
    EXPECT_EQ((*copies)[0].content, draft_json);

    // Autosave stays off and later edits keep the conflict state; an explicit save fails again.
    type("Still typing.");
    EXPECT_EQ(store.save_state, SaveState::WindowConflict);
    // Ten seconds is past both deadlines, so it is the conflict that holds the write back and not
    // the time.
    clock.advance(10s);
    EXPECT_FALSE(autosave_if_due(store));
    EXPECT_EQ(stored_bytes(), their_bytes);
    auto saved = save_project_checked(store);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), LibraryError::conflict());
    EXPECT_EQ(file_text(), "Still typing.");
}

// The wait is the smaller of 4000 ms less the age of the first unsaved edit and 600 ms less the
// age of the last one. For 3900 and 100 that is min(100, 500) = 100; for 1000 and 500 it is
// min(3000, 100) = 100; for 3999 and 0 it is min(1, 600) = 1. At 4000 nothing is left to wait, and
// the save is made.
TEST_F(SessionTest, AutosaveWaitIsTheNearerDeadline)
{
    struct Case {
        std::chrono::milliseconds first_ago;
        std::chrono::milliseconds last_ago;
        std::optional<std::chrono::nanoseconds> wait;
    } cases[] = {
        { 3900ms, 100ms, 100ms },
        { 1000ms, 500ms, 100ms },
        { 3999ms, 0ms, 1ms },
        { 4000ms, 0ms, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first_ago.count());
        type("text " + std::to_string(c.first_ago.count()));
        auto now = store.clock();
        // Overwrites both times after the typing has made the store dirty, so each case has exact
        // ages without moving the clock.
        store.first_unsaved_at = now - c.first_ago;
        store.last_edit_at = now - c.last_ago;
        auto revision = store.revision;
        EXPECT_EQ(autosave_if_due(store), c.wait);
        EXPECT_EQ(store.revision, c.wait ? revision : revision + 1);
    }
}

TEST_F(SessionTest, SavingNothingWritesNothing)
{
    std::string before = stored_bytes();
    auto revision = store.revision;
    // With no unsaved change a save succeeds without writing and keeps the revision; the two saves
    // further down each have a change and raise it by one each.
    EXPECT_TRUE(save_project_checked(store));
    EXPECT_FALSE(autosave_if_due(store));
    EXPECT_EQ(store.revision, revision);
    EXPECT_EQ(stored_bytes(), before);

    type("one");
    ASSERT_TRUE(save_project_checked(store));
    type("one two");
    ASSERT_TRUE(save_project_checked(store));
    EXPECT_EQ(store.revision, revision + 2);
}

TEST_F(SessionTest, ProgressIsMergedIntoTheLedgerOnSave)
{
    store.pending_progress.clear();
    ASSERT_TRUE(apply_project_command(store, core::Rename { file_id, "Titles count no words" }));
    // With the settings file gone, its return would give away a ledger write. The rename leaves no
    // progress to merge, so the save must not create the file.
    ASSERT_TRUE(platform::remove_file(root / "settings.json"));
    ASSERT_TRUE(save_project_checked(store));
    EXPECT_FALSE(std::filesystem::exists(root / "settings.json"));

    type("three small words");
    ASSERT_TRUE(save_project_checked(store));
    EXPECT_TRUE(store.pending_progress.empty());
    auto ledger = project_progress(store, store.project->id);
    ASSERT_EQ(ledger.days.size(), 1u);
    // Three words typed into an empty chapter count as a net of 3, in a ledger that starts again
    // from no file.
    EXPECT_EQ(ledger.days[0].net, 3);
    EXPECT_EQ(ledger.days[0].sessions, std::vector<std::string> { store.session_id });
}

TEST_F(SessionTest, ConflictWithFullRecoveryExtendsTheSentence)
{
    // A limit of one, filled by a protected copy, leaves no room for the copy the conflict wants
    // to make.
    store.max_recovery_copies = 1;
    core::Project other = *store.project;
    other.project_name = "Older protected copy";
    ASSERT_TRUE(create_recovery_copy(store, other, REASON_WINDOW_CONFLICT, true));
    ASSERT_TRUE(write_project_file(root, *store.project, store.revision + 1));

    type("draft");
    auto saved = save_project_checked(store);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), LibraryError::conflict());
    // The recovery copy that could not be made lengthens the sentence but changes neither the kind
    // of error nor the conflict state.
    EXPECT_EQ(store.save_state, SaveState::WindowConflict);
    EXPECT_EQ(store.error, std::string(CONFLICT_TEXT) + " Recovery could not be saved: " + std::string(RECOVERY_FULL_TEXT)
            + " Export your draft now.");
}

TEST_F(SessionTest, MissingStoredFileFailsTheSave)
{
    // A save does not make the missing file anew from the draft: it fails, and the draft stays
    // dirty.
    ASSERT_TRUE(platform::remove_file(root / "projects" / (store.project->id + ".json")));
    type("draft");
    auto saved = save_project_checked(store);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().to_string(), "Project not found.");
    EXPECT_EQ(store.save_state, SaveState::SaveFailed);
    EXPECT_EQ(store.error, "Project not found.");
    EXPECT_TRUE(store.dirty);
    // Five seconds is past both deadlines and the store is dirty, yet autosave does not try again
    // after a failure.
    clock.advance(5s);
    EXPECT_FALSE(autosave_if_due(store));
    EXPECT_EQ(store.save_state, SaveState::SaveFailed);
}

TEST_F(SessionTest, AFailedLedgerMergeLeavesTheProjectFileAsItWas)
{
    const std::string before = stored_bytes();
    const std::string settings_before = test::read_bytes(root / "settings.json");
    type("a draft");
    // One event without a valid day makes the merge refuse the whole batch, so the good event from
    // the typing does not reach settings.json either.
    store.pending_progress.push_back(core::ProgressEvent { "not a day", store.session_id, 1 });
    auto saved = save_project_checked(store);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().to_string(), "Invalid writing progress event.");
    EXPECT_EQ(store.save_state, SaveState::SaveFailed);
    EXPECT_TRUE(store.dirty);
    EXPECT_EQ(stored_bytes(), before);
    EXPECT_EQ(test::read_bytes(root / "settings.json"), settings_before);
    EXPECT_EQ(test::names_in(root / "projects"), std::vector<std::string> { store.project->id + ".json" })
        << "the project text made beside the file is removed";
}

// Holds every save-text worker right after it has handed its staged text over, where a busy
// machine may leave it a while, until the test lets it go. The workers share the gate, so one that
// reaches it after the test is done still finds it.
class HeldSaveTextWorkers {
public:
    // The hook holds its own share of the gate, so a worker still inside it never touches a gate
    // that is gone with this object.
    HeldSaveTextWorkers()
    {
        set_save_text_test_hook([gate = m_gate] { gate->pass(); });
    }
    // Also runs when a failed assertion leaves the test early, and frees workers that would
    // otherwise wait for ever. A second let_go does no harm: the gate stays open and the counts
    // already match.
    ~HeldSaveTextWorkers()
    {
        set_save_text_test_hook({});
        let_go();
    }
    HeldSaveTextWorkers(const HeldSaveTextWorkers&) = delete;
    HeldSaveTextWorkers& operator=(const HeldSaveTextWorkers&) = delete;

    void wait_until_held(int workers)
    {
        std::unique_lock lock(m_gate->mutex);
        m_gate->changed.wait(lock, [&] { return m_gate->held >= workers; });
    }

    // Opens the gate and waits until every held worker has passed it.
    void let_go()
    {
        std::unique_lock lock(m_gate->mutex);
        m_gate->open = true;
        m_gate->changed.notify_all();
        // Both counts only grow, so they are equal once each worker that came has gone through.
        // With no worker both are 0 and this returns at once.
        m_gate->changed.wait(lock, [&] { return m_gate->passed == m_gate->held; });
    }

private:
    // The mutex guards all the counts. One condition variable serves the arrival, the opening and
    // the passing, so each change notifies all waiters; waking a single one could pick a thread
    // that waits for something else.
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        int held = 0;
        int passed = 0;
        bool open = false;

        void pass()
        {
            std::unique_lock lock(mutex);
            ++held;
            changed.notify_all();
            changed.wait(lock, [&] { return open; });
            ++passed;
            changed.notify_all();
        }
    };

    std::shared_ptr<Gate> m_gate = std::make_shared<Gate>();
};

TEST_F(SessionTest, AFailedLedgerMergeRemovesTheStagedTextBeforeItReturns)
{
    // Made before the save, so that the hook is in place when the save's worker starts.
    HeldSaveTextWorkers workers;
    type("a draft");
    store.pending_progress.push_back(core::ProgressEvent { "not a day", store.session_id, 1 });
    // The worker cannot get past the gate before let_go, so a failed save that waited for its
    // worker to end would hang here.
    auto saved = save_project_checked(store);
    ASSERT_FALSE(saved);
    ASSERT_EQ(saved.error().to_string(), "Invalid writing progress event.");
    // Past the revision check, so the text was staged on a worker; it stays held from here on.
    workers.wait_until_held(1);
    const std::vector<std::string> project_file_only { store.project->id + ".json" };
    EXPECT_EQ(test::names_in(root / "projects"), project_file_only)
        << "the staged text is gone while the save-text worker still runs";
    workers.let_go();
    EXPECT_EQ(test::names_in(root / "projects"), project_file_only) << "the worker, let go, leaves nothing behind";

    // The draft is still saved whole by the next save, once the bad event is gone.
    store.pending_progress.pop_back();
    // The bad event was pushed last, so the pop leaves the typed one pending. The gate is still
    // open, and this save's worker goes straight through.
    ASSERT_TRUE(save_project_checked(store));
    EXPECT_EQ(stored_bytes(), expected_file(store));
    EXPECT_EQ(test::names_in(root / "projects"), project_file_only);
}

// Files above the size limit fail to write with EFBIG, so the small settings file is written and
// the project file is not.
class FileSizeLimit {
public:
    // The limit holds for the whole process, so it reaches the save's worker threads too.
    explicit FileSizeLimit(rlim_t bytes)
    {
        // By default SIGXFSZ ends the process; ignored, it lets the write fail with an error the
        // save can report.
        m_old_handler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limited = m_old;
        // Lowers the soft limit alone: a process without privileges could not raise a lowered hard
        // limit again.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        // The limit goes back first, so the old signal handler is never in force while the small
        // limit is.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_old_handler);
    }

private:
    rlimit m_old {};
    void (*m_old_handler)(int) = nullptr;
};

TEST_F(SessionTest, RetriedSaveCountsEachEventOnce)
{
    store.pending_progress.clear();
    // The long run of x counts as one word, so this is five words in well over 8192 bytes.
    type("four words of prose " + std::string(20000, 'x'));
    {
        FileSizeLimit limit(8192);
        auto saved = save_project_checked(store);
        ASSERT_FALSE(saved);
        EXPECT_TRUE(saved.error().to_string().starts_with("Could not read or write the library: "))
            << saved.error().to_string();
    }
    // The ledger is written before the project file, so the five words are already counted
    // although the save failed. Their event stays pending for the retry.
    EXPECT_EQ(project_progress(store, store.project->id).days.at(0).net, 5);
    EXPECT_EQ(store.save_state, SaveState::SaveFailed);
    EXPECT_EQ(store.pending_progress.size(), 1u);

    type("four words of prose and two");
    ASSERT_TRUE(save_project_checked(store));
    EXPECT_TRUE(store.pending_progress.empty());
    // The retry brings the chapter to six words. Adding the pending five a second time would give
    // 5 + 5 + 1 = 11.
    EXPECT_EQ(project_progress(store, store.project->id).days.at(0).net, 6);
    EXPECT_EQ(store.save_state, SaveState::Saved);
    EXPECT_FALSE(store.error);
}

// Fails the flush of one folder, as a disk that does not confirm a rename would.
class FailingFolderFlush final : public platform::FsTestHook {
public:
    // The folder is set before the hook is installed, as the members are declared in that order,
    // so a flush on another thread never sees an empty path.
    explicit FailingFolderFlush(std::filesystem::path dir) : m_dir(std::move(dir)), m_previous(platform::set_fs_test_hook(this)) {}
    ~FailingFolderFlush() override { platform::set_fs_test_hook(m_previous); }
    void changed(const platform::FsChange&) override {}
    std::optional<platform::IoError> directory_sync_failure(const std::filesystem::path& dir) override
    {
        // Flushes of other folders go ahead, among them the one that holds settings.json, so the
        // ledger's own write is not disturbed.
        if (dir != m_dir)
            return std::nullopt;
        ++failed;
        return platform::io_error(EIO);
    }

    int failed = 0;

private:
    std::filesystem::path m_dir;
    platform::FsTestHook* m_previous;
};

TEST_F(SessionTest, SaveWhoseFolderFlushFailsCountsAsWrittenAndTheNextSaveGoesOn)
{
    store.pending_progress.clear();
    const auto revision = store.revision;
    type("three small words");
    {
        FailingFolderFlush flush(root / "projects");
        auto saved = save_project_checked(store);
        ASSERT_FALSE(saved);
        EXPECT_EQ(flush.failed, 1);
        EXPECT_EQ(saved.error().to_string(), "Your work was saved, but the disk did not confirm it; it may not survive a power loss.");
    }
    EXPECT_EQ(store.error, std::string(NOT_YET_DURABLE_TEXT));
    EXPECT_EQ(store.save_state, SaveState::SaveFailed);
    EXPECT_TRUE(store.dirty);
    // The file already has its new content when the flush fails, so the revision goes up despite
    // the error. With the old revision kept, the next save would take its own file for another
    // window's.
    EXPECT_EQ(store.revision, revision + 1);
    EXPECT_EQ(stored_bytes(), expected_file(store));
    EXPECT_TRUE(store.pending_progress.empty());

    // The store is still dirty, so this save writes again without a new edit.
    ASSERT_TRUE(save_project_checked(store));
    EXPECT_EQ(store.revision, revision + 2);
    EXPECT_EQ(stored_bytes(), expected_file(store));
    EXPECT_FALSE(store.dirty);
    EXPECT_EQ(store.save_state, SaveState::Saved);
    EXPECT_FALSE(store.error);
    auto copies = list_recovery_copies(store);
    ASSERT_TRUE(copies);
    EXPECT_TRUE(copies->empty()) << "the next save took no conflict path";
    auto ledger = project_progress(store, store.project->id);
    ASSERT_EQ(ledger.days.size(), 1u);
    // The ledger took the three words with the first save, and the second adds nothing to them.
    EXPECT_EQ(ledger.days[0].net, 3);
}

}
}
