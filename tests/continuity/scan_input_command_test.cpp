/*
 * Runs the developer command scan-input as a separate step and checks its exit status and the JSON
 * lines it prints for a fixture project. Expected lines are whole strings, so a change in field
 * order or spacing fails the test too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/dev_run.hpp"

namespace {

using mirefold::core::testing::lines_of;
using mirefold::core::testing::run_dev;

TEST(ScanInputCommand, SourcesSentencesNamesAndSignature)
{
    const auto run = run_dev("scan-input '" MIREFOLD_FIXTURES_DIR "/continuity/scan_project.json'");
    ASSERT_EQ(run.status, 0);
    const auto lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), 22u);
    // The digest is sha256sum of the block's plain text; the signature a short Python FNV-1a over the
    // UTF-16 units of the entries' compact JSON.
    EXPECT_EQ(lines[0], R"({"source":"block:b1","path":"Manuscript / Arrival","group":"manuscript","units":45,)"
                        R"("sentences":2,"afterGap":false,"flashback":false,"unreliable":true,)"
                        R"("digest":"16afe1a8c18aa9d37e14bc28dd7ea774b1c57938e5182c7077ebe5530a36a17b"})");
    // Offsets are half open: the sentence has 30 characters, so it runs from 0 to 30. Its own
    // flashback flag is true although its source's is false.
    EXPECT_EQ(lines[1], R"({"sentence":0,"mode":"unreliable_narration","start":0,"end":30,"quoted":false,)"
                        R"("flashback":true,"text":"Years earlier, Kit had sailed."})");
    EXPECT_EQ(lines[4], R"({"sentence":0,"mode":"character_lie","start":0,"end":13,"quoted":true,"flashback":false,)"
                        R"("text":"I lied,"})");
    EXPECT_TRUE(lines[12].starts_with(R"({"source":"link:e1","path":"Cast / Ada Morrow → Edith Crane","group":"link")"));
    EXPECT_EQ(lines[20], R"({"name":"Kit","source":"author","entity":"c2","ref":{"key":"entity:c2","title":"Ada Morrow",)"
                         R"("entityId":"c2","kind":"character"}})");
    EXPECT_EQ(lines[21], R"({"signature":"17c6dacc","sourcesOffered":6,"sourcesSkipped":0,"totalUnits":159,"cards":2,)"
                         R"("cardsCapped":false,"relationshipsCapped":false})");
}

TEST(ScanInputCommand, UnreadableFileFails)
{
    // An unreadable file needs just a non-zero status, while a missing argument must give exactly
    // 2.
    EXPECT_NE(run_dev("scan-input /nonexistent/project.json").status, 0);
    EXPECT_EQ(run_dev("scan-input").status, 2);
}

}
