/*
 * Checks that a file is replaced as a whole or not at all: the new bytes go to a temporary file
 * beside the target, which a rename then puts in place. After nearly every write the tests list
 * the folder, so a leftover temporary file fails them. Hooks into the platform layer bring about
 * failed folder flushes and short writes, and a process limit makes a write fail half way. A few
 * more tests cover error texts, the ids allowed to name files, and file extensions.
 */
#include "store/atomic_write.hpp"
#include "store/library_error.hpp"
#include "store/library_paths.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <vector>

using namespace mirefold;
using namespace mirefold::store;
using mirefold::test::TempFolder;

TEST(AtomicWrite, CreatesMissingFoldersAndLeavesNoTemporaryFile)
{
    TempFolder tmp;
    auto target = tmp / "a/b/c/file.json";
    ASSERT_TRUE(write_file_atomic(target, "{\"x\":1}"));
    EXPECT_EQ(test::read_bytes(target), "{\"x\":1}");
    EXPECT_EQ(test::names_in(target.parent_path()), std::vector<std::string> { "file.json" });
}

TEST(AtomicWrite, ReplacesContentAndWritesEmptyFiles)
{
    TempFolder tmp;
    auto target = tmp / "file";
    // The first content is longer than the second, so bytes of the old one would show if the file
    // were overwritten in place.
    ASSERT_TRUE(write_file_atomic(target, "old content that is longer"));
    ASSERT_TRUE(write_file_atomic(target, ""));
    EXPECT_EQ(test::read_bytes(target), "");
    EXPECT_EQ(test::names_in(tmp.path()), std::vector<std::string> { "file" });
}

// A backup or export written over a file the writer made owner-only must not come out readable by
// everyone; a new file gets the usual mode.
TEST(AtomicWrite, AReplacedFileKeepsItsModeAndANewFileGetsTheUsualOne)
{
    struct Case {
        const char* name;
        // Without a value there is no file at the target before the write.
        std::optional<mode_t> before;
        mode_t after;
    };
    const Case cases[] = {
        { "owner-only", 0600, 0600 },
        { "group-readable", 0640, 0640 },
        { "new", std::nullopt, 0644 },
    };
    // The usual mode of a new file is 0644 less the umask.
    struct UsualUmask {
        // umask belongs to the whole process and returns the mask it replaces. The destructor puts
        // that one back even when an ASSERT leaves the test early, so later tests are not
        // affected.
        mode_t old = ::umask(022);
        ~UsualUmask() { ::umask(old); }
    } mask;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        auto target = tmp / "backup.json";
        if (c.before) {
            test::put_bytes(target, "old");
            // chmod sets the exact mode, because unlike the creation of a file it is not reduced
            // by the umask.
            ASSERT_EQ(::chmod(target.c_str(), *c.before), 0);
        }
        ASSERT_TRUE(write_file_atomic(target, "new"));
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        // The mask drops the file type bits that st_mode also holds and leaves the permission bits
        // to compare.
        EXPECT_EQ(st.st_mode & 07777, c.after) << std::oct << (st.st_mode & 07777);
        EXPECT_EQ(test::read_bytes(target), "new");
        EXPECT_EQ(test::names_in(tmp.path()), std::vector<std::string> { "backup.json" });
    }
}

TEST(AtomicWrite, FailedRenameKeepsTargetAndRemovesTemporaryFile)
{
    TempFolder tmp;
    // A folder that is not empty cannot be replaced by a file.
    auto target = tmp / "target";
    test::put_bytes(target / "inside", "kept");
    // The new content can be written, but the rename onto the folder fails, so this reaches the
    // clean-up that comes after the temporary file exists.
    auto written = write_file_atomic(target, "new");
    ASSERT_FALSE(written);
    EXPECT_FALSE(written.error().text.empty());
    EXPECT_EQ(test::read_bytes(target / "inside"), "kept");
    EXPECT_EQ(test::names_in(tmp.path()), std::vector<std::string> { "target" });
}

