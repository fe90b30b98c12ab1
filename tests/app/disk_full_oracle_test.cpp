#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include "support/window_script.hpp"
#include "support/window_text.hpp"

namespace fs = std::filesystem;

namespace {

using mirefold::test_support::slurp;

constexpr int DISK_FULL_SKIPPED = 77;
const std::string DISK_FULL_TYPED = "Gulls wheeled over the shingle";

}

// A writer on a full disk in the real window: the failed autosave's sentence shows, the window's
// own Close button leaves the window open with the three choices while the project file still
// lacks the typed words, and "Save a copy elsewhere" writes a copy that imports with them.
TEST(OracleDiskFull, TheCloseButtonAsksAndACopyElsewhereKeepsTheTypedWords)
{
    std::string tmpl = (fs::temp_directory_path() / "mirefold-diskfull-XXXXXX").string();
    fs::path root = mkdtemp(tmpl.data());
    fs::path out = fs::path(MIREFOLD_ARTEFACTS_DIR) / "diskfull";
    fs::path fixture = fs::path(MIREFOLD_FIXTURES_DIR) / "app" / "toolbar_project.json";
    auto run = mirefold::test_support::run_window_script({ .script = MIREFOLD_DISK_FULL_SCRIPT,
        .args = { MIREFOLD_APP_BIN, MIREFOLD_DEV_BIN, root.string(), out.string(), fixture.string(), DISK_FULL_TYPED },
        .out = out });
    if (run.exit_code == DISK_FULL_SKIPPED) {
        fs::remove_all(root);
        GTEST_SKIP() << slurp(out / "skipped");
    }
    ASSERT_EQ(run.exit_code, 0) << run.command;
    EXPECT_EQ(run.problems, "");

    std::string failed = slurp(out / "failed.txt");
    EXPECT_NE(failed.find("Not saved"), std::string::npos) << failed;
    EXPECT_NE(failed.find("No space left on device"), std::string::npos) << failed;
    std::string asking = slurp(out / "asking.txt");
    for (const char* text : { "Save a copy elsewhere", "Keep writing", "Close without saving" })
        EXPECT_NE(asking.find(text), std::string::npos) << text << "\n" << asking;
    // The full disk took none of it: the copy is the only place the words are.
    EXPECT_EQ(slurp(out / "after.json"), slurp(out / "before.json"));
    EXPECT_EQ(slurp(out / "after.json").find(DISK_FULL_TYPED), std::string::npos);

    EXPECT_NE(slurp(out / "copy.json").find("Keepers counted ships until dawn. " + DISK_FULL_TYPED), std::string::npos)
        << slurp(out / "copy.json");
    EXPECT_EQ(slurp(out / "import.txt").rfind("ok ", 0), 0u) << slurp(out / "import.txt");
    EXPECT_EQ(slurp(out / "diskfull.rc"), "0\n");
    fs::remove_all(root);
}
