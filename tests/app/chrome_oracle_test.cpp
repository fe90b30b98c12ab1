#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>
#include "support/window_script.hpp"
#include "support/window_text.hpp"

namespace fs = std::filesystem;

namespace {

using mirefold::test_support::lower;
using mirefold::test_support::slurp;

using mirefold::test_support::ShotCase;

std::vector<ShotCase> chrome_shot_cases(const std::string& palette, const std::string& renamed)
{
    auto p = [&](std::string name) { return name + "-" + palette; };
    std::vector<std::string> bar = { "Settings", "Write", "Boards", "Writing space", "Saved on this device", "Search", "Research", "Notes",
        "Links", "Progress", "Export" };
    return {
        { p("projects-page"), { "YOUR SPACE TO CREATE", "A little space. A bigger story.", "New project name", "Create project", "On this device",
              "0 projects", "Your stories will live here.", "Import project as a separate copy", "Private by default. Your writing saves on this device." },
            {} },
        { p("classical"), bar, {} },
        { p("boards"), { "Planning space" }, { "Writing space" } },
        { p("settings"), { "Settings", "Open projects", "Appearance" }, {} },
        { p("settings-closed"), { "Writing space" }, { "Appearance" } },
        { p("projects-dialog"), { "Projects", "Your project library", "1 project", "Currently open", "Import project as a separate copy" }, {} },
        { p("projects-two"), { "2 projects", "Currently open", renamed }, {} },
        { p("reopened"), { renamed, "Writing space" }, {} },
        { p("focus"), { "Leave focus", "Writing space" }, { "Settings", "Search" } },
        { p("focus-left"), { "Settings", "Search", "Writing space" }, { "Leave focus" } },
        { p("narrow-bar"), { "Writing space", "Settings" }, { "Notes", "Links", "Export" } },
        // The sidebar's footer names the space; the command bar's labels are not there.
        { p("mirefold"), { "Write", "Boards", "Writing space", "on this device" }, { "Settings", "Export" } },
        { p("slim"), {}, { "Boards" } },
        { p("full-900"), { "Boards" }, {} },
        // The labels of the buttons, white on the danger colour, do not read reliably; the sentences do.
        { p("delete-copy"), { "Delete this recovery copy?", "This removes only this recovery copy.", "does not prove that you" }, {} },
        { p("delete-copy-closed"), { "Writing space" }, { "Delete this recovery copy?" } },
        { p("delete-item"), { "Delete manuscript item?", "and everything in it?", "You can undo this from the command bar." }, {} },
        { p("delete-item-closed"), { "Writing space" }, { "Delete manuscript item?" } },
        // The research helper is on by default, so the dialog holds the continuity column's two cards.
        { p("research"), { "Read-only continuity research", "Quiet continuity checks", "Project memory" },
            { "Turn on the Research helper in Settings to use continuity research." } },
        { p("research-closed"), { "Writing space" }, { "Read-only continuity research" } },
    };
}

}

// The window chrome driven with synthetic input in a virtual display, in both layouts and both
// palettes: a project is created from the projects page and renamed in the command bar, both found
// on disk; the spaces switch; the settings dialog opens and Escape closes it; a backup file comes in
// through the file dialog; the other project opens from the projects page; the dialogs no control
// opens yet show their texts and Escape closes them; a double click on the title bar's drag area
// maximises the window and another restores it; the window closes with its own Close button in
// each layout. The screenshots stay in the build folder.
TEST(OracleChrome, ProjectsPageBarsDialogsAndWindowButtonsInBothLayouts)
{
    std::string tmpl = (fs::temp_directory_path() / "mirefold-chrome-XXXXXX").string();
    fs::path root = mkdtemp(tmpl.data());
    fs::path out = fs::path(MIREFOLD_ARTEFACTS_DIR) / "chrome";
    auto run = mirefold::test_support::run_window_script({ .script = MIREFOLD_CHROME_SCRIPT,
        .args = { MIREFOLD_APP_BIN, MIREFOLD_DEV_BIN, root.string(), out.string() },
        .out = out });
    ASSERT_EQ(run.exit_code, 0) << run.command;
    EXPECT_EQ(run.problems, "");

    for (const auto& [palette, renamed] : { std::pair { "light", "Fen Road" }, std::pair { "dark", "Reed Bank" } }) {
        mirefold::test_support::expect_shots(out, chrome_shot_cases(palette, renamed));
        for (const char* run : { "classical", "mirefold", "delete-copy", "delete-item", "research" })
            EXPECT_EQ(slurp(out / (std::string(run) + "-" + palette + ".rc")), "0\n") << run << " " << palette;
        // The frames after the double clicks on the title bar: maximised after the first, restored after the second.
        for (const auto& [shot, state] : { std::pair { "title-maximized", "true" }, std::pair { "title-restored", "false" } }) {
            std::string frame = slurp(out / (std::string(shot) + "-" + palette + ".json"));
            EXPECT_NE(frame.find(std::string("\"maximized\": ") + state), std::string::npos) << shot << " " << palette;
        }
    }
    fs::remove_all(root);
}
