/*
 * Runs the built command as a separate process and checks its exit status, its printed output and
 * the file it writes. The fixture gives each test its own temporary directory, and run passes the
 * command an output path inside it.
 */
#include "process_helpers.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace mirefold::exporter {
namespace {

using namespace testing;
namespace fs = std::filesystem;

std::string read_all(const fs::path& path)
{
    // Binary mode keeps line ends as they were written. A file that cannot be opened reads as an
    // empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

class ExportCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/mirefold-export-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    ProcessResult run(const std::string& format, const std::string& out)
    {
        return run_process({ MIREFOLD_DEV_BIN, "export", format,
            std::string(MIREFOLD_FIXTURES_DIR) + "/export/small_project.json", (dir_ / out).string() });
    }

    fs::path dir_;
};

TEST_F(ExportCommand, WritesEveryFormatOfTheWholeManuscript)
{
    struct Case {
        const char* format;
        const char* name;
        const char* contains;
    } cases[] = {
        { "txt", "Tides_ A Novel_.txt", "Chapter One\n\nLow tide\n\nThe sea went out at dawn.[n1]\n\nA bad and a good (https://example.com/tides) link." },
        { "md", "Tides_ A Novel_.md", "# Chapter One\n\n## Low tide\n\nThe sea went *out* at dawn\\.[^n1]\n\nA bad and a [good](<https://example.com/tides>) link\\." },
        { "html", "Tides_ A Novel_.html", "<h1>Chapter One</h1><h2>Low tide</h2>" },
        { "print", "Tides_ A Novel_.html", "<article class=\"virtual-page\" data-page=\"1\"><header></header><h1 class=\"page-document-title\">Chapter One</h1>" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        ProcessResult result = run(c.format, std::string("out.") + c.format);
        ASSERT_EQ(result.status, 0);
        // The printed name is the one derived from the title, with ":" and "?" turned into "_",
        // while the file itself is written to the path given to run.
        EXPECT_EQ(result.out, std::string(c.name) + "\n");
        std::string written = read_all(dir_ / (std::string("out.") + c.format));
        EXPECT_NE(written.find(c.contains), std::string::npos) << written;
        EXPECT_EQ(written.find("javascript"), std::string::npos);
    }
    std::string print = read_all(dir_ / "out.print");
    EXPECT_NE(print.find("Epilogue"), std::string::npos);
    std::string html = read_all(dir_ / "out.html");
    // Inside the page header the title keeps the ":" and "?" that the file name had to lose.
    EXPECT_NE(html.find("@page section0{@top-center{content:\"Tides: A Novel? \u2014 Part One\"}"), std::string::npos);
}

TEST_F(ExportCommand, RefusesUnknownFormatsAndBadFiles)
{
    // Status 2 stands for a format the command does not know, 1 for an input file that is not
    // there. Both runs name x as their output, so the last check covers both.
    EXPECT_EQ(run("pdf", "x").status, 2);
    ProcessResult missing = run_process({ MIREFOLD_DEV_BIN, "export", "txt", (dir_ / "none.json").string(),
        (dir_ / "x").string() });
    EXPECT_EQ(missing.status, 1);
    EXPECT_FALSE(fs::exists(dir_ / "x"));
}

}
}
