/*
 * Checks the rule that compares what a person knows, learns or doesn't know about a topic. Most
 * tests build the facts by hand and look at the record keys, titles and messages of the
 * candidates, which come straight from the rule without passing through emission. The last one
 * starts from plain sentences, to show that the fact readers produce facts in the shape the rule
 * expects.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "continuity/findings/knowledge_rule.hpp"
#include "../fact_fixture.hpp"
#include "../rule_fixture.hpp"

using namespace mirefold::continuity;
using namespace mirefold::continuity::testing;

namespace {

// The state goes into the object's key, and the topic into both the attribute and the related
// entity. The rule compares facts by person and topic, so the defaults put all facts of a case
// together unless it names another person or topic.
Fact knows(const std::string& state, std::optional<EntityRef> when, const std::string& who = "mara",
           const std::string& topic = "letter", bool flashback = false)
{
    Fact fact = simple_fact(1, person(who, who == "mara" ? "Mara" : "Ilse"), "knowledge:" + topic,
                            entity_ref_new(state, state + " about the " + topic), std::move(when));
    fact.related = entity_ref_new(topic, "the " + topic);
    fact.flashback = flashback;
    fact.group = "plotStates";
    return fact;
}

std::vector<CandidateFinding> check(const std::vector<Fact>& facts, const Preferences& preferences = {})
{
    CandidateList list;
    check_knowledge_states(facts, preferences, list);
    return list.candidates;
}

// The order is kept, so comparing these lists also pins the order in which the rule reports.
std::vector<std::string> keys_of(const std::vector<CandidateFinding>& candidates)
{
    std::vector<std::string> keys;
    for (const CandidateFinding& c : candidates)
        keys.push_back(c.record_key);
    return keys;
}

// Facts that use this marker share one story time without having a year.
const EntityRef BALL = event_marker("the ball");

}

TEST(KnowledgeRule, KnownLearnedAndUnknownStatementsPerPersonAndTopic)
{
    using Keys = std::vector<std::string>;
    // A record key is the name of the check followed by the attribute of the facts, so findings on
    // different topics stay apart.
    const std::string before = "knowledge before learning:knowledge:letter";
    const std::string states = "knowledge states:knowledge:letter";
    Preferences off;
    off.plot_states = false;
    // Knowing must come strictly before learning: 1850 against 1852 is reported, the same year is
    // not, and a flashback is left out. Knowing and not knowing clash only at the same marker; two
    // facts without one count as the same, a dated and an undated fact do not. Each clashing pair
    // gives its own candidate, so two known facts against one unknown give two. In the last case
    // the learning check reports first although its facts come last.
    struct Case {
        const char* name;
        std::vector<Fact> facts;
        Keys expected;
        Preferences preferences = {};
    } const cases[] = {
        {"known before learned", {knows("known", year_value(1850)), knows("learned", year_value(1852))}, {before}},
        {"both in one year", {knows("known", year_value(1850)), knows("learned", year_value(1850))}, {}},
        {"known in a flashback",
         {knows("known", year_value(1850), "mara", "letter", true), knows("learned", year_value(1852))},
         {}},
        {"knew and did not know at the ball", {knows("known", BALL), knows("unknown", BALL)}, {states}},
        {"both without a marker", {knows("known", std::nullopt), knows("unknown", std::nullopt)}, {states}},
        {"dated against undated", {knows("known", year_value(1850)), knows("unknown", std::nullopt)}, {}},
        {"two known, one unknown", {knows("known", BALL), knows("known", BALL), knows("unknown", BALL)}, {states, states}},
        {"two topics", {knows("known", BALL), knows("unknown", BALL, "mara", "ring")}, {}},
        {"two people", {knows("known", BALL), knows("unknown", BALL, "ilse")}, {}},
        {"plot states off", {knows("known", BALL), knows("unknown", BALL)}, {}, off},
        {"learning checked before states",
         {knows("known", BALL), knows("unknown", BALL), knows("known", year_value(1850)), knows("learned", year_value(1852))},
         {before, states}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keys_of(check(c.facts, c.preferences)), c.expected);
    }
}

TEST(KnowledgeRule, TitlesAndMessagesNameTheMarkerAndTopic)
{
    // The title takes the marker's title and the message the topic's, so both must read well in
    // the middle of a sentence.
    const std::vector<CandidateFinding> states = check({knows("known", BALL), knows("unknown", BALL)});
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].title, "Different knowledge states for Mara at the ball");
    EXPECT_EQ(states[0].message, "The sources give both knowing and not knowing about the letter at the same explicit "
                                 "story marker. Review their order and perspectives.");
    const std::vector<CandidateFinding> undated = check({knows("known", std::nullopt), knows("unknown", std::nullopt)});
    EXPECT_EQ(undated.at(0).title, "Different knowledge states for Mara at ");

    const std::vector<Fact> facts = {knows("known", year_value(1850)), knows("learned", year_value(1852))};
    const std::vector<CandidateFinding> before = check(facts);
    ASSERT_EQ(before.size(), 1u);
    // The candidate holds the earlier knowledge first and the learning second, the order in which
    // the message speaks of them.
    EXPECT_EQ(before[0].facts, facts);
    EXPECT_EQ(before[0].title, "Knowledge precedes the first recorded learning for Mara");
    EXPECT_EQ(before[0].message, "One dated passage already gives this person knowledge of the letter; another "
                                 "explicitly says they first learned it later. Different accounts or time frames may "
                                 "explain it.");
}

TEST(KnowledgeRule, SentencesReadByTheFactReadersGiveTheCandidate)
{
    // The topic needs a card of its own for the readers to tie "the Letter" to an entity. Its key
    // then becomes part of the attribute, so the record key below ends in "entity:letter", where
    // the hand-made facts have just "letter".
    auto cards = story_cards();
    cards.push_back(card("letter", "lore", "The Letter"));
    const auto reading = read_facts(story({"Mara already knew about the Letter in 1850.",
                                           "Mara first learned about the Letter in 1852."},
                                          cards));
    const std::vector<CandidateFinding> found = check(reading->facts());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].record_key, "knowledge before learning:knowledge:entity:letter");
    EXPECT_EQ(found[0].title, "Knowledge precedes the first recorded learning for Mara");
}
