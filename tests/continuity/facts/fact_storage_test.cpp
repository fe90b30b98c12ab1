/*
 * Exercises the steps that bring a fact into a scan: store_fact gives it an id and keeps the list
 * within 12,000, read_date_phrase turns the opening of a text into a dated entity, and
 * build_sentence_fact makes a stored fact from a sentence and a request. They share a FactContext,
 * whose fact list, id count and truncated flag carry over from call to call. Tests of the bare
 * store build that context from an empty registry, while those that resolve names or events take
 * it from the fixture's read_facts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "continuity/facts/fact_builder.hpp"
#include "continuity/facts/fact_storage.hpp"
#include "continuity/facts/templates.hpp"
#include "../fact_fixture.hpp"

using namespace mirefold;
using namespace mirefold::continuity;
using namespace mirefold::continuity::testing;

namespace {

// The four parameters are the parts that the generated id hashes, so a case can vary them while
// the subject stays Mara. Id, certainty and mode are left alone here; a case that needs its own
// sets them afterwards.
Fact unnamed_fact(std::string ref, std::string attribute, std::string object_key, std::string matched)
{
    Fact fact;
    fact.subject = entity_ref_with_key("mara", "Mara");
    fact.attribute = std::move(attribute);
    fact.object = entity_ref_new(std::move(object_key), "x");
    fact.evidence.ref = std::move(ref);
    fact.evidence.matched_text = std::move(matched);
    return fact;
}

// The ids are one count per scan and a hash of the statement over its UTF-16 units; the expected
// hashes are worked out by hand, so a change of unit, byte order or digit count shows.
TEST(StoreFact, GeneratedIdsCountPerScanAndHashTheStatement)
{
    struct Case {
        const char* name;
        Fact fact;
        std::string id;
        std::string certainty;
        std::string mode;
    };
    // A given id must not use up a number: this fact stands second in the table, yet the third one
    // still expects count 2.
    Fact named = unnamed_fact("block:b9", "mother", "entity:ilse", "Mara's mother was Ilse");
    named.id = "fact:kept";
    Fact confirmed = unnamed_fact("block:b105", "birthplace", "place:veldra", "born");
    confirmed.certainty = "author_confirmed";
    confirmed.mode = "flashback";
    Case cases[] = {
        {"the first generated id counts 1", unnamed_fact("block:b1", "mother", "entity:ilse", "Mara's mother was Ilse"),
         "fact:proj-7:1:8a9cb710", "explicit_statement", "present"},
        {"a given id is kept and takes no count", named, "fact:kept", "explicit_statement", "present"},
        {"a character above U+FFFF hashes as its two surrogates",
         unnamed_fact("block:b1", "eye colour", "colour:grey", "Zo\u00eb's eyes \U0001F600 grey"), "fact:proj-7:2:68f10ffb",
         "explicit_statement", "present"},
        {"eight digits with leading zeros; certainty and mode kept", confirmed, "fact:proj-7:3:0083b9c8",
         "author_confirmed", "flashback"},
        {"four empty parts still join with bars", unnamed_fact("", "", "", ""), "fact:proj-7:4:13fe3a3b",
         "explicit_statement", "present"},
    };
    const EntityRegistry registry;
    ScanInput input;
    input.project_id = "proj-7";
    // One context serves the whole table, so the order of the rows is part of the test: the four
    // facts without an id get counts 1 to 4 around the one that brought its own. Adding or moving
    // a row changes the ids expected after it.
    FactContext context = build_name_pattern(registry, input, {});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        store_fact(context, std::move(c.fact));
        ASSERT_FALSE(context.facts.empty());
        EXPECT_EQ(context.facts.back().id, c.id);
        EXPECT_EQ(context.facts.back().certainty, c.certainty);
        EXPECT_EQ(context.facts.back().mode, c.mode);
    }
    EXPECT_EQ(context.facts.size(), 5u);
    EXPECT_FALSE(context.truncated);
}

TEST(StoreFact, TheTwelveThousandthFactIsTheLast)
{
    const EntityRegistry registry;
    ScanInput input;
    input.project_id = "p";
    FactContext context = build_name_pattern(registry, input, {});
    // Filling the list directly goes round store_fact, so the id count is still 0 and the next
    // store must make it 1, not 12,000. One free place is left, which that store takes without
    // setting truncated.
    context.facts.assign(11'999, unnamed_fact("block:b1", "mother", "entity:ilse", "m"));
    store_fact(context, unnamed_fact("block:b2", "mother", "entity:ilse", "last"));
    ASSERT_EQ(context.facts.size(), 12'000u);
    EXPECT_FALSE(context.truncated);
    EXPECT_EQ(context.facts.back().evidence.matched_text, "last");
    EXPECT_EQ(context.generated_fact_ids, 1u);

    // A full list refuses the newcomer instead of pushing an older fact out; truncated records
    // that something was lost.
    store_fact(context, unnamed_fact("block:b3", "mother", "entity:ilse", "dropped"));
    EXPECT_EQ(context.facts.size(), 12'000u);
    EXPECT_TRUE(context.truncated);
    EXPECT_EQ(context.facts.back().evidence.matched_text, "last");
    EXPECT_EQ(context.generated_fact_ids, 1u) << "a dropped fact takes no id";
}

TEST(ReadDatePhrase, OpeningsInTheirOrder)
{
    struct Case {
        const char* text;
        std::optional<std::string> key;
    };
    // A year may run straight into the sentence, but a day or an event needs a comma or colon
    // after it, so "On Day 12 they rode" gives nothing. "44 BC" becomes 1 - 44 = -43. An "of"
    // after the year blocks that reading, yet a later clause behind a semicolon can still supply a
    // date, here winter 1851. When a day and a year both stand in the opening, the year wins
    // although the day comes first. A date after a full stop no longer counts as the opening.
    const Case cases[] = {
        {"In the year 1850, she left", "year:1850"},
        {"In 1850, she left", "year:1850"},
        {"in 1850: the hall was cold", "year:1850"},
        {"In 1850 the hall was cold", "year:1850"},
        {"In 44 BC, the legions came", "year:-43"},
        {"In a flashback, on 1850-03-14: rain", "date:1850-03-14"},
        {"Later, in 1850, she left", "year:1850"},
        {"She left. In 1850, it rained", std::nullopt},
        {"In 1850 of the old reckoning, she left", std::nullopt},
        {"In 1850 of the old reckoning; in the winter of 1851, snow", "season:winter 1851"},
        {"In 1850 OF the old reckoning", std::nullopt},
        {"In the winter of 1850, snow fell", "season:winter 1850"},
        {"In the winter of 1850-51, snow fell", std::nullopt},
        {"On Day 12, they rode", "day:12"},
        {"On Day 12: they rode", "day:12"},
        {"On Day 12 they rode", std::nullopt},
        {"On Day 0, they rode", std::nullopt},
        {"On Day 12, in 1850, they rode", "year:1850"},
        {"At the Siege of Harrow, the walls fell", "event:entity:siege"},
        {"Later; during the Siege of Harrow: rain", "event:entity:siege"},
        {"At the Siege of Harrow the walls fell", std::nullopt},
        {"At Veldra, the walls fell", std::nullopt},
        {"The walls fell", std::nullopt},
    };
    const auto reading = read_facts(story({}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<EntityRef> date = read_date_phrase(*reading->context, c.text);
        // Both sides must agree on having a value before either is dereferenced. ASSERT leaves the
        // test on a mismatch, so the key comparison below cannot read an empty optional.
        ASSERT_EQ(date.has_value(), c.key.has_value());
        if (date) {
            EXPECT_EQ(date->key, *c.key);
        }
    }
}

Passage passage_in(std::string group, std::string text)
{
    Passage p;
    p.ref = group == "card" ? "card:notes" : "block:b1";
    p.group = std::move(group);
    p.location = {"block", "b1", "f1", std::nullopt};
    p.source_digest = std::string(64, 'a');
    p.plain_text = std::make_shared<const std::string>(std::move(text));
    return p;
}

// The source and the reported flag decide the evidence label and the certainty together.
TEST(BuildSentenceFact, EvidenceLabelAndCertaintyBySource)
{
    struct Case {
        std::string group;
        bool reported;
        std::string label;
        std::string certainty;
    };
    // A reported sentence is labelled "reported" whatever its source, but it lowers the certainty
    // of manuscript text alone: cards and links stay author_confirmed. Neither field can therefore
    // be derived from the other.
    const Case cases[] = {
        {"manuscript", false, "stated", "explicit_statement"},
        {"manuscript", true, "reported", "reported_belief"},
        {"card", false, "author record", "author_confirmed"},
        {"card", true, "reported", "author_confirmed"},
        {"link", false, "stated", "author_confirmed"},
        {"link", true, "reported", "author_confirmed"},
    };
    const std::string text = "Mara was born in Veldra.";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group + (c.reported ? " reported" : ""));
        const auto reading = read_facts(story({}));
        FactContext& context = *reading->context;
        context.facts.clear();
        const Passage passage = passage_in(c.group, text);
        PassageFactContext passage_context(context, passage);
        const SentenceRecord record;
        SentenceInput sentence(text, record);
        sentence.mode = "present";
        sentence.reported = c.reported;
        build_sentence_fact(passage_context, sentence,
                            FactRequest("Mara", "birthplace", entity_ref_with_key("veldra", "Veldra"), "Mara was born in Veldra",
                                        "birthplaces"));
        ASSERT_EQ(context.facts.size(), 1u);
        EXPECT_EQ(context.facts[0].subject.key, "entity:mara");
        EXPECT_EQ(context.facts[0].evidence.certainty, c.label);
        EXPECT_EQ(context.facts[0].certainty, c.certainty);
        EXPECT_EQ(context.facts[0].evidence.note, "");
    }
}

// A full list drops the request before anything is resolved, so the passage's subject stays as it was.
TEST(BuildSentenceFact, TheTwelveThousandFirstRequestStoresNothing)
{
    struct Case {
        std::size_t held;
        bool stored;
    };
    // The list ends at 12,000 in both rows, as 11,999 + 1 or as 12,000 + 0, so its size cannot
    // tell them apart; the truncated flag and last_fact_subject do.
    const Case cases[] = {{11'999, true}, {12'000, false}};
    const std::string text = "Mara was born in Veldra.";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        const auto reading = read_facts(story({}));
        FactContext& context = *reading->context;
        context.facts.assign(c.held, unnamed_fact("block:b1", "mother", "entity:ilse", "m"));
        context.truncated = false;
        const Passage passage = passage_in("manuscript", text);
        PassageFactContext passage_context(context, passage);
        const SentenceRecord record;
        SentenceInput sentence(text, record);
        build_sentence_fact(passage_context, sentence,
                            FactRequest("Mara", "birthplace", entity_ref_with_key("veldra", "Veldra"), "Mara was born in Veldra",
                                        "birthplaces"));
        EXPECT_EQ(context.facts.size(), 12'000u);
        EXPECT_EQ(context.truncated, !c.stored);
        EXPECT_EQ(passage_context.last_fact_subject.has_value(), c.stored);
    }
}

}
