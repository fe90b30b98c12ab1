/*
 * Runs the continuity command as a developer would and checks its exit status, its output lines
 * and what it does to a memory file. Findings are printed one per line, with a line of counters
 * last. The first case runs the command twice, because the fingerprint printed by the first run is
 * needed to write a memory that the second run can match.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../core/dev_run.hpp"

namespace {

using mirefold::core::testing::lines_of;
using mirefold::core::testing::run_dev;

// The inner single quotes are for the shell, as the path becomes part of a command line and may
// hold spaces.
const std::string PROJECT = "'" MIREFOLD_FIXTURES_DIR "/continuity/eyes_project.json'";

// A file that can't be opened reads as an empty string.
std::string read_all(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ContinuityCommand, PrintsFindingsWithTheirStoredDecisionAndRewritesADamagedMemory)
{
    const auto first = run_dev("continuity " + PROJECT);
    ASSERT_EQ(first.status, 0);
    const auto lines = lines_of(first.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(R"("rule":"attributes","kind":"eye colour","subject":"Mara","title":"Different eye colour records for Mara")"),
              std::string::npos);
    EXPECT_NE(lines[0].find(R"("decision":null,"evidence":[{"ref":"block:b1",)"), std::string::npos);
    EXPECT_TRUE(lines[1].starts_with(R"({"sourcesOffered":6,)"));
    // The fingerprint is the first field of the line, so its 64 characters start right after the
    // prefix.
    const std::string fingerprint = lines[0].substr(std::string(R"({"fingerprint":")").size(), 64);

    const auto dir = std::filesystem::path(::testing::TempDir()) / "continuity-command";
    std::filesystem::create_directories(dir);
    const auto memory = dir / "memory.json";
    // One whole record and one that has nothing but a fingerprint. The stream is a temporary, so
    // the file is flushed and closed at the end of this statement, before the command reads it.
    std::ofstream(memory) << R"({"findings":[{"fingerprint":")" << fingerprint
                          << R"(","title":"t","revision":"r","decision":"dismissed","note":"","evidence":[]},)"
                          << R"({"fingerprint":"broken"}],"aliases":[],"reviews":[],"version":1})";
    const auto second = run_dev("continuity " + PROJECT + " --memory '" + memory.string() + "'");
    ASSERT_EQ(second.status, 0);
    const auto again = lines_of(second.out);
    ASSERT_EQ(again.size(), 2u);
    // The same finding had a null decision in the first run; the stored one now shows, matched by
    // fingerprint.
    EXPECT_NE(again[0].find(R"("decision":"dismissed")"), std::string::npos);
    EXPECT_NE(again[1].find(R"("unreadableMemoryRecords":1})"), std::string::npos);
    const std::string written = read_all(memory);
    // The readable record survives the rewrite and the damaged one is dropped.
    EXPECT_NE(written.find(fingerprint), std::string::npos);
    EXPECT_EQ(written.find("broken"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(ContinuityCommand, UsageAndUnreadableFiles)
{
    // Wrong arguments end with status 2, files that can't be used with status 1.
    EXPECT_EQ(run_dev("continuity").status, 2);
    EXPECT_EQ(run_dev("continuity " + PROJECT + " --memory").status, 2);
    EXPECT_EQ(run_dev("continuity /nonexistent/project.json").status, 1);
    // A memory file that is not JSON is refused and left as it was.
    const auto dir = std::filesystem::path(::testing::TempDir()) / "continuity-usage";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "memory.json") << "{not json";
    EXPECT_EQ(run_dev("continuity " + PROJECT + " --memory '" + (dir / "memory.json").string() + "'").status, 1);
    EXPECT_EQ(read_all(dir / "memory.json"), "{not json");
    std::filesystem::remove_all(dir);
}

}
