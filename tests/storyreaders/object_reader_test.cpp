/*
 * Tests the reader that finds statements of a named person losing or using a thing. read_objects
 * takes a passage and the people index and returns hits; through an optional pointer it also
 * counts why a candidate was refused. The main table runs sentences through it one at a time and
 * checks either the single hit or the refusal reason. The other tests cover the order of hits and
 * the helpers that select names and build tags.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storyreaders/object_reader.hpp"
#include "reader_test_support.hpp"

using namespace mirefold::storyreaders;
using mirefold::storyreaders::testing::passage;

namespace {

// Pip has unknown gender on purpose: the same sentence that gives a hit for Tom gives none for
// Pip.
const PeopleIndex OBJECT_PEOPLE = {
    {"Anna", Gender::female}, {"Jack", Gender::male}, {"Pip", Gender::unknown}, {"Tom", Gender::male}};

// One sentence with its expected outcome. With a kind set, exactly one hit must come back; without
// one, no hit may come back, and the reason is then checked if given.
struct ObjectCase {
    const char* text;
    const char* kind;  // nullptr: no hit
    const char* thing;
    char32_t code;  // 0 for a use
    const char* reason;
};

TEST(ObjectReader, Statements)
{
    // Many rows differ from a neighbour by one detail. "Once more" opens a main clause, but "Once"
    // alone makes it subordinate; "old gold" is accepted before the noun, but "new" and "spare"
    // are refused. "He" and "His" resolve to Tom when he is the one man named before, but are
    // unclear after both Tom and Jack, or after nobody. Negation, direct speech and Pip give no
    // hit, and no reason is expected for them.
    const ObjectCase cases[] = {
        {"Tom lost his watch.", "act", "watch", U'L', nullptr},
        {"Tom had quickly lost his old gold watch.", "act", "watch", U'L', nullptr},
        {"Tom had not lost his watch.", nullptr, nullptr, 0, nullptr},
        {"Tom lost his watch chain.", nullptr, nullptr, 0, "compound"},
        {"Tom lost his watch-key.", nullptr, nullptr, 0, "compound"},
        {"Tom lost his watch's key.", nullptr, nullptr, 0, "compound"},
        {"Tom lost his rings.", nullptr, nullptr, 0, "compound"},
        {"Tom lost his new watch.", nullptr, nullptr, 0, "adjective"},
        {"Tom lost his spare sword.", nullptr, nullptr, 0, "adjective"},
        {"When Tom lost his watch, he wept.", nullptr, nullptr, 0, "subordinate"},
        {"They said that Tom lost his watch.", nullptr, nullptr, 0, "subordinate"},
        {"Once more Tom lost his watch.", "act", "watch", U'L', nullptr},
        {"Once Tom lost his watch.", nullptr, nullptr, 0, "subordinate"},
        {"Tom lost her watch.", nullptr, nullptr, 0, "not_own"},
        {"Tom threw his sword into the river.", "into", "sword", U'T', nullptr},
        {"Tom threw away his sword.", "act", "sword", U'G', nullptr},
        {"Tom threw his sword away.", "away", "sword", U'G', nullptr},
        {"Tom was robbed of his purse.", "robbed", "purse", U'S', nullptr},
        {"Tom's watch was pawned.", "pass", "watch", U'P', nullptr},
        {"Tom sold his watch.", "act", "watch", U'D', nullptr},
        {"Tom smashed his violin.", "act", "violin", U'B', nullptr},
        {"Tom gave away his ring.", "act", "ring", U'G', nullptr},
        {"Tom struck the table with his cane.", "with", "cane", 0, nullptr},
        {"Tom toyed with his cane.", nullptr, nullptr, 0, "with_gap"},
        {"Tom walked away with his cane.", nullptr, nullptr, 0, "with_gap"},
        {"Tom parted with his sword.", "act", "sword", U'G', nullptr},
        {"Tom came in. He wound his watch.", "pron_use", "watch", 0, nullptr},
        {"Tom met Jack. He wound his watch.", nullptr, nullptr, 0, "pron_unclear"},
        {"He wound his watch.", nullptr, nullptr, 0, "pron_unclear"},
        {"Tom came in. His watch was stolen.", "pron_pass", "watch", U'S', nullptr},
        {"Anna drew out her fan.", "use", "fan", 0, nullptr},
        {"Pip lost his watch.", nullptr, nullptr, 0, nullptr},
        {"“Tom lost his watch,” she said.", nullptr, nullptr, 0, nullptr},
    };
    for (const ObjectCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Fresh for each case, so counts from an earlier sentence cannot satisfy the check below.
        ReasonCounts reasons;
        const auto hits = read_objects(passage(c.text), OBJECT_PEOPLE, &reasons);
        if (!c.kind) {
            EXPECT_TRUE(hits.empty());
            if (c.reason) {
                EXPECT_EQ(reasons[c.reason], 1u);
            }
            continue;
        }
        // Has to stop the test when the count is wrong, because hits[0] is read next.
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].kind, c.kind);
        EXPECT_EQ(hits[0].thing, c.thing);
        EXPECT_EQ(hits[0].role, c.code ? "gone" : "use");
        EXPECT_EQ(hits[0].loss_code, c.code ? std::optional<char32_t>(c.code) : std::nullopt);
        const std::string text = c.text;
        // A hit starts at the noun, not at the person or the verb: in "Tom threw his sword into
        // the river." it spans 14 to 19.
        EXPECT_EQ(hits[0].start, text.rfind(c.thing));
        EXPECT_EQ(hits[0].noun_end, hits[0].start + std::string(c.thing).size());
    }
}

TEST(ObjectReader, HitsInNounOrderWithinASentence)
{
    // The use pattern finds the cane after the act pattern has read the watch; the cane comes first.
    const std::string text = "Tom raised his cane and Tom lost his watch.";
    const auto hits = read_objects(passage(text), OBJECT_PEOPLE);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].thing, "cane");
    EXPECT_EQ(hits[1].thing, "watch");
    // Sentence offsets cover the whole sentence, not the clause around the noun.
    EXPECT_EQ(hits[0].sentence_start, 0u);
    EXPECT_EQ(hits[0].sentence_end, text.size());
}

TEST(ObjectReader, NamesAndTags)
{
    const PeopleIndex people = {{"Anna", Gender::female},  {"Jean-Luc", Gender::male}, {"McAdam", Gender::male},
                                {"Pip", Gender::unknown}, {"Tom", Gender::male},      {"Zoë", Gender::female}};
    // A hyphen, a capital inside the word, a letter outside A to Z or an unknown gender each keep
    // a name out, which leaves two of the six.
    EXPECT_EQ(gendered_simple_names(people), (std::vector<std::string_view>{"Anna", "Tom"}));
    EXPECT_EQ(pronoun_tag("act"), "pron_act");
    EXPECT_EQ(pronoun_tag("robbed"), "pron_robbed");
    // The tag is not always the kind with a prefix: "pass" becomes "pron_with".
    EXPECT_EQ(pronoun_tag("pass"), "pron_with");
    // Edge case where the index holds nobody of known gender, so no name is left to look for.
    EXPECT_TRUE(read_objects(passage("Pip lost his watch."), {{"Pip", Gender::unknown}}).empty());
}

}
