/*
 * Runs the mirefold-dev program through the shell and compares its exit code and standard output,
 * byte for byte, with what its search, replace, sanitize, plain and words subcommands should
 * print. Projects are built in memory, written as compact JSON to the temporary directory and
 * passed by path, while html goes in on standard input. File names carry the process id, so test
 * processes running side by side do not overwrite each other's files. Each test removes its
 * project file at the end.
 */
#include "commands_fixture.hpp"
#include "core/json_parse.hpp"
#include "core/json_write.hpp"
#include "dev_run.hpp"
#include "sample_project.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Runs a mirefold-dev subcommand with `input` on stdin and returns its stdout.
std::string run_dev(const std::string& arguments, const std::string& input)
{
    // The name is the same for every call in this process, which works because calls follow one
    // another and each removes its file. Its prefix differs from those of the project files, which
    // are still in use during the call.
    auto path = std::filesystem::temp_directory_path() / ("mirefold-html-" + std::to_string(::getpid()));
    {
        // The temporary stream closes at the end of the statement, so the input is completely on
        // disk before the program starts.
        std::ofstream(path, std::ios::binary) << input;
    }
    auto run = mirefold::core::testing::run_dev(arguments + " < '" + path.string() + "'");
    // An EXPECT, since ASSERT cannot be used in a function that returns a value; the file is also
    // removed after a failure.
    EXPECT_EQ(run.status, 0);
    std::filesystem::remove(path);
    return run.out;
}

std::string write_sample_project()
{
    // The caller removes the file.
    auto path = std::filesystem::temp_directory_path() / ("mirefold-search-" + std::to_string(::getpid()) + ".json");
    std::ofstream(path, std::ios::binary)
        << mirefold::core::to_compact_json(mirefold::core::project_to_json(mirefold::core::testing::sample_project()));
    return path.string();
}

TEST(DevHtmlCommands, SearchPrintsCountThenHits)
{
    std::string path = write_sample_project();
    // Output is the number of hits, then one line per hit with label, tab and text. Line feeds
    // inside the text are printed as a backslash and an n, which keeps a hit on one line; only the
    // final one is real.
    EXPECT_EQ(run_dev("search '" + path + "' harbour", ""),
        "1\nBoards / Plans / Plot / Harbour\tHarbour\\n\\n\n");
    // The text has a capital H, so the lower-case query stops matching once case counts.
    EXPECT_EQ(run_dev("search '" + path + "' harbour --case", ""), "0\n");
    EXPECT_EQ(run_dev("search '" + path + "' was --whole-word", ""),
        "1\nManuscript / Part One / Chapter One \u00b7 Passage 2\tIt was late.\n");
    std::filesystem::remove(path);
}

// The lines wait for the count in memory the command reuses and then in parts of a fixed size: a
// long label makes the lines far outgrow the file they came from, and more than a part.
TEST(DevHtmlCommands, SearchPrintsEveryHitWholeWhenItsLinesOutgrowTheFile)
{
    using namespace mirefold::core;
    using namespace mirefold::core::command_testing;
    // Titles hold at most 1000 characters: a document two folders down makes a label of 3000.
    const std::string title(1000, 'x');
    const std::string label = "Manuscript / " + title + " / " + title + " / " + title;
    // Each label is a little over 3000 bytes, so 800 lines come to more than 2.4 million bytes,
    // while the file stores each of the three titles just once.
    constexpr int PASSAGES = 800;
    std::vector<Block> blocks;
    std::string expected = std::to_string(PASSAGES) + "\n";
    for (int n = 1; n <= PASSAGES; ++n) {
        blocks.push_back(block("b" + std::to_string(n), "the " + std::to_string(n)));
        expected += label + " \u00b7 Passage " + std::to_string(n) + "\tthe " + std::to_string(n) + "\n";
    }
    Project p;
    p.id = "proj";
    p.project_name = "Long title";
    p.created = command_testing::T0;
    p.content_modified = command_testing::T0;
    p.tree = folder("root", "Manuscript", { folder("f1", title, { folder("f2", title, { file("ch1", title, std::move(blocks)) }) }) });
    p.wb_folder_tree = board_folder("wbroot", "Boards", {});
    auto path = std::filesystem::temp_directory_path() / ("mirefold-search-long-" + std::to_string(::getpid()) + ".json");
    const std::string stored = to_compact_json(project_to_json(p));
    std::ofstream(path, std::ios::binary) << stored;
    // Keeps the sizes honest: for a file below 1 MiB the output must exceed 2097152 bytes, so
    // fewer passages or shorter titles would fail here instead of quietly testing less.
    ASSERT_GT(expected.size(), 2 * std::max<std::size_t>(stored.size(), 1 << 20));
    const std::string out = run_dev("search '" + path.string() + "' the", "");
    // Megabytes of lines: the first difference says more than both texts printed whole.
    const auto [differs, _] = std::mismatch(out.begin(), out.end(), expected.begin(), expected.end());
    // When one text is merely the beginning of the other, the mismatch lies at the end of the
    // shorter one. If that is out, substr starts exactly at its size, which is allowed and gives
    // an empty string.
    EXPECT_TRUE(out == expected) << "sizes " << out.size() << " and " << expected.size() << ", first difference at byte "
                                 << (differs - out.begin()) << ": " << out.substr(differs - out.begin(), 80);
    std::filesystem::remove(path);
}