TEST(AtomicWrite, FailedCreateReportsTheSystemError)
{
    TempFolder tmp;
    test::put_bytes(tmp / "plain-file", "x");
    // A plain file stands where the parent folder should be, so the write fails before a temporary
    // file can be made there.
    auto written = write_file_atomic(tmp / "plain-file" / "child.json", "x");
    ASSERT_FALSE(written);
    EXPECT_EQ(library_io_error(written.error()).to_string(),
        "Could not read or write the library: " + written.error().text);
}

TEST(AtomicWrite, TemporaryNameIsTmpAndThirtyTwoHexDigitsOfAVersion4Uuid)
{
    auto a = temporary_file_name();
    auto b = temporary_file_name();
    EXPECT_NE(a, b);
    // "tmp-" and 32 hex digits make 36 characters; the UUID is written without its dashes.
    ASSERT_EQ(a.size(), 36u);
    EXPECT_TRUE(a.starts_with("tmp-"));
    for (char c : a.substr(4))
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << a;
    // In a version 4 UUID the digit at index 12 is the version, and the one at index 16 holds the
    // variant bits, which leave only 8, 9, a or b. The 4 skips the prefix.
    EXPECT_EQ(a[4 + 12], '4');
    EXPECT_NE(std::string("89ab").find(a[4 + 16]), std::string::npos);
    EXPECT_TRUE(file_extension(a).empty());
}

