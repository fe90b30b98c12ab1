/*
 * Checks that the word ledger in settings.json agrees with the project file even when a save ends
 * between writing the two. A forked child runs the save and is ended by a file system hook, then
 * the parent reopens the library and saves again. The ledger must then count only the words that
 * the project file holds, whichever change the next run makes. A separate test checks that a save
 * without new words leaves settings.json as it was.
 */
#include "session_fixture.hpp"

#include "platform/fs.hpp"
#include "store/autosave.hpp"
#include "store/library_settings.hpp"

#include <sys/wait.h>
#include <unistd.h>

namespace mirefold::store {
namespace {

using test::SessionTest;

// Ends the process the moment settings.json is in place, as a kill between the two writes of a
// save would: the ledger is written, the project file is not.
class EndAfterLedgerPlaced final : public platform::FsTestHook {
public:
    // Setting a hook returns the one before it, which the destructor puts back, so hooks must be
    // destroyed in the reverse order of their making.
    EndAfterLedgerPlaced() : m_previous(platform::set_fs_test_hook(this)) {}
    ~EndAfterLedgerPlaced() override { platform::set_fs_test_hook(m_previous); }
    void changed(const platform::FsChange& change) override
    {
        // The rename is what puts the finished file in place. _exit runs no destructors and
        // flushes no streams, so nothing gets a chance to tidy up, and its status 0 tells the
        // parent that this point was reached.
        if (change.kind == platform::FsChange::Kind::Rename && change.to.filename() == "settings.json")
            ::_exit(0);
    }

private:
    platform::FsTestHook* m_previous;
};

enum class NextRun { SameEditAgain, OtherWords, AChangeWithoutWords };

struct AfterTheEnd {
    const char* name;
    NextRun run;
    // The ledger's net words after the next run's save.
    std::int64_t net;
};

// Without this GoogleTest would print the parameter as raw bytes.
void PrintTo(const AfterTheEnd& next, std::ostream* out) { *out << next.name; }

// The expected net of 3 in the tests rests on these being three words.
const std::string REPEATED_EDIT = "three small words";

class LedgerRevisionTest : public SessionTest, public ::testing::WithParamInterface<AfterTheEnd> {
protected:
    // Saves in a child process that ends once the ledger is placed; this process then starts
    // again over the library, as the next run of the program would.
    void save_ended_after_ledger()
    {
        // The child gets a copy of the store with the unsaved edit in it; only files on disk come
        // back to the parent.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            EndAfterLedgerPlaced end;
            (void)save_project_checked(store);
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        // Status 3 would mean that the save returned without settings.json ever being renamed into
        // place.
        ASSERT_EQ(WEXITSTATUS(status), 0) << "the save ended once settings.json was in place";
        // Clears the old store first; a direct assignment would build the new one while the old
        // one was still alive.
        store = LibraryStore {};
        store = make_store();
        open_active_project(store);
        ASSERT_FALSE(store.error);
    }

    std::int64_t ledger_net() const
    {
        std::int64_t net = 0;
        for (const auto& day : project_progress(store, store.project->id).days)
            net += day.net;
        return net;
    }
};

TEST_P(LedgerRevisionTest, TheNextSaveOfTheRevisionTakesBackWhatTheEndedSaveCounted)
{
    // Drops progress still pending from the setup, so that the ledger counts only the words typed
    // below.
    store.pending_progress.clear();
    const auto revision = store.revision;
    const std::string ended_session = store.session_id;
    type(REPEATED_EDIT);
    save_ended_after_ledger();
    ASSERT_EQ(store.revision, revision) << "the project file never reached the next revision";
    EXPECT_EQ(ledger_net(), 3) << "the ledger was placed first";
    EXPECT_EQ(test::names_in(root / "projects"), std::vector<std::string> { store.project->id + ".json" })
        << "the start swept the staged project text";

    // The three words of the ended save must not be added to the new ones: the nets are 3, 2 and
    // 0, where plain adding would give 6, 5 and 3.
    switch (GetParam().run) {
    case NextRun::SameEditAgain: type(REPEATED_EDIT); break;
    case NextRun::OtherWords: type("two words"); break;
    case NextRun::AChangeWithoutWords:
        ASSERT_TRUE(apply_project_command(store, core::Rename { file_id, "Titles count no words" }));
        break;
    }
    ASSERT_TRUE(save_project_checked(store));
    EXPECT_EQ(store.revision, revision + 1);
    EXPECT_EQ(ledger_net(), GetParam().net);
    for (const auto& day : project_progress(store, store.project->id).days)
        EXPECT_EQ(day.sessions, std::vector<std::string> { store.session_id }) << "the ended run wrote no words";

    // That revision is in place now, so the save after it keeps what it counted.
    type(REPEATED_EDIT + " and three more");
    // From nets of 3, 2 and 0 this save adds 3, 4 and 6, so all three cases meet at 6.
    ASSERT_TRUE(save_project_checked(store));
    EXPECT_EQ(ledger_net(), 6) << "the six words the project file holds";
}

// The names become part of the test names, where GoogleTest accepts no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(NextRuns, LedgerRevisionTest,
    ::testing::Values(AfterTheEnd { "TheSameEditAgain", NextRun::SameEditAgain, 3 },
        AfterTheEnd { "OtherWords", NextRun::OtherWords, 2 },
        AfterTheEnd { "AChangeWithoutWords", NextRun::AChangeWithoutWords, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

// A rename changes the project but not its words, so only the project file has to be written
// again.
TEST_F(SessionTest, ASaveWithoutWordsLeavesSettingsAloneOnceItsRevisionIsInPlace)
{
    type("three small words");
    ASSERT_TRUE(save_project_checked(store));
    const std::string settings = test::read_bytes(root / "settings.json");
    ASSERT_TRUE(apply_project_command(store, core::Rename { file_id, "Titles count no words" }));
    ASSERT_TRUE(save_project_checked(store));
    EXPECT_EQ(test::read_bytes(root / "settings.json"), settings);
    EXPECT_EQ(project_progress(store, store.project->id).days.at(0).net, 3);
}

}
}
