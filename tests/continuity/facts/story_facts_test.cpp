/*
 * Checks how facts become the numbered records that a scan reports. Facts are first filtered by
 * kind into a list of pointers, and that list is then turned into records with ids counted from
 * F1. The early tests build facts by hand and call the two steps directly; the last one runs a
 * whole scan on generated paragraphs to check the cap and the totals. Since the filter returns
 * pointers, the vector of facts must stay alive and unchanged until the records exist.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "continuity/facts/story_facts.hpp"
#include "continuity/scan/scan.hpp"
#include "../fact_fixture.hpp"

using namespace mirefold;
using namespace mirefold::continuity;
using namespace mirefold::continuity::testing;

namespace {

// Builds the smallest fact the tests need: Mara as subject and a place as object. Time, evidence,
// relation and context keep their defaults, so a test that wants one sets it afterwards.
Fact story_fact_of(std::string attribute, std::string value = "Veldra")
{
    Fact fact;
    fact.subject = entity_ref_with_key("mara", "Mara");
    fact.attribute = std::move(attribute);
    fact.object = entity_ref_new("place:" + value, value);
    return fact;
}

TEST(StoryFacts, OnlyTheFourSupportKindsAreLeftOutAndExactly)
{
    // The near misses matter most here: a capital letter, a trailing space or an underscore in
    // place of the space makes a kind count as an ordinary one. The comparison must therefore stay
    // exact, without trimming or case folding.
    struct Case {
        const char* kind;
        bool listed;
    };
    const Case cases[] = {
        {"bearer", false},
        {"role_group", false},
        {"name spelling", false},
        {"performed_action", false},
        {"Bearer", true},
        {"bearer ", true},
        {"Name spelling", true},
        {"name_spelling", true},
        {"name spelling ", true},
        {"ROLE_GROUP", true},
        {"performed_action ", true},
        {"birthplace", true},
        {"mother", true},
        {"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("kind \"") + c.kind + "\"");
        // The kind under test sits between two kinds that are listed, so the first and last
        // results are known in advance and a wrong order or a wrongly dropped neighbour shows at
        // once.
        const std::vector<Fact> facts = {story_fact_of("birthplace"), story_fact_of(c.kind), story_fact_of("mother")};
        const std::vector<const Fact*> eligible = eligible_story_facts(facts);
        ASSERT_EQ(eligible.size(), c.listed ? 3u : 2u);
        // Compares addresses, not contents: the result has to point into the caller's vector.
        EXPECT_EQ(eligible.front(), &facts[0]);
        EXPECT_EQ(eligible.back(), &facts[2]) << "source order is kept";
        if (c.listed) {
            EXPECT_EQ(eligible[1], &facts[1]);
        }
    }
}

TEST(StoryFacts, ShownKindsAndValues)
{
    struct Case {
        const char* name;
        std::string attribute;
        std::optional<std::string> relation;
        std::string kind;
        std::string value;
    };
    // The topic is cut off only after the exact lower-case prefix and its colon. "knowledge:the
    // hidden door" is shown as "knowledge", while "knowledgeable" and "Knowledge:door" pass
    // through whole. A relation is put before the value for an event order ("before Veldra") and
    // ignored for a birthplace.
    const Case cases[] = {
        {"knowledge topic dropped", "knowledge:the hidden door", std::nullopt, "knowledge", "Veldra"},
        {"empty knowledge topic", "knowledge:", std::nullopt, "knowledge", "Veldra"},
        {"possession topic dropped", "possession:the red sword", std::nullopt, "possession", "Veldra"},
        {"bare knowledge stays", "knowledge", std::nullopt, "knowledge", "Veldra"},
        {"bare possession stays", "possession", std::nullopt, "possession", "Veldra"},
        {"prefix without colon stays", "knowledgeable", std::nullopt, "knowledgeable", "Veldra"},
        {"capitalised prefix stays", "Knowledge:door", std::nullopt, "Knowledge:door", "Veldra"},
        {"event order with its word", "event order", "before", "event order", "before Veldra"},
        {"event order without a word", "event order", std::nullopt, "event order", "undefined Veldra"},
        {"other kinds ignore a relation", "birthplace", "before", "birthplace", "Veldra"},
    };
    ScanInput input;
    // The modification time comes from the scan input and not from the fact; the record has to
    // repeat it unchanged.
    input.content_modified = "2024-05-01T10:00:00Z";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Fact> facts = {story_fact_of(c.attribute)};
        facts[0].relation = c.relation;
        const std::vector<const Fact*> eligible = eligible_story_facts(facts);
        const std::vector<StoryFact> records = facts_to_numbered_records(eligible, MAX_STORY_FACTS, 0, input);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].id, "F1");
        EXPECT_EQ(records[0].subject, "Mara");
        EXPECT_EQ(records[0].kind, c.kind);
        EXPECT_EQ(records[0].value, c.value);
        EXPECT_EQ(records[0].time, "");
        EXPECT_EQ(records[0].content_modified, "2024-05-01T10:00:00Z");
        // None of these facts has a context passage, in contrast to the next test, where one is
        // attached and the flag is set.
        EXPECT_FALSE(records[0].interpreted_reference);
    }
}

TEST(StoryFacts, TimeEvidenceAndTheInterpretedReference)
{
    Fact fact = story_fact_of("birthplace");
    fact.when = entity_ref_new("year:1850", "1850");
    fact.evidence.ref = "block:b1";
    fact.evidence.matched_text = "she was born in Veldra";
    // Stands for the nearby passage that names the person behind "she". It goes into the fact's
    // context, apart from the evidence for the birthplace.
    Evidence near;
    near.ref = "block:b0";
    near.matched_text = "Mara";
    fact.context = {near};
    // Holds a copy, so the original fact remains available for the comparisons below, and gives
    // the filter's pointers something that lives long enough.
    const std::vector<Fact> facts = {fact};
    const std::vector<StoryFact> records = facts_to_numbered_records(eligible_story_facts(facts), MAX_STORY_FACTS, 0, {});
    ASSERT_EQ(records.size(), 1u);
    // The record shows the title of the time reference, not its key "year:1850".
    EXPECT_EQ(records[0].time, "1850");
    EXPECT_EQ(records[0].evidence, fact.evidence);
    EXPECT_EQ(records[0].context_evidence, fact.context);
    EXPECT_TRUE(records[0].interpreted_reference);
}

// The scan numbers at most 250 eligible facts and says when there were more; the support kinds
// neither take a number nor count towards the cap.
TEST(StoryFacts, AScanListsTwoHundredFiftyAndFlagsTheRest)
{
    struct Case {
        std::size_t statements;
        std::size_t listed;
        bool capped;
    };
    // Surrounds the cap from both sides. Exactly 250 statements is still complete; 251 is the
    // first count that lists 250 and raises the flag.
    const Case cases[] = {{249, 249, false}, {250, 250, false}, {251, 250, true}, {260, 250, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statements);
        std::vector<std::string> paragraphs;
        for (std::size_t i = 0; i < c.statements; i += 10) {
            std::string paragraph;
            // The minimum keeps the last paragraph from overshooting: 251 statements make 25
            // paragraphs of ten and one with a single sentence, and 249 end with a paragraph of
            // nine.
            for (std::size_t j = i; j < std::min(i + 10, c.statements); ++j)
                paragraph += "Mara's mother was Ilse. ";
            paragraphs.push_back(paragraph);
        }
        const ScanInput input = build_card_scan_input(story(paragraphs));
        ScanSettings settings;
        ScanOutcome outcome = run_continuity_scan(input, settings, nullptr, [] { return false; });
        // The outcome is a variant, and std::get throws when another alternative is held, so the
        // kind is asserted first.
        ASSERT_TRUE(std::holds_alternative<ScanCompleted>(outcome));
        const ScanResult& result = std::get<ScanCompleted>(outcome).result;
        // The total is taken before the cap: for 260 statements it is 260 although 250 are listed.
        // The sentences are identical, so this also shows that repeats are counted one by one and
        // not merged.
        EXPECT_EQ(result.story_facts_total, c.statements);
        EXPECT_EQ(result.story_facts_capped, c.capped);
        ASSERT_EQ(result.story_facts.size(), c.listed);
        EXPECT_EQ(result.story_facts.front().id, "F1");
        EXPECT_EQ(result.story_facts.back().id, "F" + std::to_string(c.listed));
        for (const StoryFact& record : result.story_facts)
            ASSERT_EQ(record.kind, "mother");
    }
}

}
