#include "../update/signing.hpp"
#include "support/loopback_https.hpp"
#include "support/window_script.hpp"
#include "support/window_text.hpp"

#include "platform/fs.hpp"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace mirefold;
using mirefold::test_support::lower;
using mirefold::test_support::slurp;

namespace {

bool have(const char* program) { return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0; }

// The browser writes the earlier edition's profile into the data folder, where the program looks
// for it; the marker files say the start-up import already ran, so only the page's button brings
// the projects over.
::testing::AssertionResult make_profile(const fs::path& data)
{
    fs::path fixtures = fs::path(MIREFOLD_FIXTURES_DIR) / "store" / "browser-profile";
    std::string command = "/usr/bin/python3 '" + (fixtures / "write_profile.py").string() + "' '" + (fixtures / "page.html").string()
        + "' '" + (data / "EBWebView").string() + "' > /dev/null";
    if (std::system(command.c_str()) != 0)
        return ::testing::AssertionFailure() << command;
    fs::create_directories(data / "library");
    for (const char* marker : { "previous-version-imported", "previous-research-imported", "previous-reviews-imported" })
        if (!platform::write_file_synced(data / "library" / marker, "2026-01-01T00:00:00Z"))
            return ::testing::AssertionFailure() << "cannot write " << marker;
    return ::testing::AssertionSuccess();
}

}

// The settings page in both palettes; the on-demand bring-over of a real browser profile pressed
// twice; and the update row through the check, the download's progress and the hand-over to a
// signed stub installer served by the loopback server, after which the program ends with code 0.
TEST(OracleSettings, PageBringOverAndUpdateHandOver)
{
    // Without the hooks the program asks the real web site, and the update steps could only time
    // out; a plain build has them off, and scripts/test's build has them on.
    if (!MIREFOLD_APP_HAS_UPDATE_TEST_HOOKS)
        GTEST_SKIP() << "the program was built without the update test hooks, so it cannot reach this test's update server: "
                        "configure the build with -DMIREFOLD_UPDATE_TEST_HOOKS=ON (scripts/build test does)";
    if (!have("chromium") || !test_support::LoopbackHttps::available())
        GTEST_SKIP() << "chromium, python3 or openssl missing";
    std::string tmpl = (fs::temp_directory_path() / "mirefold-settings-XXXXXX").string();
    fs::path root = mkdtemp(tmpl.data());
    fs::path out = fs::path(MIREFOLD_ARTEFACTS_DIR) / "settings";
    ASSERT_TRUE(make_profile(root / "light"));

    test_support::LoopbackHttps server(root / "https");
    ASSERT_TRUE(server.start());
    update::signing::SigningKey key;
    // The stub, padded so that its download takes a few seconds at the server's slow pace.
    std::string installer = slurp(MIREFOLD_UPDATE_STUB_BIN);
    ASSERT_TRUE(installer.starts_with("\x7f" "ELF"));
    installer.append(12 * 1048576 - installer.size() % 1048576, '\0');
    ASSERT_TRUE(platform::write_file_synced(server.served() / "installer", installer));
    const std::string manifest = R"({"version":"0.5.0","notes":"Faster saves.","platforms":{"linux-x86_64":{"signature":")"
        + key.signature_text(installer, "version:0.5.0") + R"(","url":")" + server.base() + R"(slow/installer"}}})";
    ASSERT_TRUE(platform::write_file_synced(server.served() / "latest.json", manifest));

    fs::path stub_out = root / "stub-arguments";
    auto run = mirefold::test_support::run_window_script({ .script = MIREFOLD_SETTINGS_SCRIPT,
        .args = { MIREFOLD_APP_BIN, root.string(), out.string(), server.base() + "latest.json", key.public_key_text(), server.ca_file().string(), stub_out.string() },
        .out = out });
    ASSERT_EQ(run.exit_code, 0) << run.command;
    EXPECT_EQ(run.problems, "");

    struct Shot {
        std::string name;
        std::vector<std::string> shown;
    };
    const Shot shots[] = {
        { "top-light", { "Settings", "Appearance", "Light", "UI layout", "Smart typography", "Spellcheck", "English" } },
        { "end-light", { "Your data", "Library folder", "Bring over projects from the previous version", "About", "Mirefold 0.4.1",
                           "Open-source licenses", "Updates", "only goes online when you", "Check for updates",
                           "Restore default settings" } },
        { "bring-first", { "Brought 1 project over from the previous version." } },
        { "bring-second", { "No new projects to bring over; everything is already here." } },
        { "update-available", { "is available (you have", "Update and restart", "Faster saves." } },
        { "update-downloading", { "Downloading", "Updating" } },
        { "top-dark", { "Appearance", "Top bars, or a full-height page", "Curly quotes and dashes" } },
        { "end-dark", { "Library folder", "Check for updates", "Restore default settings" } },
    };
    for (const auto& shot : shots) {
        SCOPED_TRACE(shot.name);
        std::string text = lower(slurp(out / (shot.name + ".txt")));
        for (const auto& shown : shot.shown)
            EXPECT_NE(text.find(lower(shown)), std::string::npos) << shown << " in\n" << text;
    }
    // The on-demand run brought the one readable project in once.
    std::size_t projects = 0;
    for (const auto& entry : fs::directory_iterator(root / "light" / "library" / "projects"))
        projects += entry.path().extension() == ".json";
    EXPECT_EQ(projects, 1u);
    EXPECT_EQ(slurp(stub_out), "/P\n/UPDATE\n/R\n/ARGS\n");
    EXPECT_EQ(slurp(out / "exit-code"), "0\n");
    fs::remove_all(root);
}
