/*
 * Checks that a folder handle reaches entries below its base without following symbolic links.
 * Each test builds a scratch tree with links that lead out of the base, tries the operations on
 * them, and then looks at the far side to see that nothing was made or changed there. The handle
 * comes from open_below, and files are then opened, renamed and removed through it by plain entry
 * names. Refusals caused by a link are told apart from other errors by is_refused_link.
 */
#include "platform/folder.hpp"
#include "../store/temp_folder.hpp"
#include "platform/sha256.hpp"

#include <gtest/gtest.h>

#include <array>
#include <span>
#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace mirefold::platform;
namespace fs = std::filesystem;

namespace {

// The two folders are siblings, so whatever appears in outside() got there by leaving the base.
// Neither exists until a test makes it.
struct FolderScratch : mirefold::test::TempFolder {
    fs::path base() const { return path() / "base"; }
    fs::path outside() const { return path() / "outside"; }
};

std::string folder_test_text(const fs::path& file)
{
    // A file that can't be read yields "<missing>", which keeps it distinct from an empty one.
    return read_file_capped(file, 1 << 16).value_or("<missing>");
}

void folder_test_write(const UniqueFd& fd, std::string_view bytes)
{
    // A short write fails as well. The assertion returns from this helper only, so the calling
    // test goes on.
    ASSERT_EQ(::write(fd.get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

}

TEST(Folder, OpensAndMakesFoldersBelowTheBaseButNeverThroughALink)
{
    FolderScratch tmp;
    const std::array<std::string_view, 2> names { "one", "two" };
    // The base does not exist yet either, so Create has to make it along with both levels below.
    auto made = Folder::open_below(tmp.base(), names, MissingFolders::Create);
    ASSERT_TRUE(made) << made.error().text;
    EXPECT_EQ(made->path(), tmp.base() / "one" / "two");
    EXPECT_EQ(*entry_kind(tmp.base() / "one" / "two", FollowLinks::No), EntryKind::Directory);

    ASSERT_TRUE(mirefold::platform::create_directories(tmp.outside()));
    ASSERT_EQ(::symlink(tmp.outside().c_str(), (tmp.base() / "linked").c_str()), 0);
    ASSERT_EQ(::symlink((tmp.path() / "nowhere").c_str(), (tmp.base() / "dangling").c_str()), 0);
    ASSERT_TRUE(write_file_synced(tmp.base() / "file", "x"));
    struct Case {
        std::vector<std::string_view> names;
        MissingFolders missing;
        bool link;
    };
    // The flag is true where a symbolic link stands in the way. The other rows are refused for
    // different reasons: a plain file in place of a folder, a missing folder that may not be made,
    // or a name that is not one plain entry name, such as "..", "one/two" or the empty string.
    const Case cases[] = {
        { { "linked" }, MissingFolders::Fail, true },
        { { "linked", "inner" }, MissingFolders::Create, true },
        { { "dangling" }, MissingFolders::Create, true },
        { { "file" }, MissingFolders::Create, false },
        { { "missing" }, MissingFolders::Fail, false },
        { { ".." }, MissingFolders::Fail, false },
        { { "one/two" }, MissingFolders::Fail, false },
        { { "" }, MissingFolders::Create, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.names));
        auto refused = Folder::open_below(tmp.base(), c.names, c.missing);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().is_refused_link(), c.link) << refused.error().text;
    }
    // Following "linked" would have left "inner" in here, and following "dangling" would have
    // created "nowhere". The refusals alone would not show that nothing was made first.
    EXPECT_TRUE(list_directory(tmp.outside())->empty());
    // The outer result tells whether the lookup worked and the inner optional whether an entry
    // exists, so * followed by ! means that the lookup succeeded and found nothing.
    EXPECT_FALSE(*entry_kind(tmp.path() / "nowhere", FollowLinks::No));
    EXPECT_FALSE(*entry_kind(tmp.base() / "missing", FollowLinks::No));

    // A link above the base is where the user keeps the folders; one at the base itself is refused
    // like any below it, and nothing is made behind it.
    ASSERT_EQ(::symlink(tmp.path().c_str(), (tmp.path() / "above link").c_str()), 0);
    const std::array<std::string_view, 1> one { "one" };
    EXPECT_TRUE(Folder::open_below(tmp.path() / "above link" / "base", one, MissingFolders::Fail));
    ASSERT_EQ(::symlink(tmp.base().c_str(), (tmp.path() / "base link").c_str()), 0);
    ASSERT_EQ(::symlink((tmp.path() / "nowhere").c_str(), (tmp.path() / "dangling base").c_str()), 0);
    struct BaseCase {
        const char* base;
        MissingFolders missing;
    };
    const BaseCase base_cases[] = {
        { "base link", MissingFolders::Fail },
        { "base link", MissingFolders::Create },
        { "dangling base", MissingFolders::Create },
    };
    for (const BaseCase& c : base_cases) {
        SCOPED_TRACE(std::string(c.base) + (c.missing == MissingFolders::Create ? " (create)" : ""));
        // The empty list opens the base itself and the other list goes one level deeper. "one"
        // does exist behind "base link", so the link is the only ground for refusing it.
        for (const auto& names : { std::span<const std::string_view>(), std::span<const std::string_view>(one) }) {
            auto refused = Folder::open_below(tmp.path() / c.base, names, c.missing);
            ASSERT_FALSE(refused);
            EXPECT_TRUE(refused.error().is_refused_link()) << refused.error().text;
        }
    }
    EXPECT_FALSE(*entry_kind(tmp.path() / "nowhere", FollowLinks::No));
}

TEST(Folder, FilesAreOpenedAndMadeOnlyWhereNoLinkStands)
{
    FolderScratch tmp;
    auto folder = Folder::open_below(tmp.base(), {}, MissingFolders::Create);
    ASSERT_TRUE(folder);
    ASSERT_TRUE(write_file_synced(tmp.path() / "target", "theirs"));
    ASSERT_EQ(::symlink((tmp.path() / "target").c_str(), (tmp.base() / "to-file").c_str()), 0);
    ASSERT_EQ(::symlink((tmp.path() / "made-outside").c_str(), (tmp.base() / "to-nothing").c_str()), 0);
    ASSERT_TRUE(mirefold::platform::create_directories(tmp.base() / "dir"));
    ASSERT_EQ(::mkfifo((tmp.base() / "pipe").c_str(), 0600), 0);

    // Both modes must refuse the same entries. The creating mode matters most for "to-nothing",
    // where following the link would make the file outside the folder.
    for (FileAccess access : { FileAccess::Read, FileAccess::ReadAppendCreate }) {
        SCOPED_TRACE(static_cast<int>(access));
        for (const char* link : { "to-file", "to-nothing" }) {
            auto refused = folder->open_file(link, access);
            ASSERT_FALSE(refused) << link;
            EXPECT_TRUE(refused.error().is_refused_link()) << link << ": " << refused.error().text;
        }
        auto dir = folder->open_file("dir", access);
        ASSERT_FALSE(dir);
        EXPECT_EQ(dir.error().code, EISDIR);
        // A plain read-only open of a pipe waits until a writer appears, so a refusal here also
        // means that the call does not hang.
        auto pipe = folder->open_file("pipe", access);
        ASSERT_FALSE(pipe);
        EXPECT_FALSE(pipe.error().is_refused_link());
    }
    EXPECT_EQ(folder_test_text(tmp.path() / "target"), "theirs");
    EXPECT_FALSE(*entry_kind(tmp.path() / "made-outside", FollowLinks::No));
    // Read never creates: the name must still be free for the creating open that follows.
    EXPECT_FALSE(folder->open_file("new", FileAccess::Read));

    auto made = folder->open_file("new", FileAccess::ReadAppendCreate);
    ASSERT_TRUE(made) << made.error().text;
    folder_test_write(*made, "ab");
    // The second descriptor is opened while the first is still open. Because writes append, "cd"
    // lands after "ab"; writing from offset 0 would leave just "cd".
    auto again = folder->open_file("new", FileAccess::ReadAppendCreate);
    ASSERT_TRUE(again);
    folder_test_write(*again, "cd");
    EXPECT_EQ(folder_test_text(tmp.base() / "new"), "abcd");
    auto read = folder->open_file("new", FileAccess::Read);
    ASSERT_TRUE(read);
    EXPECT_EQ(read_descriptor_capped(*read, 100).value_or(""), "abcd");
    // Reading moves a descriptor's offset, so the hash gets a freshly opened one that starts at
    // the beginning.
    auto hashed = folder->open_file("new", FileAccess::Read);
    ASSERT_TRUE(hashed);
    EXPECT_EQ(descriptor_sha256_hex(*hashed).value_or(""), sha256_hex("abcd"));
    // The identity taken from the descriptor must equal the one found by path, which shows that
    // both refer to the same file.
    EXPECT_EQ(descriptor_identity(*hashed).value(), file_identity(tmp.base() / "new").value());
}

TEST(Folder, EntriesRenamesAndRemovalsStayInsideTheFolder)
{
    FolderScratch tmp;
    auto folder = Folder::open_below(tmp.base(), {}, MissingFolders::Create);
    ASSERT_TRUE(folder);
    ASSERT_TRUE(write_file_synced(tmp.path() / "target", "theirs"));
    ASSERT_EQ(::symlink((tmp.path() / "target").c_str(), (tmp.base() / "link").c_str()), 0);
    ASSERT_TRUE(write_file_synced(tmp.base() / "new.part", "ours"));

    // The link is reported as a link, not as the file it points to.
    EXPECT_EQ((*folder->entry("link"))->kind, EntryKind::Symlink);
    EXPECT_EQ((*folder->entry("new.part"))->kind, EntryKind::File);
    EXPECT_EQ((*folder->entry("new.part"))->identity, file_identity(tmp.base() / "new.part").value());
    // A missing entry is a successful answer with nothing in it, while a name that leads out of
    // the folder is an error.
    EXPECT_FALSE(*folder->entry("missing"));
    EXPECT_FALSE(folder->entry("../target"));

    // A link at the new name is replaced, never written through.
    ASSERT_TRUE(folder->rename("new.part", "link"));
    EXPECT_EQ((*folder->entry("link"))->kind, EntryKind::File);
    EXPECT_EQ(folder_test_text(tmp.base() / "link"), "ours");
    EXPECT_EQ(folder_test_text(tmp.path() / "target"), "theirs");
    // The new name is held to the same rule as the old one, so a rename can't carry a file out of
    // the folder.
    EXPECT_FALSE(folder->rename("link", "../escaped"));

    ASSERT_EQ(::symlink((tmp.path() / "target").c_str(), (tmp.base() / "second").c_str()), 0);
    // Removal takes away the link itself; the file it points to keeps its content.
    ASSERT_TRUE(folder->remove_file("second"));
    EXPECT_FALSE(*folder->entry("second"));
    EXPECT_EQ(folder_test_text(tmp.path() / "target"), "theirs");
}
