/*
 * Exercises how a save notices that the project file is no longer the one this session last wrote
 * or opened. Each test first gets store.last_written set by a save or an open, and then types and
 * saves again, mostly after disturbing the file. A file changed or replaced by another writer must
 * end in a conflict, a lost or unreadable one in a failed save that leaves the disk alone, and an
 * untouched one in a normal save. Two parameterised suites run the same steps once for each kind
 * of change or loss.
 */
#include "session_fixture.hpp"

#include "store/autosave.hpp"
#include "store/recovery.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace mirefold::store {
namespace {

using test::SessionTest;
using namespace std::chrono_literals;

// Writes the bytes into the file itself, as an editor that does not replace files would; the
// inode stays.
void write_in_place(const std::filesystem::path& path, const std::string& bytes)
{
    // Without O_CREAT a missing file fails the next check instead of being created, which would
    // give it a new inode.
    int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ASSERT_EQ(::close(fd), 0);
}

struct StatTimes {
    timespec modified {};
};

StatTimes times_of(const std::filesystem::path& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return { st.st_mtim };
}

class StoredRevisionTest : public SessionTest {
protected:
    std::filesystem::path project_path() const { return root / "projects" / (store.project->id + ".json"); }

    // What another window would store: the same project one revision on, its name changed.
    std::string their_text(std::string name) const
    {
        core::Project theirs = *store.project;
        theirs.project_name = std::move(name);
        // Works on a copy, so the session's own project and revision stay as they are.
        auto text = project_file_text(theirs, store.revision + 1);
        EXPECT_TRUE(text);
        return text ? *text : std::string();
    }

    // Types a draft, saves it over the other writer's file and checks the whole refusal: the
    // error, the save state, the text shown, their bytes untouched and a recovery copy made. Call
    // it only after the file has been changed.
    void expect_conflict_path(const std::string& their_bytes)
    {
        type("My unsaved draft.");
        auto saved = save_project_checked(store);
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error(), LibraryError::conflict());
        EXPECT_EQ(store.save_state, SaveState::WindowConflict);
        EXPECT_EQ(store.error, std::string(CONFLICT_TEXT));
        EXPECT_EQ(stored_bytes(), their_bytes);
        auto copies = list_recovery_copies(store);
        ASSERT_TRUE(copies);
        // Exactly one copy also shows that the successful saves before this made none.
        ASSERT_EQ(copies->size(), 1u);
        EXPECT_EQ((*copies)[0].reason, "Unresolved window conflict");
    }
};

// Each kind hides from a simpler check: equal size from comparing sizes, a time set back from
// comparing modification times, and writing in place from comparing inodes.
enum class Change { InPlaceSameSize, InPlaceOtherSize, InPlaceSameSizeTimeSetBack, ReplacedSameSize };

std::string change_name(const ::testing::TestParamInfo<Change>& info)
{
    // Indexed by the enum's value, so the names must stay in the order of the enumerators.
    static constexpr const char* NAMES[] = { "InPlaceSameSize", "InPlaceOtherSize", "InPlaceSameSizeTimeSetBack",
        "ReplacedSameSize" };
    return NAMES[static_cast<int>(info.param)];
}

class ChangedByAnotherWriter : public StoredRevisionTest, public ::testing::WithParamInterface<Change> {};

TEST_P(ChangedByAnotherWriter, AfterOurSaveIsAConflict)
{
    const Change change = GetParam();
    type("Saved by us.");
    ASSERT_TRUE(save_project_checked(store));
    // Without this record the save would not take the shortcut that these cases are meant to test.
    ASSERT_TRUE(store.last_written) << "the cheap path is in use";
    const auto path = project_path();
    const std::string ours = stored_bytes();
    const StatTimes before = times_of(path);
    // The other writer comes a moment later, as another window would: on file systems with coarse
    // timestamps, a write within the same tick as ours could leave every time as it was.
    std::this_thread::sleep_for(20ms);

    // "Marsh Boox" differs from the project's "Marsh Book" in one letter, and the next revision
    // has as many digits, so the size stays equal. A step from revision 9 to 10 would add a byte;
    // the checks below would catch that.
    std::string theirs = their_text(change == Change::InPlaceOtherSize ? "A longer name than before" : "Marsh Boox");
    if (change == Change::InPlaceOtherSize)
        ASSERT_NE(theirs.size(), ours.size());
    else
        ASSERT_EQ(theirs.size(), ours.size());
    // Renaming a finished file over the old one puts a new inode under the same name.
    if (change == Change::ReplacedSameSize) {
        auto temp = path;
        temp += ".other";
        test::put_bytes(temp, theirs);
        ASSERT_EQ(::rename(temp.c_str(), path.c_str()), 0);
    } else {
        write_in_place(path, theirs);
    }
    if (change == Change::InPlaceSameSizeTimeSetBack) {
        // The first entry sets the access time, the second the modification time. The inode's
        // change time cannot be set this way and moves on with the call, so it still tells the two
        // states apart.
        const timespec both[2] = { before.modified, before.modified };
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), both, 0), 0);
        const StatTimes after = times_of(path);
        ASSERT_EQ(after.modified.tv_sec, before.modified.tv_sec);
        ASSERT_EQ(after.modified.tv_nsec, before.modified.tv_nsec);
    }
    expect_conflict_path(theirs);
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangedByAnotherWriter,
    ::testing::Values(Change::InPlaceSameSize, Change::InPlaceOtherSize, Change::InPlaceSameSizeTimeSetBack,
        Change::ReplacedSameSize),
    change_name);

