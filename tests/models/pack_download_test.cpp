#include "models/pack_download.hpp"
#include "pack_test_support.hpp"
#include "platform/process.hpp"
#include "platform/sha256.hpp"
#include "support/loopback_https.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <future>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace mirefold;
using namespace mirefold::models;
using namespace mirefold::models::testing;

namespace {

// Stands in for the system's curl: logs its arguments, then serves "fake:PATH" from PATH, from the
// -C offset on (or, given "-C -", from the --output file's length), to standard output for
// "--output -" and appended to the --output file otherwise. Beside a served file, NAME.fail makes it
// fail with that text on standard error, NAME.hang makes it write three bytes, leave NAME.started
// and wait to be killed, NAME.grow makes it write the file twice over and wait, and NAME.swap (two
// lines: a path, a target) makes it put a link to the target at the path before it writes, as a
// watcher on the pack folder could between the partial file's creation and curl's start.
constexpr std::string_view FAKE_CURL = R"(#!/bin/sh
log="$(dirname "$0")/calls.log"
for a in "$@"; do printf '%s\n' "$a" >> "$log"; done
printf '%s\n' '--end--' >> "$log"
part=""
offset="-"
while [ $# -gt 1 ]; do
  case "$1" in
    --output) part="$2"; shift ;;
    -C) offset="$2"; shift ;;
  esac
  shift
done
src="${1#fake:}"
emit() { if [ "$part" = "-" ]; then cat; else cat >> "$part"; fi; }
if [ -e "$src.swap" ]; then
  { read -r at; read -r to; } < "$src.swap"
  rm -f "$at"
  ln -s "$to" "$at"
fi
if [ -e "$src.fail" ]; then cat "$src.fail" >&2; exit 22; fi
if [ -e "$src.grow" ]; then
  cat "$src" "$src" | emit
  exec sleep 600
fi
if [ -e "$src.hang" ]; then
  head -c 3 "$src" | emit
  : > "$src.started"
  exec sleep 600
fi
have="$offset"
if [ "$have" = "-" ]; then
  have=0
  if [ -e "$part" ]; then have=$(wc -c < "$part"); fi
fi
tail -c +$((have + 1)) "$src" | emit
)";

const std::string BIG = std::string(5000, 'x') + "tail";

class PackDownload : public ::testing::Test {
public:
    void SetUp() override
    {
        put_file(bin() / "curl", FAKE_CURL);
        ASSERT_EQ(::chmod((bin() / "curl").c_str(), 0755), 0);
        put_file(src() / "a.bin", HELLO);
        put_file(src() / "sub/b.bin", BIG);
        m_base = "fake:" + src().string() + "/";
        m_digests = { platform::sha256_hex(HELLO), platform::sha256_hex(BIG) };
        m_manifest = PackManifest {
            .id = "test-pack",
            .root = "models",
            .folder = "checkers",
            .base_url = m_base,
            .files = { { "a.bin", m_digests[0], HELLO.size() }, { "sub/b.bin", m_digests[1], BIG.size() } },
            .old_files = {},
            .subfolders = { "sub" },
            .display_name = "test pack",
        };
        m_pack = pack_folder(m_manifest, m_tmp.path / "data folder");
        m_cancel = false;
        const char* path = std::getenv("PATH");
        m_old_path = path ? path : "";
        ::setenv("PATH", (bin().string() + ":" + m_old_path).c_str(), 1);
    }

    void TearDown() override { ::setenv("PATH", m_old_path.c_str(), 1); }

    std::filesystem::path bin() const { return m_tmp.path / "bin"; }
    std::filesystem::path src() const { return m_tmp.path / "served"; }
    std::filesystem::path final_path(std::string_view name) const { return pack_file_path(m_pack, name); }
    // A place in the data folder's parent, outside the pack folder.
    std::filesystem::path outside(std::string_view name) const { return m_tmp.path / "outside" / name; }

    // Each curl run's arguments.
    std::vector<std::vector<std::string>> calls() const
    {
        std::vector<std::vector<std::string>> out(1);
        auto text = platform::read_file_capped(bin() / "calls.log", 1 << 20);
        if (!text)
            return {};
        std::string_view rest = *text;
        while (!rest.empty()) {
            const auto end = rest.find('\n');
            const auto line = rest.substr(0, end);
            rest.remove_prefix(end + 1);
            if (line == "--end--")
                out.emplace_back();
            else
                out.back().emplace_back(line);
        }
        out.pop_back();
        return out;
    }

