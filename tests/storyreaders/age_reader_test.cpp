/*
 * Runs short English passages through the age reader and checks who is given an age, the range in
 * years, and the reason counted when a statement is refused. Most rows hold one sentence that
 * differs from its neighbour in a single feature, so a changed rule shows up as one failing text.
 * Further tests check the recorded phrase and its offsets, the number parser, and the step that
 * takes the hits of several chapters and pairs a person's earlier age with a later, younger one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storyreaders/age_reader.hpp"
#include "reader_test_support.hpp"

using namespace mirefold::storyreaders;
using mirefold::models::ScorerPair;
using mirefold::storyreaders::testing::passage;

namespace {

// Two women, one man and one person of unknown gender are what the pronoun rows rest on: "She"
// after Ann and Eve has two bearers, and after Ann and Kim it may still be either.
const PeopleIndex AGE_PEOPLE = {
    {"Ann", Gender::female}, {"Eve", Gender::female}, {"Kim", Gender::unknown}, {"Tom", Gender::male}};

// The fields depend on the person: with a name, low and high are compared and the reason is
// ignored; with nullptr, the reason is compared and the range is ignored.
struct AgeCase {
    const char* text;
    const char* person;  // nullptr: no hit
    int low;
    int high;
    const char* reason;  // the reason counted when there is no hit
};

TEST(AgeReader, EdgeCases)
{
    // Ranges include both ends. "About" widens a round thirty by 4 to 26-34, but twenty and
    // twenty-five by 2. "Under five" gives 1-4, so "under one" has no year left and is refused as
    // "range". "Well over fifty" gives 51-59, and ninety-nine likewise 100-108, although a plain
    // 120 is not an age. A bare "one" needs "year old". A pronoun needs a single fitting person:
    // Tom and Ann leave Ann for "She", while a "he said" in between makes it unclear.
    const AgeCase cases[] = {
        {"Tom was one.", nullptr, 0, 0, "not_an_age"},
        {"Tom was one year old.", "Tom", 1, 1, nullptr},
        {"Tom was tenacious.", nullptr, 0, 0, "not_an_age"},
        {"Tom was twenty when the war began.", nullptr, 0, 0, "past_after"},
        {"When Tom was twenty, he left.", nullptr, 0, 0, "past_before"},
        {"Ann was younger than Tom, who was twenty.", nullptr, 0, 0, "comparison"},
        {"Tom, twenty, came in.", nullptr, 0, 0, "bare_appos"},
        {"Tom, now twenty, came in.", "Tom", 20, 20, nullptr},
        {"Tom was about thirty.", "Tom", 26, 34, nullptr},
        {"Tom was about twenty-five.", "Tom", 23, 27, nullptr},
        {"Tom was about twenty.", "Tom", 18, 22, nullptr},
        {"Tom was under five.", "Tom", 1, 4, nullptr},
        {"Tom was well over fifty.", "Tom", 51, 59, nullptr},
        {"Tom was twenty odd.", "Tom", 20, 29, nullptr},
        {"Tom was twenty or so.", "Tom", 18, 22, nullptr},
        {"Tom was twenty-six or seven.", "Tom", 26, 27, nullptr},
        {"Tom was six or seven and twenty.", "Tom", 26, 27, nullptr},
        {"Ann was in her teens.", "Ann", 13, 19, nullptr},
        {"Tom was a girl of ten.", nullptr, 0, 0, "noun_gender"},
        {"Tom was a child of ten.", "Tom", 10, 10, nullptr},
        {"Tom was nearly one year old.", nullptr, 0, 0, "range"},
        {"Tom was under one year old.", nullptr, 0, 0, "range"},
        {"Tom was well over ninety-nine.", "Tom", 100, 108, nullptr},
        {"Tom was 120.", nullptr, 0, 0, "not_an_age"},
        {"She was ten.", nullptr, 0, 0, "pron_unclear"},
        {"Ann and Eve came. She was ten.", nullptr, 0, 0, "pron_unclear"},
        {"Ann and Kim came. She was ten.", nullptr, 0, 0, "pron_unclear"},
        {"Ann came. “Hi,” he said. She was ten.", nullptr, 0, 0, "pron_unclear"},
        {"Tom and Ann came. She was ten.", "Ann", 10, 10, nullptr},
        {"He saw the ten-year-old boy Tom.", "Tom", 10, 10, nullptr},
    };
    for (const AgeCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Created anew for each row, so the count of 1 below belongs to this text alone and also
        // shows that the refusal was not counted twice.
        ReasonCounts reasons;
        const auto hits = read_ages(passage(c.text), AGE_PEOPLE, &reasons);
        if (!c.person) {
            EXPECT_TRUE(hits.empty());
            EXPECT_EQ(reasons[c.reason], 1u);
            continue;
        }
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].person, c.person);
        EXPECT_EQ(hits[0].low, c.low);
        EXPECT_EQ(hits[0].high, c.high);
    }
}

TEST(AgeReader, HitRecordsThePhraseAndTheEarlierPatternWins)
{
    // The leading sentence moves the phrase away from the start: it begins at 26 and ends at 40 in
    // the passage. Offsets counted from the start of the second sentence would give 15 and fail
    // the substring check.
    const std::string text = "It rained. Ann was in her early twenties.";
    const auto hits = read_ages(passage(text), AGE_PEOPLE);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].text, "early twenties");
    EXPECT_EQ(text.substr(hits[0].start, hits[0].end - hits[0].start), "early twenties");
    EXPECT_EQ(hits[0].low, 20);
    EXPECT_EQ(hits[0].high, 23);
    EXPECT_EQ(hits[0].kind, "copula");

    // The word "aged" makes the apposition count, where plain "Tom, twenty, came in." is refused,
    // and the statement must yield one hit, not one per pattern that could match.
    const auto once = read_ages(passage("Tom, aged twenty, came."), AGE_PEOPLE);
    ASSERT_EQ(once.size(), 1u);
    EXPECT_EQ(once[0].kind, "appos");

    // Without known people nothing is reported, neither for the name nor for the pronoun.
    EXPECT_TRUE(read_ages(passage("Tom was twenty. He was ten."), {}).empty());
}

TEST(AgeReader, NumberWords)
{
    EXPECT_EQ(parse_age_number("twenty-six"), 26);
    EXPECT_EQ(parse_age_number("six and twenty"), 26);
    EXPECT_EQ(parse_age_number("Forty"), 40);
    EXPECT_EQ(parse_age_number("17"), 17);
    // Zero is the answer for text that is no usable number: digits too large for a 32-bit int must
    // not wrap round to some age, and empty text gives the same.
    EXPECT_EQ(parse_age_number("99999999999"), 0);
    EXPECT_EQ(parse_age_number(""), 0);
    EXPECT_FALSE(number_word_value("hundred"));
}

TEST(AgeCandidates, YoungerLaterStatementsPerPersonUpToTheCap)
{
    // The hits come in reading order: 0, 1 and 2 are Tom's forty, thirty and twenty, 3 and 4 are
    // Ann's nine and eight. Thirty then twenty would also qualify as {1, 2}, but Tom's cap of 2 is
    // used up by then; Ann has her own count.
    const std::vector<ReaderChapter> chapters = {
        {{"Tom was forty."}}, {{"Tom was thirty."}}, {{"Tom was twenty. Ann was nine."}}, {{"Ann was eight."}}};
    const auto hits = read_ages(chapters, AGE_PEOPLE);
    ASSERT_EQ(hits.size(), 5u);
    const auto pairs = age_candidates(hits, 2);
    const std::vector<CandidatePair> expected = {{0, 1}, {0, 2}, {3, 4}};
    EXPECT_EQ(pairs, expected);
    const ScorerPair pair = age_pair(chapters, hits[0], hits[1]);
    EXPECT_EQ(pair, (ScorerPair{"Tom", "age", "Tom was forty.", "Tom was thirty."}));
    // That passage holds two sentences, so this shows that the span covers the sentence of the hit
    // and not the whole passage.
    EXPECT_EQ(age_hit_span(chapters, hits[3]), "Ann was nine.");
}

}
