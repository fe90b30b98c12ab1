#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../fact_fixture.hpp"

using namespace mirefold::continuity;
using namespace mirefold::continuity::testing;

namespace {

struct Colour {
    std::string subject;
    std::string attribute;
    std::string colour;
    std::string matched;
};

struct ColourCase {
    std::vector<std::string> paragraphs;
    std::vector<Colour> facts;
    // Candidate names of each pronoun-link request, in order.
    std::vector<std::vector<std::string>> requests = {};
};

void expect_colours(const ColourCase& c, const Preferences& preferences = {})
{
    std::string joined;
    for (const auto& p : c.paragraphs)
        joined += p + " | ";
    SCOPED_TRACE(joined);
    const auto reading = read_facts(story(c.paragraphs), preferences);
    const std::vector<Fact>& facts = reading->context->colour_facts;
    ASSERT_EQ(facts.size(), c.facts.size());
    for (std::size_t i = 0; i < facts.size(); ++i) {
        const Fact& got = facts[i];
        EXPECT_EQ(got.subject.key, c.facts[i].subject);
        EXPECT_EQ(got.attribute, c.facts[i].attribute);
        EXPECT_EQ(got.object.key, c.facts[i].colour);
        EXPECT_EQ(got.object.title, c.facts[i].colour);
        EXPECT_EQ(got.evidence.matched_text, c.facts[i].matched);
        EXPECT_EQ(got.group, "attributes");
        EXPECT_EQ(got.evidence.certainty, "stated");
        EXPECT_TRUE(got.id.empty());
        EXPECT_TRUE(got.mode.empty());
        EXPECT_TRUE(got.certainty.empty());
        EXPECT_EQ(got.evidence.entity, got.object);
    }
    std::vector<std::vector<std::string>> requests;
    for (const PronounMention& m : reading->context->pronoun_requests)
        requests.push_back(m.candidate_names);
    EXPECT_EQ(requests, c.requests);
}

TEST(ColourStatements, FreeColourPhrases)
{
    const ColourCase cases[] = {
        // Template B twice; "her" is tied to Anna, and the excerpt reaches back to her name.
        {{"Anna's eyes were grey, and her hair was dark."},
         {{"entity:anna", "eye colour", "grey", "Anna's eyes were grey"},
          {"entity:anna", "hair colour", "dark", "Anna's eyes were grey, and her hair was dark"}}},
        // The possessive is stripped with either apostrophe.
        {{"Elias Thornbury's hair was red."},
         {{"entity:elias", "hair colour", "red", "Elias Thornbury's hair was red"}}},
        {{"Elias Thornbury’s hair was red."},
         {{"entity:elias", "hair colour", "red", "Elias Thornbury’s hair was red"}}},
        // Template A with a few describing words.
        {{"Mara's long dark hair fell loose."}, {{"entity:mara", "hair colour", "dark", "Mara's long dark hair"}}},
        // Template C, past the hyphenated describing words.
        {{"The red-haired, freckle-faced Tomas laughed."},
         {{"entity:tomas", "hair colour", "red", "red-haired, freckle-faced Tomas"}}},
        // Template D.
        {{"Mara, a tall, grey-eyed woman, waited."}, {{"entity:mara", "eye colour", "grey", "Mara, a tall, grey-eyed"}}},
        // Templates A and E find the same colour at the same place for Mara: one fact.
        {{"Mara pushed back her black hair."},
         {{"entity:mara", "hair colour", "black", "Mara pushed back her black hair"}}},
        // Template E gives nothing when he pushes back her hair; A still reads "her dark hair".
        {{"Mara stood by the fire. He pushed back her dark hair."},
         {{"entity:mara", "hair colour", "dark", "her dark hair"}}},
        // Someone else's kin between the owner and "the" stops template E.
        {{"Mara came in. She smiled at her mother and the dark eyes softened."}, {}},
        // "grey" is no hair colour word; "violet" no eye colour word.
        {{"Mara came in. Her hair was grey."}, {}},
        {{"Mara came in. Her eyes were violet."}, {}},
    };
    for (const ColourCase& c : cases)
        expect_colours(c);
}

TEST(ColourStatements, UnresolvedPronounOwnersGoToTheLinker)
{
    // Two women named before: the resolver cannot choose, the linker gets both, latest first.
    expect_colours({{"Mara greeted Ilse. Her hair was dark."}, {}, {{"Ilse", "Mara"}}});
    // No name before the pronoun: no request either.
    expect_colours({{"Her hair was dark."}, {}, {}});
    Preferences no_context;
    no_context.contextual_references = false;
    expect_colours({{"Mara greeted Ilse. Her hair was dark."}, {}, {}}, no_context);
}

TEST(ColourStatements, TheLinkRequestCarriesAColourFactWithoutSubject)
{
    const auto reading = read_facts(story({"Mara greeted Ilse. Her hair was dark."}));
    ASSERT_EQ(reading->context->pronoun_requests.size(), 1u);
    const PronounMention& request = reading->context->pronoun_requests.front();
    EXPECT_EQ(request.pronoun, "Her");
    EXPECT_TRUE(request.fact.subject.key.empty());
    EXPECT_EQ(request.fact.attribute, "hair colour");
    EXPECT_EQ(request.fact.object.key, "dark");
    EXPECT_EQ(request.fact.evidence.matched_text, "Her hair was dark");
    ASSERT_EQ(request.texts.size(), 2u);
    EXPECT_EQ(request.texts[0].before, "Mara greeted [[Ilse]].");
    EXPECT_EQ(request.texts[0].context, "«Her» hair was dark.");
}

TEST(ColourStatements, ColourPhrasesLeaveTheSentencesPronounStateAlone)
{
    // The colour phrase's pronoun is resolved and put back: the sentence's other facts and the
    // scan's pronoun counter are those of the same sentence without the colour.
    const auto with = read_facts(story({"Mara came home. Her dark eyes were tired, and she lived in Veldra."}));
    const auto without = read_facts(story({"Mara came home. Her eyes were tired, and she lived in Veldra."}));
    ASSERT_EQ(with->context->colour_facts.size(), 1u);
    EXPECT_EQ(with->context->colour_facts[0].subject.key, "entity:mara");
    EXPECT_TRUE(without->context->colour_facts.empty());
    const std::vector<Fact> facts = manuscript_facts(*with);
    ASSERT_EQ(facts.size(), 1u);
    EXPECT_EQ(facts[0].attribute, "residence");
    const std::vector<Fact> plain = manuscript_facts(*without);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(facts[0].subject, plain[0].subject);
    EXPECT_EQ(facts[0].certainty, plain[0].certainty);
    EXPECT_EQ(facts[0].evidence.matched_text, plain[0].evidence.matched_text);
    EXPECT_EQ(with->context->counters.pronouns, without->context->counters.pronouns);
    EXPECT_EQ(with->context->counters.inferred_subjects, without->context->counters.inferred_subjects);

    // A colour pronoun that no one can be found for counts no unresolved pronoun either.
    const auto unresolved = read_facts(story({"Mara greeted Ilse. Her dark eyes were tired."}));
    const auto plain_unresolved = read_facts(story({"Mara greeted Ilse. Her eyes were tired."}));
    EXPECT_EQ(unresolved->context->pronoun_requests.size(), 1u);
    EXPECT_EQ(unresolved->context->counters.pronouns, plain_unresolved->context->counters.pronouns);
}

}

namespace {

// `count` copies of the sentence, a hundred to a block.
std::vector<std::string> repeated(const std::string& sentence, std::size_t count)
{
    std::vector<std::string> blocks;
    for (std::size_t i = 0; i < count; i += 100) {
        std::string block;
        for (std::size_t j = i; j < std::min(count, i + 100); ++j)
            block += sentence + " ";
        blocks.push_back(block);
    }
    return blocks;
}

TEST(ColourStatements, FullListsDropFurtherStatementsSilently)
{
    std::vector<std::string> blocks = repeated("Mara's hair was dark.", MAX_COLOUR_FACTS + 1);
    for (std::string& block : repeated("Mara greeted Ilse. Her eyes were blue.", MAX_PRONOUN_LINK_REQUESTS + 1))
        blocks.push_back(std::move(block));
    const auto reading = read_facts(story(blocks));
    EXPECT_EQ(reading->context->colour_facts.size(), MAX_COLOUR_FACTS);
    EXPECT_EQ(reading->context->pronoun_requests.size(), MAX_PRONOUN_LINK_REQUESTS);
    EXPECT_FALSE(reading->context->truncated);
}

}
