/*
 * Runs the developer program's `facts` command on a fixture project and pins what it prints, one
 * JSON object per line for each fact, along with its exit status. The first fact is compared
 * whole, which fixes the order of the keys; the second is checked only in the parts where it
 * differs in kind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/dev_run.hpp"

namespace {

using mirefold::core::testing::lines_of;
using mirefold::core::testing::run_dev;

TEST(FactsCommand, FactsInStoringOrderAsCompactJson)
{
    const auto run = run_dev("facts '" MIREFOLD_FIXTURES_DIR "/continuity/facts_project.json'");
    // Both of these checks are fatal, because the lines indexed below exist only if the command
    // succeeded and printed two facts.
    ASSERT_EQ(run.status, 0);
    const auto lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), 2u) << "the unresolved \"Her\" after a sentence naming two people gives nothing";
    // The id's hash is FNV-1a over the UTF-16 units of "block:b1|mother|entity:ilse|Mara's mother was Ilse"
    // and the digest sha256sum of the block's text, both computed outside the program.
    EXPECT_EQ(lines[0],
              R"({"id":"fact:proj-facts:1:8a9cb710","subject":{"key":"entity:mara","title":"Mara","entityId":"mara",)"
              R"("kind":"character"},"attribute":"mother","object":{"key":"entity:ilse","title":"Ilse","entityId":"ilse",)"
              R"("kind":"character"},"group":"parentNames","evidence":{"entity":{"key":"entity:ilse","title":"Ilse",)"
              R"("entityId":"ilse","kind":"character"},"ref":"block:b1","sourceType":"manuscript","location":{"kind":"block",)"
              R"("itemId":"b1","fileId":"ch1"},"sourceDigest":"e47535ab67efb6d0e75b01c0f41f8098ebfb674a0d596ff6dbfb33207b707b83",)"
              R"("excerpt":"Mara's mother was Ilse. Her eyes were grey.","matchedText":"Mara's mother was Ilse",)"
              R"("certainty":"stated","note":""},"context":[],"mode":"present","certainty":"explicit_statement"})");
    // The number after the project id is the fact's place in storing order, here 2, and the hash
    // after it is left open.
    EXPECT_TRUE(lines[1].starts_with(R"({"id":"fact:proj-facts:2:)"));
    EXPECT_NE(lines[1].find(R"("attribute":"birthplace")"), std::string::npos);
    EXPECT_NE(lines[1].find(R"("note":"Reference read as Anna; inspect the linked context."},"context":[{)"),
              std::string::npos);
    // The closing brace ties this match to the fact's own certainty, its last key; the certainty
    // inside the evidence is followed by a note instead.
    EXPECT_NE(lines[1].find(R"("certainty":"inferred"})"), std::string::npos);
}

TEST(FactsCommand, UsageAndMissingFile)
{
    // A missing argument gives status 2, while a path that can't be read gives 1, so callers can
    // tell the two apart.
    EXPECT_EQ(run_dev("facts").status, 2);
    EXPECT_EQ(run_dev("facts /nonexistent/project.json").status, 1);
}

}
