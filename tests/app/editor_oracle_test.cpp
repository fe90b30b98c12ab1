#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include "support/window_text.hpp"

namespace fs = std::filesystem;

namespace {

using mirefold::test_support::lower;
using mirefold::test_support::slurp;

const std::string TYPED = "She said \xE2\x80\x9CHello there\xE2\x80\x9D to me.";

}

// A writer's session in the real window under a virtual display: a generated project comes in, its
// second chapter opens from the outline, a sentence with straight quotes is typed at the end of a
// paragraph, Enter starts a paragraph with a word made bold by Ctrl+B, Shift+Left selects a word that
// Ctrl+X cuts and Ctrl+V pastes at the end of the first paragraph. After the autosave the project
// file holds exactly that, with curly quotes and the <strong>; Ctrl+Z takes the paste out of the
// file at the next save. The chapter is then shown in A4 page view in both palettes.
TEST(OracleEditor, TypedTextWithMarksAndClipboardIsSavedAndUndone)
{
    std::string tmpl = (fs::temp_directory_path() / "mirefold-editor-XXXXXX").string();
    fs::path root = mkdtemp(tmpl.data());
    fs::path out = fs::path(MIREFOLD_ARTEFACTS_DIR) / "editor";
    fs::remove_all(out);
    fs::create_directories(out);
    std::string command = "xvfb-run -a -n 173 -s '-screen 0 1600x1000x24' bash " + std::string(MIREFOLD_EDITOR_SCRIPT) + " " + MIREFOLD_APP_BIN
        + " " + MIREFOLD_DEV_BIN + " " + root.string() + " " + out.string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_FALSE(fs::exists(out / "problems")) << slurp(out / "problems");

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
    fs::remove_all(root);
}
