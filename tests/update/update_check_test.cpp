/*
 * Tests the update check in two layers. The first hands manifest texts straight to the manifest
 * reader; the second writes files into a loopback HTTPS server's folder and runs the whole check
 * against them, with an agent that accepts the server's own certificate authority. Both compare
 * against the same result values and rely on 0.4.1 being the running version. Where the server's
 * tools are missing, the second layer is skipped.
 */
#include "update/update_check.hpp"

#include "platform/fs.hpp"
#include "support/loopback_https.hpp"

#include <gtest/gtest.h>

using namespace mirefold;
using namespace mirefold::update;

namespace {

// Failures compare by their sentence, so these two keep a manifest that arrived but cannot be used
// apart from one that could not be fetched.
const CheckResult UNREADABLE = check_result::Failed { std::string(UNREADABLE_MANIFEST_TEXT) };
const CheckResult CANNOT_REACH = check_result::Failed { std::string(CANNOT_REACH_TEXT) };

// The defaults and the fixed signature repeat what linux_entry holds, so a case names only what
// differs.
AvailableRelease release(std::string version, std::string notes = "", std::string url = "https://example.org/m")
{
    return AvailableRelease { std::move(version), std::move(notes), std::move(url), "sig" };
}

}

// The version decides first: 0.3.9 is Latest without any Linux entry, while 0.5.0 needs one whose
// address starts with lowercase https. A version that does not parse fails the manifest, so
// 0.3.0-beta does not pass for an older release.
TEST(UpdateCheck, TheManifestDecidesBetweenLatestAFailureAndARelease)
{
    const std::string linux_entry = R"("platforms":{"linux-x86_64":{"signature":"sig","url":"https://example.org/m"}})";
    const auto newer = [&](std::string rest) { return R"({"version":"0.5.0",)" + rest + "}"; };
    // The sentence quotes the version untrimmed, hence the two spaces in the " v0.5.0" case; a
    // release carries it trimmed, with its v kept.
    const check_result::Failed no_linux { "Version 0.5.0 has no Linux download yet. Try again later." };
    struct Case {
        std::string body;
        CheckResult want;
    };
    // Unknown fields are skipped, but an entry for another system must still be complete: "other"
    // without a signature fails the whole manifest. A field repeated within a record fails too,
    // whereas for a repeated platform name the last entry wins. The array forms go by position,
    // version, notes, platforms and then signature, url; notes and platforms may be left off the
    // end, but an extra element is refused.
    const Case cases[] = {
        { "", UNREADABLE },
        { "\xEF\xBB\xBF" + newer(linux_entry), UNREADABLE },
        { newer(linux_entry) + " x", UNREADABLE },
        { newer(linux_entry) + newer(linux_entry), UNREADABLE },
        { " \t\r\n" + newer(linux_entry) + "\n", release("0.5.0") },
        { R"({"version":"0.4.1"})", check_result::Latest {} },
        { R"({"version":" v00.4.001 "})", check_result::Latest {} },
        { R"({"version":"0.3.9","platforms":{}})", check_result::Latest {} },
        { R"({"version":"0.5.0-beta"})", UNREADABLE },
        { R"({"version":"0.3.0-beta"})", UNREADABLE },
        { R"({"version":5})", UNREADABLE },
        { R"({"version":"0.5.0","platforms":null})", UNREADABLE },
        { newer(R"("platforms":{})"), no_linux },
        { R"({"version":"0.5.0"})", no_linux },
        { R"({"version":" v0.5.0"})", check_result::Failed { "Version  v0.5.0 has no Linux download yet. Try again later." } },
        // A Linux build never takes another system's download.
        { newer(R"("platforms":{"windows-x86_64":{"signature":"s","url":"https://example.org/w"}})"), no_linux },
        { newer(R"("platforms":{"linux-x86_64":{"signature":"sig","url":"http://example.org/m"}})"), UNREADABLE },
        { newer(R"("platforms":{"linux-x86_64":{"signature":"sig","url":"HTTPS://example.org/m"}})"), UNREADABLE },
        { newer(R"("notes":null,)" + linux_entry), release("0.5.0") },
        { newer(R"("notes":" \n ",)" + linux_entry), release("0.5.0") },
        { newer(R"("notes":"\n\nFaster saves.\n\n",)" + linux_entry), release("0.5.0", "Faster saves.") },
        { newer(R"("notes":3,)" + linux_entry), UNREADABLE },
        { R"({"version":" v0.5.0 ",)" + linux_entry + "}", release("v0.5.0") },
        { newer(R"("extra":{"a":[1,{"b":null}]},"platforms":{"linux-x86_64":{"signature":"sig","url":"https://example.org/m","size":3}})"),
            release("0.5.0") },
        { newer(R"("platforms":{"other":{"url":"https://x"},"linux-x86_64":{"signature":"sig","url":"https://example.org/m"}})"),
            UNREADABLE },
        { R"({"version":"0.5.0","version":"0.5.0",)" + linux_entry + "}", UNREADABLE },
        { newer(R"("platforms":{"linux-x86_64":{"signature":"sig","signature":"sig","url":"https://example.org/m"}})"),
            UNREADABLE },
        { newer(R"("platforms":{"linux-x86_64":{"signature":"old","url":"https://old"},"linux-x86_64":{"signature":"sig","url":"https://example.org/m"}})"),
            release("0.5.0") },
        // The array forms of both records.
        { R"(["0.5.0",null,{"linux-x86_64":["sig","https://example.org/m"]}])", release("0.5.0") },
        { R"(["0.5.0"])", no_linux },
        { R"(["0.5.0",null,{},1])", UNREADABLE },
        { R"(["0.5.0",null,{"linux-x86_64":["sig"]}])", UNREADABLE },
        { R"(["0.5.0",null,{"linux-x86_64":["sig","https://example.org/m","x"]}])", UNREADABLE },
    };
    for (const Case& c : cases)
        EXPECT_EQ(read_manifest_answer(c.body), c.want) << c.body;
}

class UpdateCheckOverHttps : public ::testing::Test {
public:
    void SetUp() override
    {
        if (!test_support::LoopbackHttps::available())
            GTEST_SKIP() << "python3 or openssl missing";
        ASSERT_TRUE(m_server.start());
    }
    // Googletest calls this even after a skip or a failed assertion in SetUp, so the folder made
    // with the fixture is removed then as well.
    void TearDown() override { (void)platform::remove_all(m_work); }

    void serve(const std::string& name, std::string_view bytes)
    {
        // A failed assertion here leaves only this helper; the test is marked failed but its body
        // goes on.
        ASSERT_TRUE(platform::write_file_synced(m_server.served() / name, bytes));
    }
    CheckResult check(const std::string& path, HttpAgentHooks hooks = {})
    {
        // Replaces any ca_file the caller set; the other hooks pass through unchanged.
        hooks.ca_file = m_server.ca_file();
        return check_for_update(build_http_agent(30, std::move(hooks)), m_server.base() + path);
    }

    // Must stay declared before m_server, which is built from it.
    std::filesystem::path m_work = *platform::make_temp_dir("mirefold-update-check-");
    test_support::LoopbackHttps m_server { m_work };
};

TEST_F(UpdateCheckOverHttps, StatusBodySizeAndSchemeDecideBeforeTheManifestIsRead)
{
    const std::string manifest = R"({"version":"0.5.0","platforms":{"linux-x86_64":{"signature":"sig","url":"https://example.org/m"}}})";
    serve("latest.json", manifest);
    // Trailing spaces are valid JSON, so size alone separates this file from the next: one byte
    // under the limit is read, exactly the limit is refused.
    serve("just-under.json", manifest + std::string(MANIFEST_BODY_LIMIT - 1 - manifest.size(), ' '));
    serve("at-limit.json", manifest + std::string(MANIFEST_BODY_LIMIT - manifest.size(), ' '));
    serve("twice.json", R"({"version":"0.5.0","version":"0.6.0"})");
    const check_result::Failed no_information { std::string(NO_UPDATE_INFORMATION_TEXT) };
    struct Case {
        std::string path;
        CheckResult want;
    };
    const Case cases[] = {
        { "latest.json", release("0.5.0") },
        { "redirect/latest.json", release("0.5.0") },
        // At most ten redirects are followed.
        { "redirects/10/latest.json", release("0.5.0") },
        { "redirects/11/latest.json", CANNOT_REACH },
        { "status/204", check_result::Latest {} },
        { "status/304", no_information },
        { "status/404", no_information },
        { "status/503", no_information },
        { "just-under.json", release("0.5.0") },
        { "at-limit.json", CANNOT_REACH },
        { "twice.json", UNREADABLE },
        { "redirect-http/latest.json", CANNOT_REACH },
    };
    for (const Case& c : cases)
        EXPECT_EQ(check(c.path), c.want) << c.path;
    // Dropping the five letters of "https" leaves "://" and the rest, so only the scheme changes.
    const std::string plain = "http" + m_server.base().substr(5) + "latest.json";
    EXPECT_EQ(check_for_update(build_http_agent(30, { .ca_file = m_server.ca_file() }), plain), CANNOT_REACH);
}

TEST_F(UpdateCheckOverHttps, ABodyThatTakesLongerThanItsLimitIsAFailedRead)
{
    EXPECT_EQ(build_http_agent(30).limits().body, std::chrono::seconds(30));
    EXPECT_EQ(build_http_agent(30).limits().head, std::chrono::seconds(30));
    EXPECT_EQ(build_http_agent(30).limits().connect, std::chrono::seconds(15));
    // The same agent with a body limit of 1 s, and a body that arrives a byte every 100 ms.
    serve("latest.json", R"({"version":"0.4.1",                  "notes":null})");
    // Even without its padding the body is 32 bytes, 3.2 s at that pace, so the limit ends it
    // midway.
    const HttpAgent agent({ .connect = std::chrono::seconds(15), .head = std::chrono::seconds(30), .body = std::chrono::seconds(1) },
        { .ca_file = m_server.ca_file() });
    EXPECT_EQ(check_for_update(agent, m_server.base() + "dribble/latest.json"), CANNOT_REACH);
    // The same file at full speed succeeds, which shows that the time and not the content failed
    // the read above.
    EXPECT_EQ(check_for_update(agent, m_server.base() + "latest.json"), CheckResult(check_result::Latest {}));
}

TEST_F(UpdateCheckOverHttps, OnlyTheSystemsCertificateAuthoritiesAreTrustedByDefault)
{
    serve("latest.json", R"({"version":"0.4.1"})");
    // The test's own authority signed the server's certificate; an agent without the test's hook
    // trusts only the system's store, which does not hold that authority.
    const auto refused = build_http_agent(30).get(
        m_server.base() + "latest.json", {}, [](const HttpHead&) { return BodyChoice::Read; }, [](std::string_view) { return true; });
    ASSERT_FALSE(refused);
    // The agent's own error names the cause, which check_for_update turns into the general
    // sentence expected next.
    EXPECT_NE(refused.error().find("certificate"), std::string::npos) << refused.error();
    EXPECT_EQ(check_for_update(build_http_agent(30), m_server.base() + "latest.json"), CANNOT_REACH);
    // With the test's authority the same file is read, so the refusals came from trust and not
    // from the server.
    EXPECT_EQ(check("latest.json"), CheckResult(check_result::Latest {}));
}
