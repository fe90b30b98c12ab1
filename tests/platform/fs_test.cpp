/*
 * Exercises the file functions against real temporary folders: capped and blockwise reading,
 * listing, locking, synced writing, permission bits and the making and removing of folders.
 * Results often have two layers, where the outer one tells a failure from an answer and the inner
 * one tells whether anything stands at the path. Two guards change state that belongs to the whole
 * process, the umask and the file system test hook, and put it back when they go out of scope.
 * Code that sets up files therefore runs outside the umask guard, and the hook is set after the
 * folders that should not be logged.
 */
#include "platform/fs.hpp"
#include "../store/temp_folder.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <unistd.h>

using namespace mirefold::platform;
namespace fs = std::filesystem;

namespace {

using Scratch = mirefold::test::TempFolder;

}

// The cap is inclusive: 100 bytes pass a cap of 100, while a cap of 99 gives an error and not the
// first 99 bytes. A missing file has its own kind of error, and a folder cannot be read as a file.
TEST(Files, ReadingStopsAtTheCap)
{
    Scratch tmp;
    auto file = tmp.path() / "f";
    ASSERT_TRUE(write_file_synced(file, std::string(100, 'x')));
    EXPECT_EQ(read_file_capped(file, 100)->size(), 100u);
    auto over = read_file_capped(file, 99);
    ASSERT_FALSE(over);
    EXPECT_TRUE(over.error().is_too_large());
    auto missing = read_file_capped(tmp.path() / "missing", 10);
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().is_not_found());
    EXPECT_FALSE(read_file_capped(tmp.path(), 10));
}

TEST(Files, ListingNamesKindsWithoutFollowingLinks)
{
    Scratch tmp;
    ASSERT_TRUE(write_file_synced(tmp.path() / "file", ""));
    ASSERT_TRUE(mirefold::platform::create_directories(tmp.path() / "dir"));
    // The target is relative, so it resolves from the folder holding the link and not from the
    // working directory.
    ASSERT_EQ(::symlink("dir", (tmp.path() / "link").c_str()), 0);
    auto listed = list_directory(tmp.path());
    ASSERT_TRUE(listed);
    // A folder is listed in no fixed order; the sorted map makes the comparison independent of it.
    std::map<std::string, EntryKind> kinds;
    for (const auto& entry : *listed)
        kinds[entry->name] = entry->kind;
    EXPECT_EQ(kinds, (std::map<std::string, EntryKind> {
                         { "dir", EntryKind::Directory }, { "file", EntryKind::File }, { "link", EntryKind::Symlink } }));
    EXPECT_EQ(*entry_kind(tmp.path() / "link", FollowLinks::No), EntryKind::Symlink);
    EXPECT_EQ(*entry_kind(tmp.path() / "link", FollowLinks::Yes), EntryKind::Directory);
    // A missing path is an answer here and not a failure: the outer result is dereferenced and the
    // value inside is empty. Listing a missing folder, by contrast, fails.
    EXPECT_FALSE(*entry_kind(tmp.path() / "none", FollowLinks::No));
    EXPECT_FALSE(list_directory(tmp.path() / "none"));
}

// Both attempts come from one process, so the lock has to belong to the open file. POSIX record
// locks belong to the process and would let the second attempt through.
TEST(Files, ExclusiveLockFailsAtOnceWhileHeld)
{
    Scratch tmp;
    auto path = tmp.path() / "library.lock";
    auto first = FileLock::try_lock_exclusive(path);
    ASSERT_TRUE(first);
    auto second = FileLock::try_lock_exclusive(path);
    ASSERT_FALSE(second);
    EXPECT_TRUE(second.error().would_block());
    { auto released = std::move(*first); }
    // The lock was moved into a variable whose scope has ended, which frees it although the
    // moved-from first is still alive.
    EXPECT_TRUE(FileLock::try_lock_exclusive(path));
}

// NewOnly must refuse a symbolic link as well as a plain file, or the write would land in the file
// the link points to. The default mode, tried last, does replace the contents.
TEST(Files, NewOnlyNeverWritesThroughWhatIsAlreadyThere)
{
    Scratch tmp;
    auto victim = tmp.path() / "victim";
    ASSERT_TRUE(write_file_synced(victim, "kept"));
    ASSERT_EQ(::symlink(victim.c_str(), (tmp.path() / "tmp-link").c_str()), 0);
    EXPECT_FALSE(write_file_synced(tmp.path() / "tmp-link", "overwritten", FileCreation::NewOnly));
    EXPECT_FALSE(write_file_synced(victim, "overwritten", FileCreation::NewOnly));
    EXPECT_EQ(*read_file_capped(victim, 100), "kept");
    EXPECT_TRUE(write_file_synced(tmp.path() / "fresh", "new", FileCreation::NewOnly));
    EXPECT_TRUE(write_file_synced(victim, "replaced"));
    EXPECT_EQ(*read_file_capped(victim, 100), "replaced");
}

