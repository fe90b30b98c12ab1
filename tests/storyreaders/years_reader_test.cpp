/*
 * Follows statements of elapsed years from text to finished pair. read_years turns passages into
 * hits with a lowest and a highest number of years, or tallies why it refused them.
 * year_candidates takes these hits together with the ages from read_ages and keeps two ages of a
 * person that do not fit the years stated between them; year_pair words such a find. The number
 * parser and formatter are checked at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storyreaders/years_reader.hpp"

using namespace mirefold::storyreaders;
using mirefold::models::ScorerPair;

namespace {

TEST(YearsReader, Statements)
{
    struct Case {
        const char* text;
        const char* kind;  // nullptr: no hit
        // Both ends are included, and a single number fills both: "Ten or twelve" gives 10 and 12,
        // "Two decades" gives 20 and 20.
        int low;
        int high;
        const char* reason;
    };
    // Many cases come in twos that differ in a few words. "Two years on, she came" counts from the
    // story's last moment, while "two years on the farm" does not; "since then" is accepted,
    // "since the war" is not. The "range" refusals cover a total of 100 years and a range whose
    // first number is the larger.
    const Case cases[] = {
        {"Ten years later, she came home.", "later", 10, 10, nullptr},
        {"A year later, she came home.", "later", 1, 1, nullptr},
        {"Two decades later, she came home.", "later", 20, 20, nullptr},
        {"Ten decades later, she came home.", nullptr, 0, 0, "range"},
        {"Ten or twelve years later, she came.", "later", 10, 12, nullptr},
        {"She came twelve or ten years later.", nullptr, 0, 0, "range"},
        {"Ten years later than planned she came.", nullptr, 0, 0, "from_elsewhere"},
        {"She came ten years after the war.", nullptr, 0, 0, "from_elsewhere"},
        {"Two years on, she came.", "later", 2, 2, nullptr},
        {"She spent two years on the farm.", nullptr, 0, 0, "from_elsewhere"},
        {"After ten years, she came.", "after", 10, 10, nullptr},
        {"After ten years of marriage she left.", nullptr, 0, 0, "from_elsewhere"},
        {"She left after ten years.", nullptr, 0, 0, "from_elsewhere"},
        {"Ten years have passed since the war.", nullptr, 0, 0, "from_elsewhere"},
        {"Ten years have passed since then.", "passed", 10, 10, nullptr},
        {"It was ten years before she wrote.", "it_was", 10, 10, nullptr},
        {"The following year, she came.", "next_year", 1, 1, nullptr},
        {"The next year's harvest was poor.", nullptr, 0, 0, "noun_use"},
        {"She came nearly ten years later.", nullptr, 0, 0, "hedged"},
        {"She stayed for ten years afterwards.", nullptr, 0, 0, "hedged"},
        {"If ten years later she came, so be it.", nullptr, 0, 0, "subordinate"},
        {"Ten years later he would return.", nullptr, 0, 0, "plan"},
        {"He said, “Ten years later, she came.”", nullptr, 0, 0, "dialogue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ReasonCounts reasons;
        const auto hits = read_years({ReaderChapter{{c.text}}}, &reasons);
        if (!c.kind) {
            EXPECT_TRUE(hits.empty());
            // Exactly one refusal is expected, so a sentence must not be tallied twice. A case
            // without a kind must name its reason, as the lookup is made unconditionally.
            EXPECT_EQ(reasons[c.reason], 1u);
            continue;
        }
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].kind, c.kind);
        EXPECT_EQ(hits[0].low, c.low);
        EXPECT_EQ(hits[0].high, c.high);
    }
    const std::string text = "Then ten years later, she came.";
    const auto hits = read_years({ReaderChapter{{text}}});
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].text, "ten years later");
    // The offsets count from the start of the passage and leave out "Then " and the comma: the hit
    // runs from 5 up to, but not including, 20.
    EXPECT_EQ(text.substr(hits[0].start, hits[0].end - hits[0].start), "ten years later");
}

TEST(YearCandidates, LaterAgeAgainstTheYearsBetween)
{
    const PeopleIndex people = {{"Ann", Gender::female}};
    struct Case {
        std::vector<std::string> passages;
        std::size_t candidates;
        const char* reason;
    };
    // The first age is fixed at twenty, so with ten years between them the later age should be
    // thirty.
    auto ages = [](const char* between, const char* later) {
        return std::vector<std::string>{"Ann was twenty.", between, later};
    };
    // One year either way is allowed around the expected thirty: 29 and 31 are tallied as "fits",
    // while 25 and 32 become candidates. A later age below the first is refused as "younger"
    // before it can count as a clash, and two statements of years between the ages are refused as
    // well. The last case puts the years before the first age, where they say nothing about the
    // gap.
    const Case cases[] = {
        {ages("Ten years later, it rained.", "Ann was twenty-five."), 1, nullptr},
        {ages("Ten years later, it rained.", "Ann was twenty-nine."), 0, "fits"},
        {ages("Ten years later, it rained.", "Ann was thirty-one."), 0, "fits"},
        {ages("Ten years later, it rained.", "Ann was thirty-two."), 1, nullptr},
        {ages("Ten years later, it rained.", "Ann was eighteen."), 0, "younger"},
        {ages("Ten years later, it rained. Two years later, it snowed.", "Ann was thirty."), 0, "spans_between"},
        {ages("* * *", "Ann was thirty, ten years later."), 0, "scene_break"},
        {ages("It rained.", "Ann was twenty-five, ten years later."), 1, nullptr},
        {{"Ann was twenty. Ten years later, it rained.", "Ann was twenty-five."}, 1, nullptr},
        {{"Ten years later, it rained. Ann was twenty.", "Ann was twenty-five."}, 0, nullptr},
    };
    for (const Case& c : cases) {
        // Both ends of the label read the passages directly, so each case needs at least two of
        // them.
        SCOPED_TRACE(c.passages[1] + " / " + c.passages.back());
        const std::vector<ReaderChapter> chapters = {ReaderChapter{c.passages}};
        ReasonCounts reasons;
        const auto age_hits = read_ages(chapters, people);
        // Both ages must have been read, or a result of no candidates would pass for the wrong
        // reason.
        ASSERT_EQ(age_hits.size(), 2u);
        EXPECT_EQ(year_candidates(chapters, age_hits, read_years(chapters), &reasons).size(), c.candidates);
        if (c.reason) {
            EXPECT_EQ(reasons[c.reason], 1u);
        }
    }
    const std::vector<ReaderChapter> far = {{{"Ann was twenty.", "Ten years later, it rained.", "a", "b",
                                              "Ann was twenty-five."}}};
    ReasonCounts none;
    EXPECT_TRUE(year_candidates(far, read_ages(far, people), read_years(far), &none).empty());
    // The ages stand four passages apart, and such a pair is dropped without a tally. The map is
    // tested for emptiness before any lookup, since looking up a reason could add an entry.
    EXPECT_TRUE(none.empty());

    const std::vector<ReaderChapter> chapters = {
        {{"Ann was twenty.", "Ten or twelve years later, it rained.", "Ann was twenty-five."}}};
    const auto age_hits = read_ages(chapters, people);
    const auto year_hits = read_years(chapters);
    const auto found = year_candidates(chapters, age_hits, year_hits);
    ASSERT_EQ(found.size(), 1u);
    // The label adds both ends of the range to the first age: 20 + 10 is 30 and 20 + 12 is 32. As
    // the years stand in a passage of their own, that passage is joined with a space in front of
    // the one with the later age.
    EXPECT_EQ(year_pair(chapters, age_hits[0], age_hits[1], year_hits[0]),
              (ScorerPair{"Ann, 20, then 30 to 32", "years", "Ann was twenty.",
                          "Ten or twelve years later, it rained. Ann was twenty-five."}));
}

TEST(YearsReader, CountsAndFormats)
{
    EXPECT_EQ(format_year_count(5, 5), "5");
    EXPECT_EQ(format_year_count(5, 7), "5 to 7");
    EXPECT_EQ(format_year_count(-3, -3), "-3");
    EXPECT_EQ(parse_year_count("an"), 1);
    // The older word order is added up, 6 + 20. An unknown word after "and" makes the whole text
    // fail instead of giving 6.
    EXPECT_EQ(parse_year_count("six and twenty"), 26);
    EXPECT_FALSE(parse_year_count("six and many"));
    // Too large for a 32-bit number, so the parser gives nothing, not a wrapped value.
    EXPECT_FALSE(parse_year_count("99999999999"));
}

}
