#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include "support/window_script.hpp"
#include "support/window_text.hpp"

namespace fs = std::filesystem;

namespace {

using mirefold::test_support::slurp;

const std::string MISSPELT = "Tomorow";
const std::string ADDED = "Zorvath";

// The first spelling the built-in British checker offers for a word, as the developer command
// prints it (the word, a tab, then its spellings separated by tabs).
std::string first_spelling(const std::string& word)
{
    std::string command = "echo " + word + " | " + std::string(MIREFOLD_DEV_BIN) + " spell en-GB";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    auto tab = out.find('\t');
    if (tab == std::string::npos)
        return {};
    auto end = out.find_first_of("\t\n", tab + 1);
    return out.substr(tab + 1, end - tab - 1);
}

int number_in(const fs::path& path)
{
    return std::atoi(slurp(path).c_str());
}

}

// Spelling in the real window under a virtual display: a misspelt word typed into a chapter gets
// its zigzag in the danger colour once the checker answers; the first spelling of its right-click
// menu replaces it in the project file on disk. "Add to dictionary" on another word writes it to
// dictionary.txt and takes its underline away.
TEST(OracleSpelling, UnderlinedWordIsCorrectedFromItsMenuAndAnotherIsAddedToTheDictionary)
{
    std::string corrected = first_spelling(MISSPELT);
    ASSERT_EQ(corrected, "Tomorrow");
    std::string tmpl = (fs::temp_directory_path() / "mirefold-spelling-XXXXXX").string();
    fs::path root = mkdtemp(tmpl.data());
    fs::path out = fs::path(MIREFOLD_ARTEFACTS_DIR) / "spelling";
    auto run = mirefold::test_support::run_window_script({ .script = MIREFOLD_SPELL_SCRIPT,
        .args = { MIREFOLD_APP_BIN, MIREFOLD_DEV_BIN, root.string(), out.string(), MISSPELT, corrected, ADDED },
        .out = out });
    ASSERT_EQ(run.exit_code, 0) << run.command;
    EXPECT_EQ(run.problems, "");

    EXPECT_GT(number_in(out / "typed.red"), 3) << "no underline under " << MISSPELT;
    std::string saved = slurp(out / "saved.json");
    EXPECT_NE(saved.find(corrected + " we leave at dawn, said " + ADDED), std::string::npos);
    EXPECT_EQ(saved.find(MISSPELT + " "), std::string::npos);

    EXPECT_GT(number_in(out / "before-add.red"), 3) << "no underline under " << ADDED;
    EXPECT_EQ(slurp(out / "dictionary.txt"), ADDED + "\n");
    ASSERT_TRUE(fs::exists(out / "added.red")) << "the added word was not read";
    EXPECT_EQ(number_in(out / "added.red"), 0);
    EXPECT_EQ(slurp(out / "spelling.rc"), "0\n");
    fs::remove_all(root);
}