    Status download() { return download_pack_files(m_pack, m_cancel, atomic_writer()); }

    Scratch m_tmp;
    std::string m_base;
    std::vector<std::string> m_digests;
    PackManifest m_manifest;
    InstalledPack m_pack;
    std::atomic<bool> m_cancel { false };
    std::string m_old_path;
};

TEST_F(PackDownload, FetchesMissingFilesVerifiesAndRecordsThem)
{
    ASSERT_TRUE(download());
    EXPECT_EQ(file_text(final_path("a.bin")), HELLO);
    EXPECT_EQ(file_text(final_path("sub/b.bin")), BIG);
    EXPECT_FALSE(regular_file_size(part_file_path(final_path("a.bin"))));
    const PackChecksums want { { "a.bin", m_digests[0] }, { "sub/b.bin", m_digests[1] } };
    EXPECT_EQ(read_pack_checksums(m_pack.folder), want);
    const auto runs = calls();
    ASSERT_EQ(runs.size(), 2u);
    // The data folder's space stays inside one argument.
    EXPECT_EQ(runs[0], (std::vector<std::string> { "-q", "--proto", "=https", "--max-filesize", "12", "--location",
                           "--fail", "--silent", "--show-error", "--retry", "3", "-C", "0", "--output", "-",
                           m_base + "a.bin" }));
    EXPECT_TRUE(pack_install_status(m_pack).complete);

    // Everything current now: nothing is fetched again.
    ASSERT_TRUE(download());
    EXPECT_EQ(calls().size(), 2u);
}

TEST_F(PackDownload, CurrentFilesWithoutDigestsAreHashedOnceAndSkipped)
{
    put_file(final_path("a.bin"), HELLO);
    put_file(final_path("sub/b.bin"), BIG);
    ASSERT_TRUE(download());
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(read_pack_checksums(m_pack.folder).size(), 2u);
}

TEST_F(PackDownload, ARightSizedFileThatDoesNotMatchIsRecordedThenReplaced)
{
    std::string wrong(HELLO.size(), '?');
    put_file(final_path("a.bin"), wrong);
    put_file(final_path("sub/b.bin"), BIG);
    ASSERT_TRUE(download());
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(file_text(final_path("a.bin")), HELLO);
    EXPECT_EQ(read_pack_checksums(m_pack.folder).at("a.bin"), m_digests[0]);
}

TEST_F(PackDownload, FailuresEndTheDownloadWithTheirSentence)
{
    struct Case {
        const char* name;
        std::function<void(PackDownload&)> arrange;
        std::string want;
    };
    const Case cases[] = {
        { "curl error output is trimmed",
            [](PackDownload& t) { put_file(t.src() / "a.bin.fail", "\n curl: (22) The requested URL returned error: 404 \n"); },
            "The download failed. curl: (22) The requested URL returned error: 404" },
        { "curl fails silently", [](PackDownload& t) { put_file(t.src() / "a.bin.fail", ""); }, "The download failed. " },
        { "error output that is not UTF-8", [](PackDownload& t) { put_file(t.src() / "a.bin.fail", "bad \xff"); },
            "The download failed. " },
        { "served bytes do not match", [](PackDownload& t) { put_file(t.src() / "a.bin", "something else"); },
            "A downloaded file did not match its checksum, so it was deleted. Try again." },
        { "a folder stands at the file's place",
            [](PackDownload& t) { ASSERT_TRUE(platform::create_directories(t.final_path("a.bin") / "inside")); },
            "a.bin could not be replaced (Is a directory). Close and reopen Mirefold, then try again." },
        { "curl is missing", [](PackDownload& t) { ::setenv("PATH", (t.m_tmp.path / "empty").c_str(), 1); },
            "Could not start the download (No such file or directory)." },
        { "cancelled before a file", [](PackDownload& t) { t.m_cancel = true; }, "Download cancelled." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        (void)platform::remove_all(m_tmp.path);
        SetUp();
        c.arrange(*this);
        auto outcome = download();
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error(), c.want);
        // A failure at the first file leaves the second one untouched.
        EXPECT_FALSE(regular_file_size(final_path("sub/b.bin")));
        EXPECT_FALSE(read_pack_checksums(m_pack.folder).contains("a.bin"));
    }
}

