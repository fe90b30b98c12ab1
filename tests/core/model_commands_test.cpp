/*
 * Runs the gen-project, load and write commands through run_dev and compares exit status and
 * output text. The first test feeds one generated project through all three commands and follows
 * it round to the same bytes; the second feeds broken input to load and write. Both work on real
 * files in the temp directory and remove them at the end.
 */
#include "core/json_parse.hpp"
#include "core/load.hpp"
#include "dev_run.hpp"
#include "test_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace mirefold::core {
namespace {

using testing::DevRun;
using testing::run_dev;

// The process id keeps test processes that run at the same time off each other's files. The same
// name gives the same path within one process.
std::string temp_path(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / ("mirefold-model-" + std::to_string(::getpid()) + "-" + name)).string();
}

void write_text(const std::string& path, const std::string& text)
{
    // The unnamed stream is destroyed at the end of this statement, so the data is flushed and the
    // file closed before a command reads it.
    std::ofstream(path, std::ios::binary) << text;
}

TEST(ModelCommands, GenerateLoadAndWriteRoundTrip)
{
    const std::string gen = temp_path("gen.json");
    DevRun made = run_dev("gen-project --words 20000 --seed 3 " + gen);
    ASSERT_EQ(made.status, 0) << made.out;
    ASSERT_TRUE(made.out.starts_with("ok "));

    DevRun loaded = run_dev("load " + gen);
    EXPECT_EQ(loaded.status, 0);
    EXPECT_EQ(loaded.out, made.out);

    DevRun written = run_dev("write " + gen);
    ASSERT_EQ(written.status, 0);
    EXPECT_EQ(written.out, testing::read_text(gen));
    const std::string again = temp_path("again.json");
    write_text(again, written.out);
    // Writing what write produced must change nothing, so its output is a fixed point.
    EXPECT_EQ(run_dev("write " + again).out, written.out);

    // The same seed gives the same project; the project holds the promised kinds of content.
    const std::string twin = temp_path("twin.json");
    ASSERT_EQ(run_dev("gen-project --words 20000 --seed 3 " + twin).status, 0);
    EXPECT_EQ(testing::read_text(twin), written.out);
    for (const char* needle : { "\"tag\":\"h2\"", "\"tag\":\"blockquote\"", "data-note-id", "\"versions\":[{", "\"wbId\"", "\"tag\":\"table\"" })
        EXPECT_NE(written.out.find(needle), std::string::npos) << needle;
    for (auto const& path : { gen, again, twin })
        std::filesystem::remove(path);
}

TEST(ModelCommands, ReportErrorsOnOneLine)
{
    const std::string bad = temp_path("bad.json");
    // The 100000 brackets must end in the depth error instead of using up the stack.
    struct Case {
        std::string json;
        std::string out;
    } const cases[] = {
        { "null", "error invalid type: null, expected struct Project\n" },
        { "{\"version\":3.0}", "error invalid type: floating point `3.0`, expected u32\n" },
        { "{\"constructor\":1}", "error unsafe property\n" },
        { std::string(100000, '['), "error nesting deeper than 128 levels\n" },
        { "{", "error parse error at line 1, column 2: syntax error while parsing object key - unexpected end of input; expected string literal\n" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.out);
        write_text(bad, c.json);
        for (const char* command : { "load ", "write " }) {
            DevRun r = run_dev(command + bad);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, c.out);
        }
    }
    DevRun missing = run_dev("load " + temp_path("missing.json"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.out.starts_with("error "));
    std::filesystem::remove(bad);
}

}
}
