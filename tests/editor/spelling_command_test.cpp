/*
 * Runs the spell command as a process of its own, with words on its standard input, and checks its
 * exit status and its tab-separated output.
 */
#include "../core/dev_run.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using mirefold::core::testing::DevRun;
using mirefold::core::testing::run_dev;

DevRun run_spell(const std::string& language, const std::string& words)
{
    // Suites run in parallel processes, so every run has a file of its own.
    static int runs = 0;
    const auto input = std::filesystem::path(::testing::TempDir())
        / ("spell-" + std::to_string(::getpid()) + "-" + std::to_string(++runs) + ".txt");
    // The temporary stream closes here, so the words are in the file before the shell opens it.
    std::ofstream(input, std::ios::binary) << words;
    auto run = run_dev("spell " + language + " < '" + input.string() + "'");
    std::filesystem::remove(input);
    return run;
}

TEST(SpellingCommand, PrintsOkOrTheSuggestionsOfEachWord)
{
    const auto american = run_spell("en-US", "color\n  10th colour\tqzxqzxqzx");
    EXPECT_EQ(american.status, 0);
    // Any white space separates words, and a word without suggestions gets a hyphen.
    EXPECT_TRUE(american.out.starts_with("color\tok\n10th\tok\ncolour\tcolor")) << american.out;
    EXPECT_TRUE(american.out.ends_with("\nqzxqzxqzx\t-\n")) << american.out;
    const auto british = run_spell("en-GB", "colour color");
    EXPECT_TRUE(british.out.starts_with("colour\tok\ncolor\t")) << british.out;
}

TEST(SpellingCommand, RefusesALanguageWithoutADictionary)
{
    EXPECT_EQ(run_spell("fr-FR", "mot").status, 2);
    // The language must match in case too; the command refuses where spelling_word_list falls back
    // to British.
    EXPECT_EQ(run_spell("en-us", "word").status, 2);
}

}
