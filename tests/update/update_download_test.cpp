/*
 * Exercises how an update is vetted and fetched: signature and version checks on bytes in memory,
 * decoding of key and signature text, then whole downloads from an HTTPS server on the loopback
 * address. The signature tests call the checks directly with texts made by a SigningKey. The
 * download tests share a fixture that signs with its own key, points TMPDIR at a folder of its own
 * and counts what is left there, so a refused download can be shown to leave nothing. Outcomes are
 * compared with the exact sentences, so a change of wording has to be made here too.
 */
#include "update/minisign.hpp"
#include "update/update_download.hpp"

#include "platform/fs.hpp"
#include "signing.hpp"
#include "support/loopback_https.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

using namespace mirefold;
using namespace mirefold::update;
using mirefold::update::signing::SigningKey;

namespace {

// A program starts with the ELF magic number. The literal is split after \x7f because the E of ELF
// is a hex digit and would otherwise join the escape. With 7 bytes of header and 300 of filler the
// program has 307 bytes, the size behind the limits and counters below.
const std::string PROGRAM = std::string("\x7f" "ELF\x02\x01\x01", 7) + std::string(300, '\x5a');
const std::string MISMATCH(SIGNATURE_MISMATCH_TEXT);

// The url may be left out by tests that check bytes already in memory and fetch nothing.
AvailableRelease release_of(const std::string& version, const std::string& signature, const std::string& url = "")
{
    return AvailableRelease { version, "", url, signature };
}

}

TEST(UpdateSignature, OnlyTheRightKeyFileAndVersionPass)
{
    const SigningKey key;
    const SigningKey stranger;
    // A copy with only the id replaced, so the case that uses it is refused for the id and not for
    // the key itself.
    SigningKey same_key_other_id = key;
    same_key_other_id.key_id = "\x09\x09\x09\x09\x09\x09\x09\x09";
    // Fields are separated by tabs. The version carries a leading v here and still matches release
    // 0.5.0, while other cases leave the v out.
    const std::string comment = "timestamp:1700000000\tfile:Mirefold-0.5.0-installer\tversion:v0.5.0";
    const std::string zip = "PK\x03\x04 an archive";
    const std::string not_signed = "The download is not signed as version 0.5.0, so it was not installed.";
    struct Case {
        const char* name;
        std::string bytes;
        std::string signature;
        // No value means the program is accepted; otherwise this is the whole sentence expected
        // back.
        std::optional<std::string> want;
    };
    // Each refused case breaks one thing and keeps the rest valid, so its sentence tells which
    // check caught it. The archive, for example, has a good signature and the right version, and
    // only its content is refused. A wrong version gets its own sentence, apart from that of a bad
    // signature.
    const Case cases[] = {
        { "over the digest", PROGRAM, key.signature_text(PROGRAM, comment, "ED"), std::nullopt },
        { "over the file", PROGRAM, key.signature_text(PROGRAM, comment, "Ed"), std::nullopt },
        { "another algorithm letter", PROGRAM, key.signature_text(PROGRAM, comment, "Ex"), MISMATCH },
        { "a tampered file", PROGRAM + "!", key.signature_text(PROGRAM, comment), MISMATCH },
        { "another key", PROGRAM, stranger.signature_text(PROGRAM, comment), MISMATCH },
        { "another key id", PROGRAM, same_key_other_id.signature_text(PROGRAM, comment), MISMATCH },
        { "no space after the comment's colon", PROGRAM,
            key.signature_text(PROGRAM, comment, "ED", "trusted comment:"), MISMATCH },
        { "signed for another version", PROGRAM, key.signature_text(PROGRAM, "version:0.6.0"), not_signed },
        // A downgrade or a replay of what runs now is refused by the signed version as well.
        { "signed for the running version", PROGRAM, key.signature_text(PROGRAM, "version:0.4.1"), not_signed },
        { "a version of two numbers", PROGRAM, key.signature_text(PROGRAM, "version:0.5"), not_signed },
        { "no version field", PROGRAM, key.signature_text(PROGRAM, "file:x\tver:0.5.0"), not_signed },
        { "only the first version field counts", PROGRAM,
            key.signature_text(PROGRAM, "version:0.4.0\tversion:0.5.0"), not_signed },
        { "not base64", PROGRAM, "!!!", MISMATCH },
        { "a signed archive", zip, key.signature_text(zip, comment),
            "The download is not a Linux program, so it was not installed." },
    };
    for (const Case& c : cases)
        EXPECT_EQ(check_downloaded_program(c.bytes, release_of("0.5.0", c.signature), key.public_key_text()), c.want)
            << c.name;
    EXPECT_EQ(key.public_key_text().size(), 152u);
}

