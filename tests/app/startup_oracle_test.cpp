#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include "support/window_script.hpp"
#include "support/window_text.hpp"

namespace fs = std::filesystem;

namespace {

using mirefold::test_support::lower;
using mirefold::test_support::slurp;

}

// The real program in a virtual display with a large project active: the project is shown, the
// first frame comes soon after the start and before the window is mapped, an idle window thread sleeps through ten seconds
// (waking at most once) without drawing, and a termination request still wakes and ends it. A
// second start takes what the first kept and shows the same picture (the script's problems).
TEST(OracleStartup, LargeProjectOpensThenTheWindowSleeps)
{
    std::string tmpl = (fs::temp_directory_path() / "mirefold-startup-XXXXXX").string();
    fs::path root = mkdtemp(tmpl.data());
    fs::path data = root / "data", out = root / "out";
    fs::create_directories(data);
    fs::create_directories(out);
    auto run = mirefold::test_support::run_window_script({ .script = MIREFOLD_STARTUP_SCRIPT,
        .args = { MIREFOLD_APP_BIN, MIREFOLD_DEV_BIN, data.string(), out.string() },
        .out = out });
    ASSERT_EQ(run.exit_code, 0) << run.command;
    EXPECT_EQ(run.problems, "");

    // A bound for a loaded machine and a sanitizer build; the real figure is far below it.
    double first_frame = std::strtod(slurp(out / "first-frame").c_str(), nullptr);
    EXPECT_GT(first_frame, 0.0);
    EXPECT_LT(first_frame, 20.0);
    // The window is never on screen unpainted: it is mapped once its first frame is drawn.
    EXPECT_GE(std::atoi(slurp(out / "ui-lines-when-mapped").c_str()), 1) << "the window was mapped before its first frame";

    // Set after the first frame is on screen, the icon is still the window's once it rests.
    std::string icon = slurp(out / "icon");
    EXPECT_NE(icon.find("Icon ("), std::string::npos) << "the window has no icon: " << icon;

    std::string text = slurp(out / "shown.txt");
    EXPECT_NE(text.find("Mirefold"), std::string::npos) << text;
    EXPECT_EQ(text.find("Projects"), std::string::npos) << "the project did not open: " << text;
    // The opened chapter's prose may say "could not" itself, so only the error page's and the
    // banners' own wording counts.
    for (const char* failure : { "Mirefold could not", "library could not", "Could not save", "Could not read" })
        EXPECT_EQ(text.find(failure), std::string::npos) << failure << " in: " << text;

    std::istringstream idle(slurp(out / "idle"));
    int runs = -1, frames = -1;
    idle >> runs >> frames;
    EXPECT_GE(runs, 0);
    EXPECT_LE(runs, 1) << "the window thread woke while idle";
    EXPECT_EQ(frames, 0) << "frames were drawn while idle";
    EXPECT_EQ(slurp(out / "rc"), "0\n");

    fs::remove_all(root);
}