TEST_F(PackDownload, MismatchDeletesThePartialFileAndFailedRunsKeepIt)
{
    put_file(src() / "a.bin", "something else");
    ASSERT_FALSE(download());
    EXPECT_FALSE(regular_file_size(part_file_path(final_path("a.bin"))));

    put_file(src() / "a.bin", HELLO);
    put_file(part_file_path(final_path("a.bin")), "hel");
    put_file(src() / "a.bin.fail", "");
    ASSERT_FALSE(download());
    EXPECT_EQ(file_text(part_file_path(final_path("a.bin"))), "hel");
}

TEST_F(PackDownload, CancelKillsCurlKeepsThePartialFileAndTheNextRunResumes)
{
    put_file(src() / "sub/b.bin.hang", "");
    std::promise<Status> done;
    auto outcome = done.get_future();
    std::thread worker([&] { done.set_value(download()); });
    const bool started = eventually([&] { return regular_file_size(src() / "sub/b.bin.started").has_value(); });
    m_cancel = true;
    worker.join();
    ASSERT_TRUE(started);
    auto result = outcome.get();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Download cancelled.");
    EXPECT_EQ(file_text(part_file_path(final_path("sub/b.bin"))), "xxx");
    // The file before the cancelled one stays installed.
    EXPECT_EQ(file_text(final_path("a.bin")), HELLO);

    (void)platform::remove_file(src() / "sub/b.bin.hang");
    m_cancel = false;
    ASSERT_TRUE(download());
    EXPECT_EQ(file_text(final_path("sub/b.bin")), BIG);
    // Resumed from the three bytes the partial file holds.
    EXPECT_EQ(calls().back()[12], "3");
}

TEST_F(PackDownload, AFullSizedPartialFileIsVerifiedBeforeAnyRequest)
{
    // The finished bytes, left by a run that ended before the move: installed without fetching.
    put_file(part_file_path(final_path("a.bin")), HELLO);
    // Full-sized garbage (say a server's error page): deleted and fetched from the start, since
    // curl cannot resume past the end.
    put_file(part_file_path(final_path("sub/b.bin")), std::string(BIG.size() + 3, '?'));
    ASSERT_TRUE(download());
    EXPECT_EQ(file_text(final_path("a.bin")), HELLO);
    EXPECT_EQ(file_text(final_path("sub/b.bin")), BIG);
    const auto runs = calls();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].back(), m_base + "sub/b.bin");
}

TEST_F(PackDownload, ABodyThatOutgrowsTheFileIsStoppedAndDeleted)
{
    put_file(src() / "sub/b.bin.grow", "");
    auto outcome = download();
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), "A downloaded file did not match its checksum, so it was deleted. Try again.");
    EXPECT_FALSE(regular_file_size(part_file_path(final_path("sub/b.bin"))));
}