TEST(UpdateSignature, KeysMustBeCurvePointsAndBase64MustBeCanonical)
{
    const SigningKey key;
    EXPECT_TRUE(ed25519_key_from_bytes(std::string(reinterpret_cast<const char*>(key.public_key.data()), 32)));
    // This one has the right length of 32 bytes and is refused for its value; the next is one byte
    // short.
    EXPECT_FALSE(ed25519_key_from_bytes(std::string(32, '\xff')));
    EXPECT_FALSE(ed25519_key_from_bytes(std::string(31, '\x01')));

    // Blanks around the encoded text are ignored, both kinds of line ending split it, and the
    // carriage return does not stay in the line.
    const auto lines = decode_minisign_text("  " + signing::base64("one\r\ntwo\nthree") + "\n");
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, (std::vector<std::string> { "one", "two", "three" }));
    EXPECT_FALSE(decode_minisign_text("b24")) << "padding left off";
    EXPECT_FALSE(decode_minisign_text("b24")) << "padding left off";
    // With one padding sign, the last letter gives four bits to the data and two that must be
    // zero. A 5 stands for 57, binary 111001, so the unused bits are 01.
    EXPECT_FALSE(decode_minisign_text("b25=")) << "unused bits that are not zero";
    // The base64 is well formed here, so the refusal comes from the decoded bytes: neither 0xff
    // nor 0xfe can occur in UTF-8.
    EXPECT_FALSE(decode_minisign_text(signing::base64("\xff\xfe"))) << "not UTF-8";
}

