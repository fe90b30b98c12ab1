/*
 * Gives the different-records check two conflicting records about one person and pins down the
 * title, message, key and direct flag of the one finding expected. Records are built plain, then a
 * table row may alter the second one before run_records builds the graph and returns the
 * candidates.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "continuity/findings/record_rules.hpp"
#include "../rule_fixture.hpp"

using namespace mirefold;
using namespace mirefold::continuity;
using namespace mirefold::continuity::testing;

namespace {

const EntityRef ANNA = person("anna", "Anna");

// The value's key is made from its text, so "Tomas" and "Willem" become name:Tomas and
// name:Willem, two distinct values. Birthplaces get the same prefix.
Fact record(int n, const std::string& kind, const std::string& group, const std::string& value)
{
    Fact fact = simple_fact(n, ANNA, kind, entity_ref_new("name:" + value, value));
    fact.group = group;
    return fact;
}

std::vector<CandidateFinding> run_records(const std::vector<Fact>& facts)
{
    const EventGraph graph = build_event_graph(facts, {}, {}, {});
    CandidateList list;
    check_different_records(facts, graph, Preferences {}, list);
    return list.candidates;
}

}

// Parents and birthplaces stated plainly are named as such; once either record is reported speech
// or was reached through a pronoun, the title falls back to the general records form.
TEST(DifferentRecords, ParentsAndBirthplacesStatedPlainlyReadAsTheirOwnSentences)
{
    struct Case {
        const char* name;
        std::string kind, group, first, second;
        bool reported = false, through_pronoun = false;
        std::string title;
        bool direct;
    } const cases[] = {
        { "fathers", "father", "parentNames", "Tomas", "Willem", false, false, "Different father names recorded for Anna", true },
        { "mothers", "mother", "parentNames", "Greta", "Ilse", false, false, "Different mother names recorded for Anna", true },
        { "birthplaces", "birthplace", "birthplaces", "Leiden", "Delft", false, false, "Different birthplaces recorded for Anna", true },
        { "a reported father", "father", "parentNames", "Tomas", "Willem", true, false, "Different father records for Anna", false },
        { "a birthplace found through a pronoun", "birthplace", "birthplaces", "Leiden", "Delft", false, true,
            "Different birthplace records for Anna", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fact first = record(1, c.kind, c.group, c.first);
        Fact second = record(2, c.kind, c.group, c.second);
        // Only the second record is altered, so one such record is enough to change the title. The
        // mark goes on the evidence, not on the fact's own certainty.
        if (c.reported)
            second.evidence.certainty = EVIDENCE_REPORTED;
        // A context entry is what shows that the person was reached through "She"; the record's
        // own evidence stays as it was.
        if (c.through_pronoun)
            second.context = { make_evidence(passage("block:c1", "She was there."), "She", ANNA, "context", "") };
        auto found = run_records({ first, second });
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].title, c.title);
        // The message is the same for plain, reported and pronoun records; only the title and
        // direct_record vary between them.
        EXPECT_EQ(found[0].message, "The sources record " + c.first + " and " + c.second
                + ". These may be different accounts, names or circumstances; review the evidence.");
        EXPECT_EQ(found[0].record_key, "different:" + c.kind);
        EXPECT_EQ(found[0].direct_record, c.direct);
    }
}