// Links planted in the pack folder (which takes write access to the data folder) point the download
// elsewhere; each is refused before curl runs, and nothing outside the pack folder is written.
TEST_F(PackDownload, PlantedLinksAreRefusedAndNothingOutsideIsWritten)
{
    const std::string refused_a = "a.bin was not downloaded: a link in the pack folder stands in its way. Remove the link, then try again.";
    struct Case {
        const char* name;
        std::function<void(PackDownload&)> plant;
        std::string want;
        std::size_t curl_runs;
    };
    const Case cases[] = {
        { "a partial file linked to an outside file",
            [](PackDownload& t) {
                ASSERT_TRUE(platform::create_directories(t.m_pack.folder));
                ASSERT_EQ(::symlink(t.outside("theirs.txt").c_str(), part_file_path(t.final_path("a.bin")).c_str()), 0);
            },
            refused_a, 0 },
        { "a partial file linked to a missing file",
            [](PackDownload& t) {
                ASSERT_TRUE(platform::create_directories(t.m_pack.folder));
                ASSERT_EQ(::symlink(t.outside("made.txt").c_str(), part_file_path(t.final_path("a.bin")).c_str()), 0);
            },
            refused_a, 0 },
        { "the pack folder linked to an outside folder",
            [](PackDownload& t) {
                ASSERT_TRUE(platform::create_directories(t.m_pack.folder.parent_path()));
                ASSERT_TRUE(platform::create_directories(t.outside("folder")));
                ASSERT_EQ(::symlink(t.outside("folder").c_str(), t.m_pack.folder.c_str()), 0);
            },
            refused_a, 0 },
        { "the models folder linked to an outside folder",
            [](PackDownload& t) {
                ASSERT_TRUE(platform::create_directories(t.m_tmp.path / "data folder"));
                ASSERT_TRUE(platform::create_directories(t.outside("folder")));
                ASSERT_EQ(::symlink(t.outside("folder").c_str(), (t.m_tmp.path / "data folder" / "models").c_str()), 0);
            },
            refused_a, 0 },
        { "the checkers folder linked to an outside folder",
            [](PackDownload& t) {
                ASSERT_TRUE(platform::create_directories(t.m_tmp.path / "data folder" / "models"));
                ASSERT_TRUE(platform::create_directories(t.outside("folder")));
                ASSERT_EQ(::symlink(t.outside("folder").c_str(), t.m_pack.folder.parent_path().c_str()), 0);
            },
            refused_a, 0 },
        { "a subfolder linked to an outside folder",
            [](PackDownload& t) {
                ASSERT_TRUE(platform::create_directories(t.m_pack.folder));
                ASSERT_TRUE(platform::create_directories(t.outside("folder")));
                ASSERT_EQ(::symlink(t.outside("folder").c_str(), t.final_path("sub").c_str()), 0);
            },
            "sub/b.bin was not downloaded: a link in the pack folder stands in its way. Remove the link, then try again.", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        (void)platform::remove_all(m_tmp.path);
        SetUp();
        put_file(outside("theirs.txt"), "theirs");
        c.plant(*this);
        const auto outcome = download();
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error(), c.want);
        EXPECT_EQ(calls().size(), c.curl_runs);
        // Outside, the file is unchanged, nothing was made, and the folder stays empty.
        EXPECT_EQ(file_text(outside("theirs.txt")), "theirs");
        EXPECT_FALSE(*platform::entry_kind(outside("made.txt"), platform::FollowLinks::No));
        const auto folder = platform::list_directory(outside("folder"));
        EXPECT_TRUE(!folder || folder->empty());
        EXPECT_FALSE(read_pack_checksums(m_pack.folder).contains("sub/b.bin"));
    }
}

// A link put at the partial file's name after the download made it and before curl writes (as a
// watcher on the pack folder would) gets none of the pack's bytes: curl writes only into the file
// the download holds open, and the link is then refused.
TEST_F(PackDownload, APartialFileSwappedForALinkBeforeCurlWritesLeavesTheOutsideAlone)
{
    struct Case {
        const char* name;
        std::string target;
    };
    const Case cases[] = {
        { "a link to an outside file", "theirs.txt" },
        { "a link to a missing file", "made.txt" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        (void)platform::remove_all(m_tmp.path);
        SetUp();
        put_file(outside("theirs.txt"), "theirs");
        put_file(src() / "a.bin.swap", part_file_path(final_path("a.bin")).string() + "\n" + outside(c.target).string() + "\n");
        const auto outcome = download();
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error(),
            "a.bin was not downloaded: a link in the pack folder stands in its way. Remove the link, then try again.");
        ASSERT_EQ(calls().size(), 1u);
        EXPECT_EQ(*platform::entry_kind(part_file_path(final_path("a.bin")), platform::FollowLinks::No),
            platform::EntryKind::Symlink);
        EXPECT_EQ(file_text(outside("theirs.txt")), "theirs");
        EXPECT_FALSE(*platform::entry_kind(outside("made.txt"), platform::FollowLinks::No));
        EXPECT_FALSE(regular_file_size(final_path("a.bin")));
        EXPECT_FALSE(read_pack_checksums(m_pack.folder).contains("a.bin"));
    }
}

// A partial file that the download did not make itself, such as a hard link to a writer's file
// planted at its name, is never resumed into: it is deleted and the file fetched afresh, and the
// other file keeps its bytes.
TEST_F(PackDownload, APartialFileThatIsNotTheDownloadsOwnIsStartedAfresh)
{
    struct Case {
        const char* name;
        std::function<void(PackDownload&)> plant;
    };
    std::vector<Case> cases = {
        { "a hard link to an outside file",
            [](PackDownload& t) {
                ASSERT_TRUE(platform::create_directories(t.m_pack.folder));
                ASSERT_EQ(::link(t.outside("theirs.txt").c_str(), part_file_path(t.final_path("a.bin")).c_str()), 0);
            } },
    };
    // Only the superuser can give a file to another user.
    if (::geteuid() == 0)
        cases.push_back({ "another user's file",
            [](PackDownload& t) {
                put_file(part_file_path(t.final_path("a.bin")), "theirs");
                ASSERT_EQ(::chown(part_file_path(t.final_path("a.bin")).c_str(), 65534, 65534), 0);
            } });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        (void)platform::remove_all(m_tmp.path);
        SetUp();
        put_file(outside("theirs.txt"), "theirs");
        c.plant(*this);
        ASSERT_TRUE(download());
        EXPECT_EQ(file_text(outside("theirs.txt")), "theirs");
        EXPECT_EQ(file_text(final_path("a.bin")), HELLO);
        // Fetched from the start, not from the planted file's length.
        EXPECT_EQ(calls().front()[12], "0");
        struct stat st {};
        ASSERT_EQ(::stat(final_path("a.bin").c_str(), &st), 0);
        EXPECT_EQ(st.st_nlink, 1u);
        EXPECT_EQ(st.st_uid, ::geteuid());
    }
}