// Three documents: the first has a block the replacement leaves alone, the last never matches.
std::string write_replace_project()
{
    using namespace mirefold::core;
    using namespace mirefold::core::command_testing;
    Project p;
    p.id = "proj";
    p.project_name = "Replace";
    p.created = command_testing::T0;
    p.content_modified = command_testing::T0;
    // Ignoring case, cat occurs once in ch1 and twice in ch2, in Cat and in catalogue. Whole words
    // leave one in each, and matching Cat by case leaves only the one in ch2.
    p.tree = folder("root", "Manuscript",
        { file("ch1", "One", { block("b1", "The <em>cat</em> sat."), block("b2", "No match here.") }),
            file("ch2", "Two", { block("b3", "Cat and catalogue") }), file("ch3", "Three", { block("b4", "dog") }) });
    p.wb_folder_tree = board_folder("wbroot", "Boards", {});
    auto path = std::filesystem::temp_directory_path() / ("mirefold-replace-" + std::to_string(::getpid()) + ".json");
    std::ofstream(path, std::ios::binary) << to_compact_json(project_to_json(p));
    return path.string();
}

TEST(DevHtmlCommands, ReplacePrintsThePlan)
{
    struct Case {
        std::string name;
        std::string arguments;
        std::string out;
    };
    // The first line is the total, here 1 + 2 = 3. Each document with a match follows with its id,
    // its own count and its title, then all of its blocks, matched or not; a document without
    // matches is left out.
    const Case cases[] = {
        { "every document, unchanged blocks listed", "cat dog",
            "3\nfile\tch1\t1\tOne\nblock\tb1\tThe <em>dog</em> sat.\nblock\tb2\tNo match here.\n"
            "file\tch2\t2\tTwo\nblock\tb3\tdog and dogalogue\n" },
        { "whole words", "cat dog --whole-word",
            "2\nfile\tch1\t1\tOne\nblock\tb1\tThe <em>dog</em> sat.\nblock\tb2\tNo match here.\n"
            "file\tch2\t1\tTwo\nblock\tb3\tdog and catalogue\n" },
        { "matching case", "Cat dog --case", "1\nfile\tch2\t1\tTwo\nblock\tb3\tdog and catalogue\n" },
        { "one document", "--scope ch2 cat dog", "2\nfile\tch2\t2\tTwo\nblock\tb3\tdog and dogalogue\n" },
        { "a scope without matches", "cat dog --scope ch3", "0\n" },
        { "no match anywhere", "zebra dog", "0\n" },
        // Real tabs separate the fields, so a tab, a line feed and a backslash in the html are escaped.
        { "a replacement with a line feed, a tab and a backslash", "sat 'a\nb\tc\\d' --scope ch1",
            "1\nfile\tch1\t1\tOne\nblock\tb1\tThe <em>cat</em> a\\nb\\tc\\\\d.\nblock\tb2\tNo match here.\n" },
    };
    // All cases read this one file, so their expected outputs rely on replace printing its plan
    // without writing the project.
    std::string path = write_replace_project();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The arguments go into the shell command as they stand, so a case quotes whatever the
        // shell would otherwise split or interpret.
        auto run = mirefold::core::testing::run_dev("replace '" + path + "' " + c.arguments);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, c.out);
    }
    std::filesystem::remove(path);
}

// Separates two kinds of failure: 2 for a missing replacement or a --scope without its value, 1
// for a project file that does not exist, with nothing on standard output.
TEST(DevHtmlCommands, ReplaceRefusesBadArguments)
{
    std::string path = write_replace_project();
    EXPECT_EQ(mirefold::core::testing::run_dev("replace '" + path + "' cat").status, 2);
    EXPECT_EQ(mirefold::core::testing::run_dev("replace '" + path + "' cat dog --scope").status, 2);
    auto missing = mirefold::core::testing::run_dev("replace '" + path + ".gone' cat dog");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    std::filesystem::remove(path);
}

// The exact comparisons would fail on an added line end. Sanitizing drops the onclick attribute
// and the script together with its content but keeps the entity, whereas plain text decodes it and
// puts a line feed between paragraphs.
TEST(DevHtmlCommands, FilterStdinWithoutAddedNewline)
{
    EXPECT_EQ(run_dev("sanitize", "<p onclick=x>Tom &amp; <b>Jerry</b><script>x</script></p>"),
        "<p>Tom &amp; <b>Jerry</b></p>");
    EXPECT_EQ(run_dev("plain", "<p>Tom &amp; <b>Jerry</b></p><p>two</p>"), "Tom & Jerry\ntwo");
    EXPECT_EQ(run_dev("words", "<p>don't stop</p><p>well-known</p>"), "4");
}

}
