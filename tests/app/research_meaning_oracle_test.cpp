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

using mirefold::test_support::slurp;
using mirefold::test_support::ShotCase;

// Each newest answer is read alone (NAME-newest), so that the answers below it in the column do not
// count for or against it.
std::vector<ShotCase> meaning_shot_cases(const std::string& palette)
{
    auto p = [&](std::string name) { return name + "-" + palette; };
    auto newest = [&](std::string name) { return name + "-" + palette + "-newest"; };
    return {
        { p("read"), { "Explore your project", "Scope and analysis" }, { "Meaning search is reading", "Meaning search stopped" } },
        { newest("meaning"), { "Where are blue eyes mentioned?", "Ranked 4 passages in", "MANUSCRIPT PASSAGE", "Save source for review" },
            { "matched.", "Ranking passages by meaning" } },
        { newest("search"), { "Where are \"blue eyes\" mentioned?", "Searched", "matched.", "MANUSCRIPT PASSAGE", "Blue eyes were the one." },
            { "Ranked", "Her eyes are blue." } },
        { newest("refusal"), { "Rewrite this scene about the storm", "This sandbox does not write or rewrite prose" },
            { "MANUSCRIPT PASSAGE", "Eyes", "Analysis performed" } },
        { newest("help"), { "What about \"Anna\"?", "Try: where is", "You can also use the analysis selector." }, { "Analysis performed", "Ranked" } },
        { newest("lexical"), { "How many times is \"blue\" used?", "2 occurrences of", "Counts use literal whole words or phrases", "Analysis performed" }, { "Ranked" } },
        { newest("graph"), { "Which characters are on page 1?", "These are recorded links", "recorded connections.", "Analysis performed" }, { "Ranked" } },
        { newest("context"), { "Show the context on page 1", "These are exact source excerpts", "approximate pages in this scope.", "Anna's hair were green.", "Analysis performed" }, { "Ranked" } },
        { newest("thesaurus"), { "Synonyms for \"quiet\"", "Bundled English alternatives are grouped by sense", "Sense: low sound or little activity", "Copy term: hushed" }, { "Ranked" } },
    };
}

}

// The research window with meaning search on, in the real executable driven with synthetic input
// in a virtual display in both palettes: the tiny embedder as the development copy of the passage
// finder, run by the real ONNX Runtime library, reads the project; a question is then ranked by
// meaning in the order the development command prints for it, its quoted form goes to the word
// search, a rewrite request is refused, each other kind of answer is shown once, and the window
// draws nothing while it waits for input. The screenshots stay in the build folder.
TEST(OracleResearch, MeaningSearchRanksPassagesInTheWindowInBothPalettes)
{
    std::string tmpl = (fs::temp_directory_path() / "mirefold-research-meaning-XXXXXX").string();
    fs::path root = mkdtemp(tmpl.data());
    fs::path out = fs::path(MIREFOLD_ARTEFACTS_DIR) / "research-meaning";
    fs::path fixtures = MIREFOLD_FIXTURES_DIR;
    auto run = mirefold::test_support::run_window_script({ .script = MIREFOLD_RESEARCH_MEANING_SCRIPT,
        .args = { MIREFOLD_APP_BIN, MIREFOLD_DEV_BIN, root.string(), out.string(), (fixtures / "meaning" / "project.json").string(), (fixtures / "models").string(), MIREFOLD_ORT_LIBRARY },
        .out = out });
    ASSERT_EQ(run.exit_code, 0) << run.command;
    EXPECT_EQ(run.problems, "");
    for (const char* palette : { "light", "dark" }) {
        mirefold::test_support::expect_shots(out, meaning_shot_cases(palette));
    }
    fs::remove_all(root);
}
