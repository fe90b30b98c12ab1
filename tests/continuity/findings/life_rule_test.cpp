/*
 * Runs the life-and-death check over hand-built facts about one person and compares the candidates
 * it adds to a list. Small builders produce one kind of fact, and record_keys builds the event
 * graph, runs the check and reduces the list to its record keys, so a table row states which
 * findings appear and in what order. Further tests look at whole candidates, switch groups of
 * findings off through preferences or a resurrection change, and put sentences through the fact
 * readers before the same check.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "continuity/findings/life_rule.hpp"
#include "../fact_fixture.hpp"
#include "../rule_fixture.hpp"

using namespace mirefold::continuity;
using namespace mirefold::continuity::testing;

namespace {

const EntityRef ANNA_PERSON = person("anna", "Anna");

// Birth and death carry the year as the value and have no time of their own. The leading number is
// fixed per builder, so the two deaths of one case share it and differ in their year alone.
Fact birth(std::int64_t year) { return simple_fact(1, ANNA_PERSON, "birth date", year_value(year)); }
Fact death(std::int64_t year) { return simple_fact(2, ANNA_PERSON, "death date", year_value(year)); }

// The stated age goes on the value and the moment it holds for goes in the fact's time, so a case
// can leave out either one without touching the other.
Fact age(std::optional<std::int64_t> number, std::optional<EntityRef> when, bool flashback = false)
{
    EntityRef value = entity_ref_new("age", "age");
    value.number = number;
    Fact fact = simple_fact(3, ANNA_PERSON, "age", value, std::move(when));
    fact.flashback = flashback;
    return fact;
}

// Unlike birth and death, the year here is the time of the fact; the value is the state itself.
Fact alive(std::int64_t year) { return simple_fact(4, ANNA_PERSON, "life state", entity_ref_new("alive", "alive"), year_value(year)); }
Fact active(EntityRef when) { return simple_fact(5, ANNA_PERSON, "active presence", entity_ref_new("active", "spoke"), std::move(when)); }
// A death tied to an event holds no year. It can be placed only through order or date facts that
// name the same event key, so the strings passed to the builders of one case have to match
// exactly.
Fact died_at(const std::string& event) { return simple_fact(6, ANNA_PERSON, "death event", entity_ref_new(event, event)); }

// The arguments read as a sentence: "coronation", "after", "siege" says that the coronation came
// after the siege.
Fact life_event_order(const std::string& subject, const std::string& relation, const std::string& object)
{
    Fact fact = simple_fact(7, entity_ref_new(subject, subject), "event order", entity_ref_new(object, object));
    fact.relation = relation;
    return fact;
}

Fact life_event_date(const std::string& event, std::int64_t year)
{
    return simple_fact(8, entity_ref_new(event, event), "event date", year_value(year));
}

// Gives a time that is present but has no year in it, which is a different input from passing no
// time at all.
EntityRef year_without_number()
{
    EntityRef ref = year_value(1880);
    ref.year.reset();
    return ref;
}

// Keys stay in the order the check added them and repeats are kept, so an expected list of one key
// also proves that the finding was made once.
std::vector<std::string> record_keys(const std::vector<Fact>& facts, const Preferences& preferences = {},
                                     const std::vector<AttributeChange>& changes = {})
{
    // Attribute changes are handed to the graph and not to the check, so a resurrection can reach
    // the check only by way of the graph.
    const EventGraph graph = build_event_graph(facts, {}, {}, changes);
    CandidateList list;
    check_life_and_death(facts, graph, preferences, list);
    std::vector<std::string> keys;
    for (const CandidateFinding& c : list.candidates)
        keys.push_back(c.record_key);
    return keys;
}

using Keys = std::vector<std::string>;

}

// Ages are judged with one year of slack below the difference, for a birthday still to come. Born
// in 1850 and seen in 1880 gives 30, so 29 and 30 pass while 28 and 31 are findings. Two wrong
// ages, or two deaths before the birth, still make one finding. An age with no number is reported,
// but one whose time has no year is not.
TEST(LifeRule, DatedLifeFactsAgainstEachOther)
{
    // After a death in 1849, being alive in 1851 takes precedence over being active in 1851: with
    // both facts present only "alive after death" is expected. Equal years never count as after,
    // neither for birth and death nor for activity and events.
    struct Case {
        const char* name;
        std::vector<Fact> facts;
        Keys expected;
    } const cases[] = {
        {"death a year before birth", {birth(1850), death(1849)}, {"life chronology"}},
        {"death in the birth year", {birth(1850), death(1850)}, {}},
        {"two earlier deaths", {birth(1850), death(1848), death(1849)}, {"life chronology"}},
        {"age one short of the difference", {birth(1850), age(29, year_value(1880))}, {}},
        {"age equal to the difference", {birth(1850), age(30, year_value(1880))}, {}},
        {"age too low", {birth(1850), age(28, year_value(1880))}, {"age chronology"}},
        {"age too high", {birth(1850), age(31, year_value(1880)), age(40, year_value(1880))}, {"age chronology"}},
        {"age in a flashback", {birth(1850), age(5, year_value(1880), true)}, {}},
        {"age without a year", {birth(1850), age(5, year_without_number())}, {}},
        {"age without a number", {birth(1850), age(std::nullopt, year_value(1880))}, {"age chronology"}},
        {"alive and active after death", {death(1849), active(year_value(1851)), alive(1851)}, {"alive after death"}},
        {"active after death", {death(1849), active(year_value(1851))}, {"post-death activity"}},
        {"active in the death year", {death(1849), active(year_value(1849))}, {}},
        {"acting at an event ordered after the death",
         {life_event_order("coronation", "after", "siege"), died_at("siege"), active(event_marker("coronation"))},
         {"post-death event activity"}},
        {"acting at an event ordered before the death",
         {life_event_order("coronation", "before", "siege"), died_at("siege"), active(event_marker("coronation"))},
         {}},
        {"acting at an event dated after the death",
         {life_event_date("siege", 1849), life_event_date("coronation", 1850), died_at("siege"), active(event_marker("coronation"))},
         {"post-death event activity"}},
        {"acting at an event dated in the death year",
         {life_event_date("siege", 1849), life_event_date("coronation", 1849), died_at("siege"), active(event_marker("coronation"))},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(record_keys(c.facts), c.expected);
    }
}

TEST(LifeRule, CandidatesNameTheirFactsTitleAndMessage)
{
    // The graph is left empty on purpose for both runs below, so whatever they find has to come
    // from the fact list itself, including the order of events.
    const EventGraph empty = build_event_graph({}, {}, {}, {});
    const std::vector<Fact> facts = {birth(1850), death(1848), death(1849), age(28, year_value(1880))};
    CandidateList list;
    check_life_and_death(facts, empty, {}, list);
    ASSERT_EQ(list.candidates.size(), 2u);
    // Of the two deaths before 1850 the finding cites the first in the list, 1848, and leaves 1849
    // out.
    EXPECT_EQ(list.candidates[0].facts, (std::vector<Fact>{facts[0], facts[1]}));
    EXPECT_EQ(list.candidates[1].title, "Age and birth date differ for Anna");
    EXPECT_EQ(list.candidates[1].message,
              "The recorded age at 1880 does not fit the recorded birth year within a one-year birthday allowance. "
              "Read the dated evidence.");

    const std::vector<Fact> event_facts = {life_event_order("coronation", "after", "siege"), died_at("siege"),
                                           active(event_marker("coronation"))};
    CandidateList events;
    check_life_and_death(event_facts, empty, {}, events);
    ASSERT_EQ(events.candidates.size(), 1u);
    // The facts are cited as death, then order statement, then activity, which is not the order
    // they were passed in.
    EXPECT_EQ(events.candidates[0].facts, (std::vector<Fact>{event_facts[1], event_facts[0], event_facts[2]}));
    EXPECT_EQ(events.candidates[0].title, "Activity occurs after the recorded death of Anna");
}

TEST(LifeRule, PreferencesAndResurrectionsSwitchTheGroupsOff)
{
    // These facts trigger both groups at once: death in 1849 precedes birth in 1850, and activity
    // in 1851 follows the death. Each switch can then be seen to remove one finding and leave the
    // other.
    const std::vector<Fact> facts = {birth(1850), death(1849), active(year_value(1851))};
    Preferences no_timeline;
    no_timeline.timeline = false;
    Preferences no_plot_states;
    no_plot_states.plot_states = false;
    AttributeChange returned;
    returned.subject = ANNA_PERSON;
    returned.attribute = "resurrection";
    EXPECT_EQ(record_keys(facts), (Keys{"life chronology", "post-death activity"}));
    EXPECT_EQ(record_keys(facts, no_timeline), (Keys{"post-death activity"}));
    EXPECT_EQ(record_keys(facts, no_plot_states), (Keys{"life chronology"}));
    // A resurrection excuses activity after death but not a death dated before the birth.
    EXPECT_EQ(record_keys(facts, {}, {returned}), (Keys{"life chronology"}));
}

TEST(LifeRule, SentencesReadByTheFactReadersGiveTheirCandidates)
{
    // Ilse's dates are in order, so the single key expected must come from Anna; it also shows
    // that the years of the two people are not mixed.
    const auto reading = read_facts(story({"Anna was born in 1850.", "Anna died in 1849.", "Ilse was born in 1850.",
                                           "Ilse died in 1851."}));
    EXPECT_EQ(record_keys(reading->facts()), (Keys{"life chronology"}));

    auto cards = story_cards();
    cards.push_back(card("coronation", "timeline", "The Coronation"));
    // Only the first pair spells out its type, and the second takes it from there. The relation
    // word is the sole difference between the two stories, so it alone decides whether Anna's
    // speech falls after her death.
    for (const auto& [relation, expected] : {std::pair{"after", Keys{"post-death event activity"}}, {"before", Keys{}}}) {
        SCOPED_TRACE(relation);
        const auto events = read_facts(story({std::string("The Coronation happened ") + relation + " the Siege of Harrow.",
                                              "Anna died at the Siege of Harrow.", "At the Coronation, Anna spoke."},
                                             cards));
        EXPECT_EQ(record_keys(events->facts()), expected);
    }
}
