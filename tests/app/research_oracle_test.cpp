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

std::vector<ShotCase> research_shot_cases(const std::string& palette)
{
    auto p = [&](std::string name) { return name + "-" + palette; };
    return {
        { p("form"), { "Explore your project", "Scope and analysis", "Quiet continuity checks", "Project memory" }, {} },
        { p("search"), { "Where is \"the inn\" mentioned?", "matched.", "MANUSCRIPT PASSAGE", "The inn was quiet.", "Save source for review" },
            { "Ranking passages by meaning" } },
        { p("refusal"), { "Rewrite this scene about the storm", "This sandbox does not write or rewrite prose" }, {} },
        // The saved source's button is disabled, its text dimmed but drawn in both palettes.
        { p("saved"), { "Source saved for review" }, { "Save source for review" } },
        { p("memory"), { "SOURCE REVIEWS", "To review", "The inn was quiet." }, {} },
    };
}

}

// The research window's question form and results in the real executable, driven with synthetic
// input in a virtual display in both palettes: a word-search answer asked with Enter, a refused
// writing request, and a source saved for review. The screenshots stay in the build folder.
TEST(OracleResearch, QuestionsAnswerAndASourceIsSavedForReviewInBothPalettes)
{
    std::string tmpl = (fs::temp_directory_path() / "mirefold-research-XXXXXX").string();
    fs::path root = mkdtemp(tmpl.data());
    fs::path out = fs::path(MIREFOLD_ARTEFACTS_DIR) / "research";
    fs::path script = fs::path(MIREFOLD_CONTINUITY_SCRIPT).parent_path() / "research_e2e.sh";
    auto run = mirefold::test_support::run_window_script({ .script = script.string(),
        .args = { MIREFOLD_APP_BIN, root.string(), out.string(), MIREFOLD_CONTINUITY_FIXTURE },
        .out = out });
    ASSERT_EQ(run.exit_code, 0) << run.command;
    EXPECT_EQ(run.problems, "");
    for (const char* palette : { "light", "dark" }) {
        mirefold::test_support::expect_shots(out, research_shot_cases(palette));
    }
    // Three questions in a row, each asked with the Ask button right after the answer before it.
    mirefold::test_support::expect_shots(out,
        { { "row-1", { "Count \"Anna\"", "2 occurrences of \u201CAnna\u201D" }, { "Selected analysis" } },
            { "row-2", { "How many words are in Chapter One?", "13 words" }, { "Selected analysis" } },
            { "row-3", { "Write the next paragraph for me", "This sandbox does not write or rewrite prose" }, { "Selected analysis", "Try:" } } });
    fs::remove_all(root);
}
