/*
 * Follows weekday statements from text to finished pair. read_weekdays turns passages into hits
 * with a kind and, for most kinds, a count of days; day_candidates then pairs an earlier hit with
 * a later counted one when the two weekdays disagree with that count, and day_pair words the
 * result. Refusals are tallied by reason in a ReasonCounts that the caller may pass in. The
 * helpers for scene breaks, clauses and count phrases are also tested by themselves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storyreaders/reader_spans.hpp"
#include "storyreaders/weekday_reader.hpp"
#include "reader_test_support.hpp"

using namespace mirefold::storyreaders;
using mirefold::models::ScorerPair;
using mirefold::storyreaders::testing::passage;

namespace {

TEST(WeekdayReader, Statements)
{
    struct Case {
        const char* text;
        const char* kind;  // nullptr: no hit
        std::uint32_t count;
        // The refusal that must be tallied; nullptr leaves the tally unchecked. It can stand
        // beside a kind, since one reading of a sentence may be refused while another gives the
        // hit.
        const char* reason;
    };
    const Case cases[] = {
        {"Three days later (a Tuesday) they met.", "count_paren", 3, nullptr},
        {"A fortnight later, on Monday, they met.", "count_appos", 14, nullptr},
        {"Two weeks afterwards it was Friday.", "count_it_was", 14, nullptr},
        {"The Next Day was Monday.", "count_was", 1, nullptr},
        {"The followİng day was Monday.", "count_was", 1, nullptr},
        {"On Monday, the day after, they sailed.", "day_count", 1, nullptr},
        {"on monday they sailed.", nullptr, 0, nullptr},
        {"He said, “On Monday we sail.”", nullptr, 0, "dialogue"},
        {"On Monday's walk they sailed.", nullptr, 0, "noun_use"},
        {"On Monday school began.", nullptr, 0, "noun_use"},
        {"It was every Monday.", nullptr, 0, "not_before_day"},
        {"On Monday he would write.", nullptr, 0, "plan"},
        {"On Monday she always walked.", nullptr, 0, "habit"},
        {"On Monday he had gone.", nullptr, 0, "earlier"},
        // The counted reading is refused; the plain one of the same day name stands.
        {"On Friday, the next day but one, they sailed.", "on_day", 0, "count_noun"},
        {"Zero: 0 days later it was Monday.", "count_it_was", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ReasonCounts reasons;
        const auto hits = read_weekdays(passage(c.text), &reasons);
        if (c.reason) {
            // At least one, not exactly one, because several readings of the same sentence may be
            // refused for the same reason.
            EXPECT_GE(reasons[c.reason], 1u);
        }
        if (!c.kind) {
            EXPECT_TRUE(hits.empty());
            continue;
        }
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].kind, c.kind);
        // A count of 0 is ambiguous without this flag: "0 days later" is a real count of zero,
        // while a plain "on_day" hit also holds 0 but has no count.
        EXPECT_EQ(hits[0].has_count, std::string_view(c.kind) != "on_day");
        EXPECT_EQ(hits[0].count, c.count);
    }
}

TEST(DayCandidates, NeighboursThatDoNotAddUp)
{
    struct Case {
        // The outer list holds chapters and the inner ones their passages. In the fourth case the
        // two statements stand in separate chapters, and they are not paired.
        std::vector<std::vector<std::string>> chapters;
        std::size_t pairs;
        const char* reason;
    };
    // Saturday plus one day is Sunday, so "The next day was Monday" makes a pair and "Sunday" is
    // tallied as "fits". A gap of two passages is still paired, one of four is not. Another day
    // name or count between the two statements also stops the pair.
    const Case cases[] = {
        {{{"On Saturday they rode out.", "It rained.", "The next day was Monday."}}, 1, nullptr},
        {{{"On Saturday they rode out.", "It rained.", "The next day was Sunday."}}, 0, "fits"},
        {{{"On Saturday they rode out.", "a", "b", "c", "The next day was Monday."}}, 0, nullptr},
        {{{"On Saturday they rode out."}, {"The next day was Monday."}}, 0, nullptr},
        {{{"On Saturday they rode out.", "* * *", "The next day was Monday."}}, 0, nullptr},
        {{{"On Monday they left. Tuesday was wet. The next day was Thursday."}}, 0, "day_between"},
        {{{"On Monday they left. Two days later they rested. The next day was Thursday."}}, 0, "count_between"},
        {{{"On Monday they left.", "0 days later it was Monday."}}, 0, "fits"},
    };
    for (const Case& c : cases) {
        std::vector<ReaderChapter> chapters;
        for (const auto& ch : c.chapters)
            chapters.push_back(ReaderChapter{ch});
        SCOPED_TRACE(c.chapters[0][0]);
        ReasonCounts reasons;
        // No tally is passed here, so the reasons checked below come from day_candidates alone.
        const auto hits = read_weekdays(chapters);
        EXPECT_EQ(day_candidates(chapters, hits, &reasons).size(), c.pairs);
        if (c.reason) {
            EXPECT_EQ(reasons[c.reason], 1u);
        }
    }
    const std::vector<ReaderChapter> chapters = {
        {{"On Saturday they rode out.", "It rained all day. The next day was Monday."}}};
    const auto hits = read_weekdays(chapters);
    const auto pairs = day_candidates(chapters, hits);
    ASSERT_EQ(pairs.size(), 1u);
    // The second day in the label is counted back from the later statement: Monday less one day is
    // Sunday, which clashes with the Saturday given first. The later text is the whole passage,
    // including the sentence before the statement.
    EXPECT_EQ(day_pair(chapters, hits[0], hits[1]),
              (ScorerPair{"Saturday, then Sunday", "day", "On Saturday they rode out.",
                          "It rained all day. The next day was Monday."}));
}

TEST(ReaderSpans, SceneBreaksAndClauses)
{
    const std::vector<ReaderChapter> chapters = {{{"a", "* * *", "b"}}};
    EXPECT_TRUE(scene_break_between(chapters, 0, 0, 2));
    // A break in the starting passage itself does not count, and a reversed range holds nothing.
    EXPECT_FALSE(scene_break_between(chapters, 0, 1, 2));
    EXPECT_FALSE(scene_break_between(chapters, 0, 2, 1));
    // The clause begins after the comma, and 42 is the length of the text. "once again" and "once
    // more" are cut out but the spaces around them stay, hence the double spaces.
    EXPECT_EQ(clause_before_hit("Once more, once again he came once more on", 42), "  he came  on");
    const std::string dotted = "Then İt came";
    // The dotted capital takes two bytes and becomes a one-byte i, so the result is shorter than
    // the input and offsets into one do not fit the other.
    EXPECT_EQ(clause_before_hit(dotted, dotted.size()), "Then it came");
}

}

// The count phrase is lower-cased with the full mapping, so letters outside ASCII that map onto
// the phrase's words (a Kelvin sign for "k", a dotted capital I) count as those words.
TEST(WeekdayReader, DayCountsOfEveryCase)
{
    struct Case {
        const char* phrase;
        std::uint32_t days;
    } cases[] = {
        { "three weeks later", 21 },
        { "Three Weeks later", 21 },
        { "three wee\u212as later", 21 },
        { "TWO DAYS LATER", 2 },
        { "a fortnight later", 14 },
        { "the next day", 1 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.phrase);
        // Weeks count seven days, so three give 21. "the next day" has no number word and still
        // gives 1.
        EXPECT_EQ(day_count_value(c.phrase), c.days);
    }
}
