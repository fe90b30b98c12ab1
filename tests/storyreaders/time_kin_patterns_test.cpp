/*
 * Checks the word lists and regular expressions that find ages, day counts, weekdays and spans of
 * years, by comparing list texts and by running the patterns on short English phrases. Age
 * patterns arrive as text and are compiled here with compile_reader_regex; the others arrive as
 * ready Regex objects. Where a pattern has groups, the captured byte ranges are cut out of the
 * same string that was searched, through group_text or a plain substr. The tests hand nothing on
 * to one another, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "storyreaders/time_kin_patterns.hpp"

using namespace mirefold::storyreaders;
using mirefold::pattern::Captures;

namespace {

std::string group_text(const Regex& re, const Captures& caps, const std::string& text, const char* name)
{
    const auto g = re.group_index(name);
    if (!g || !caps[*g])
        return "<none>";
    return text.substr(caps[*g]->start, caps[*g]->end - caps[*g]->start);
}

TEST(TimeKinPatterns, WordTablesGiveTheirFixedTexts)
{
    EXPECT_EQ(person_noun_genders().size(), 38u);
    // Longer words stand first, and words of equal length run alphabetically. An engine that tries
    // alternatives in order needs "maiden" before "maid" and "lady" before "lad", or the shorter
    // word would be taken out of the longer one.
    EXPECT_EQ(person_nouns(),
              "schoolgirl|gentleman|schoolboy|stripling|youngster|bachelor|creature|spinster|heiress|invalid|widower|"
              "beauty|damsel|fellow|infant|laddie|lassie|maiden|matron|orphan|person|urchin|child|widow|woman|youth|"
              "baby|chap|dame|girl|heir|lady|lass|maid|soul|boy|lad|man");
    // This list carries its own (?i:), so it ignores case wherever it is inserted. The person
    // nouns and kin words have no such flag and depend on the pattern around them.
    EXPECT_EQ(age_hedge_words(),
              "(?i:little less than|little more than|rather less than|rather more than|somewhere about|getting on "
              "for|something like|somewhere near|not less than|not more than|little under|no less than|no more "
              "than|approaching|little over|very nearly|apparently|close upon|upwards of|just over|just past|less "
              "than|long past|more than|not quite|seemingly|well over|well past|at least|close on|far past|going "
              "on|possibly|probably|scarcely|already|at most|exactly|nigh on|not yet|perhaps|roughly|towards|almost|"
              "around|barely|hardly|nearly|rising|toward|turned|about|fully|maybe|quite|still|under|aged|full|just|"
              "near|only|over|past|some|then|age|but|now)");
    EXPECT_EQ(day_count_words(), "fourteen|thirteen|eleven|twelve|eight|seven|three|five|four|nine|one|six|ten|two|a|\\d{1,2}");
    EXPECT_EQ(kin_words(), "granddaughter|grandfather|grandmother|daughter|grandson|brother|husband|cousin|father|"
                           "mother|nephew|sister|niece|uncle|aunt|wife|son");
    // Only the head of the phrase is fixed here. The classes [iİı] name the dotted capital and the
    // dotless i outright, because simple case folding does not pair either with a plain i.
    EXPECT_TRUE(next_day_phrase().starts_with(
        "(?i:(?:on )?(?:the )?(?:very )?(?:next|follow[iİı]ng) (?:day|morn[iİı]ng|afternoon|even[iİı]ng|n[iİı]ght|"
        "forenoon)|the day after|"));
    EXPECT_EQ(mirefold::models::title_words().size(), 24u);
    // For these lists only the number of entries is fixed; ListEntries tries some of the entries
    // through their tags.
    EXPECT_EQ(weekday_patterns().size(), 10u);
    EXPECT_EQ(years_patterns().size(), 5u);
}

TEST(TimeKinPatterns, AgeNumbersAndPhrases)
{
    auto age = mirefold::pattern::compile_reader_regex("^" + age_number());
    ASSERT_TRUE(age);
    for (const char* text : {"twenty-five", "twenty‑five", "five and twenty", "Nineteen", "42"}) {
        SCOPED_TRACE(text);
        auto m = (*age)->find_at(text);
        ASSERT_TRUE(m);
        // Comparing the end with the full size shows that nothing was left over: a match of just
        // "twenty" in "twenty-five" would end at 6, not 11. Both sides count bytes, which matters
        // for the second text, whose hyphen is not ASCII.
        EXPECT_EQ(m->end, std::string(text).size());
    }
    // The match stops after "12": the number takes at most two digits and asks for no word
    // boundary behind them, so a pattern that needs one must add it.
    EXPECT_EQ((*age)->find_at("123")->end, 2u);

    auto phrase = mirefold::pattern::compile_reader_regex(age_phrase());
    ASSERT_TRUE(phrase);
    const std::string text = "nearly twenty or twenty-one years old";
    auto caps = (*phrase)->captures_at(text);
    ASSERT_TRUE(caps);
    // The space after the hedge belongs to "h" and the space before the unit to "unit", so the two
    // numbers come out bare and can be parsed as they are.
    EXPECT_EQ(group_text(**phrase, *caps, text, "h"), "nearly ");
    EXPECT_EQ(group_text(**phrase, *caps, text, "n1"), "twenty");
    EXPECT_EQ(group_text(**phrase, *caps, text, "n2"), "twenty-one");
    EXPECT_EQ(group_text(**phrase, *caps, text, "unit"), " years old");
}

TEST(TimeKinPatterns, DayCountsAndNextDays)
{
    std::string text = "three weeks later";
    auto caps = day_count_pattern().captures_at(text);
    ASSERT_TRUE(caps);
    // Five is the length of the expected word, so these two lines check where the groups start but
    // not where they end.
    EXPECT_EQ(text.substr((*caps)[1]->start, 5), "three");
    EXPECT_EQ(text.substr((*caps)[2]->start, 5), "weeks");
    text = "a day later";
    caps = day_count_pattern().captures_at(text);
    ASSERT_TRUE(caps);
    EXPECT_EQ(text.substr((*caps)[1]->start, (*caps)[1]->end - (*caps)[1]->start), "a");
    EXPECT_TRUE(next_day_pattern().is_match("on the next mornıng"));
    EXPECT_TRUE(next_day_pattern().is_match("THE FOLLOWİNG DAY"));
    // The space between the words is required, so a run-together spelling is no match.
    EXPECT_FALSE(next_day_pattern().is_match("the nextday"));
}

struct ListCase {
    const PatternList& (*list)();
    const char* text;
    const char* tag;
    std::vector<std::pair<const char*, const char*>> groups;
};

TEST(TimeKinPatterns, ListEntries)
{
    const ListCase cases[] = {
        {weekday_patterns, "Tuesday, the next day", "day_count", {{"day", "Tuesday"}, {"count", "the next day"}}},
        {weekday_patterns, "The next day was Tuesday", "count_was", {{"day", "Tuesday"}, {"count", "The next day"}}},
        {years_patterns, "ten long years later", "later",
         {{"n1", "ten"}, {"adj", "long"}, {"unit", "years"}, {"word", "later"}}},
        {years_patterns, "In the spring of the following year", "next_year",
         {{"lead", "In the spring of "}, {"word", "following"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = c.text;
        const Regex* hit = nullptr;
        std::optional<Captures> caps;
        // The entries are tried in list order and the first match wins, so an expected tag also
        // proves that no earlier entry takes the same text. Moving an entry can therefore change
        // the result.
        for (const auto& [tag, re] : c.list()) {
            caps = re->captures_at(text);
            if (caps) {
                EXPECT_EQ(tag, std::string_view(c.tag));
                hit = re.get();
                break;
            }
        }
        // `hit` and `caps` are set by the same match, so this one check guards both dereferences
        // below.
        ASSERT_NE(hit, nullptr);
        for (const auto& [name, value] : c.groups)
            EXPECT_EQ(group_text(*hit, *caps, text, name), value) << name;
    }
}

TEST(TimeKinPatterns, SmallPatterns)
{
    // The first dash must be a long one, while the second may be long or a plain hyphen; "-in-law"
    // with a plain hyphen in front is refused.
    EXPECT_TRUE(in_law_suffix_pattern().is_match("—in-law"));
    EXPECT_TRUE(in_law_suffix_pattern().is_match("–in—law"));
    EXPECT_FALSE(in_law_suffix_pattern().is_match("-in-law"));
    EXPECT_TRUE(age_comparison_pattern().is_match("older THAN, "));
    EXPECT_FALSE(age_comparison_pattern().is_match("thane"));
    // The control character \x1c counts as white space after the hedge.
    EXPECT_TRUE(years_hedge_before_pattern().is_match("for nearly\x1c "));
    // Empty context counts as the start of a sentence, as do a full stop with its closing quote
    // and an opening quote that has just been set.
    EXPECT_TRUE(sentence_start_context_pattern().is_match(""));
    EXPECT_TRUE(sentence_start_context_pattern().is_match("He left.” "));
    EXPECT_TRUE(sentence_start_context_pattern().is_match("said “"));
    EXPECT_FALSE(sentence_start_context_pattern().is_match("said the "));
    EXPECT_TRUE(pluperfect_clause_pattern().is_match("She had already gone"));
    // The "had" stands in the second sentence, and the full stop before it keeps it from counting
    // for the first clause.
    EXPECT_FALSE(pluperfect_clause_pattern().is_match("It was late. She had gone"));
}

// The unit must begin at the first character and end at a word boundary, so " months" and
// "monthly" fail while "seconds," passes; years are not among these units. The digit pattern must
// cover the whole text, so even "7 " with its trailing space fails.
TEST(TimeKinPatterns, UnitAfterAnAgeAndALoneDigit)
{
    const struct {
        const Regex& re;
        std::string text;
        bool matches;
    } cases[] = {
        {age_unit_after_pattern(), "months old", true},
        {age_unit_after_pattern(), "Week", true},
        {age_unit_after_pattern(), "DAYS later", true},
        {age_unit_after_pattern(), "hours", true},
        {age_unit_after_pattern(), "minute", true},
        {age_unit_after_pattern(), "seconds,", true},
        {age_unit_after_pattern(), "monthly", false},
        {age_unit_after_pattern(), " months", false},
        {age_unit_after_pattern(), "years old", false},
        {single_digit_pattern(), "7", true},
        {single_digit_pattern(), "0", true},
        {single_digit_pattern(), "12", false},
        {single_digit_pattern(), "7 ", false},
        {single_digit_pattern(), "a", false},
        {single_digit_pattern(), "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.re.is_match(c.text), c.matches);
    }
}

}
