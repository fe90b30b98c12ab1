#include <cstdlib>
#include <filesystem>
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

std::vector<ShotCase> continuity_shot_cases(const std::string& palette)
{
    auto p = [&](std::string name) { return name + "-" + palette; };
    const std::string title = "Death dated before birth for Anna";
    return {
        { p("research"), { "Read-only continuity research", "Quiet continuity checks", "Project memory" }, {} },
        { p("checks-off"), { "Enable quiet checks for this project" }, { "Pause continuity checks" } },
        // Scrolled to the card: the card's own title has gone above the column's top. Its buttons
        // may sit at the column's foot, so they are read once scrolled further.
        { p("card"), { "Review available", title, "Anna was born in 1850", "Anna died in 1849", "To review" }, {} },
        { p("reopened"), { "Dismiss continuity item" }, {} },
        { p("pending"), { "1 possible continuity item to review" }, {} },
        { p("dismissed"), { "Dismissed by you", "Dismiss continuity item" }, { "To review" } },
        { p("none-pending"), { "Read-only continuity research" }, { "possible continuity item" } },
        { p("none-pending-again"), { "Read-only continuity research" }, { "possible continuity item" } },
        { p("dismissed-again"), { "Review available", title, "Dismissed by you", "Anna died in 1849" }, {} },
    };
}

}

// The quiet checks of the research window on a one-finding project, driven with synthetic input in
// a virtual display in both palettes: turned on, shown, counted on the Research button, dismissed,
// and shown dismissed again after a restart with the memory file unchanged. The screenshots stay in
// the build folder.
TEST(OracleContinuity, ChecksTurnOnShowDismissAndSurviveARestartInBothPalettes)
{
    std::string tmpl = (fs::temp_directory_path() / "mirefold-continuity-XXXXXX").string();
    fs::path root = mkdtemp(tmpl.data());
    fs::path out = fs::path(MIREFOLD_ARTEFACTS_DIR) / "continuity";
    auto run = mirefold::test_support::run_window_script({ .script = MIREFOLD_CONTINUITY_SCRIPT,
        .args = { MIREFOLD_APP_BIN, MIREFOLD_DEV_BIN, root.string(), out.string(), MIREFOLD_CONTINUITY_FIXTURE },
        .out = out });
    ASSERT_EQ(run.exit_code, 0) << run.command;
    EXPECT_EQ(run.problems, "");
    for (const char* palette : { "light", "dark" }) {
        mirefold::test_support::expect_shots(out, continuity_shot_cases(palette));
    }
    // Beside a board whose one card is a note titled "Anna", the dates in two chapters still disagree.
    mirefold::test_support::expect_shots(out,
        { { "note-card", { "Review available", "Death dated before birth for Anna", "Anna was born on 1850-03-02", "Anna died in 1849" }, {} } });
    fs::remove_all(root);
}
