/*
 * Checks which facts the reader draws from short passages of prose and which sentences it must
 * leave alone. Most tests pass tables of paragraphs and expected facts to one helper, which builds
 * a story, reads it and compares both lists position by position. A row with an empty fact list is
 * a real check: the sentence looks close to a readable one, but must give nothing. Colour changes
 * and resurrections are looked up in the reading's context instead, because they are kept apart
 * from the facts. Tests that need other fields, such as the relation, the linked context or the
 * counters, inspect the reading directly.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../fact_fixture.hpp"

using namespace mirefold::continuity;
using namespace mirefold::continuity::testing;

namespace {

struct ExpectedFact {
    // The defaults let a table row stop after four values, so a short row still claims an undated,
    // single-valued, explicit statement in present mode. Arguments are positional: a row that sets
    // a later one must fill those before it, and writes {} in the time position to mean no time.
    ExpectedFact(std::string subject_, std::string attribute_, std::string object_, std::string group_,
                 bool multi_valued_ = false, std::optional<std::string> when_ = std::nullopt,
                 std::string certainty_ = "explicit_statement", std::string mode_ = "present", std::string matched_ = "")
        : subject(std::move(subject_)), attribute(std::move(attribute_)), object(std::move(object_)),
          group(std::move(group_)), multi_valued(multi_valued_), when(std::move(when_)),
          certainty(std::move(certainty_)), mode(std::move(mode_)), matched(std::move(matched_))
    {
    }

    std::string subject;
    std::string attribute;
    std::string object;
    std::string group;
    // Compared on each row, so leaving it out asserts false rather than skipping the check.
    bool multi_valued;
    // Key of the time the fact is tied to, such as "year:1850" or "day:12". An empty optional
    // demands that the fact carries no time.
    std::optional<std::string> when;
    std::string certainty;
    std::string mode;
    // Left empty, the matched text is not compared; the other fields have no such way out.
    std::string matched;
};

// The facts must be listed in the order the reader returns them, since the comparison goes by
// index. The paragraphs stay separate so that a row can test a reference that crosses from one to
// the next.
struct FactCase {
    std::vector<std::string> paragraphs;
    std::vector<ExpectedFact> facts;
};

// Preferences default to a plain value, so a test passes them only when it switches something. A
// failed check in here does not stop the caller's loop, and the remaining rows still run.
void expect_facts(const FactCase& c, const Preferences& preferences = {})
{
    std::string joined;
    for (const auto& p : c.paragraphs)
        joined += p + " | ";
    // Many rows share the same assertions, so the joined paragraphs are what tells a reader of the
    // failure output which row broke.
    SCOPED_TRACE(joined);
    const auto reading = read_facts(story(c.paragraphs), preferences);
    const std::vector<Fact> facts = manuscript_facts(*reading);
    // Must be the fatal form: the loop below indexes both lists by the same i, and a shorter
    // expected list would be read past its end.
    ASSERT_EQ(facts.size(), c.facts.size());
    for (std::size_t i = 0; i < facts.size(); ++i) {
        const Fact& got = facts[i];
        const ExpectedFact& want = c.facts[i];
        EXPECT_EQ(got.subject.key, want.subject);
        EXPECT_EQ(got.attribute, want.attribute);
        EXPECT_EQ(got.object.key, want.object);
        EXPECT_EQ(got.group, want.group);
        EXPECT_EQ(got.multi_valued, want.multi_valued);
        // Reduces the time reference to its key while keeping absence distinct, so a missing time
        // on either side shows up as a mismatch.
        EXPECT_EQ(got.when ? std::optional<std::string>(got.when->key) : std::nullopt, want.when);
        EXPECT_EQ(got.certainty, want.certainty);
        EXPECT_EQ(got.mode, want.mode);
        if (!want.matched.empty()) {
            EXPECT_EQ(got.evidence.matched_text, want.matched);
        }
        // Holds for each fact, including rows that give no matched text: the quoted words must
        // appear inside the excerpt that surrounds them.
        EXPECT_NE(got.evidence.excerpt.find(got.evidence.matched_text), std::string::npos);
    }
}

TEST(SentenceFacts, KinAndRelationshipStatements)
{
    // Everyday words are folded into one attribute ("dad" gives "father", "mum" gives "mother"),
    // while "adoptive father" keeps its qualifier. A time changes the outcome: "Mara's husband is
    // Karl." is multi-valued, but with "In 1850," in front it becomes single-valued with the time
    // year:1850. Membership is read only with a time here, and stays multi-valued unless the
    // sentence says "only". A spelling fact needs the full name: "Thornbery" alone gives nothing,
    // and neither does a sentence that also holds the variant "elias thornbury".
    const FactCase cases[] = {
        {{"Mara's mother was Ilse."},
         {{"entity:mara", "mother", "entity:ilse", "parentNames", false, {}, "explicit_statement", "present",
           "Mara's mother was Ilse"}}},
        {{"Mara's adoptive father is called Tomas."},
         {{"entity:mara", "adoptive father", "entity:tomas", "parentNames"}}},
        {{"Mara's dad was Tomas."}, {{"entity:mara", "father", "entity:tomas", "parentNames"}}},
        {{"Mara's mum was Ilse."}, {{"entity:mara", "mother", "entity:ilse", "parentNames"}}},
        {{"Mara's father is not Tomas."}, {}},
        {{"Mara was the daughter of Ilse."}, {{"entity:mara", "parent", "entity:ilse", "parentNames", true}}},
        {{"Anna was born in Veldra."}, {{"entity:anna", "birthplace", "entity:veldra", "birthplaces"}}},
        {{"Mara's husband is Karl."}, {{"entity:mara", "spouse", "entity:karl", "relationships", true}}},
        {{"In 1850, Mara's husband is Karl."},
         {{"entity:mara", "spouse", "entity:karl", "relationships", false, "year:1850"}}},
        {{"Mara's mentor was Orren."}, {{"entity:mara", "mentor", "entity:orren", "relationships"}}},
        {{"Mara is a member of Ashguard."}, {}},
        {{"In 1850, Mara is a member of Ashguard."},
         {{"entity:mara", "allegiance", "entity:ashguard", "relationships", true, "year:1850"}}},
        {{"In 1850, Mara is a member of only Ashguard."},
         {{"entity:mara", "allegiance", "entity:ashguard", "relationships", false, "year:1850"}}},
        {{"On Day 12, Mara's husband was Karl."},
         {{"entity:mara", "spouse", "entity:karl", "relationships", false, "day:12"}}},
        {{"At the Siege of Harrow, Mara's husband was Karl."},
         {{"entity:mara", "spouse", "entity:karl", "relationships", false, "event:entity:siege"}}},
        {{"Elias Thornbery rode north."},
         {{"entity:elias", "name spelling", "spelling:elias thornbery", "attributes", false, {}, "explicit_statement",
           "present", "Elias Thornbery"}}},
        {{"Elias Thornbery rode north with elias thornbury."}, {}},
        {{"Thornbery rode north."}, {}},
    };
    for (const FactCase& c : cases)
        expect_facts(c);
}

TEST(SentenceFacts, SwitchedOffFamiliesReadNothing)
{
    // Both sentences belong to the parentNames group, so one switch has to silence the "mother"
    // wording and the "daughter of" wording alike.
    Preferences preferences;
    preferences.parent_names = false;
    expect_facts({{"Mara's mother was Ilse. Mara was the daughter of Ilse."}, {}}, preferences);
    // Resets to the defaults first; otherwise parent names would still be off and the second check
    // would cover two switches at once.
    preferences = {};
    preferences.relationships = false;
    expect_facts({{"Mara's husband is Karl."}, {}}, preferences);
}

TEST(SentenceFacts, PronounSubjects)
{
    // A pronoun is resolved when one fitting person is near, and the fact is then marked
    // "inferred". In one sentence the matched text runs from the name; across sentences it starts
    // at the pronoun. Two candidates (Anna and Bell) give nothing, nor does "She" after Tomas.
    // Distance counts too: with two sentences between Anna and "She" the fact is read, with three
    // it is not.
    const FactCase cases[] = {
        {{"Anna smiled because she was born in Veldra."},
         {{"entity:anna", "birthplace", "entity:veldra", "birthplaces", false, {}, "inferred", "present",
           "Anna smiled because she was born in Veldra"}}},
        {{"Anna walked in. She was born in Veldra."},
         {{"entity:anna", "birthplace", "entity:veldra", "birthplaces", false, {}, "inferred", "present",
           "She was born in Veldra"}}},
        {{"Anna walked in.", "She was born in Veldra."},
         {{"entity:anna", "birthplace", "entity:veldra", "birthplaces", false, {}, "inferred"}}},
        {{"Anna met Bell. She was born in Veldra."}, {}},
        {{"Her mother knew she was born in Veldra."}, {}},
        {{"Tomas nodded and Karl smiled as he was born in Veldra."}, {}},
        {{"Tomas walked in. She was born in Veldra."}, {}},
        {{"Anna walked in. The rain fell. The wind rose. The night came. She was born in Veldra."}, {}},
        {{"Anna walked in. The rain fell. The wind rose. She was born in Veldra."},
         {{"entity:anna", "birthplace", "entity:veldra", "birthplaces", false, {}, "inferred"}}},
    };
    for (const FactCase& c : cases)
        expect_facts(c);
    // Repeats the first sentence of the table, which gave a fact there, so the empty result can be
    // put down to this switch.
    Preferences off;
    off.contextual_references = false;
    expect_facts({{"Anna smiled because she was born in Veldra."}, {}}, off);
}

TEST(SentenceFacts, PronounFactCarriesItsNoteAndContext)
{
    const auto reading = read_facts(story({"Anna walked in. She was born in Veldra."}));
    const auto facts = manuscript_facts(*reading);
    ASSERT_EQ(facts.size(), 1u);
    EXPECT_EQ(facts[0].evidence.note, "Reference read as Anna; inspect the linked context.");
    // The sentence that named Anna is linked as context, separately from the evidence for the
    // birthplace. Its key carries the block it came from, here b1, and its text covers that one
    // sentence rather than the whole paragraph.
    ASSERT_EQ(facts[0].context.size(), 1u);
    EXPECT_EQ(facts[0].context[0].certainty, "context");
    EXPECT_EQ(facts[0].context[0].entity.key, "context:block:b1");
    EXPECT_EQ(facts[0].context[0].matched_text, "Anna walked in.");
    EXPECT_EQ(reading->context->counters.inferred_subjects, 1u);
}

TEST(SentenceFacts, UnresolvedPronounsAreCounted)
{
    // The first paragraph offers two possible people, the second opens with a pronoun and names
    // nobody. Neither may yield a fact, yet both must leave a trace in the counters.
    const auto reading = read_facts(story({"Anna met Bell. She was born in Veldra.", "Her mother knew she was born in Veldra."}));
    EXPECT_TRUE(manuscript_facts(*reading).empty());
    // A lower bound, because the second paragraph holds both "Her" and "she" and the test does not
    // fix how many of them count.
    EXPECT_GE(reading->context->counters.pronouns, 2u);
}

TEST(SentenceFacts, YourInSpeechIsThePersonAddressed)
{
    // "Your" has to lead to Mara, who is named in the narration before the quote, and not to Ilse,
    // who speaks it. The fact is marked as reported belief in dialogue mode, so it stays
    // distinguishable from what the narrator states.
    Preferences preferences;
    preferences.reported_accounts = true;
    expect_facts({{"Mara stood by the door. \"Your father, Tomas, never came home,\" said Ilse."},
                  {{"entity:mara", "father", "entity:tomas", "parentNames", false, {}, "reported_belief", "dialogue"}}},
                 preferences);
}

TEST(SentenceFacts, ColourAndResidenceStatements)
{
    // Descriptive words before the colour are dropped ("piercing blue" gives blue) and spellings
    // are unified: "gray" gives grey, and golden hair gives blonde. A fragment without a verb is
    // enough, as "Mara's pale grey eyes." shows, but a "not" or "never" in front cancels it.
    // Residence is multi-valued until a time is given. Dyed hair gives no fact, since it is
    // recorded as a change.
    const FactCase cases[] = {
        {{"Mara's eyes were green."}, {{"entity:mara", "eye colour", "green", "attributes"}}},
        {{"Mara's eyes were not green."}, {}},
        {{"Tomas had piercing blue eyes."}, {{"entity:tomas", "eye colour", "blue", "attributes"}}},
        {{"Tomas looked up with cold grey eyes."}, {{"entity:tomas", "eye colour", "grey", "attributes"}}},
        {{"Mara's pale gray eyes shone."}, {{"entity:mara", "eye colour", "grey", "attributes"}}},
        {{"She saw not Mara's pale grey eyes."}, {}},
        {{"Not Mara's pale grey eyes."}, {}},
        {{"Never Mara's dark green eyes, she thought."}, {}},
        {{"Mara's pale grey eyes."}, {{"entity:mara", "eye colour", "grey", "attributes"}}},
        {{"Mara had long curly red hair."}, {{"entity:mara", "hair colour", "red", "attributes"}}},
        {{"Mara had not red hair."}, {}},
        {{"Mara's hair was golden."}, {{"entity:mara", "hair colour", "blonde", "attributes"}}},
        {{"Anna lives in Veldra."}, {{"entity:anna", "residence", "entity:veldra", "attributes", true}}},
        {{"In 1850, Anna lived in Veldra."},
         {{"entity:anna", "residence", "entity:veldra", "attributes", false, "year:1850"}}},
        {{"Mara had dyed her hair red."}, {}},
    };
    for (const FactCase& c : cases)
        expect_facts(c);
    // The attributes switch covers residence as well as colour, hence one sentence of each.
    Preferences off;
    off.attributes = false;
    expect_facts({{"Mara's eyes were green. Anna lives in Veldra."}, {}}, off);
}

TEST(SentenceFacts, ColourChangesAreKeptBesideTheFacts)
{
    // Each row gives the sentence, the attribute, the new colour and whether magic caused it. The
    // glamour and spell rows expect that flag, and the capitals in the last one show that the
    // wording is matched in any case.
    const std::tuple<std::string, std::string, std::string, bool> cases[] = {
        {"Mara had dyed her hair red.", "hair colour", "red", false},
        {"Mara's hair had turned grey.", "hair colour", "grey", false},
        {"Mara's eyes turned to gold.", "eye colour", "gold", false},
        {"A glamour turned Mara's eyes green.", "eye colour", "green", true},
        {"A SPELL TURNED Mara's eyes blue.", "eye colour", "blue", true},
    };
    for (const auto& [text, attribute, colour, by_magic] : cases) {
        SCOPED_TRACE(text);
        const auto reading = read_facts(story({text}));
        // Fatal, because the next line takes the first element.
        ASSERT_EQ(reading->context->attribute_changes.size(), 1u);
        const AttributeChange& change = reading->context->attribute_changes[0];
        EXPECT_EQ(change.subject.key, "entity:mara");
        EXPECT_EQ(change.attribute, attribute);
        EXPECT_EQ(change.object.key, colour);
        EXPECT_EQ(change.by_magic, by_magic);
        EXPECT_EQ(change.evidence.certainty, "stated");
        // A change must not appear as a plain fact too, or the new colour would stand as a
        // description of Mara beside the recorded change.
        EXPECT_TRUE(manuscript_facts(*reading).empty());
    }
}

TEST(SentenceFacts, TimelineStatements)
{
    // A year must close the statement: "in 1203 of fever" gives nothing, though "in 1203" alone
    // does. An age needs a time to attach to, and a dated location needs a day, so "On Day 3" is
    // read where "In 1203" is not. Negation is caught inside the clause ("never died") and around
    // it ("It is not true that").
    const FactCase cases[] = {
        {{"Anna died in 1203."}, {{"entity:anna", "death date", "year:1203", "timeline"}}},
        {{"Anna was born on 1180-03-02."}, {{"entity:anna", "birth date", "date:1180-03-02", "timeline"}}},
        {{"Anna died in 1203 of fever."}, {}},
        {{"Anna died in the winter of 1203."}, {{"entity:anna", "death date", "season:winter 1203", "timeline"}}},
        {{"It is not true that Anna died in 1203."}, {}},
        {{"Anna never died in 1203."}, {}},
        {{"Anna died during the Siege of Harrow."}, {{"entity:anna", "death event", "entity:siege", "timeline", true}}},
        {{"Anna was 12 years old."}, {}},
        {{"In 1203, Anna was 12 years old."}, {{"entity:anna", "age", "12", "timeline", true, "year:1203"}}},
        {{"On Day 3, Anna arrived at Veldra."},
         {{"entity:anna", "dated location", "entity:veldra", "timeline", true, "day:3"}}},
        {{"Anna arrived at Veldra."}, {}},
        {{"In 1203, Anna arrived at Veldra."}, {}},
        {{"On Day 3, Anna did not reach Veldra."}, {}},
    };
    for (const FactCase& c : cases)
        expect_facts(c);
    // A death date is still read with the timeline switch off while the other preferences keep
    // their defaults.
    Preferences plot_only;
    plot_only.timeline = false;
    expect_facts({{"Anna died in 1203."}, {{"entity:anna", "death date", "year:1203", "timeline"}}}, plot_only);
}

TEST(SentenceFacts, EventOrderDatesAndInstantTravel)
{
    // Harvestide and Midwinter are added as timeline cards so that the reader knows them as
    // entities. Their keys come from the card ids, which is why the test expects entity:harvest
    // and not the title.
    std::vector<mirefold::core::Card> cards = story_cards();
    cards.push_back(card("harvest", "timeline", "Harvestide"));
    cards.push_back(card("midwinter", "timeline", "Midwinter"));
    // Each call reads a fresh one-paragraph story against the same cards. The plain auto return
    // type yields a value, so the list outlives the temporary reading it was taken from.
    auto facts_of = [&](const std::string& text) { return manuscript_facts(*read_facts(story({text}, cards))); };

    const auto order = facts_of("Harvestide happened before Midwinter.");
    ASSERT_EQ(order.size(), 1u);
    EXPECT_EQ(order[0].subject.key, "entity:harvest");
    EXPECT_EQ(order[0].attribute, "event order");
    EXPECT_EQ(order[0].object.key, "entity:midwinter");
    // The direction lives in the relation and not in the attribute: subject Harvestide, relation
    // "before", object Midwinter.
    EXPECT_EQ(order[0].relation, "before");
    EXPECT_FALSE(order[0].multi_valued);
    EXPECT_EQ(order[0].certainty, "explicit_statement");

    const auto dated = facts_of("Harvestide began in 1203.");
    ASSERT_EQ(dated.size(), 1u);
    EXPECT_EQ(dated[0].attribute, "event date");
    EXPECT_EQ(dated[0].object.key, "year:1203");
    EXPECT_FALSE(dated[0].relation);
    EXPECT_TRUE(facts_of("Harvestide began in 1203 of the old count.").empty());

    // Passing through a waygate marks the arrival as exempt, so that a journey without travel time
    // is told apart from an ordinary one.
    const auto portal = facts_of("On Day 4, through the waygate, Anna reached Veldra.");
    ASSERT_EQ(portal.size(), 1u);
    EXPECT_TRUE(portal[0].travel_exempt);
    const auto age = facts_of("In 1203, Anna was 12 years old.");
    ASSERT_EQ(age.size(), 1u);
    EXPECT_EQ(age[0].object.title, "12");
    // The age is kept twice, as the text "12" and as the number 12, so it can be shown and also
    // calculated with.
    EXPECT_EQ(age[0].object.number, 12);
}

TEST(SentenceFacts, KnowledgeLifeStateAndPresence)
{
    // These states depend on a time: "Tomas was dead." gives nothing, but with "In 1203," it gives
    // a life state. The time may also follow, as in "first learned about Orren in 1203". The topic
    // is part of the attribute and the object holds the state: known, learned or unknown. Riding
    // counts as active presence, but not for Tomas's ghost and not after "never again".
    const FactCase cases[] = {
        {{"In 1203, Mara knew about Orren."},
         {{"entity:mara", "knowledge:entity:orren", "known", "plotStates", true, "year:1203"}}},
        {{"Mara knew about Orren."}, {}},
        {{"Mara first learned about Orren in 1203."},
         {{"entity:mara", "knowledge:entity:orren", "learned", "plotStates", true, "year:1203"}}},
        {{"In 1203, Mara did not know about Orren."},
         {{"entity:mara", "knowledge:entity:orren", "unknown", "plotStates", true, "year:1203"}}},
        {{"In 1203, Tomas was dead."}, {{"entity:tomas", "life state", "dead", "plotStates", false, "year:1203"}}},
        {{"Tomas was dead."}, {}},
        {{"In 1203, Tomas rode to the gate."},
         {{"entity:tomas", "active presence", "active", "plotStates", true, "year:1203"}}},
        {{"In 1203, Tomas's ghost rode to the gate."}, {}},
        {{"In 1203, never again Tomas rode out."}, {}},
    };
    for (const FactCase& c : cases)
        expect_facts(c);
    Preferences off;
    off.plot_states = false;
    expect_facts({{"In 1203, Tomas was dead."}, {}}, off);
}

TEST(SentenceFacts, ResurrectionsAreChanges)
{
    // A row with an empty subject expects no change at all, as for the negated sentence and for a
    // fire being revived.
    const std::pair<std::string, std::string> cases[] = {
        {"Mara was resurrected.", "entity:mara"},
        {"Mara was not resurrected.", ""},
        {"The priests revived Tomas by a ritual.", "entity:tomas"},
        {"They revived the fire.", ""},
    };
    for (const auto& [text, subject] : cases) {
        SCOPED_TRACE(text);
        const auto reading = read_facts(story({text}));
        const auto& changes = reading->context->attribute_changes;
        ASSERT_EQ(changes.size(), subject.empty() ? 0u : 1u);
        // The remaining checks read the first change, which such a row does not have.
        if (subject.empty())
            continue;
        EXPECT_EQ(changes[0].subject.key, subject);
        EXPECT_EQ(changes[0].attribute, "resurrection");
        // The key holds the resulting state and the title holds the word for what happened, so the
        // two differ on purpose.
        EXPECT_EQ(changes[0].object.key, "alive");
        EXPECT_EQ(changes[0].object.title, "resurrected");
    }
}

TEST(SentenceFacts, PossessionRolesAndActions)
{
    std::vector<mirefold::core::Card> cards = story_cards();
    cards.push_back(card("sunblade", "lore", "Sunblade"));
    auto facts_of = [&](const std::string& text) { return manuscript_facts(*read_facts(story({text}, cards))); };

    // With a time, carrying becomes a state: the item moves into the attribute, the object says
    // "present", and the item itself stays reachable through the second related reference.
    const auto dated = facts_of("In 1203, Mara carried Sunblade.");
    ASSERT_EQ(dated.size(), 1u);
    EXPECT_EQ(dated[0].attribute, "possession:entity:sunblade");
    EXPECT_EQ(dated[0].object.key, "present");
    EXPECT_EQ(dated[0].object.title, "carried Sunblade");
    EXPECT_EQ(dated[0].related_second->key, "entity:sunblade");
    EXPECT_FALSE(dated[0].multi_valued);

    // Without a time the same sentence gives a "bearer" fact, whose object is the item and which
    // may hold several values.
    const auto bearer = facts_of("Mara carried Sunblade.");
    ASSERT_EQ(bearer.size(), 1u);
    EXPECT_EQ(bearer[0].attribute, "bearer");
    EXPECT_EQ(bearer[0].object.key, "entity:sunblade");
    EXPECT_TRUE(bearer[0].multi_valued);

    const auto absent = facts_of("In 1203, Mara no longer had Sunblade.");
    ASSERT_EQ(absent.size(), 1u);
    EXPECT_EQ(absent[0].object.key, "absent");
    // Losing an item means something only at a given time, so the undated sentence yields neither
    // an absence nor a bearer.
    EXPECT_TRUE(facts_of("Mara no longer had Sunblade.").empty());
    // Wearing differs from carrying: it remains a "bearer" fact even when dated.
    ASSERT_EQ(facts_of("In 1203, Mara wore Sunblade.").size(), 1u);
    EXPECT_EQ(facts_of("In 1203, Mara wore Sunblade.")[0].attribute, "bearer");

    const auto wizard = facts_of("Tomas is a wizard.");
    ASSERT_EQ(wizard.size(), 1u);
    EXPECT_EQ(wizard[0].attribute, "role_group");
    EXPECT_EQ(wizard[0].object.key, "group:wizard");
    EXPECT_EQ(facts_of("Tomas is a high priestess.").at(0).object.title, "high priestess");
    EXPECT_TRUE(facts_of("Tomas is not a wizard.").empty());

    // The action key is lower case for comparison while the title keeps the writer's capitals.
    const auto cast = facts_of("Mara cast Fireball.");
    ASSERT_EQ(cast.size(), 1u);
    EXPECT_EQ(cast[0].attribute, "performed_action");
    EXPECT_EQ(cast[0].object.key, "action:cast fireball");
    EXPECT_EQ(cast[0].object.title, "cast Fireball");
    EXPECT_EQ(cast[0].object.action_key, "cast fireball");
    // The inner clause alone would count as an action; the negated "did not see that" around it
    // has to suppress it.
    EXPECT_TRUE(facts_of("Ilse did not see that Mara cast Fireball.").empty());
}

}