TEST(LibraryErrorText, FixedKindsAndMessages)
{
    struct Case {
        LibraryError error;
        std::string text;
    } cases[] = {
        { LibraryError::conflict(), "Another Mirefold window saved this project. Your draft is retained; preserve it before opening the saved copy." },
        { LibraryError::recovery_full(), "Recovery storage is full of protected copies. Export and review copies for deletion before continuing." },
        { LibraryError::already_open(), "Mirefold is already open in another window." },
        { LibraryError::text("Wait for the project to finish opening."), "Wait for the project to finish opening." },
        { LibraryError::text(store_error_to_string("unsupported schema version")), "Invalid project: unsupported schema version" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The mark already in the string shows that library_error_text appends to its sink and
        // does not overwrite it.
        std::string sink = ">";
        library_error_text(c.error, sink);
        EXPECT_EQ(sink, ">" + c.text);
    }
}

TEST(LibraryIds, OnlyShortAsciiWordCharactersNameFiles)
{
    // An id has 1 to 128 ASCII letters, digits, hyphens or underscores. Dots and both slashes are
    // refused, so an id used as a file name cannot point to another folder. The row with a zero
    // byte gives its length, since the literal would otherwise end at that byte.
    struct Case {
        std::string id;
        bool ok;
    } cases[] = {
        { "a", true },
        { std::string(128, 'Z'), true },
        { "abc-DEF_019", true },
        { "", false },
        { std::string(129, 'a'), false },
        { "..", false },
        { "../x", false },
        { "a/b", false },
        { "a\\b", false },
        { "a.json", false },
        { "a b", false },
        { std::string("a\0b", 3), false },
        { "caf\xC3\xA9", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(is_library_id(c.id), c.ok);
    }
}

TEST(LibraryPaths, Extensions)
{
    // The extension is what follows the last dot, so "a.json.bak" gives "bak". A dot at the very
    // start begins a name and not an extension, and a dot at the end gives an empty one.
    EXPECT_EQ(file_extension("a.json"), "json");
    EXPECT_EQ(file_extension("a.json.bak"), "bak");
    EXPECT_EQ(file_extension(".json"), "");
    EXPECT_EQ(file_extension(".."), "");
    EXPECT_EQ(file_extension("a."), "");
    EXPECT_EQ(file_extension("tmp-0123"), "");
}

TEST(AtomicWrite, ConcurrentWritesToOneTargetEndWithOneWholeContent)
{
    TempFolder tmp;
    auto target = tmp / "shared.bin";
    // The contents differ in both letter and length, so a mixture or a cut-off write equals
    // neither of them.
    const std::string a(100'000, 'a');
    const std::string b(150'000, 'b');
    auto writer = [&](const std::string& bytes) {
        for (int i = 0; i < 20; ++i)
            EXPECT_TRUE(write_file_atomic(target, bytes));
    };
    // std::cref passes the strings by reference, where std::thread would otherwise copy them. They
    // outlive both threads, which are joined below.
    std::thread first(writer, std::cref(a));
    std::thread second(writer, std::cref(b));
    first.join();
    second.join();
    auto content = test::read_bytes(target);
    // Which writer comes last is not fixed, so either content is right as long as it is whole.
    EXPECT_TRUE(content == a || content == b);
    EXPECT_EQ(test::names_in(tmp.path()), std::vector<std::string> { "shared.bin" });
}

TEST(AtomicWrite, FailedFolderFlushAfterTheRenameIsWrittenButNotYetDurable)
{
    TempFolder tmp;
    auto target = tmp / "file";
    ASSERT_TRUE(write_file_atomic(target, "old"));
    // Makes every flush of a folder fail for as long as the object lives. It is set up after the
    // first write, which therefore runs undisturbed, and the destructor puts back the hook that
    // was there before.
    class FailFlushes final : public platform::FsTestHook {
    public:
        FailFlushes() : m_previous(platform::set_fs_test_hook(this)) {}
        ~FailFlushes() override { platform::set_fs_test_hook(m_previous); }
        void changed(const platform::FsChange&) override {}
        std::optional<platform::IoError> directory_sync_failure(const std::filesystem::path&) override
        {
            return platform::io_error(EIO);
        }

    private:
        platform::FsTestHook* m_previous;
    } failing;
    // By the time the folder is flushed the rename has already happened, so the call reports
    // success with a lower durability. An error would wrongly tell the caller that the old content
    // is still there.
    auto written = replace_file_atomic(target, "new");
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, Durability::NotYetDurable);
    EXPECT_EQ(test::read_bytes(target), "new");
    EXPECT_EQ(test::names_in(tmp.path()), std::vector<std::string> { "file" });
    EXPECT_TRUE(write_file_atomic(target, "newer")) << "to other callers the content in place is written";
}

TEST(AtomicWrite, TellsTheIdentityOfTheFileItPutInPlace)
{
    TempFolder tmp;
    auto target = tmp / "file";
    std::optional<platform::FileIdentity> placed;
    ASSERT_TRUE(replace_file_atomic(target, "first", &placed));
    ASSERT_TRUE(placed);
    auto now = platform::file_identity(target);
    ASSERT_TRUE(now);
    EXPECT_EQ(*placed, *now);
    // "first" has 5 bytes, and so has "again" below, so size cannot tell the two files apart.
    EXPECT_EQ(placed->size, 5u);

    std::optional<platform::FileIdentity> next;
    ASSERT_TRUE(replace_file_atomic(target, "again", &next));
    ASSERT_TRUE(next);
    // The old file still exists while its replacement is written, so the two cannot share an inode
    // number.
    EXPECT_NE(next->inode, placed->inode) << "a replacement is another file, whatever its size";

    // A failed write tells nothing.
    test::put_bytes(tmp / "folder" / "inside", "kept");
    ASSERT_FALSE(replace_file_atomic(tmp / "folder", "new", &next));
    // The variable still held the identity from the write before, so the failed call must have
    // cleared it.
    EXPECT_FALSE(next);
}

TEST(AtomicWrite, AStagedFileIsInvisibleUntilPlacedAndGoneWhenDropped)
{
    TempFolder tmp;
    auto target = tmp / "file";
    ASSERT_TRUE(write_file_atomic(target, "old"));
    {
        // The inner block ends the life of the staged file without placing it, and its destructor
        // then removes the temporary file.
        auto staged = stage_file(target, "dropped");
        ASSERT_TRUE(staged);
        EXPECT_EQ(test::read_bytes(target), "old");
        EXPECT_EQ(test::names_in(tmp.path()).size(), 2u) << "the staged bytes wait beside the target";
    }
    EXPECT_EQ(test::read_bytes(target), "old");
    EXPECT_EQ(test::names_in(tmp.path()), std::vector<std::string> { "file" });

    auto staged = stage_file(target, "placed", true);
    ASSERT_TRUE(staged);
    std::optional<platform::FileIdentity> placed;
    auto durability = place_staged_file(*staged, &placed);
    ASSERT_TRUE(durability);
    EXPECT_EQ(*durability, Durability::Durable);
    EXPECT_EQ(test::read_bytes(target), "placed");
    ASSERT_TRUE(placed);
    EXPECT_EQ(*placed, *platform::file_identity(target));
    // Once placed, the file belongs to the folder, and moving the object that staged it must not
    // take the target away.
    auto moved = std::move(*staged);
    EXPECT_EQ(test::names_in(tmp.path()), std::vector<std::string> { "file" }) << "a placed file is not removed";
}

namespace {

// Gives each write of a file's content at most `limit` bytes, as a system that takes only part of
// a write does, and keeps where each write went.
class ShortWrites final : public platform::FsTestHook {
public:
    // Hooks are put in place as a chain of one: the constructor keeps the hook it replaces and the
    // destructor restores it, so objects of this kind must end in the reverse order of their
    // creation.
    explicit ShortWrites(std::size_t limit) : m_limit(limit), m_previous(platform::set_fs_test_hook(this)) {}
    ~ShortWrites() override { platform::set_fs_test_hook(m_previous); }
    void changed(const platform::FsChange& change) override
    {
        // Other kinds of change are passed over. The bytes are copied into a string of the test's
        // own, so they can still be read after the write is over.
        if (change.kind == platform::FsChange::Kind::Write)
            writes.emplace_back(change.offset, std::string(change.bytes));
    }
    // The same limit holds for every path; SIZE_MAX leaves writes uncut, so the hook then only
    // records.
    std::size_t write_limit(const std::filesystem::path&) override { return m_limit; }

    std::vector<std::pair<std::uint64_t, std::string>> writes;

private:
    std::size_t m_limit;
    platform::FsTestHook* m_previous;
};

std::string joined(const std::vector<std::string>& pieces)
{
    std::string text;
    for (const auto& piece : pieces)
        text += piece;
    return text;
}

// The views point into the given strings, so the pieces must outlive the result and stay
// unchanged.
std::vector<std::string_view> views_of(const std::vector<std::string>& pieces)
{
    return { pieces.begin(), pieces.end() };
}

}

// A content given in pieces is on disk as the pieces joined, whatever their sizes and however much
// of it each write takes: a write that takes part goes on from the first byte not taken, within a
// piece or across into the next.
TEST(AtomicWrite, PiecesAreWrittenAsTheirJoinedTextAcrossShortWrites)
{
    // Linux takes at most 1024 buffers in one vectored write, so 3000 pieces need several. Every
    // third piece lacks its comma, which makes the lengths uneven and a lost or repeated piece
    // easier to see in the joined text.
    std::vector<std::string> many;
    for (int i = 0; i < 3000; ++i)
        many.push_back(std::to_string(i) + (i % 3 == 0 ? "" : ","));
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        std::size_t limit;
    };
    // With a limit of 5, the first write can take "abcde" and the second "fghij", which ends one
    // piece, covers the next and starts a third. Empty pieces must neither stop the writing nor
    // add to the offset.
    const Case cases[] = {
        { "one piece", { "{\"a\":1}" }, SIZE_MAX },
        { "none", {}, SIZE_MAX },
        { "empty pieces among others", { "", "ab", "", "", "cde", "" }, SIZE_MAX },
        { "every write takes one byte", { "ab", "", "cde", "f" }, 1 },
        { "writes end inside pieces", { "abcdefg", "hi", "jklmnopqrstu", "v" }, 5 },
        { "writes end on a piece's end", { "abc", "def", "ghi" }, 3 },
        { "more pieces than one write may name", many, SIZE_MAX },
        { "more pieces than one write may name, cut short", many, 1000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        auto target = tmp / "file.json";
        test::put_bytes(target, "old");
        const auto views = views_of(c.pieces);
        const std::string expected = joined(c.pieces);
        // A new hook for each case keeps the recorded writes of one case out of the next.
        ShortWrites hook(c.limit);
        std::optional<platform::FileIdentity> placed;
        auto written = replace_file_atomic(target, std::span<const std::string_view>(views), &placed);
        ASSERT_TRUE(written) << written.error().text;
        EXPECT_EQ(test::read_bytes(target), expected);
        ASSERT_TRUE(placed);
        EXPECT_EQ(placed->size, expected.size());
        EXPECT_EQ(test::names_in(tmp.path()), std::vector<std::string> { "file.json" });
        // Each write is heard of once, right where the one before it ended.
        std::uint64_t at = 0;
        for (const auto& [offset, bytes] : hook.writes) {
            // A gap or a repeated stretch shows here: after a first write of 5 bytes at offset 0,
            // the second has to start at 5. The sum after the loop shows that nothing is missing
            // at the end.
            EXPECT_EQ(offset, at);
            EXPECT_LE(bytes.size(), c.limit);
            EXPECT_EQ(bytes, expected.substr(offset, bytes.size()));
            at += bytes.size();
        }
        EXPECT_EQ(at, expected.size());
    }
}

// A write of pieces that fails part way, after the system took some of them, leaves the target as
// it was and no temporary file, staged or replaced alike.
TEST(AtomicWrite, PiecesThatFailPartWayLeaveTheTargetAndNoTemporaryFile)
{
    // Past the limit of a file's size, a write takes what fits and the next one fails.
    struct SizeLimit {
        rlimit old {};
        // By default SIGXFSZ ends the process when a write passes the size limit; ignored, it lets
        // the write return an error. As a member initialiser this runs before the constructor's
        // body lowers the limit.
        void (*old_handler)(int) = ::signal(SIGXFSZ, SIG_IGN);
        explicit SizeLimit(rlim_t bytes)
        {
            ::getrlimit(RLIMIT_FSIZE, &old);
            rlimit limited = old;
            // Only the soft limit is lowered. The hard limit stays as it was, so the process may
            // raise the soft one again without special rights.
            limited.rlim_cur = bytes;
            ::setrlimit(RLIMIT_FSIZE, &limited);
        }
        // The limit is lifted before the signal gets its old handler back, so at no point can the
        // low limit end the process.
        ~SizeLimit()
        {
            ::setrlimit(RLIMIT_FSIZE, &old);
            ::signal(SIGXFSZ, old_handler);
        }
    };
    // Together the pieces have 9000 bytes. Under the limit of 4096 the first write takes all 3000
    // of a and 1096 of b, and the next one fails inside the second piece.
    const std::vector<std::string> pieces { std::string(3000, 'a'), std::string(3000, 'b'), std::string(3000, 'c') };
    const auto views = views_of(pieces);
    // Both ways of writing are tried, because each has to remove the temporary file itself when it
    // fails.
    for (bool staged_only : { false, true }) {
        SCOPED_TRACE(staged_only ? "staged" : "replaced");
        TempFolder tmp;
        auto target = tmp / "file.json";
        test::put_bytes(target, "old");
        ShortWrites hook(SIZE_MAX);
        {
            // The limit covers the whole process, so it is kept to this block and is gone before
            // the checks below run.
            SizeLimit limit(4096);
            if (staged_only) {
                auto staged = stage_file(target, std::span<const std::string_view>(views));
                ASSERT_FALSE(staged);
            } else {
                auto written = replace_file_atomic(target, std::span<const std::string_view>(views));
                ASSERT_FALSE(written);
                EXPECT_FALSE(written.error().text.empty());
            }
        }
        // The failed write is not reported to the hook, so exactly one is recorded. It shows that
        // the failure came part way and not before the first byte.
        ASSERT_EQ(hook.writes.size(), 1u) << "the system took part before the failure";
        EXPECT_EQ(hook.writes[0].second.size(), 4096u);
        EXPECT_EQ(test::read_bytes(target), "old");
        EXPECT_EQ(test::names_in(tmp.path()), std::vector<std::string> { "file.json" });
    }
}