enum class Loss { Removed, ReplacedByFolder, NoReadPermission };

std::string loss_name(const ::testing::TestParamInfo<Loss>& info)
{
    static constexpr const char* NAMES[] = { "Removed", "ReplacedByFolder", "NoReadPermission" };
    return NAMES[static_cast<int>(info.param)];
}

class LostAfterOurSave : public StoredRevisionTest, public ::testing::WithParamInterface<Loss> {};

TEST_P(LostAfterOurSave, RefusesTheSaveWithTheReadFailureAndWritesNothing)
{
    const Loss loss = GetParam();
    if (loss == Loss::NoReadPermission && ::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root from reading; ReplacedByFolder covers an unreadable file";
    type("Saved by us.");
    ASSERT_TRUE(save_project_checked(store));
    ASSERT_TRUE(store.last_written);
    const auto path = project_path();
    // Removed in all three cases: the folder or the unreadable file then takes the free name.
    ASSERT_TRUE(platform::remove_file(path));
    if (loss == Loss::ReplacedByFolder) {
        ASSERT_TRUE(platform::create_directories(path));
    }
    if (loss == Loss::NoReadPermission) {
        test::put_bytes(path, their_text("Marsh Book"));
        // Mode 0 leaves the file in place with a valid project inside, so only the missing
        // permission stands in the way.
        ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    }
    // Taken after the damage and before the save, so any difference later comes from the save.
    const std::string settings_before = test::read_bytes(root / "settings.json");
    const auto names_before = test::names_in(root / "projects");
    const auto revision = store.revision;

    type("A draft that has nowhere to go.");
    auto saved = save_project_checked(store);
    // Permissions come back before the assertions, since a failed ASSERT leaves the test at once.
    if (loss == Loss::NoReadPermission) {
        ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    }
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().to_string(), "Project not found.");
    EXPECT_EQ(store.save_state, SaveState::SaveFailed);
    EXPECT_TRUE(store.dirty);
    // A refused save must not use up a revision number.
    EXPECT_EQ(store.revision, revision);
    EXPECT_FALSE(store.pending_progress.empty()) << "the events wait for a save that succeeds";
    EXPECT_EQ(test::read_bytes(root / "settings.json"), settings_before);
    // In the Removed case this shows that the save did not quietly create the file again.
    EXPECT_EQ(test::names_in(root / "projects"), names_before);
}

INSTANTIATE_TEST_SUITE_P(Losses, LostAfterOurSave,
    ::testing::Values(Loss::Removed, Loss::ReplacedByFolder, Loss::NoReadPermission), loss_name);

// Opening reads the file once; the session's first save trusts that read while the file stays as
// read, and still sees a file another window put in its place after the open.
TEST_F(StoredRevisionTest, TheFirstSaveAfterOpeningTrustsTheFileAsOpenedUnlessReplaced)
{
    // Copied first, because the store is moved away below and its project is needed again by id.
    const std::string id = store.project->id;
    // A new session, as when the program starts again: it has written nothing yet.
    {
        // The old store moves into a local that ends with this block, so it is gone before
        // make_store locks the same library again.
        [[maybe_unused]] auto ended = std::move(store);
    }
    store = make_store();
    ASSERT_TRUE(open_project(store, id));
    ASSERT_TRUE(store.last_written) << "the open recorded the file it read";
    EXPECT_EQ(store.last_written->project_id, id);
    EXPECT_EQ(store.last_written->revision, store.revision);
    type("The first save of the session.");
    ASSERT_TRUE(save_project_checked(store));
    EXPECT_EQ(stored_bytes(), *project_file_text(*store.project, store.revision));

    // Opens once more so that last_written comes from a read and not from the save above.
    ASSERT_TRUE(open_project(store, id));
    const std::string theirs = their_text("Marsh Boox");
    auto temp = project_path();
    temp += ".other";
    test::put_bytes(temp, theirs);
    ASSERT_EQ(::rename(temp.c_str(), project_path().c_str()), 0);
    type("My unsaved draft.");
    auto saved = save_project_checked(store);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), LibraryError::conflict());
    // The other window's file must survive the refused save byte for byte.
    EXPECT_EQ(stored_bytes(), theirs);
}

TEST_F(StoredRevisionTest, OurOwnSavesFollowOneAnotherWithoutAConflict)
{
    // Each save has to renew last_written. If it kept the record of an earlier round, the next
    // save would take our own file for another writer's.
    for (int round = 0; round < 3; ++round) {
        type("round " + std::to_string(round));
        ASSERT_TRUE(save_project_checked(store));
        ASSERT_TRUE(store.last_written);
        EXPECT_EQ(store.last_written->revision, store.revision);
        EXPECT_EQ(stored_bytes(), *project_file_text(*store.project, store.revision));
    }
}

}
}
