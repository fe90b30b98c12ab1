#include "core/json_parse.hpp"
#include "core/json_write.hpp"
#include "dev_run.hpp"
#include "sample_project.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Runs a mirefold-dev subcommand with `input` on stdin and returns its stdout.
std::string run_dev(const std::string& arguments, const std::string& input)
{
    auto path = std::filesystem::temp_directory_path() / ("mirefold-html-" + std::to_string(::getpid()));
    {
        std::ofstream(path, std::ios::binary) << input;
    }
    auto run = mirefold::core::testing::run_dev(arguments + " < '" + path.string() + "'");
    EXPECT_EQ(run.status, 0);
    std::filesystem::remove(path);
    return run.out;
}

std::string write_sample_project()
{
    auto path = std::filesystem::temp_directory_path() / ("mirefold-search-" + std::to_string(::getpid()) + ".json");
    std::ofstream(path, std::ios::binary)
        << mirefold::core::to_compact_json(mirefold::core::project_to_json(mirefold::core::testing::sample_project()));
    return path.string();
}

TEST(DevHtmlCommands, SearchPrintsCountThenHits)
{
    std::string path = write_sample_project();
    EXPECT_EQ(run_dev("search '" + path + "' harbour", ""),
        "1\nBoards / Plans / Plot / Harbour\tHarbour\\n\\n\n");
    EXPECT_EQ(run_dev("search '" + path + "' harbour --case", ""), "0\n");
    EXPECT_EQ(run_dev("search '" + path + "' was --whole-word", ""),
        "1\nManuscript / Part One / Chapter One \u00b7 Passage 2\tIt was late.\n");
    std::filesystem::remove(path);
}

TEST(DevHtmlCommands, FilterStdinWithoutAddedNewline)
{
    EXPECT_EQ(run_dev("sanitize", "<p onclick=x>Tom &amp; <b>Jerry</b><script>x</script></p>"),
        "<p>Tom &amp; <b>Jerry</b></p>");
    EXPECT_EQ(run_dev("plain", "<p>Tom &amp; <b>Jerry</b></p><p>two</p>"), "Tom & Jerry\ntwo");
    EXPECT_EQ(run_dev("words", "<p>don't stop</p><p>well-known</p>"), "4");
}

}
