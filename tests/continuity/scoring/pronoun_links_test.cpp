/*
 * Checks the steps that tie a pronoun to a named person. A passage is first turned into a mention
 * with candidate names and marked texts, mentions are then flattened into scorer pairs, and the
 * scores finally choose at most one name per mention. Candidates, texts and scores are matched by
 * position, so their order has to stay the same through all three steps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "continuity/scoring/pronoun_links.hpp"

using namespace mirefold;
using namespace mirefold::continuity;

namespace {

// The number is the pronoun's offset in the passage: "Then " takes five characters, so "she"
// starts at 5. Without a person named before it there is no mention at all, as when Mara appears
// only after the pronoun. Capitalised words such as "The" and "Then" do not count as people.
TEST(PronounLinks, CandidatesAreThePeopleNamedBeforeThePronoun)
{
    EXPECT_FALSE(link_passage_pronouns("", "She smiled.", 0, "She", Fact{}));
    EXPECT_FALSE(link_passage_pronouns("The rain fell.", "Then she smiled at Mara.", 5, "she", Fact{}));

    Fact fact;
    fact.attribute = "hair colour";
    const auto mention =
        link_passage_pronouns("Mara met Ilse at the gate.", "Then she laughed.", 5, "she", fact);
    ASSERT_TRUE(mention);
    EXPECT_EQ(mention->fact, fact);
    EXPECT_EQ(mention->pronoun, "she");
    EXPECT_EQ(mention->candidate_names, (std::vector<std::string>{"Ilse", "Mara"}));
    // One text pair per candidate, in the same order as the names. Each marks a single candidate,
    // so the scorer is asked about one person at a time.
    const std::vector<LinkerTexts> want{
        {"Mara met [[Ilse]] at the gate.", "Then «she» laughed."},
        {"[[Mara]] met Ilse at the gate.", "Then «she» laughed."},
    };
    EXPECT_EQ(mention->texts, want);

    // A name in the passage part is marked in the window, and the earlier context stays unmarked.
    const auto in_passage = link_passage_pronouns("  ", "Anna came in and she sat.", 17, "she", fact);
    ASSERT_TRUE(in_passage);
    EXPECT_EQ(in_passage->texts, (std::vector<LinkerTexts>{{"…", "[[Anna]] came in and «she» sat."}}));
}

// Sizes the texts to match the names but leaves them empty, as the choice depends on names, scores
// and genders.
PronounMention mention_of(std::string pronoun, std::vector<std::string> names)
{
    PronounMention m;
    m.pronoun = std::move(pronoun);
    m.candidate_names = std::move(names);
    m.texts.resize(m.candidate_names.size());
    return m;
}

// The best score among the allowed candidates wins if it reaches the threshold. In the first case
// Tom's 0.9 is ruled out for "SHE", so Anna links with 0.6. A mention with no winner adds no link.
TEST(PronounLinks, AntecedentChoice)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<PronounMention> mentions;
        // One flat list for all mentions, used up candidate by candidate. With two names each,
        // {0.1, 0.8, 0.9, 0.2} gives the first two to Anna and Mara and the rest to Tom and Karl.
        std::vector<float> refers;
        float threshold;
        storyreaders::LinkerGenders genders;
        // Chosen name per linked mention, in order.
        std::vector<std::string> linked;
    };
    const Case cases[] = {
        {"a feminine pronoun passes over a known man", {mention_of("SHE", {"Tom", "Anna"})}, {0.9F, 0.6F}, 0.5F,
         {{"Tom", false}}, {"Anna"}},
        {"a masculine pronoun takes him", {mention_of("him", {"Tom", "Anna"})}, {0.9F, 0.6F}, 0.5F, {{"Tom", false}},
         {"Tom"}},
        {"an empty map lets everyone through", {mention_of("she", {"Tom", "Anna"})}, {0.9F, 0.6F}, 0.5F, {}, {"Tom"}},
        {"equal scores keep the first", {mention_of("she", {"Anna", "Mara"})}, {0.7F, 0.7F}, 0.5F, {}, {"Anna"}},
        {"a score equal to the threshold links", {mention_of("she", {"Anna"})}, {0.5F}, 0.5F, {}, {"Anna"}},
        {"a score just below does not", {mention_of("she", {"Anna"})}, {std::nextafter(0.5F, 0.0F)}, 0.5F, {}, {}},
        {"missing scores count 0", {mention_of("she", {"Anna", "Mara"})}, {}, 0.0F, {}, {"Anna"}},
        {"missing scores fail a positive threshold", {mention_of("she", {"Anna", "Mara"})}, {}, 0.1F, {}, {}},
        {"scores run on across mentions", {mention_of("she", {"Anna", "Mara"}), mention_of("he", {"Tom", "Karl"})},
         {0.1F, 0.8F, 0.9F, 0.2F}, 0.5F, {}, {"Mara", "Tom"}},
        {"not a number never passes", {mention_of("she", {"Anna"})}, {nan}, 0.0F, {}, {}},
        {"not a number never replaces", {mention_of("she", {"Anna", "Mara"})}, {0.6F, nan}, 0.5F, {}, {"Anna"}},
    };
    for (const Case& c : cases) {
        PairScores scores;
        scores.threshold = c.threshold;
        // The score for "refers to this person" is the first value of the triple; the other two
        // are zero and play no part in the expected choices.
        for (float r : c.refers)
            scores.scores.push_back({r, 0.0F, 0.0F});
        std::vector<std::string> got;
        for (const PronounLink& link : choose_pronoun_antecedents(c.mentions, scores, c.genders))
            got.push_back(link.name);
        EXPECT_EQ(got, c.linked) << c.what;
    }
}

TEST(PronounLinks, OnePairPerCandidateWithTexts)
{
    PronounMention m = mention_of("she", {"Anna", "Mara", "Ilse"});
    // Three names but only two texts, so Ilse gets no pair instead of one with empty excerpts.
    m.texts = {{"a1", "b1"}, {"a2", "b2"}};
    const std::vector<models::ScorerPair> want{{"Anna", "she", "a1", "b1"}, {"Mara", "she", "a2", "b2"}};
    EXPECT_EQ(build_link_pairs({m}), want);
}

}
