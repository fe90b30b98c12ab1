/*
 * Checks how sentences about kinship become hits on two known people, how two hits on the same
 * people become a candidate pair when their relations disagree, and how that pair is worded for a
 * scorer. A hit is directed: its relation says what y is to x, so the reverse reading needs the
 * inverse relation. Genders in the people index decide whom a pronoun can mean and which kinship
 * words fit a person.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storyreaders/relation_reader.hpp"
#include "reader_test_support.hpp"

using namespace mirefold::storyreaders;
using mirefold::models::ScorerPair;
using mirefold::storyreaders::testing::passage;

namespace {

// Alex has no known gender, so he or she blocks a "his" after "Tom and Alex" and can be called
// both brother and daughter.
const PeopleIndex RELATION_PEOPLE = {{"Alex", Gender::unknown}, {"Ann", Gender::female}, {"Bill", Gender::male},
                                     {"Harry", Gender::male},   {"Tom", Gender::male},   {"Jim", Gender::male}};

TEST(RelationReader, EdgeCases)
{
    struct Case {
        const char* text;
        const char* x;  // nullptr: no hit
        const char* y;
        const char* relation;
        const char* kind;
    };
    // "Tom's son Harry" and "Harry was Tom's son" both give Tom as x, Harry as y and child as the
    // relation, whatever the word order. The in-law rows repeat one sentence with different
    // hyphens and dashes, since reading any of them as "brother" would record a false sibling.
    // Harry as a daughter is refused because he is male.
    const Case cases[] = {
        {"Tom's brother Harry came.", "Tom", "Harry", "sibling", "poss"},
        {"Harry, Tom's brother, came.", "Tom", "Harry", "sibling", "appos"},
        {"Harry was Tom's son.", "Tom", "Harry", "child", "copula"},
        {"Harry, the son of Tom, came.", "Tom", "Harry", "child", "the_of"},
        {"Harry, the son of Tom's friend, came.", nullptr, nullptr, nullptr, nullptr},
        {"Tom came in. Harry was his brother.", "Tom", "Harry", "sibling", "carried"},
        {"Tom and Jim came in. Harry was his brother.", nullptr, nullptr, nullptr, nullptr},
        {"Tom and Alex came in. Harry was his brother.", nullptr, nullptr, nullptr, nullptr},
        {"Tom came in. “Yes.” Harry was his brother.", nullptr, nullptr, nullptr, nullptr},
        {"He said “Harry was Tom's son.”", nullptr, nullptr, nullptr, nullptr},
        {"Harry was Tom's brother-in-law.", nullptr, nullptr, nullptr, nullptr},
        {"Harry was Tom's brother‐in‐law.", nullptr, nullptr, nullptr, nullptr},
        {"Harry was Tom's brother‑in‑law.", nullptr, nullptr, nullptr, nullptr},
        {"Harry was Tom's brother–in–law.", nullptr, nullptr, nullptr, nullptr},
        {"Harry was Tom's brother—in—law.", nullptr, nullptr, nullptr, nullptr},
        {"Harry, Tom's brother's son, came.", nullptr, nullptr, nullptr, nullptr},
        {"Tom waved to his brother, Harry, and to Ann.", nullptr, nullptr, nullptr, nullptr},
        {"Tom waved to his brother, Harry.", "Tom", "Harry", "sibling", "pron"},
        {"Tom and cousin Harry came; his brother Bill followed.", nullptr, nullptr, nullptr, nullptr},
        {"Harry was Tom's daughter.", nullptr, nullptr, nullptr, nullptr},
        {"Tom's brotherly Harry came.", nullptr, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto hits = read_relations(passage(c.text), RELATION_PEOPLE);
        if (!c.x) {
            EXPECT_TRUE(hits.empty());
            continue;
        }
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].x, c.x);
        EXPECT_EQ(hits[0].y, c.y);
        EXPECT_EQ(hits[0].relation, c.relation);
        EXPECT_EQ(hits[0].kind, c.kind);
    }
    // Names come from the index alone, so with no people the plainest statement gives nothing.
    EXPECT_TRUE(read_relations(passage("Tom's brother Harry came."), {}).empty());
}

TEST(RelationCandidates, DifferentRelationsOfOnePairOfPeople)
{
    struct Case {
        std::vector<std::string> passages;
        std::size_t pairs;
    };
    // A pair needs two statements that disagree. "Tom's son Harry" and "Tom was Harry's father"
    // state one fact from both ends and give none, while son against brother gives one.
    const Case cases[] = {
        {{"Tom's son Harry came.", "Tom was Harry's father."}, 0},  // the inverse agrees
        {{"Tom's son Harry came.", "Harry, Tom's brother, came."}, 1},
        {{"Ann, Tom's cousin, came.", "Ann was Tom's wife."}, 0},
        {{"Alex, Tom's brother, came.", "Alex was Tom's daughter."}, 0},  // kin genders differ
        {{"Alex, Tom's cousin, came.", "Alex was Tom's daughter."}, 1},
        {{"Tom came in. Harry was his brother.", "Harry was Tom's son."}, 0},  // carried never anchors
    };
    for (const Case& c : cases) {
        const std::vector<ReaderChapter> chapters = {ReaderChapter{c.passages}};
        const auto hits = read_relations(chapters, RELATION_PEOPLE);
        // The failure message prints both passages because these rows carry no name.
        EXPECT_EQ(relation_candidates(hits, 2).size(), c.pairs) << c.passages[0] << " / " << c.passages[1];
    }

    const std::vector<ReaderChapter> three = {
        {{"Tom's son Harry came.", "Harry was Tom's brother.", "Harry was Tom's uncle.", "Harry was Tom's nephew."}}};
    const auto hits = read_relations(three, RELATION_PEOPLE);
    ASSERT_EQ(hits.size(), 4u);
    // Four statements about the same two people could form up to six pairs. With a cap of 2, the
    // two that begin with the first statement remain.
    const std::vector<CandidatePair> expected = {{0, 1}, {0, 2}};
    EXPECT_EQ(relation_candidates(hits, 2), expected);
    // The subject names x before y, in the order of the first hit.
    EXPECT_EQ(relation_pair(three, hits[0], hits[1]),
              (ScorerPair{"Tom and Harry", "relation", "Tom's son Harry came.", "Harry was Tom's brother."}));
    // The result says what the second name is to the first. The hit makes Harry the child of Tom,
    // so asking from Harry to Tom gives the inverse, parent.
    EXPECT_EQ(relation_between(hits[0], "Harry", "Tom"), "parent");
    EXPECT_EQ(relation_between(hits[0], "Tom", "Harry"), "child");
    // Ann is not part of this hit, so there is no answer, not even a default one.
    EXPECT_FALSE(relation_between(hits[0], "Tom", "Ann"));
}

TEST(RelationReader, LabelsAndHelpers)
{
    // An unknown gender gives both words, a known one picks its own.
    EXPECT_EQ(relation_label("spouse", Gender::unknown), "husband or wife");
    EXPECT_EQ(relation_label("auncle", Gender::female), "aunt");
    // An unknown relation still gets a general label, but it has no inverse.
    EXPECT_EQ(relation_label("friend", Gender::male), "relative");
    EXPECT_FALSE(inverse_relation("friend"));
    EXPECT_EQ(inverse_relation("grandchild"), "grandparent");
    // The offset is the byte just after the name. An apostrophe, straight or curly, and an s must
    // follow, and the word must end there: "Tom'sy" and "Tom'" both fail.
    EXPECT_TRUE(possessive_at("Tom's", 3));
    EXPECT_TRUE(possessive_at("Tom’s.", 3));
    EXPECT_FALSE(possessive_at("Tom'sy", 3));
    EXPECT_FALSE(possessive_at("Tom'", 3));
    EXPECT_FALSE(possessive_at("Tom", 3));
}

}
