/*
 * Checks how a model pack's files are located, judged, recorded and removed on disk, with no
 * download involved. Most tests fill a Scratch folder, turn a manifest into an InstalledPack with
 * pack_folder, act on it, and compare the folder or the reported status with what they expect. The
 * state carried between calls is checksums.txt: recording writes digest lines and, where known,
 * identity lines, and the status functions read them back to tell current files from stale or
 * unverified ones. Files that are put in place without a following record_present_file_digests
 * therefore count as unverified. The function that writes the records is passed in, so a test can
 * make it fail.
 */
#include "models/pack_files.hpp"
#include "pack_test_support.hpp"
#include "platform/sha256.hpp"

#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <set>
#include <unistd.h>

using namespace mirefold;
using namespace mirefold::models;
using namespace mirefold::models::testing;

namespace {

// A small pack: "abc" at the top, "hello, pack\n" and an empty file in a subfolder.
const PackManifest SMALL_PACK {
    .id = "small-1",
    .root = "models",
    .folder = "checkers",
    .base_url = "unused:",
    .files = {
        { "top.json", SHA_ABC, 3 },
        { "sub/model.onnx", "8e8cab3d71e9b7a2b6f86bd8ae1ca2ec2c5ea7e3b0f8f4fb87d6e2bc5a0e1bcd", HELLO.size() },
        { "sub/empty.txt", SHA_EMPTY, 0 },
    },
    .old_files = { "old/model.onnx", "sub/old.json" },
    .subfolders = { "sub", "old", "never" },
    .display_name = "small pack",
};

std::string hello_digest()
{
    return platform::sha256_hex(HELLO);
}

// The fixture's "sub/model.onnx" digest is deliberately not HELLO's: tests that need it current
// use this manifest instead.
PackManifest small_pack_with_hello()
{
    PackManifest m = SMALL_PACK;
    // The digest is static so that its text outlives this call: a manifest that merely refers to
    // the text stays valid after it is returned.
    static const std::string digest = hello_digest();
    // Index 1 is "sub/model.onnx" in SMALL_PACK's list, so reordering that list would put HELLO's
    // digest on another file.
    m.files[1].sha256 = digest;
    return m;
}

// Writes each file of SMALL_PACK at its manifest size (3, 12 and 0 bytes) but records no digest,
// so the pack looks complete by size while its files still count as unverified.
void install_all(const InstalledPack& pack)
{
    put_file(pack_file_path(pack, "top.json"), "abc");
    put_file(pack_file_path(pack, "sub/model.onnx"), HELLO);
    put_file(pack_file_path(pack, "sub/empty.txt"), "");
}

TEST(PackManifests, BuiltInPacksHaveTheirFilesSizesAndPlaces)
{
    struct Case {
        const PackManifest* manifest;
        std::size_t files;
        std::uint64_t bytes;
        const char* folder;
        const char* display;
    };
    const Case cases[] = {
        { &CONTINUITY_PACK, 20, 2'138'834'336ULL, "models/checkers/character-details-2", "continuity pack" },
        { &PASSAGE_FINDER_PACK, 4, 86'735'507ULL, "models/search/passage-finder-1", "passage finder" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.manifest->id));
        EXPECT_EQ(c.manifest->files.size(), c.files);
        // std::accumulate adds in the type of its start value, hence the 64-bit zero. The larger
        // total, 2'138'834'336, is less than nine million below the limit of a signed 32-bit int,
        // so a plain 0 would overflow after little growth.
        const auto total = std::accumulate(c.manifest->files.begin(), c.manifest->files.end(), std::uint64_t { 0 },
            [](std::uint64_t sum, const PackFile& f) { return sum + f.size; });
        EXPECT_EQ(total, c.bytes);
        EXPECT_EQ(pack_folder(*c.manifest, "/data").folder, std::filesystem::path("/data") / c.folder);
        EXPECT_EQ(c.manifest->display_name, c.display);
        EXPECT_TRUE(c.manifest->base_url.starts_with("https://"));
        // The address must end in the same root, folder and id that pack_folder joins on disk, so
        // changing any of the three in a manifest means that the address has to change too.
        EXPECT_TRUE(c.manifest->base_url.ends_with(std::string("/") + c.folder + "/"));
        std::set<std::string_view> names;
        for (const PackFile& f : c.manifest->files) {
            EXPECT_EQ(f.sha256.size(), 64u) << f.name;
            // insert gives false for a name already in the set, so a file listed twice fails here.
            EXPECT_TRUE(names.insert(f.name).second) << f.name;
            // Every folder a file sits in is one that removal cleans up.
            if (auto slash = f.name.find('/'); slash != std::string_view::npos) {
                // The name is cut at its first slash, so "ages/labels.json" looks for "ages". For
                // a file nested more deeply, just its outermost folder would be checked.
                const auto& subs = c.manifest->subfolders;
                EXPECT_NE(std::find(subs.begin(), subs.end(), f.name.substr(0, slash)), subs.end()) << f.name;
            }
        }
    }
    EXPECT_EQ(CONTINUITY_PACK.files.front().name, "onnxruntime.dll");
    EXPECT_EQ(CONTINUITY_PACK.files.back().name, "ages/labels.json");
    EXPECT_EQ(CONTINUITY_PACK.old_files.size(), 7u);
    EXPECT_EQ(CONTINUITY_PACK.subfolders.size(), 10u);
}

TEST(PackPaths, NamesSplitIntoFoldersAndPartialFilesAppendPart)
{
    const InstalledPack pack = pack_folder(SMALL_PACK, "/data");
    // SMALL_PACK has no "ages/labels.json": the path is built from the name alone, without looking
    // it up in the manifest. That is what lets the removal test below form paths for old files and
    // checksums.txt the same way.
    EXPECT_EQ(pack_file_path(pack, "ages/labels.json"), "/data/models/checkers/small-1/ages/labels.json");
    EXPECT_EQ(part_file_path(pack_file_path(pack, "ages/labels.json")),
        "/data/models/checkers/small-1/ages/labels.json.part");
    // The suffix goes after the whole file name and does not replace the extension, so files that
    // differ only in extension get separate partial files.
    EXPECT_EQ(part_file_path("/x/checksums.txt"), "/x/checksums.txt.part");
}

TEST(ChecksumLines, SplitAtTheFirstDoubleSpaceAndSkipOthers)
{
    struct Case {
        const char* text;
        std::vector<std::pair<std::string, std::string>> entries; // name, digest
    };
    // The digest is whatever stands before the first double space, even nothing ("  bare"), and
    // later double spaces belong to the name. Single spaces at either end are kept: " aa  one "
    // gives the digest " aa" and the name "one ". A carriage return is dropped at the end of a
    // line, also when no newline follows it, but is kept in the middle of a name.
    const Case cases[] = {
        { "aa  one\nbb  two\n", { { "one", "aa" }, { "two", "bb" } } },
        { "aa  one\r\nbb  two", { { "one", "aa" }, { "two", "bb" } } },
        { "aa one\nbb  two\n", { { "two", "bb" } } },
        { "aa  name  with  gaps\n", { { "name  with  gaps", "aa" } } },
        { "  bare\n\n\nx\n", { { "bare", "" } } },
        { " aa  one \n", { { "one ", " aa" } } },
        { "aa  one\r", { { "one", "aa" } } },
        { "aa  one\rtwo\n", { { "one\rtwo", "aa" } } },
        { "", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string_view rest = c.text;
        std::vector<std::pair<std::string, std::string>> got;
        // Each call takes what it has read off the front of rest, and an empty result ends the
        // loop. A line without a double space is passed over inside the call: for "aa one\nbb
        // two\n" the first call already returns "two".
        while (auto e = checksum_lines_next(rest))
            got.emplace_back(std::string(e->first), std::string(e->second));
        EXPECT_EQ(got, c.entries);
    }
}

TEST(Checksums, ReadingKeepsUnknownNamesAndTheLastOfDuplicates)
{
    Scratch tmp;
    // "alpha" appears twice, and the later d3 must win without its carriage return. "bad line" has
    // a single space and is dropped, while the last line counts although no newline ends it.
    put_file(tmp.path / "checksums.txt", "d2  zeta\nd1  alpha\nbad line\nd3  alpha\r\nodd  unknown/name");
    const PackChecksums want { { "alpha", "d3" }, { "unknown/name", "odd" }, { "zeta", "d2" } };
    EXPECT_EQ(read_pack_checksums(tmp.path), want);
    EXPECT_EQ(checksums_text(want), "d3  alpha\nodd  unknown/name\nd2  zeta\n");

    // The bytes ff and fe cannot occur in UTF-8. One such line voids the whole file, so even the
    // well-formed "alpha" before it is not returned, and the result is the same as for a missing
    // file.
    put_file(tmp.path / "checksums.txt", "d1  alpha\n\xff\xfe  broken\n");
    EXPECT_TRUE(read_pack_checksums(tmp.path).empty());
    EXPECT_TRUE(read_pack_checksums(tmp.path / "missing").empty());
}

TEST(Checksums, RecordingRewritesTheWholeFileInNameOrder)
{
    Scratch tmp;
    const auto dir = tmp.path / "pack";
    // The first record creates the folder and the file.
    ASSERT_TRUE(record_pack_checksum(dir, "ages/labels.json", "aaaa", atomic_writer()));
    EXPECT_EQ(file_text(dir / "checksums.txt"), "aaaa  ages/labels.json\n");

    // Recording reads the file, changes one entry and writes everything back, so this untidy input
    // comes out normalised: the line without a double space is gone, the two "days/labels.json"
    // entries become the later one, and "zz/unknown" survives although no manifest names it.
    put_file(dir / "checksums.txt", "one space\nx1  zz/unknown\nold  days/labels.json\nnew  days/labels.json\r\n");
    ASSERT_TRUE(record_pack_checksum(dir, "ages/labels.json", std::string(SHA_ABC), atomic_writer()));
    EXPECT_EQ(file_text(dir / "checksums.txt"),
        std::string(SHA_ABC) + "  ages/labels.json\nnew  days/labels.json\nx1  zz/unknown\n");
    ASSERT_TRUE(record_pack_checksum(dir, "days/labels.json", "newer", atomic_writer()));
    EXPECT_EQ(read_pack_checksums(dir).at("days/labels.json"), "newer");
    // Nothing but checksums.txt is left in the folder.
    auto entries = platform::list_directory(dir);
    ASSERT_TRUE(entries);
    EXPECT_EQ(entries->size(), 1u);
}

TEST(Checksums, RecordingFailsWithTheSystemText)
{
    Scratch tmp;
    put_file(tmp.path / "file", "x");
    // "file" is a regular file, so no folder can be made beneath it. The error must be the bare
    // system text, without a path or prefix, because callers may show it as it is.
    auto recorded = record_pack_checksum(tmp.path / "file" / "pack", "a", "b", atomic_writer());
    ASSERT_FALSE(recorded);
    EXPECT_EQ(recorded.error(), "Not a directory");
}

TEST(Checksums, IdentitiesGoOnLinesThatReadersOfDigestsAloneSkip)
{
    Scratch tmp;
    const HashedIdentity identity { 2049, 131'072, 12, 1'700'000'000'123'456'789 };
    ASSERT_TRUE(record_pack_checksum(tmp.path, "sub/model.onnx", hello_digest(), atomic_writer(), identity));
    ASSERT_TRUE(record_pack_checksum(tmp.path, "top.json", std::string(SHA_ABC), atomic_writer()));
    const std::string text = file_text(tmp.path / "checksums.txt");
    // An identity line follows the digest line of its file and puts single spaces between its
    // parts. With no double space in it, checksum_lines_next skips it like any malformed line,
    // which keeps the digests readable without knowledge of identities. "top.json" was recorded
    // without an identity and so has no second line.
    EXPECT_EQ(text,
        hello_digest() + "  sub/model.onnx\n#identity 2049 131072 12 1700000000123456789 sub/model.onnx\n"
            + std::string(SHA_ABC) + "  top.json\n");
    // A reader that knows only digest lines sees exactly the digests.
    std::string_view rest = text;
    std::vector<std::pair<std::string, std::string>> seen;
    while (auto e = checksum_lines_next(rest))
        seen.emplace_back(std::string(e->first), std::string(e->second));
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>> {
                        { "sub/model.onnx", hello_digest() }, { "top.json", std::string(SHA_ABC) } }));
    const PackRecords records = read_pack_records(tmp.path);
    EXPECT_EQ(records.digests, read_pack_checksums(tmp.path));
    EXPECT_EQ(records.identities, (std::map<std::string, HashedIdentity, std::less<>> { { "sub/model.onnx", identity } }));

    // A digest recorded again without an identity loses the old one.
    ASSERT_TRUE(record_pack_checksum(tmp.path, "sub/model.onnx", "other", atomic_writer()));
    EXPECT_TRUE(read_pack_records(tmp.path).identities.empty());
}

TEST(Checksums, OnlyWellFormedIdentityLinesOfRecordedNamesCount)
{
    Scratch tmp;
    struct Case {
        const char* line;
        bool counts;
        std::int64_t modified = 4;
    };
    // A line counts when it has exactly four numbers and then the name asked about. "#identity 1 2
    // 3 5 a" is well formed but differs from the file's modification time of 4. A minus sign is
    // accepted on that last number, a plus sign is not, and 99999999999999999999 does not fit in
    // 64 bits. A bad line must cost the identity alone: the digest of "a" is still read in every
    // case.
    const Case cases[] = {
        { "#identity 1 2 3 4 a", true },
        { "#identity 1 2 3 -4 a", true, -4 },
        { "#identity 1 2 3 4 b", false },
        { "#identity 1 2 3 5 a", false },
        { "#identity 1 2 3 a", false },
        { "#identity 1 2 3 4", false },
        { "#identity 1 2 3 4 ", false },
        { "#identity 1 2 +3 4 a", false },
        { "#identity 1 2 x 4 a", false },
        { "#identity 1 2 3 99999999999999999999 a", false },
        { "identity 1 2 3 4 a", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // "d" is no real digest, which does not matter here: the trust check is asked whether the
        // file is the one recorded, not whether its contents match the manifest. The "\r\n" ending
        // also makes sure that a carriage return does not become part of the name.
        put_file(tmp.path / "checksums.txt", std::string("d  a\n") + c.line + "\r\n");
        const PackRecords records = read_pack_records(tmp.path);
        EXPECT_EQ(records.digests, (PackChecksums { { "a", "d" } }));
        // The change time is not part of what is recorded.
        EXPECT_EQ(is_trusted_record(records, "a", platform::FileIdentity { 1, 2, 3, c.modified, 99 }), c.counts);
    }
    // Names that an identity line could not carry unchanged get none.
    PackRecords odd;
    odd.digests = { { "two  spaces", "d" }, { " leading", "d" } };
    odd.identities = { { "two  spaces", {} }, { " leading", {} } };
    // Either name would put a double space into its identity line, and a reader of digests would
    // then take that line for an entry: for "two  spaces" it would split into the digest
    // "#identity 0 0 0 0 two" and the name "spaces". The digest lines are still written, since
    // they split at the first double space and so return " leading" with its space.
    EXPECT_EQ(checksums_text(odd), "d   leading\nd  two  spaces\n");
}

TEST(Checksums, ALinkedChecksumsFileReadsAsEmpty)
{
    Scratch tmp;
    put_file(tmp.path / "elsewhere.txt", "d1  alpha\n");
    // The target holds a well-formed entry, so the empty result below can only come from refusing
    // the link, not from a file that fails to parse.
    ASSERT_EQ(::symlink((tmp.path / "elsewhere.txt").c_str(), (tmp.path / "checksums.txt").c_str()), 0);
    EXPECT_TRUE(read_pack_checksums(tmp.path).empty());
    // Recording replaces the link with a file of its own and leaves the link's target alone.
    ASSERT_TRUE(record_pack_checksum(tmp.path, "beta", "d2", atomic_writer()));
    EXPECT_EQ(read_pack_checksums(tmp.path), (PackChecksums { { "beta", "d2" } }));
    EXPECT_EQ(file_text(tmp.path / "elsewhere.txt"), "d1  alpha\n");
}

TEST(Checksums, ConcurrentRecordersKeepEveryEntry)
{
    Scratch tmp;
    std::vector<std::thread> threads;
    // Every recording rewrites the whole file, so two threads that both read before either writes
    // would lose an entry. The 4 threads record 10 distinct names each, and anything short of 40
    // at the end means such a loss. The thread number is captured by value because the loop
    // changes t while the threads run.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i)
                ASSERT_TRUE(record_pack_checksum(
                    tmp.path, "f" + std::to_string(t) + "-" + std::to_string(i), "d", atomic_writer()));
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(read_pack_checksums(tmp.path).size(), 40u);
}

TEST(PackStatus, CurrentPartialAndStaleFiles)
{
    const PackManifest manifest = small_pack_with_hello();
    // The empty file adds nothing, so the total is 3 + 12 = 15 bytes.
    const std::uint64_t total = 3 + HELLO.size();
    struct Case {
        const char* name;
        std::function<void(const InstalledPack&)> arrange;
        PackInstallStatus want;
        bool unverified;
    };
    // The expected status lists the pack's id, its total bytes, the bytes present, whether it is
    // complete and whether a file is stale. The final flag is separate: it says whether some
    // present file still has to be hashed, which can be true of a complete pack.
    const Case cases[] = {
        { "nothing installed", [](const InstalledPack&) {}, { "small-1", total, 0, false, false }, false },
        { "every file at its size, no digests", install_all, { "small-1", total, total, true, false }, true },
        { "partial download counts its bytes so far",
            [](const InstalledPack& p) {
                // The finished files give 3 + 0 bytes and the partial one gives 3, so 6 of 15 are
                // present. The missing "sub/model.onnx" is not stale, because nothing stands at
                // its own place.
                put_file(pack_file_path(p, "top.json"), "abc");
                put_file(pack_file_path(p, "sub/empty.txt"), "");
                put_file(part_file_path(pack_file_path(p, "sub/model.onnx")), "hel");
            },
            { "small-1", total, 3 + 3, false, false }, true },
        { "wrong size is stale and counts its partial file only",
            [](const InstalledPack& p) {
                install_all(p);
                // "hello" is 5 bytes where 12 are due. Those 5 are not counted, as the file has to
                // be fetched again, but the 2 bytes of its partial file are: 3 + 2 = 5.
                put_file(pack_file_path(p, "sub/model.onnx"), "hello");
                put_file(part_file_path(pack_file_path(p, "sub/model.onnx")), "he");
            },
            { "small-1", total, 3 + 2, false, true }, true },
        { "recorded digest differs from the manifest",
            [](const InstalledPack& p) {
                install_all(p);
                // "top.json" has the right size, yet the recorded "0000" contradicts the manifest,
                // so its 3 bytes drop out and 12 remain. The other two files have no digest, which
                // is why the pack is also unverified.
                put_file(p.folder / "checksums.txt", "0000  top.json\n");
            },
            { "small-1", total, HELLO.size(), false, true }, true },
        // Digests without the identities of the files they were taken of (as an earlier version
        // wrote them) are hashed again before they are trusted.
        { "every digest recorded and matching",
            [](const InstalledPack& p) {
                install_all(p);
                put_file(p.folder / "checksums.txt",
                    std::string(SHA_ABC) + "  top.json\n" + hello_digest() + "  sub/model.onnx\n" + std::string(SHA_EMPTY)
                        + "  sub/empty.txt\n");
            },
            { "small-1", total, total, true, false }, true },
        { "every digest recorded with its file's identity",
            [](const InstalledPack& p) {
                install_all(p);
                ASSERT_TRUE(record_present_file_digests(p, atomic_writer()));
            },
            { "small-1", total, total, true, false }, false },
        { "a folder at a file's place is neither current nor stale",
            [](const InstalledPack& p) {
                install_all(p);
                (void)platform::remove_file(pack_file_path(p, "top.json"));
                // A folder is not a regular file, so "top.json" counts as absent and not as stale.
                // The pack is unverified because of the two other files, which have no recorded
                // digest.
                ASSERT_TRUE(platform::create_directories(pack_file_path(p, "top.json")));
            },
            { "small-1", total, HELLO.size(), false, false }, true },
        { "files behind a linked subfolder are neither current nor stale",
            [](const InstalledPack& p) {
                install_all(p);
                const auto outside = p.folder.parent_path() / "outside";
                // The files move out unchanged and stay reachable through the link, with the right
                // sizes. Only "top.json" may count, which leaves 3 bytes.
                ASSERT_TRUE(platform::rename_replace(p.folder / "sub", outside));
                ASSERT_EQ(::symlink(outside.c_str(), (p.folder / "sub").c_str()), 0);
            },
            { "small-1", total, 3, false, false }, true },
        { "files behind a linked pack folder are neither current nor stale",
            [](const InstalledPack& p) {
                install_all(p);
                const auto outside = p.folder.parent_path() / "outside";
                ASSERT_TRUE(platform::rename_replace(p.folder, outside));
                // With the pack folder itself a link, no file counts as present. There is then
                // nothing to hash either, so this is the one case with a link that expects no
                // unverified files.
                ASSERT_EQ(::symlink(outside.c_str(), p.folder.c_str()), 0);
            },
            { "small-1", total, 0, false, false }, false },
        { "a link at a file's place is neither current nor stale",
            [](const InstalledPack& p) {
                install_all(p);
                put_file(p.folder / "real.json", "abc");
                (void)platform::remove_file(pack_file_path(p, "top.json"));
                // The target is relative and resolves to "real.json" beside the link, inside the
                // pack folder and with the right contents. It is still not counted: a link does
                // not pass for a file, wherever it leads.
                ASSERT_EQ(::symlink("real.json", pack_file_path(p, "top.json").c_str()), 0);
            },
            { "small-1", total, HELLO.size(), false, false }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch tmp;
        const InstalledPack pack = pack_folder(manifest, tmp.path);
        c.arrange(pack);
        EXPECT_EQ(pack_install_status(pack), c.want);
        EXPECT_EQ(pack_is_current(pack), c.want.complete);
        EXPECT_EQ(pack_has_unverified_files(pack), c.unverified);
    }
}

TEST(PackStatus, AWrongRecordedDigestIsStaleWhateverTheLastLineEnding)
{
    const PackManifest manifest = small_pack_with_hello();
    const std::uint64_t total = 3 + HELLO.size();
    // The ending varies on the last line alone. If a carriage return stayed on it, the name would
    // be "top.json\r", which matches no manifest file; the wrong digest would go unnoticed and
    // "top.json" would pass on its size.
    for (const char* ending : { "\n", "\r\n", "\r", "" }) {
        SCOPED_TRACE(::testing::PrintToString(ending));
        Scratch tmp;
        const InstalledPack pack = pack_folder(manifest, tmp.path);
        install_all(pack);
        put_file(pack.folder / "checksums.txt", hello_digest() + "  sub/model.onnx\r\n0000  top.json" + ending);
        const PackChecksums want { { "sub/model.onnx", hello_digest() }, { "top.json", "0000" } };
        EXPECT_EQ(read_pack_checksums(pack.folder), want);
        EXPECT_EQ(pack_install_status(pack), (PackInstallStatus { "small-1", total, HELLO.size(), false, true }));
        EXPECT_FALSE(pack_is_current(pack));
    }
}

TEST(PackStatus, AManifestWithoutFilesIsCurrent)
{
    PackManifest empty = SMALL_PACK;
    empty.files.clear();
    Scratch tmp;
    // Nothing was created under the folder: with no files to check, the pack is current even
    // though its folder does not exist.
    EXPECT_TRUE(pack_is_current(pack_folder(empty, tmp.path)));
}

TEST(PresentDigests, RecordsEveryPresentFileWithoutADigestMatchingOrNot)
{
    Scratch tmp;
    const InstalledPack pack = pack_folder(SMALL_PACK, tmp.path);
    // Four bytes where the manifest says three: the file is hashed all the same, since recording
    // covers what is present and leaves the comparison with the manifest to the status functions.
    put_file(pack_file_path(pack, "top.json"), "abcd");
    put_file(pack_file_path(pack, "sub/model.onnx"), HELLO);
    // "sub/empty.txt" is never created, so its entry has no file to be checked against. It must
    // come through the rewrite unchanged and must not make the pack count as unverified.
    put_file(pack.folder / "checksums.txt", "kept  sub/empty.txt\n");
    ASSERT_TRUE(platform::create_directories(pack_file_path(pack, "sub/empty.txt").parent_path()));
    ASSERT_TRUE(pack_has_unverified_files(pack));

    ASSERT_TRUE(record_present_file_digests(pack, atomic_writer()));
    const PackChecksums want { { "sub/empty.txt", "kept" }, { "sub/model.onnx", hello_digest() },
        { "top.json", platform::sha256_hex("abcd") } };
    EXPECT_EQ(read_pack_checksums(pack.folder), want);
    EXPECT_FALSE(pack_has_unverified_files(pack));
    // The fixture's manifest digest for sub/model.onnx is not HELLO's: once recorded, the file of the
    // right size is out of date.
    EXPECT_FALSE(pack_file_is_current(pack, read_pack_checksums(pack.folder), SMALL_PACK.files[1]));
}

// A digest stands for the file it was taken of: a file written or replaced since is hashed again,
// however right its recorded digest and its size.
TEST(PresentDigests, AFileChangedSinceItWasHashedIsHashedAgain)
{
    const PackManifest manifest = small_pack_with_hello();
    // The same 12 bytes in length as HELLO, so a check by size alone would not notice the change.
    const std::string tampered = "HELLO, PACK\n";
    for (const FileChange& c : FILE_CHANGES) {
        SCOPED_TRACE(c.name);
        Scratch tmp;
        const InstalledPack pack = pack_folder(manifest, tmp.path);
        install_all(pack);
        ASSERT_TRUE(record_present_file_digests(pack, atomic_writer()));
        ASSERT_FALSE(pack_has_unverified_files(pack));
        ASSERT_TRUE(pack_is_current(pack));

        c.change(pack_file_path(pack, "sub/model.onnx"), tampered);
        EXPECT_TRUE(pack_has_unverified_files(pack));
        ASSERT_TRUE(record_present_file_digests(pack, atomic_writer()));
        EXPECT_EQ(read_pack_checksums(pack.folder).at("sub/model.onnx"), platform::sha256_hex(tampered));
        EXPECT_FALSE(pack_is_current(pack));
        EXPECT_TRUE(pack_install_status(pack).has_stale_file);
        // Verified means that the recorded digest belongs to the file now in place, not that it
        // matches the manifest. After the second recording the file is known to be wrong: stale,
        // but with nothing left to hash.
        EXPECT_FALSE(pack_has_unverified_files(pack));
    }
}

TEST(PresentDigests, TheFirstRecordingFailureEndsTheRun)
{
    Scratch tmp;
    const InstalledPack pack = pack_folder(SMALL_PACK, tmp.path);
    put_file(pack_file_path(pack, "top.json"), "abc");
    put_file(pack_file_path(pack, "sub/model.onnx"), HELLO);
    int writes = 0;
    // This writer touches no disk and reports a full one. Two files are waiting to be recorded, so
    // a run that went on after the failure would raise the count to 2.
    const PackFileWriter refusing = [&](const std::filesystem::path&, std::string_view) -> platform::IoStatus {
        ++writes;
        return std::unexpected(platform::io_error(ENOSPC));
    };
    auto recorded = record_present_file_digests(pack, refusing);
    ASSERT_FALSE(recorded);
    EXPECT_EQ(recorded.error(), "No space left on device");
    // Files after the failing one are left for the next run.
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(pack_has_unverified_files(pack));
}

TEST(RemovePack, RemovesExactlyThePacksFilesAndEmptySubfolders)
{
    Scratch tmp;
    const InstalledPack pack = pack_folder(SMALL_PACK, tmp.path);
    install_all(pack);
    // The partial files cover a current file at the top and one in a subfolder, an old file, and
    // checksums.txt itself, since removal has to clear the leftovers of each kind.
    for (const char* name : { "top.json", "sub/model.onnx", "old/model.onnx", "checksums.txt" })
        put_file(part_file_path(pack_file_path(pack, name)), "part");
    put_file(pack_file_path(pack, "old/model.onnx"), "old");
    put_file(pack_file_path(pack, "sub/old.json"), "old");
    put_file(pack.folder / "checksums.txt", "x  top.json\n");
    // Neither "notes.txt" nor "keep" is named by the manifest, so both must survive, and with them
    // the pack folder, which is then not empty.
    put_file(pack.folder / "notes.txt", "mine");
    put_file(pack.folder / "keep/mine.txt", "mine");

    remove_pack(pack);

    std::vector<std::string> left;
    for (const auto& e : std::filesystem::recursive_directory_iterator(tmp.path))
        left.push_back(std::filesystem::relative(e.path(), tmp.path).string());
    // Directory iteration has no guaranteed order, so the paths are sorted before they are
    // compared with the list below.
    std::sort(left.begin(), left.end());
    // "sub" and "old" are gone because the files put in them were all listed under files or
    // old_files, or were partial files of those. The manifest's "never" was not created at all,
    // and removal has to get past that.
    const std::vector<std::string> want { "models", "models/checkers", "models/checkers/small-1",
        "models/checkers/small-1/keep", "models/checkers/small-1/keep/mine.txt",
        "models/checkers/small-1/notes.txt" };
    EXPECT_EQ(left, want);
}

TEST(RemovePack, RemovesNothingBehindALinkedSubfolder)
{
    Scratch tmp;
    const InstalledPack pack = pack_folder(SMALL_PACK, tmp.path);
    put_file(pack_file_path(pack, "top.json"), "abc");
    // The names match what removal looks for under "sub", so following the link would delete both
    // of these files.
    put_file(tmp.path / "outside" / "model.onnx", HELLO);
    put_file(tmp.path / "outside" / "model.onnx.part", "part");
    ASSERT_EQ(::symlink((tmp.path / "outside").c_str(), pack_file_path(pack, "sub").c_str()), 0);
    remove_pack(pack);
    EXPECT_FALSE(regular_file_size(pack_file_path(pack, "top.json")));
    EXPECT_EQ(file_text(tmp.path / "outside" / "model.onnx"), HELLO);
    EXPECT_EQ(file_text(tmp.path / "outside" / "model.onnx.part"), "part");
}

TEST(RemovePack, LeavesANonEmptySubfolderAndNeverFails)
{
    Scratch tmp;
    const InstalledPack pack = pack_folder(SMALL_PACK, tmp.path);
    put_file(pack_file_path(pack, "sub/model.onnx"), HELLO);
    put_file(pack_file_path(pack, "sub/mine.txt"), "mine");
    remove_pack(pack);
    EXPECT_FALSE(regular_file_size(pack_file_path(pack, "sub/model.onnx")));
    // "mine.txt" is not the pack's, so it keeps "sub" in place: a subfolder goes only once it is
    // empty, never with its contents.
    EXPECT_TRUE(regular_file_size(pack_file_path(pack, "sub/mine.txt")));
    // The folder does not exist here. remove_pack has no result to check, so the test passes if
    // the call simply returns.
    remove_pack(pack_folder(SMALL_PACK, tmp.path / "nothing here"));
}

}
