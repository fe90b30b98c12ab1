#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>
#include "support/window_script.hpp"
#include "support/window_text.hpp"

namespace fs = std::filesystem;

namespace {

using mirefold::test_support::lower;
using mirefold::test_support::slurp;

// The lines of one summary of the project file that start with the kind ("folder", "ref",
// "board", "card").
std::vector<std::string> lines_of(const fs::path& out, const std::string& step, const std::string& kind)
{
    std::vector<std::string> found;
    std::istringstream in(slurp(out / ("disk-" + step + ".txt")));
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(kind + " "))
            found.push_back(line);
    return found;
}

std::string card_line(const fs::path& out, const std::string& step, const std::string& title)
{
    for (const auto& line : lines_of(out, step, "card"))
        if (line.starts_with("card Cast " + title + " "))
            return line;
    return {};
}

}

// The planning space driven with synthetic input in a virtual display: a folder and a board in it
// made and renamed in the library, three cards added and titled, two connected, one dragged and one
// resized, one copied and pasted, the view zoomed and fitted, the board deleted and the deletion
// undone, then the board renamed to Arabic and a card titled in Japanese. Each step is checked in the project file on disk; the screenshots stay in the build folder.
TEST(OracleBoards, ABoardIsPlannedStepByStepAndEachStepReachesTheDisk)
{
    std::string tmpl = (fs::temp_directory_path() / "mirefold-boards-XXXXXX").string();
    fs::path root = mkdtemp(tmpl.data());
    fs::path out = fs::path(MIREFOLD_ARTEFACTS_DIR) / "boards";
    fs::path script = fs::path(MIREFOLD_CHROME_SCRIPT).parent_path() / "boards_e2e.sh";
    auto run = mirefold::test_support::run_window_script({ .script = script.string(),
        .args = { MIREFOLD_APP_BIN, root.string(), out.string() },
        .out = out });
    ASSERT_EQ(run.exit_code, 0) << run.command;
    EXPECT_EQ(run.problems, "");

    EXPECT_EQ(lines_of(out, "folder", "folder"), std::vector<std::string> { "folder Act One" });
    ASSERT_EQ(lines_of(out, "board", "board").size(), 1u);
    EXPECT_TRUE(lines_of(out, "board", "board")[0].ends_with(" Cast edges 0")) << "the board was renamed";
    ASSERT_EQ(lines_of(out, "board", "ref").size(), 1u);
    EXPECT_TRUE(lines_of(out, "board", "ref")[0].starts_with("ref Act One ")) << "the board lies in the folder";

    EXPECT_EQ(lines_of(out, "cards", "card").size(), 3u);
    for (const char* title : { "Hero", "Villain", "Harbour" })
        EXPECT_FALSE(card_line(out, "cards", title).empty()) << title << " typed over the new card's title";
    EXPECT_TRUE(lines_of(out, "connected", "board")[0].ends_with(" edges 1"));
    EXPECT_NE(card_line(out, "dragged", "Harbour"), card_line(out, "connected", "Harbour")) << "the drag moved the card";
    EXPECT_NE(card_line(out, "stacked", "Hero"), card_line(out, "resized", "Hero")) << "the drag moved Hero";
    std::string resized = card_line(out, "resized", "Harbour");
    EXPECT_FALSE(resized.ends_with(" 240 160")) << resized;
    EXPECT_EQ(lines_of(out, "pasted", "card").size(), 4u);
    EXPECT_TRUE(lines_of(out, "deleted", "board").empty());
    EXPECT_EQ(lines_of(out, "undone", "card").size(), 4u) << "undo brings the deleted board back with its cards";

    struct Shot {
        std::string name;
        std::vector<std::string> shown;
    } shots[] = {
        { "empty", { "Give your ideas a place.", "Create a board" } },
        { "board", { "An empty board." } },
        { "cards", { "3 cards" } },
        { "connected", { "1 connection" } },
        { "zoom-label", { "120%" } },
    };
    for (const auto& shot : shots) {
        std::string text = lower(slurp(out / (shot.name + ".txt")));
        for (const auto& shown : shot.shown)
            EXPECT_NE(text.find(lower(shown)), std::string::npos) << shown << " in " << shot.name << ":\n" << text;
    }

    // A board titled in Arabic and a card in Japanese reach the disk, and the library row, the
    // canvas and the chooser of cards to connect to draw them with no missing glyph.
    const std::string arabic = "خريطة الرحلة", han = "塩の道 第一章";
    auto boards = lines_of(out, "card-script", "board");
    ASSERT_EQ(boards.size(), 1u);
    EXPECT_TRUE(boards[0].find(" " + arabic + " edges") != std::string::npos) << boards[0];
    auto cards = lines_of(out, "card-script", "card");
    EXPECT_TRUE(std::ranges::any_of(cards, [&](const std::string& line) { return line.starts_with("card " + arabic + " " + han + " "); }))
        << slurp(out / "disk-card-script.txt");
    std::string seen = slurp(out / "missing-glyphs.txt");
    struct Shown {
        std::string shot, title;
    };
    for (const Shown& shown : std::vector<Shown> { { "scripts", arabic }, { "scripts", "塩の道" }, { "card-chooser", han } }) {
        SCOPED_TRACE(shown.shot + ": " + shown.title);
        EXPECT_TRUE(mirefold::test_support::has(seen, shown.shot + "\t" + shown.title + "\t0\n")) << seen;
    }
}