// Gives each download test its own server, signing key and temporary folder. Tests put a file
// under the server's served() folder, sign it with m_key and call download, then read the counters
// and temp_entries().
class UpdateDownloadOverHttps : public ::testing::Test {
public:
    void SetUp() override
    {
        if (!test_support::LoopbackHttps::available())
            GTEST_SKIP() << "python3 or openssl missing";
        ASSERT_TRUE(m_server.start());
        // The server's files lie in a sibling folder, so what temp_entries() counts are the
        // downloader's own leftovers.
        ASSERT_TRUE(platform::create_directories(temp()));
        const char* old = std::getenv("TMPDIR");
        // The value is copied because a later setenv may invalidate the pointer from getenv. An
        // empty optional keeps "not set" apart from "set to nothing".
        m_old_tmpdir = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("TMPDIR", temp().c_str(), 1);
    }
    void TearDown() override
    {
        if (m_old_tmpdir)
            ::setenv("TMPDIR", m_old_tmpdir->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        (void)platform::remove_all(m_work);
    }

    std::filesystem::path temp() const { return m_work / "tmp"; }
    // A listing that fails also counts as 0.
    std::size_t temp_entries() const
    {
        auto listed = platform::list_directory(temp());
        return listed ? listed->size() : 0;
    }

    // The variant holds the path of the saved program on success and the sentence for the user on
    // failure. The agent is built with the test server's own CA file, which the HTTPS connection
    // needs.
    std::variant<std::filesystem::path, std::string> download(const AvailableRelease& release, std::uint64_t limit = DOWNLOAD_LIMIT)
    {
        return download_with(build_http_agent(DOWNLOAD_BODY_SECONDS, { .ca_file = m_server.ca_file() }), release, limit);
    }
    // For tests that need an agent with other timeouts. The counters start again from zero, so
    // after a loop of downloads they describe the last one only.
    std::variant<std::filesystem::path, std::string> download_with(const HttpAgent& agent, const AvailableRelease& release,
        std::uint64_t limit = DOWNLOAD_LIMIT)
    {
        m_received = 0;
        m_total = 0;
        m_blocks = 0;
        return download_update(agent, release, m_key.public_key_text(),
            DownloadProgress { &m_received, &m_total, [&] { ++m_blocks; } }, limit);
    }

    // Declared before m_server, whose initializer uses this path; members are initialized in the
    // order of declaration.
    std::filesystem::path m_work = *platform::make_temp_dir("mirefold-update-download-");
    test_support::LoopbackHttps m_server { m_work / "server" };
    std::optional<std::string> m_old_tmpdir;
    SigningKey m_key;
    std::atomic<std::uint64_t> m_received { 0 };
    std::atomic<std::uint64_t> m_total { 0 };
    int m_blocks = 0;
};

TEST_F(UpdateDownloadOverHttps, AVerifiedProgramIsWrittenExecutableIntoAPrivateFolder)
{
    ASSERT_TRUE(platform::write_file_synced(m_server.served() / "program", PROGRAM));
    const auto outcome = download(release_of("0.5.0", m_key.signature_text(PROGRAM, "version:0.5.0"), m_server.base() + "program"));
    // The streamed message is evaluated only when the assertion fails, which is when the variant
    // does hold a string. The same get on a success would throw.
    ASSERT_TRUE(std::holds_alternative<std::filesystem::path>(outcome)) << std::get<std::string>(outcome);
    const auto& program = std::get<std::filesystem::path>(outcome);
    EXPECT_EQ(platform::read_file_capped(program, 1 << 20).value_or(""), PROGRAM);
    EXPECT_EQ(program.filename(), "Mirefold-0.5.0-installer");
    // The program lies in a folder of its own directly below TMPDIR, hence two steps up.
    EXPECT_EQ(program.parent_path().parent_path(), temp());
    EXPECT_TRUE(program.parent_path().filename().string().starts_with("Mirefold-0.5.0-updater-"));
    struct stat file {}, folder {};
    ASSERT_EQ(::stat(program.c_str(), &file), 0);
    ASSERT_EQ(::stat(program.parent_path().c_str(), &folder), 0);
    // The mask drops the file type bits of st_mode. 0700 lets the owner read, write and run, and
    // gives group and others nothing.
    EXPECT_EQ(file.st_mode & 0777, 0700u);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(m_received.load(), PROGRAM.size());
    EXPECT_EQ(m_total.load(), PROGRAM.size());
    // How many pieces the 307 bytes arrive in depends on the transport, so only a minimum is
    // checked.
    EXPECT_GE(m_blocks, 1);
}

TEST_F(UpdateDownloadOverHttps, NothingIsWrittenUnlessEveryCheckPasses)
{
    // The served file is 8 bytes longer than the one signed below, so it downloads in full and
    // fails only at the signature.
    ASSERT_TRUE(platform::write_file_synced(m_server.served() / "program", PROGRAM + "tampered"));
    const std::string signature = m_key.signature_text(PROGRAM, "version:0.5.0");
    struct Case {
        std::string path;
        std::string want;
    };
    // Three different stages fail: the signature after a complete body, the server's status, and a
    // redirect that ends as an unreachable server.
    const Case cases[] = {
        { "program", MISMATCH },
        { "status/404", std::string(NO_UPDATE_INFORMATION_TEXT) },
        { "redirect-http/program", std::string(CANNOT_REACH_TEXT) },
    };
    for (const Case& c : cases) {
        const auto outcome = download(release_of("0.5.0", signature, m_server.base() + c.path));
        ASSERT_TRUE(std::holds_alternative<std::string>(outcome)) << c.path;
        EXPECT_EQ(std::get<std::string>(outcome), c.want) << c.path;
    }
    EXPECT_EQ(temp_entries(), 0u);
}

// The limit itself is already too large: 1073741823 bytes pass and 1073741824 do not.
TEST(UpdateDownloadLimit, ADownloadThatReachesOneGibibyteIsRefused)
{
    EXPECT_EQ(DOWNLOAD_LIMIT, std::uint64_t { 1 } << 30);
    EXPECT_FALSE(download_too_large(0));
    EXPECT_FALSE(download_too_large(DOWNLOAD_LIMIT - 1));
    EXPECT_TRUE(download_too_large(DOWNLOAD_LIMIT));
    EXPECT_TRUE(download_too_large(DOWNLOAD_LIMIT + 1));
}

// The same rule over the wire, with the limit lowered around a small signed program.
TEST_F(UpdateDownloadOverHttps, TheBodyMustStayUnderTheLimitWhateverItAnnounces)
{
    ASSERT_TRUE(platform::write_file_synced(m_server.served() / "program", PROGRAM));
    const AvailableRelease release = release_of("0.5.0", m_key.signature_text(PROGRAM, "version:0.5.0"), m_server.base() + "program");
    const std::uint64_t size = PROGRAM.size();
    // With 307 bytes the limits are 153 and 307. The second is the edge case, a body exactly as
    // long as the limit, which is refused; 308 further down lets the same body through.
    for (const std::uint64_t limit : { size / 2, size }) {
        const auto refused = download(release, limit);
        ASSERT_TRUE(std::holds_alternative<std::string>(refused)) << limit;
        EXPECT_EQ(std::get<std::string>(refused), CANNOT_REACH_TEXT) << limit;
        EXPECT_EQ(m_total.load(), size) << "the announced size is shown, even above the limit";
        // The progress count stays below the limit even in a refused download.
        EXPECT_LT(m_received.load(), limit);
    }
    EXPECT_EQ(temp_entries(), 0u);

    const auto under_limit = download(release, size + 1);
    ASSERT_TRUE(std::holds_alternative<std::filesystem::path>(under_limit)) << std::get<std::string>(under_limit);
    EXPECT_EQ(m_received.load(), size);
}

// A valid head, then a byte every 100 ms: far below a floor of 1 KiB/s, here watched over 2 s
// instead of the program's 30 s. The whole body would take half a minute, so a download that is
// not cut succeeds.
TEST_F(UpdateDownloadOverHttps, ADrippedBodyIsCutByTheRateFloorAndNothingIsSaved)
{
    ASSERT_TRUE(platform::write_file_synced(m_server.served() / "program", PROGRAM));
    // In the 2 s window the drip brings about 20 bytes where the floor asks for 2048.
    const HttpAgent agent({ .connect = std::chrono::seconds(15), .head = std::chrono::seconds(30),
                              .body = std::chrono::seconds(DOWNLOAD_BODY_SECONDS),
                              .body_floor = { 1024, std::chrono::seconds(2) } },
        { .ca_file = m_server.ca_file() });
    const std::string url = m_server.base() + "dribble/program";

    std::size_t got = 0;
    // First the agent alone, to see its own error; download_update below turns the same failure
    // into the general sentence. The reader returns true to ask for more, so it is not what ends
    // the transfer.
    const auto cut = agent.get(url, {}, [](const HttpHead&) { return BodyChoice::Read; },
        [&](std::string_view piece) {
            got += piece.size();
            return true;
        });
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error(), "the response body came too slowly");
    EXPECT_LT(got, PROGRAM.size());

