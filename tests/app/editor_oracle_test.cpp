#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include "support/window_script.hpp"
#include "support/window_text.hpp"

namespace fs = std::filesystem;

namespace {

using mirefold::test_support::lower;
using mirefold::test_support::slurp;

const std::string TYPED = "She said \xE2\x80\x9CHello there\xE2\x80\x9D to me.";

}

// A writer's session in the real window under a virtual display: a generated project comes in, its
// second chapter opens from the outline, a toolbar button shows its hover text while the pointer
// rests on it, a sentence with straight quotes is typed at the end of a paragraph, Enter starts a
// paragraph with a word made bold by Ctrl+B, Shift+Left selects a word that Ctrl+X cuts and Ctrl+V
// pastes at the end of the first paragraph. After the autosave the project file holds exactly
// that, with curly quotes and the <strong>, and the save label says so without moving the buttons
// beside it; Ctrl+Z takes the paste out of the file at the next save. Typing follows a click on
// the active tab, and focus mode entered from a split shows the caret. The chapter is then shown
// in A4 page view in both palettes; a chapter with every block kind is shown in both palettes, a
// pointer drag over a word selects it for the typing that replaces it, a click under a short table
// cell types into that cell, and Ctrl+End and Ctrl+Home type at the document's ends; the empty pane
// of a project without documents makes one with "Create a document".
TEST(OracleEditor, TypedTextWithMarksAndClipboardIsSavedAndUndone)
{
    std::string tmpl = (fs::temp_directory_path() / "mirefold-editor-XXXXXX").string();
    fs::path root = mkdtemp(tmpl.data());
    fs::path out = fs::path(MIREFOLD_ARTEFACTS_DIR) / "editor";
    auto run = mirefold::test_support::run_window_script({ .script = MIREFOLD_EDITOR_SCRIPT,
        .args = { MIREFOLD_APP_BIN, MIREFOLD_DEV_BIN, root.string(), out.string() },
        .out = out });
    ASSERT_EQ(run.exit_code, 0) << run.command;
    EXPECT_EQ(run.problems, "");

    std::string saved = slurp(out / "saved.json");
    EXPECT_NE(saved.find(TYPED + " here\""), std::string::npos);
    EXPECT_NE(saved.find("\"html\":\"A <strong>brave</strong> word \""), std::string::npos);
    std::string undone = slurp(out / "undone.json");
    EXPECT_NE(undone.find(TYPED + "\""), std::string::npos);
    EXPECT_EQ(undone.find(TYPED + " here"), std::string::npos);
    EXPECT_NE(undone.find("\"html\":\"A <strong>brave</strong> word \""), std::string::npos);

    std::string typed = lower(slurp(out / "typed.txt"));
    for (const char* shown : { "hello there", "brave word" })
        EXPECT_NE(typed.find(shown), std::string::npos) << shown << " in\n" << typed;
    std::string page_view;
    for (int step = 0; step <= 4; ++step)
        page_view += lower(slurp(out / ("page-light-" + std::to_string(step) + ".txt")));
    EXPECT_NE(page_view.find("approximate"), std::string::npos) << page_view;
    EXPECT_NE(lower(slurp(out / "page-dark-0.txt")).find("chapter"), std::string::npos);

    for (const char* palette : { "light", "dark" }) {
        std::string name = "kinds-" + std::string(palette);
        std::string kinds = lower(slurp(out / (name + ".txt")) + slurp(out / (name + "-low.txt")));
        for (const char* shown : { "harbour", "apples", "seventh step", "quoted", "south", "section", "closing" })
            EXPECT_NE(kinds.find(shown), std::string::npos) << palette << ": " << shown << " in\n" << kinds;
    }
    // The code block's words on its grey ground are read reliably only off the dark screenshot.
    EXPECT_NE(lower(slurp(out / "kinds-dark.txt")).find("code sample"), std::string::npos);
    EXPECT_NE(slurp(out / "kinds-saved.json").find("<td><p>south wind</p></td>"), std::string::npos);

    EXPECT_NE(lower(slurp(out / "empty.txt")).find("room for your next chapter"), std::string::npos);
    std::string created = slurp(out / "created.json");
    EXPECT_NE(created.find("\"type\":\"file\",\"title\":\"Untitled document\""), std::string::npos) << created.substr(0, 2000);
    fs::remove_all(root);
}
