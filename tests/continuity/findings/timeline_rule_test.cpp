/*
 * Covers the two timeline checks: statements about the order of events, and journeys made faster
 * than a travel rule allows. The order tests feed "before" and "after" facts to check_event_order
 * and look at both its candidates and its returned flag, which says that a bound was hit. The
 * travel tests build an event graph that carries the rule, then check where people are placed on
 * which day. Both parts end with sentences run through the fact readers, so that read facts and
 * hand-built ones are held to the same results.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "continuity/findings/timeline_rule.hpp"
#include "../fact_fixture.hpp"
#include "../rule_fixture.hpp"

using namespace mirefold::continuity;
using namespace mirefold::continuity::testing;

namespace {

Fact order(int n, const std::string& subject, const std::string& relation, const std::string& object)
{
    Fact fact = simple_fact(n, entity_ref_new(subject, subject), "event order", entity_ref_new(object, object));
    fact.relation = relation;
    return fact;
}

// The number is the same for any event, so two calls with equal arguments build equal facts. The
// dated test relies on this when it rebuilds its dates for the comparison.
Fact event_date(const std::string& event, std::int64_t year)
{
    return simple_fact(90, entity_ref_new(event, event), "event date", year_value(year));
}

// Keeps the findings together with the flag the check returns, since an empty list can mean either
// that no loop exists or that a bound stopped the search.
struct OrderRun {
    std::vector<CandidateFinding> candidates;
    bool capped = false;
};

OrderRun run_order(const std::vector<Fact>& facts, const Preferences& preferences = {})
{
    CandidateList list;
    OrderRun run;
    run.capped = check_event_order(facts, preferences, list);
    run.candidates = list.candidates;
    return run;
}

// Flattens facts to text such as "siege after wedding", so a test can compare the path and the
// wording of the relations without comparing whole facts.
std::vector<std::string> relations_of(const CandidateFinding& candidate)
{
    std::vector<std::string> out;
    for (const Fact& fact : candidate.facts)
        out.push_back(fact.subject.key + (fact.relation ? " " + *fact.relation + " " : " ") + fact.object.key);
    return out;
}

// A chain e0 before e1 before ... before e<n-1> before e0.
std::vector<Fact> loop_of(int events)
{
    std::vector<Fact> facts;
    // The remainder closes the chain: with three events the last statement is e2 before e0.
    for (int i = 0; i < events; ++i)
        facts.push_back(order(i, "e" + std::to_string(i), "before", "e" + std::to_string((i + 1) % events)));
    return facts;
}

}

TEST(EventOrder, LoopsAreReportedOnceWithTheirFactsInPathOrder)
{
    // "Siege after wedding" means the wedding came first, which contradicts the first statement
    // and closes a loop of two. The cited fact keeps its written "after" and is not turned round.
    const OrderRun two = run_order({order(1, "siege", "before", "wedding"), order(2, "siege", "after", "wedding")});
    ASSERT_EQ(two.candidates.size(), 1u);
    EXPECT_EQ(two.candidates[0].record_key, "event order cycle");
    EXPECT_EQ(two.candidates[0].title, "Event ordering forms a loop");
    EXPECT_EQ(relations_of(two.candidates[0]), (std::vector<std::string>{"siege before wedding", "siege after wedding"}));
    EXPECT_FALSE(two.capped);

    // Statement 4 repeats statement 3, so the loop could be closed twice. One finding with three
    // facts is expected.
    std::vector<Fact> three = {order(1, "a", "before", "b"), order(2, "b", "before", "c"), order(3, "c", "before", "a"),
                               order(4, "c", "before", "a")};
    const OrderRun once = run_order(three);
    ASSERT_EQ(once.candidates.size(), 1u);
    EXPECT_EQ(relations_of(once.candidates[0]),
              (std::vector<std::string>{"a before b", "b before c", "c before a"}));
    // The subject is that of the statement closing the loop, c, and not the event where the path
    // starts.
    EXPECT_EQ(once.candidates[0].subject.key, "c");
}

// A loop of eight events is still reported, while one of nine only sets the flag. Hitting a bound
// therefore yields no candidate, and the caller has to read the returned value to learn of it.
TEST(EventOrder, BoundsMarkTheListInsteadOfReporting)
{
    struct Case {
        const char* name;
        std::vector<Fact> facts;
        std::size_t candidates;
        bool capped;
    };
    // The 1,001 statements share no events and hold no loop, so a set flag can only come from
    // their number.
    std::vector<Fact> many;
    for (int i = 0; i < 1'001; ++i)
        many.push_back(order(i, "n" + std::to_string(i), "before", "m" + std::to_string(i)));
    const Case cases[] = {
        {"eight events", loop_of(8), 1, false},
        {"nine events", loop_of(9), 0, true},
        {"more than 1,000 statements", many, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OrderRun run = run_order(c.facts);
        EXPECT_EQ(run.candidates.size(), c.candidates);
        EXPECT_EQ(run.capped, c.capped);
    }
    // The nine-event loop would set the flag if it were examined; with the timeline off it must
    // stay clear, so being switched off does not look like hitting a bound.
    Preferences off;
    off.timeline = false;
    const OrderRun switched_off = run_order(loop_of(9), off);
    EXPECT_TRUE(switched_off.candidates.empty());
    EXPECT_FALSE(switched_off.capped);
}

TEST(EventOrder, StatementsAgainstTheDatesOfTheirEvents)
{
    const Fact stated = order(1, "coronation", "before", "siege");
    // The statement puts the coronation first, but its date, 1850, is later than the siege in
    // 1849. The finding cites the statement before the dates, though the dates were passed in
    // first.
    const OrderRun against = run_order({event_date("coronation", 1850), event_date("siege", 1849), stated});
    ASSERT_EQ(against.candidates.size(), 1u);
    EXPECT_EQ(against.candidates[0].record_key, "dated event order");
    EXPECT_EQ(against.candidates[0].facts,
              (std::vector<Fact>{stated, event_date("coronation", 1850), event_date("siege", 1849)}));
    // Two events in the same year may have happened in either order, so equal years do not
    // contradict the statement.
    EXPECT_TRUE(run_order({event_date("coronation", 1849), event_date("siege", 1849), stated}).candidates.empty());
}

TEST(EventOrder, ALoopWrittenInSentencesIsReportedOnce)
{
    auto cards = story_cards();
    cards.push_back(card("wedding", "timeline", "The Wedding"));
    cards.push_back(card("fair", "timeline", "The Fair"));
    // The closing sentence is written twice, and the finding must still cite three facts, one for
    // each step of the loop.
    const auto reading = read_facts(story({"The Siege of Harrow happened before the Wedding.",
                                           "The Wedding happened before the Fair.",
                                           "The Fair happened before the Siege of Harrow.",
                                           "The Fair happened before the Siege of Harrow."},
                                          cards));
    const OrderRun run = run_order(reading->facts());
    ASSERT_EQ(run.candidates.size(), 1u);
    EXPECT_EQ(run.candidates[0].facts.size(), 3u);
}

namespace {

// Place keys have to equal those built by at(), or no visit would match the rule. Only min_days
// follows the argument; the quoted sentence says 3 days in any case.
TravelRule journey(double days, std::vector<std::string> exceptions = {})
{
    TravelRule rule;
    rule.key = "travel:card:roads:1";
    rule.from = entity_ref_new("entity:harrowgate", "Harrowgate");
    rule.to = entity_ref_new("entity:veldra", "Veldra");
    rule.min_days = days;
    rule.exceptions = std::move(exceptions);
    rule.evidence = make_evidence(passage("card:roads", "Travel time from Harrowgate to Veldra: 3 days."),
                                  "Travel time from Harrowgate to Veldra: 3 days.", rule.from, EVIDENCE_AUTHOR_RECORD, "");
    return rule;
}

// Titles cover just the names used here: any person other than "mara" is titled Ilse and any place
// other than "veldra" Harrowgate. Add a branch before using new names.
Fact at(const std::string& who, const std::string& place, EntityRef when, bool portal = false)
{
    Fact fact = simple_fact(static_cast<int>(when.day_index.value_or(0)), person(who, who == "mara" ? "Mara" : "Ilse"),
                            "dated location", entity_ref_new("entity:" + place, place == "veldra" ? "Veldra" : "Harrowgate"),
                            when);
    fact.travel_exempt = portal;
    return fact;
}

// Keeps the day number and clears only the relative mark, so a calendar day 12 differs from story
// day 12 in kind alone.
EntityRef calendar_day(std::int64_t day)
{
    EntityRef ref = story_day(day);
    ref.relative_day = false;
    return ref;
}

std::vector<CandidateFinding> run_travel(const std::vector<Fact>& facts, const TravelRule& rule)
{
    // The rule travels inside the graph; the check has no parameter for it.
    const EventGraph graph = build_event_graph(facts, {}, {rule}, {});
    CandidateList list;
    check_travel_times(facts, graph, {}, list);
    return list.candidates;
}

}

TEST(TravelTimes, ANearerVisitThanTheJourneyAllowsReadsWithinTheDays)
{
    // The visits are listed latest first, yet the message must name Day 10 before Day 12. The gap
    // is 12 - 10 = 2 days, below the 3 required.
    const std::vector<Fact> facts = {at("mara", "veldra", story_day(12)), at("mara", "harrowgate", story_day(10))};
    const std::vector<CandidateFinding> found = run_travel(facts, journey(3));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].record_key, "travel constraint:travel:card:roads:1");
    EXPECT_EQ(found[0].title, "Travel between Harrowgate and Veldra is faster than recorded travel time");
    EXPECT_EQ(found[0].message,
              "Mara is placed at Harrowgate (Day 10) and Veldra (Day 12) within 2 day(s), below the established 3-day "
              "journey.");
    ASSERT_EQ(found[0].facts.size(), 3u);
    // The rule itself is cited as the first fact, under its own key with "rule:" in front,
    // followed by two more facts.
    EXPECT_EQ(found[0].facts[0].subject.key, "rule:travel:card:roads:1");
    EXPECT_EQ(found[0].facts[0].subject.title, "World rule");
    EXPECT_EQ(found[0].key_facts, found[0].facts);
}

// The first row is the one that does give a finding: 2 days is less than 2.5. A gap equal to the
// minimum, 3 against 3, is allowed. The remaining rows would be too fast by their numbers, but are
// excused or do not form a pair of one person, two places and one kind of day.
TEST(TravelTimes, PairsThatCannotBreakTheJourney)
{
    struct Case {
        const char* name;
        std::vector<Fact> facts;
        TravelRule rule;
        std::size_t found;
    } const cases[] = {
        {"two and a half days allowed", {at("mara", "harrowgate", story_day(10)), at("mara", "veldra", story_day(12))}, journey(2.5), 1},
        {"three days apart", {at("mara", "harrowgate", story_day(10)), at("mara", "veldra", story_day(13))}, journey(3), 0},
        {"through a portal", {at("mara", "harrowgate", story_day(10)), at("mara", "veldra", story_day(12), true)}, journey(3), 0},
        {"covered by an exception", {at("mara", "harrowgate", story_day(10)), at("mara", "veldra", story_day(12))}, journey(3, {"Harrowgate"}), 0},
        {"story day against calendar day", {at("mara", "harrowgate", story_day(10)), at("mara", "veldra", calendar_day(12))}, journey(3), 0},
        {"two people", {at("mara", "harrowgate", story_day(10)), at("ilse", "veldra", story_day(12))}, journey(3), 0},
        {"one place", {at("mara", "veldra", story_day(10)), at("mara", "veldra", story_day(12))}, journey(3), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run_travel(c.facts, c.rule).size(), c.found);
    }
    // Runs the first row again to see its text: the fraction must be shown as 2.5 and not rounded
    // to whole days.
    const std::vector<CandidateFinding> half = run_travel(cases[0].facts, journey(2.5));
    ASSERT_EQ(half.size(), 1u);
    EXPECT_NE(half[0].message.find("within 2 day(s), below the established 2.5-day journey."), std::string::npos);
}

TEST(TravelTimes, SentencesAndATravelCardGiveTheCandidate)
{
    auto cards = story_cards();
    cards.push_back(card("roads", "lore", "Roads", "Travel time from Harrowgate to Veldra: 3 days."));
    const auto reading =
        read_facts(story({"On Day 10, Mara arrived in Harrowgate.", "On Day 12, Mara arrived in Veldra."}, cards));
    // Here the rule is read from the text of the roads card and taken from the reading's context,
    // so the card's wording, not a hand-built rule, supplies the 3 days.
    const EventGraph graph = build_event_graph(reading->facts(), {}, reading->context->travel_rules, {});
    CandidateList list;
    check_travel_times(reading->facts(), graph, {}, list);
    ASSERT_EQ(list.candidates.size(), 1u);
    EXPECT_EQ(list.candidates[0].message, "Mara is placed at Harrowgate (Day 10) and Veldra (Day 12) within 2 day(s), "
                                          "below the established 3-day journey.");
}
