#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include "support/window_script.hpp"
#include "support/window_text.hpp"

namespace fs = std::filesystem;

// At the least size the window allows, and at 1024 x 700, in both layouts, every control of the
// chrome (the title bar, the command bar, the rail, the tab strip, the pane's header band and the
// status bar) stands whole and apart from the others, and no text there runs onto a control; every
// control of the block format menu, the rail's scrolled into view, is clicked and changes the
// paragraph as it says; 200-character titles are cut with an ellipsis inside their own space on
// the projects page and in the Outliner; and in the planning space at both sizes, a card popover
// taller than the window scrolls under the wheel to its last controls, whose Width field reaches
// the disk, and the boards library scrolls to its last row of fourteen, which opens its board: the
// window script reads the frame on screen from the program's own log of its items. The
// screenshots stay in the build folder.
TEST(OracleSmallWindow, ChromeControlsStayApartAtTheLeastWindowSize)
{
    std::string tmpl = (fs::temp_directory_path() / "mirefold-small-window-XXXXXX").string();
    fs::path root = mkdtemp(tmpl.data());
    fs::path out = fs::path(MIREFOLD_ARTEFACTS_DIR) / "small-window";
    fs::path fixture = fs::path(MIREFOLD_FIXTURES_DIR) / "app" / "toolbar_project.json";
    auto run = mirefold::test_support::run_window_script({ .script = MIREFOLD_SMALL_WINDOW_SCRIPT,
        .args = { MIREFOLD_APP_BIN, MIREFOLD_DEV_BIN, root.string(), out.string(), fixture.string() },
        .out = out });
    ASSERT_EQ(run.exit_code, 0) << run.command;
    EXPECT_EQ(run.problems, "");
    for (const char* shot : { "classical-760x520", "classical-1024x700", "mirefold-760x520", "mirefold-1024x700", "long-outline", "long-projects-two" })
        EXPECT_TRUE(fs::exists(out / (std::string(shot) + ".json"))) << shot;
    for (const char* layout : { "classical", "mirefold" })
        for (const char* size : { "760x520", "1024x700" })
            for (const char* step : { "popover-end", "opened" }) {
                std::string shot = std::string(layout) + "-boards-" + size + "-" + step;
                EXPECT_TRUE(fs::exists(out / (shot + ".json"))) << shot;
            }
    fs::remove_all(root);
}