// The installed file takes the place of a link that stood there; the link's target is left alone.
TEST_F(PackDownload, ALinkAtAFilesPlaceIsReplacedNotWrittenThrough)
{
    put_file(outside("theirs.txt"), "theirs");
    ASSERT_TRUE(platform::create_directories(m_pack.folder));
    ASSERT_EQ(::symlink(outside("theirs.txt").c_str(), final_path("a.bin").c_str()), 0);
    ASSERT_TRUE(download());
    EXPECT_EQ(*platform::entry_kind(final_path("a.bin"), platform::FollowLinks::No), platform::EntryKind::File);
    EXPECT_EQ(file_text(final_path("a.bin")), HELLO);
    EXPECT_EQ(file_text(outside("theirs.txt")), "theirs");
}

// A recorded digest that matches the manifest counts only for the file it was taken of: one written
// or replaced since, with bytes of the same length, is hashed again and downloaded anew.
TEST_F(PackDownload, AFileChangedSinceItWasRecordedIsHashedAgainAndFetched)
{
    const std::string tampered(HELLO.size(), '!');
    for (const FileChange& c : FILE_CHANGES) {
        SCOPED_TRACE(c.name);
        TearDown();
        (void)platform::remove_all(m_tmp.path);
        SetUp();
        ASSERT_TRUE(download());
        ASSERT_EQ(calls().size(), 2u);
        c.change(final_path("a.bin"), tampered);
        ASSERT_TRUE(download());
        EXPECT_EQ(file_text(final_path("a.bin")), HELLO);
        EXPECT_EQ(calls().size(), 3u);
        EXPECT_EQ(calls().back().back(), m_base + "a.bin");
        // What was installed is trusted as it stands: nothing is hashed or fetched again.
        EXPECT_FALSE(pack_has_unverified_files(m_pack));
        ASSERT_TRUE(download());
        EXPECT_EQ(calls().size(), 3u);
    }
}

// Downloads from a loopback HTTPS server whose certificate only this test's curl trusts (through
// CURL_CA_BUNDLE), with a HOME of its own.
class PackDownloadOverHttps : public ::testing::Test {
public:
    void SetUp() override
    {
        if (!mirefold::test_support::LoopbackHttps::available())
            GTEST_SKIP() << "python3 or openssl missing";
        ASSERT_TRUE(m_server.start());
        put_file(m_server.served() / "a.bin", HELLO);
        m_base = m_server.base();
        // Were the user's curlrc read, every request would go to a proxy that is not there.
        put_file(home() / ".curlrc", "proxy = \"http://127.0.0.1:1\"\n");
        remember("HOME", home().string());
        remember("CURL_CA_BUNDLE", m_server.ca_file().string());
    }

    void TearDown() override
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

    void remember(const std::string& name, const std::string& value)
    {
        const char* old = std::getenv(name.c_str());
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }

    std::filesystem::path home() const { return m_tmp.path / "home"; }

    // The pack keeps a pointer to its manifest, so the manifests live as long as the test.
    InstalledPack pack(const std::string& base, std::uint64_t size)
    {
        const PackManifest& manifest = m_manifests.emplace_back(PackManifest { .id = "https-pack", .root = "models",
            .folder = "search", .base_url = base, .files = { { "a.bin", m_digest, size } }, .old_files = {},
            .subfolders = {}, .display_name = "https pack" });
        return pack_folder(manifest, m_tmp.path / "data folder");
    }

    Status download(const InstalledPack& p)
    {
        std::atomic<bool> cancel { false };
        return download_pack_files(p, cancel, atomic_writer());
    }