    // The agent is passed in because download() would build one without the shortened window.
    const auto outcome = download_with(agent, release_of("0.5.0", m_key.signature_text(PROGRAM, "version:0.5.0"), url));
    ASSERT_TRUE(std::holds_alternative<std::string>(outcome)) << std::get<std::filesystem::path>(outcome);
    EXPECT_EQ(std::get<std::string>(outcome), CANNOT_REACH_TEXT);
    EXPECT_EQ(m_total.load(), PROGRAM.size());
    EXPECT_LT(m_received.load(), PROGRAM.size());
    EXPECT_EQ(temp_entries(), 0u);
}

TEST(UpdateClientLibrary, OneThatCannotBeLoadedFailsCheckAndDownloadWithTheSentence)
{
    struct Case {
        std::string library;
        // Only the start is compared, since the system loader's own words follow it for the
        // missing library.
        std::string want_start;
    };
    // A library that is not there, and one that loads but is not libcurl.
    const Case cases[] = {
        { "libmirefold-no-client.so.4", "Mirefold could not load its download library (libmirefold-no-client.so.4: " },
        { "libc.so.6", "Mirefold could not load its download library (libc.so.6 has no curl_global_init)." },
    };
    // Nothing listens there: a client that did start would fail with a connection error instead.
    const std::string url = "https://127.0.0.1:1/latest.json";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        const HttpAgent agent = build_http_agent(30, { .client_library = c.library });
        const auto got = agent.get(url, {}, [](const HttpHead&) { return BodyChoice::Read; }, [](std::string_view) { return true; });
        ASSERT_FALSE(got);
        EXPECT_TRUE(got.error().starts_with(c.want_start)) << got.error();
        EXPECT_TRUE(got.error().ends_with(").")) << got.error();
        // The sentence must come through unchanged, both from the check and from the download
        // below.
        EXPECT_EQ(check_for_update(agent, url), CheckResult(check_result::Failed { got.error() }));
        std::atomic<std::uint64_t> received = 0, total = 0;
        // Neither "sig" nor "key" could pass a signature check, so getting the library's sentence
        // shows that its failure is what gets reported.
        const auto downloaded = download_update(agent, release_of("0.5.0", "sig", url), "key", { &received, &total, {} });
        EXPECT_EQ(downloaded, (std::variant<std::filesystem::path, std::string>(got.error())));
    }
}