namespace {

// The umask for as long as the guard lives.
class Umask {
public:
    // umask sets the new mask and returns the former one in a single call; there is no call that
    // only reads it. The mask is shared by all threads of the process.
    explicit Umask(mode_t mask) : m_old(::umask(mask)) {}
    ~Umask() { ::umask(m_old); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t m_old;
};

// Looks at the entry itself and not through a link. A failed lstat gives 07777, a value no case
// below expects, so a missing file cannot pass for a correct one.
mode_t permission_bits(const fs::path& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777;
}

}

// A file written to take another's place keeps what the writer gave that one: a backup written over
// a private file stays private. Only a regular file standing there counts, and owner-only is always
// exactly that.
TEST(Files, AFileWrittenToReplaceAnotherTakesItsPermissionBits)
{
    // One file to be replaced and one write over it: replaced holds the old file's bits, umask the
    // mask during the write, and expected the bits the new file must end up with.
    struct Case {
        const char* name;
        std::optional<mode_t> replaced; // nothing: no file there
        mode_t umask = 022;
        FilePermissions permissions = FilePermissions::Shared;
        bool replaced_through_link = false;
        mode_t expected = 0;
    };
    // With nothing to copy from, a shared file gets 0666 less the umask: 022 gives 0644 and 027
    // gives 0640. The 0664 case under umask 077 shows that creating the file with the wanted mode
    // is not enough, since the mask would cut it to 0600.
    const Case cases[] = {
        { "owner-only", 0600, 022, FilePermissions::Shared, false, 0600 },
        { "group-readable", 0640, 022, FilePermissions::Shared, false, 0640 },
        { "read-only for its owner", 0400, 022, FilePermissions::Shared, false, 0400 },
        { "runnable", 0750, 022, FilePermissions::Shared, false, 0750 },
        { "more open than the umask lets a new file be", 0664, 077, FilePermissions::Shared, false, 0664 },
        { "nothing there", std::nullopt, 022, FilePermissions::Shared, false, 0644 },
        { "nothing there, another umask", std::nullopt, 027, FilePermissions::Shared, false, 0640 },
        { "a link to an owner-only file", 0600, 022, FilePermissions::Shared, true, 0644 },
        { "owner-only asked over a shared file", 0644, 022, FilePermissions::OwnerOnly, false, 0600 },
        { "owner-only asked over a group-readable file", 0640, 022, FilePermissions::OwnerOnly, false, 0600 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch tmp;
        const fs::path target = tmp.path() / "target";
        if (c.replaced) {
            // For the link case the real file sits under another name and target is only a link to
            // it. Its 0600 must not be taken over, so the new file gets the 0644 of a fresh one.
            const fs::path file = c.replaced_through_link ? tmp.path() / "elsewhere" : target;
            ASSERT_TRUE(write_file_synced(file, "old"));
            // chmod is not subject to the umask, so the old file has exactly the bits of the case
            // whatever mask the test was started with.
            ASSERT_EQ(::chmod(file.c_str(), *c.replaced), 0);
            if (c.replaced_through_link) {
                ASSERT_EQ(::symlink(file.c_str(), target.c_str()), 0);
            }
        }
        const fs::path staged = tmp.path() / "staged";
        {
            // The mask covers the write alone and is restored before the checks.
            Umask mask(c.umask);
            ASSERT_TRUE(write_file_synced(staged, "new", FileCreation::NewOnly, c.permissions, target));
        }
        EXPECT_EQ(permission_bits(staged), c.expected) << std::oct << permission_bits(staged);
        EXPECT_EQ(read_file_capped(staged, 100).value_or("<unread>"), "new");
        if (c.replaced) {
            EXPECT_EQ(permission_bits(c.replaced_through_link ? tmp.path() / "elsewhere" : target), *c.replaced)
                << "the replaced file itself is left alone";
        }
    }
}

// The answer has three states: an error, nothing at the path, or an entry. That is why the first
// check tests both the result and the value inside it.
TEST(Files, EntryInfoGivesKindAndSizeWithOrWithoutLinks)
{
    Scratch tmp;
    ASSERT_TRUE(write_file_synced(tmp.path() / "file", "12345"));
    ASSERT_EQ(::symlink("file", (tmp.path() / "link").c_str()), 0);
    auto file = entry_info(tmp.path() / "file", FollowLinks::No);
    ASSERT_TRUE(file && *file);
    EXPECT_EQ((*file)->kind, EntryKind::File);
    EXPECT_EQ((*file)->size, 5u);
    EXPECT_EQ((*entry_info(tmp.path() / "link", FollowLinks::No))->kind, EntryKind::Symlink);
    EXPECT_EQ((*entry_info(tmp.path() / "link", FollowLinks::Yes))->size, 5u);
    // The parent folder is missing too, and this still counts as nothing there and not as an
    // error.
    auto missing = entry_info(tmp.path() / "missing" / "deeper", FollowLinks::Yes);
    ASSERT_TRUE(missing);
    EXPECT_FALSE(*missing);
}

// The refusal must also leave the contents alone, so the file inside the full folder is looked up
// afterwards.
TEST(Files, OnlyEmptyFoldersAreRemoved)
{
    Scratch tmp;
    ASSERT_TRUE(mirefold::platform::create_directories(tmp.path() / "empty"));
    ASSERT_TRUE(mirefold::platform::create_directories(tmp.path() / "full"));
    ASSERT_TRUE(write_file_synced(tmp.path() / "full" / "f", ""));
    EXPECT_TRUE(remove_empty_directory(tmp.path() / "empty"));
    EXPECT_FALSE(remove_empty_directory(tmp.path() / "full"));
    EXPECT_TRUE(*entry_kind(tmp.path() / "full" / "f", FollowLinks::No));
    EXPECT_FALSE(*entry_kind(tmp.path() / "empty", FollowLinks::No));
}

TEST(Files, BlocksOfAFileAddUpToItsBytes)
{
    Scratch tmp;
    ASSERT_TRUE(write_file_synced(tmp.path() / "f", "abcdefghij"));
    // Ten bytes through a buffer of four arrive as 4, 4 and 2: the last block is cut to what was
    // read and not padded.
    char buffer[4];
    std::vector<std::string> blocks;
    // Each block is copied into a string, because the view handed over need not outlast the
    // callback while the buffer is used again.
    ASSERT_TRUE(read_file_blocks(tmp.path() / "f", buffer, [&](std::string_view b) { blocks.emplace_back(b); }));
    EXPECT_EQ(blocks, (std::vector<std::string> { "abcd", "efgh", "ij" }));
    auto missing = read_file_blocks(tmp.path() / "missing", buffer, [](std::string_view) {});
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().is_not_found());
}

namespace {

// Keeps the folder changes and flushes the functions here report, and fails the flushes of one folder.
class FolderLog final : public FsTestHook {
public:
    // Setting the hook returns the one before it, which the destructor puts back, so such guards
    // may nest. m_previous is declared last, so steps and failing are already built when the hook
    // can first be called.
    FolderLog() : m_previous(set_fs_test_hook(this)) {}
    ~FolderLog() override { set_fs_test_hook(m_previous); }
    void changed(const FsChange& change) override
    {
        if (change.kind == FsChange::Kind::MakeDirectory)
            steps.push_back("mkdir " + change.path.string());
        if (change.kind == FsChange::Kind::SyncDirectory)
            steps.push_back("flush " + change.path.string());
    }
    // Returning an error stands for a flush that failed; nullopt reports no failure.
    std::optional<IoError> directory_sync_failure(const fs::path& dir) override
    {
        if (failing && dir == *failing)
            return io_error(EIO);
        return std::nullopt;
    }