    Scratch m_tmp;
    mirefold::test_support::LoopbackHttps m_server { m_tmp.path / "server" };
    std::string m_base;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
    std::deque<PackManifest> m_manifests;
    std::string m_digest = platform::sha256_hex(HELLO);
};

TEST_F(PackDownloadOverHttps, FetchesWithoutReadingTheUsersCurlrc)
{
    // The fixture's curlrc does break a curl that reads it.
    auto plain = platform::ChildProcess::spawn({ "curl", "--silent", "--output", "/dev/null", m_base + "a.bin" });
    ASSERT_TRUE(plain);
    auto ended = plain->wait_for(std::chrono::seconds(60));
    ASSERT_TRUE(ended && *ended);
    EXPECT_NE(**ended, 0);

    const InstalledPack p = pack(m_base, HELLO.size());
    ASSERT_TRUE(download(p));
    EXPECT_EQ(file_text(pack_file_path(p, "a.bin")), HELLO);
}

TEST_F(PackDownloadOverHttps, RefusesWhatHttpsAndTheFileSizeDoNotAllow)
{
    struct Case {
        const char* name;
        std::string base;
        std::uint64_t size;
        std::string want_prefix;
    };
    const Case cases[] = {
        { "a redirect to plain http", m_base + "redirect-http/", HELLO.size(), "The download failed. curl: (1)" },
        { "a body announced larger than the file", m_base, HELLO.size() - 1, "The download failed. curl: (63)" },
        { "a body that never says its length", m_base + "unannounced/", HELLO.size(),
            "A downloaded file did not match its checksum, so it was deleted. Try again." },
        { "a missing file", m_base + "nowhere/", HELLO.size(), "The download failed. curl: (22)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InstalledPack p = pack(c.base, c.size);
        auto outcome = download(p);
        ASSERT_FALSE(outcome);
        EXPECT_TRUE(outcome.error().starts_with(c.want_prefix)) << outcome.error();
        EXPECT_FALSE(regular_file_size(pack_file_path(p, "a.bin")));
        (void)platform::remove_file(part_file_path(pack_file_path(p, "a.bin")));
    }
}

TEST_F(PackDownloadOverHttps, AFinishedPartialFileIsInstalledWithoutARequest)
{
    const InstalledPack p = pack(m_base, HELLO.size());
    put_file(part_file_path(pack_file_path(p, "a.bin")), HELLO);
    ASSERT_TRUE(download(p));
    EXPECT_EQ(file_text(pack_file_path(p, "a.bin")), HELLO);
    EXPECT_EQ(m_server.requests(), "");
}

TEST_F(PackDownloadOverHttps, AnInterruptedFileResumesFromItsPartialFile)
{
    const InstalledPack p = pack(m_base, HELLO.size());
    put_file(part_file_path(pack_file_path(p, "a.bin")), HELLO.substr(0, 5));
    ASSERT_TRUE(download(p));
    EXPECT_EQ(file_text(pack_file_path(p, "a.bin")), HELLO);
    EXPECT_EQ(m_server.requests(), "/a.bin bytes=5-\n");
}

}

// The sentence carries all that curl wrote on its standard error, every try it made included,
// trimmed at both ends; output that is not UTF-8 gives no detail.
TEST(PackDownloadText, AFailureCarriesCurlsWholeErrorOutput)
{
    struct Case {
        const char* name;
        std::string error_output;
        const char* sentence;
    } cases[] = {
        { "tries again three times", "curl: (6) Could not resolve host: packs.example\nWarning: Problem : timeout. Will retry in 1 seconds.\n"
                                     "curl: (6) Could not resolve host: packs.example\ncurl: (6) Could not resolve host: packs.example\n",
            "The download failed. curl: (6) Could not resolve host: packs.example\nWarning: Problem : timeout. Will retry in 1 seconds.\n"
            "curl: (6) Could not resolve host: packs.example\ncurl: (6) Could not resolve host: packs.example" },
        { "one line", "curl: (22) The requested URL returned error: 404\n", "The download failed. curl: (22) The requested URL returned error: 404" },
        { "nothing", "", "The download failed. " },
        { "white space around it", " \n curl: (7) Failed to connect\n\n", "The download failed. curl: (7) Failed to connect" },
        { "not UTF-8", "curl: \xff\n", "The download failed. " },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mirefold::models::download_failed_text(c.error_output), c.sentence);
    }
}
