/*
 * Builds event graphs from small hand-made lists of facts, world rules and attribute changes, then
 * asks them the questions the rules ask. The graph is made in one call and only read afterwards,
 * so a test with several cases builds a new one for each. Expected values cover the lookup of
 * facts by subject, the set of resurrected people, recorded changes and the comparison of a value
 * with a person's facts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "continuity/findings/event_graph.hpp"
#include "../rule_fixture.hpp"

using namespace mirefold::continuity;
using namespace mirefold::continuity::testing;

namespace {

// Key and title are the same text here, so a case doesn't depend on which of the two a comparison
// reads.
AttributeChange change(const std::string& key, const std::string& attribute, const std::string& value, bool by_magic = false)
{
    AttributeChange c;
    c.subject = entity_ref_new(key, key);
    c.attribute = attribute;
    c.object = entity_ref_new(value, value);
    c.by_magic = by_magic;
    return c;
}

// A rule can name one person by key or carry the name of a group, whose members are then found
// through their facts.
WorldRule resurrection_rule(std::optional<std::string> subject_key, std::string applies_to)
{
    WorldRule rule;
    rule.kind = "resurrection_permission";
    rule.subject_key = std::move(subject_key);
    rule.bearer_key = std::move(applies_to);
    return rule;
}

Fact membership(const std::string& key, const std::string& attribute, const std::string& title)
{
    return simple_fact(1, entity_ref_new(key, key), attribute, entity_ref_new("group:" + title, title));
}

}

TEST(EventGraph, FactsAreFoundBySubjectInOrderAndUnkeyedFactsNowhere)
{
    // The graph hands back pointers into this vector, as the address checks below show, so the
    // vector must outlive the graph and must not be resized while it is in use.
    const std::vector<Fact> facts = {
        simple_fact(1, entity_ref_new("entity:a", "A"), "age", year_value(1)),
        simple_fact(2, entity_ref_new("", "?"), "age", year_value(2)),
        simple_fact(3, entity_ref_new("entity:a", "A"), "age", year_value(3)),
    };
    const EventGraph graph = build_event_graph(facts, {}, {}, {});
    const std::vector<const Fact*> found = graph_facts_for_subject(graph, "entity:a");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], &facts[0]);
    EXPECT_EQ(found[1], &facts[2]);
    // The second fact has an empty subject key, yet a lookup with an empty key doesn't find it:
    // facts without a key are not indexed.
    EXPECT_TRUE(graph_facts_for_subject(graph, "").empty());
    EXPECT_TRUE(graph_facts_for_subject(graph, "entity:none").empty());
}

TEST(EventGraph, ResurrectionsComeFromChangesAndPermissions)
{
    // Only v1 and v3 count as vampires: their allegiance or role group holds the word in either
    // case. "Vampyre" is another word, and a birthplace called Vampire Hill is no membership.
    const std::vector<Fact> facts = {
        membership("entity:v1", "allegiance", "the Vampire Clan"),
        membership("entity:v2", "allegiance", "Vampyre"),
        membership("entity:v3", "role_group", "a vampire hunter"),
        membership("entity:v4", "birthplace", "Vampire Hill"),
    };
    // The value of a resurrection change doesn't matter, so "anything" is enough for c7. The
    // attribute name must match exactly, and the capital letter keeps c8 out.
    const std::vector<AttributeChange> changes = {change("entity:c7", "resurrection", "anything"),
                                                  change("entity:c8", "Resurrection", "alive")};
    const EventGraph graph = build_event_graph(
        facts, {resurrection_rule("entity:solo", ""), resurrection_rule("entity:named", "vampire")}, {}, changes);
    EXPECT_EQ(graph.resurrected_keys,
              (std::set<std::string, std::less<>>{"entity:c7", "entity:named", "entity:solo", "entity:v1", "entity:v3"}));
}

TEST(EventGraph, ChangesMatchByValueOrWhenTiedToNone)
{
    const EntityRef red = entity_ref_new("red", "red");
    const EntityRef black = entity_ref_new("black", "black");
    const std::vector<EntityRef> values = {red, black};
    // With no values given, a change of the right person and attribute is enough. With red and
    // black given, the new value must be one of them, so blonde fails, unless the change is by
    // magic, which counts whatever its value. The last two cases fail on the attribute and on the
    // person.
    struct Case {
        std::vector<AttributeChange> changes;
        std::vector<EntityRef> values;
        bool expected;
    } const cases[] = {
        {{change("entity:c7", "hair colour", "blonde")}, {}, true},
        {{change("entity:c7", "hair colour", "black")}, values, true},
        {{change("entity:c7", "hair colour", "blonde")}, values, false},
        {{change("entity:c7", "hair colour", "blonde", true)}, values, true},
        {{change("entity:c7", "eye colour", "black")}, values, false},
        {{change("entity:c8", "hair colour", "black")}, values, false},
    };
    for (const Case& c : cases) {
        const EventGraph graph = build_event_graph({}, {}, {}, c.changes);
        EXPECT_EQ(graph_has_change(graph, "entity:c7", "hair colour", c.values), c.expected);
    }
}

TEST(EventGraph, SubjectHasValueThroughTitlesOrMatchedWords)
{
    const EntityRef mara = entity_ref_new("entity:mara", "Mara");
    const Passage sailed = passage("block:b1", "Mara sailed into Port Ellis at dawn.");
    const Passage moored = passage("block:b2", "Mara moored at the port of Ellis.");
    // This fact and the next share the title "the port of Ellis", but only this one has "Port
    // Ellis" in its matched words, so the pair shows which of the two texts gave the answer.
    Fact through_words = fact_in(sailed, "sailed into Port Ellis", mara, "dated location", entity_ref_new("place", "the port of Ellis"));
    Fact titles_only = fact_in(moored, "moored", mara, "dated location", entity_ref_new("place", "the port of Ellis"));
    Fact hypothetical = fact_in(sailed, "sailed into Port Ellis", mara, "dated location", entity_ref_new("p", "Port Ellis"));
    hypothetical.certainty = CERTAINTY_HYPOTHETICAL;
    // The title contains "the Ring", but the key "absent" marks a thing the person lacks, so it
    // must not count as having it.
    Fact absent = fact_in(sailed, "no ring", mara, "possession:ring", entity_ref_new("absent", "did not have the Ring"));
    Fact short_words = fact_in(sailed, "at dawn", mara, "dated location", entity_ref_new("x", "somewhere"));

    // Titles are compared without regard to punctuation, and part of a title is enough, so both
    // "the port of Ellis!" and "Ellis" match. "Port Ellis" doesn't, since "of" stands between the
    // words. "at sea" is accepted against "at dawn" although "sea" appears nowhere in that fact,
    // while a value with no words at all, "?!", matches nothing.
    struct Case {
        std::vector<Fact> facts;
        std::string value;
        bool expected;
    } const cases[] = {
        {{titles_only}, "Port Ellis", false},
        {{through_words}, "Port Ellis", true},
        {{titles_only}, "the port of Ellis!", true},
        {{titles_only}, "Ellis", true},
        {{hypothetical}, "Port Ellis", false},
        {{absent}, "the ring", false},
        {{short_words}, "at sea", true},
        {{through_words}, "?!", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const EventGraph graph = build_event_graph(c.facts, {}, {}, {});
        EXPECT_EQ(graph_subject_has_value(graph, "entity:mara", c.value), c.expected);
    }
}