    std::vector<std::string> steps;
    // While this is empty, no flush is made to fail.
    std::optional<fs::path> failing;

private:
    FsTestHook* m_previous;
};

}

TEST(Files, EachFolderMadeIsFollowedByAFlushOfItsParent)
{
    Scratch tmp;
    ASSERT_TRUE(mirefold::platform::create_directories(tmp.path() / "a"));
    // Set up after "a" has been made, so the log starts with the folders below it.
    FolderLog log;
    ASSERT_TRUE(mirefold::platform::create_directories(tmp.path() / "a" / "b" / "c" / ""));
    auto at = [&](const std::string& rest) { return (tmp.path() / rest).string(); };
    // Parent before child, with a flush between: the entry for b is flushed in a before c is made
    // inside b. Flushing only at the end would give another order and fail here.
    EXPECT_EQ(log.steps, (std::vector<std::string> { "mkdir " + at("a/b"), "flush " + at("a"), "mkdir " + at("a/b/c"),
                             "flush " + at("a/b") }));
    EXPECT_TRUE(fs::is_directory(tmp.path() / "a" / "b" / "c"));

    log.steps.clear();
    ASSERT_TRUE(mirefold::platform::create_directories(tmp.path() / "a" / "b"));
    EXPECT_TRUE(log.steps.empty()) << "a folder that stands needs nothing";

    // A folder whose entry may not reach the disk is not reported as made.
    log.failing = tmp.path() / "a";
    // Making d needs a flush of a, which now fails with EIO; the call must stop there and pass the
    // error on, so e is never made.
    auto made = mirefold::platform::create_directories(tmp.path() / "a" / "d" / "e");
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().code, EIO);
    EXPECT_FALSE(fs::exists(tmp.path() / "a" / "d" / "e"));

    ASSERT_TRUE(write_file_synced(tmp.path() / "file", "x"));
    auto under_file = mirefold::platform::create_directories(tmp.path() / "file" / "x");
    ASSERT_FALSE(under_file);
    // The path runs through a regular file, which the system reports as ENOTDIR; an answer of "not
    // found" is accepted as well.
    EXPECT_TRUE(under_file.error().is_not_found() || under_file.error().code == ENOTDIR);
}
