/*
 * Checks how colour statements about one person become findings, in two layers. The ColourCheck
 * tests feed hand-made facts to the comparison and to the ordering of facts. The ColourStep tests
 * read short stories into facts and pronoun requests, then run the whole step with a fake scorer
 * or with none. The step returns its own findings and also edits the built-in findings it is
 * handed, so both lists are checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "continuity/scoring/colour_check.hpp"
#include "../fact_fixture.hpp"
#include "../rule_fixture.hpp"

using namespace mirefold;
using namespace mirefold::continuity;
using namespace mirefold::continuity::testing;

namespace {

// One colour statement for the check: who, which kind, the colour word, the passage it stands in.
struct Statement {
    std::string person;
    std::string kind;
    std::string colour;
    std::string ref;
    std::string evidence_certainty = "stated";
    std::string certainty = "";
};

// Turns each statement into a fact whose passage consists of just the sentence it matches, such as
// “Mara has blue eye colour.” The order of the statements is kept, and the comparison relies on it
// to know which colour came first.
std::vector<Fact> colour_facts(const std::vector<Statement>& statements)
{
    std::vector<Fact> out;
    for (const Statement& s : statements) {
        const std::string text = s.person + " has " + s.colour + " " + s.kind + ".";
        Fact fact = fact_in(passage(s.ref, text), text, person(s.person, s.person), s.kind,
                            entity_ref_new(s.colour, s.colour));
        fact.group = "attributes";
        // The two certainties are separate: one belongs to the evidence, the other to the fact.
        // The table has a case for each, since either one can rule a statement out.
        fact.evidence.certainty = s.evidence_certainty;
        fact.certainty = s.certainty;
        out.push_back(std::move(fact));
    }
    return out;
}

TEST(ColourCheck, LaterStatementsAgainstTheFirstByColourClass)
{
    struct Case {
        const char* what;
        std::vector<Statement> statements;
        // (first colour, later colour) of each candidate.
        std::vector<std::pair<std::string, std::string>> pairs;
        // Cases that leave these two limits out run with the production limits.
        std::size_t per_record = COLOUR_PAIRS_PER_RECORD;
        std::size_t total = MAX_COLOUR_CANDIDATES;
    };
    const std::string eye = "eye colour";
    const std::string hair = "hair colour";
    // The first blue is followed by eight statements of another class, each in its own passage.
    // With six pairs allowed per record, the last two, gray and green, are dropped. Grey and green
    // come up twice among the six because a repeat in a different passage counts again.
    std::vector<Statement> eight_changes{{"Mara", eye, "blue", "p0"}};
    const char* later[] = {"grey", "green", "brown", "grey", "green", "hazel", "gray", "green"};
    for (int i = 0; i < 8; ++i)
        eight_changes.push_back({"Mara", eye, later[i], "p" + std::to_string(i + 1)});
    // Each later statement is compared with the first one, not with its neighbour. In blue, grey,
    // blue the third statement agrees with the first, so one pair results and not two. In the last
    // case three people have one difference each, and a total of 2 leaves Ilse's out.
    const Case cases[] = {
        {"blue, grey, blue pairs the first blue with grey",
         {{"Mara", eye, "blue", "p1"}, {"Mara", eye, "grey", "p2"}, {"Mara", eye, "blue", "p3"}},
         {{"blue", "grey"}}},
        {"hazel and brown are one class", {{"Mara", eye, "hazel", "p1"}, {"Mara", eye, "brown", "p2"}}, {}},
        {"auburn and red hair are one class", {{"Mara", hair, "auburn", "p1"}, {"Mara", hair, "red", "p2"}}, {}},
        {"fair and dark hair differ", {{"Mara", hair, "fair", "p1"}, {"Mara", hair, "dark", "p2"}}, {{"fair", "dark"}}},
        {"a reported statement is never compared",
         {{"Mara", eye, "green", "p1", "reported"}, {"Mara", eye, "blue", "p2"}, {"Mara", eye, "green", "p3", "reported"}},
         {}},
        {"a hypothetical fact is never compared",
         {{"Mara", eye, "blue", "p1"}, {"Mara", eye, "grey", "p2", "stated", "hypothetical"}}, {}},
        {"one colour twice in one passage counts once",
         {{"Mara", eye, "blue", "p1"}, {"Mara", eye, "grey", "p2"}, {"Mara", eye, "grey", "p2"}}, {{"blue", "grey"}}},
        {"people and kinds are kept apart",
         {{"Mara", eye, "blue", "p1"}, {"Anna", eye, "grey", "p2"}, {"Mara", hair, "dark", "p3"}}, {}},
        {"a colour of no known class is passed over", {{"Mara", eye, "blue", "p1"}, {"Mara", eye, "violet", "p2"}}, {}},
        {"eight later differences give at most six", eight_changes,
         {{"blue", "grey"}, {"blue", "green"}, {"blue", "brown"}, {"blue", "grey"}, {"blue", "green"}, {"blue", "hazel"}}},
        {"the check stops at the total",
         {{"Mara", eye, "blue", "p1"}, {"Mara", eye, "grey", "p2"}, {"Anna", eye, "blue", "p3"},
          {"Anna", eye, "grey", "p4"}, {"Ilse", eye, "blue", "p5"}, {"Ilse", eye, "grey", "p6"}},
         {{"blue", "grey"}, {"blue", "grey"}}, COLOUR_PAIRS_PER_RECORD, 2},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::string>> got;
        for (const CandidateFinding& candidate :
             check_attribute_colours(colour_facts(c.statements), c.per_record, c.total)) {
            // Checked before the two facts are indexed. The first fact holds the earlier colour
            // and the second the later one, the same order as in the expected pairs.
            ASSERT_EQ(candidate.facts.size(), 2u) << c.what;
            got.emplace_back(candidate.facts[0].object.title, candidate.facts[1].object.title);
        }
        EXPECT_EQ(got, c.pairs) << c.what;
    }
}

TEST(ColourCheck, CandidateWording)
{
    std::vector<Fact> facts = colour_facts({{"Mara", "eye colour", "blue", "p1"}, {"Mara", "eye colour", "grey", "p2"}});
    // A copy of the first fact's evidence that differs in its note alone. The note shows
    // afterwards which of the two copies was kept.
    Evidence earlier = facts[0].evidence;
    earlier.note = "first reading";
    // The later fact's context repeats evidence that the two facts already carry, so the candidate
    // has duplicates to merge and must still end with two items.
    facts[1].context = {earlier, facts[1].evidence};
    const auto candidates = check_attribute_colours(facts, COLOUR_PAIRS_PER_RECORD, MAX_COLOUR_CANDIDATES);
    ASSERT_EQ(candidates.size(), 1u);
    const CandidateFinding& c = candidates[0];
    EXPECT_EQ(c.record_key, "judge:eye colour");
    EXPECT_EQ(c.group, "attributes");
    // The subject is taken from the later fact.
    EXPECT_EQ(c.subject, facts[1].subject);
    EXPECT_EQ(c.title, "Different eye colour records for Mara");
    EXPECT_EQ(c.message, "The sources record blue and grey. These may be different accounts, names or circumstances; "
                         "review the evidence.");
    EXPECT_EQ(c.key_facts, c.facts);
    EXPECT_TRUE(c.interpreted_reference);
    EXPECT_FALSE(c.direct_record);
    EXPECT_FALSE(c.reported_account);
    // A repeated item takes the place of the earlier one instead of being added.
    ASSERT_EQ(c.evidence.size(), 2u);
    EXPECT_EQ(c.evidence[0].note, "first reading");
    EXPECT_EQ(c.evidence[1], facts[1].evidence);
}

// Facts are sorted by passage and then by where the matched text stands in it. Tomas's phrase is
// not found in the first passage, so he comes before Mara and Anna there; Bell's passage does not
// exist, so she goes to the end.
TEST(ColourCheck, CandidatesInManuscriptOrder)
{
    const PassageSet passages =
        passage_set({passage("p1", "Mara had grey eyes. Anna had blue eyes."), passage("p2", "Ilse had green eyes.")});
    auto fact_at = [&](std::size_t passage_index, const std::string& matched, const std::string& who) {
        Fact fact = fact_in(passages.passages[passage_index], matched, person(who, who), "eye colour",
                            entity_ref_new("grey", "grey"));
        fact.evidence.matched_text = matched;
        return fact;
    };
    Fact unknown = fact_at(0, "Mara had grey eyes", "Bell");
    unknown.evidence.ref = "gone";
    // The input order is deliberately not the expected one: Ilse, from the second passage, is
    // listed first.
    std::vector<Fact> facts{fact_at(1, "Ilse had green eyes", "Ilse"), unknown, fact_at(0, "Anna had blue eyes", "Anna"),
                            fact_at(0, "Mara had grey eyes", "Mara"), fact_at(0, "not in the text", "Tomas")};
    facts.push_back(facts[0]);
    // A copy of Ilse's fact under another attribute. It must be left out, or her name would appear
    // twice in the result.
    facts.back().attribute = "residence";
    std::vector<std::string> order;
    for (const Fact& fact : ordered_colour_candidates(facts, {}, {}, passages))
        order.push_back(fact.subject.title);
    EXPECT_EQ(order, (std::vector<std::string>{"Tomas", "Mara", "Anna", "Ilse", "Bell"}));
}

// A scorer that records what it was asked and answers the given "refers" probabilities.
struct FakeScorer {
    // Answers are given by position, whatever the pairs say, so a test must list them in the order
    // in which the candidates are sent.
    std::vector<float> refers;
    // Points at a vector owned by the test, which must outlive the scorer. Each call replaces its
    // contents.
    std::vector<models::ScorerPair>* asked;
    std::optional<PairScores> operator()(const std::vector<models::ScorerPair>& pairs) const
    {
        *asked = pairs;
        // The tests' probabilities are chosen around this threshold: 0.3 and 0.4 fall short of it,
        // 0.6 and 0.9 pass.
        PairScores scores;
        scores.threshold = 0.5F;
        for (float r : refers)
            scores.scores.push_back({r, 1.0F - r, 0.0F});
        return scores;
    }
};

struct StepRun {
    std::vector<Finding> colour;
    std::vector<Finding> built_in;
};

// Runs the colour step once over a finished reading. The reading is not changed, so a test can run
// it again with other scorers or flags and compare the results.
StepRun run_step(const FactReading& reading, const LinkScorer& scorer, bool colour_network,
                 std::vector<Finding> built_in = {}, bool link_names = false)
{
    const Preferences preferences;
    const ColourStepInput input{reading.scan.passages, reading.scan.registry, reading.facts(),
                                reading.context->colour_facts, reading.context->pronoun_requests, scorer, "rev-1",
                                preferences, colour_network, link_names};
    StepRun run;
    // The findings are moved into the result first because the step fills in their model pairs in
    // place.
    run.built_in = std::move(built_in);
    run.colour = colour_step(input, run.built_in);
    return run;
}

// Both sentences name Mara as the owner of the eyes, so no pronoun has to be linked and the step
// works without a scorer.
TEST(ColourStep, BlueThenGreenEyesWithTheFlagSetAndNoScorer)
{
    const auto reading = read_facts(story({"Mara's eyes were blue.", "Mara's eyes were green."}));
    const StepRun run = run_step(*reading, {}, true);
    ASSERT_EQ(run.colour.size(), 1u);
    const Finding& finding = run.colour[0];
    EXPECT_EQ(finding.title, "Different eye colour records for Mara");
    EXPECT_EQ(finding.message, "The sources record blue and green. These may be different accounts, names or "
                               "circumstances; review the evidence.");
    EXPECT_EQ(finding.group, "attributes");
    EXPECT_EQ(finding.content_modified, "rev-1");
    ASSERT_EQ(finding.evidence.size(), 2u);
    ASSERT_TRUE(finding.model_pair);
    // The pair sent to the model says “eyes”, the word in the text, where the title says “eye
    // colour”. The earlier sentence comes first.
    EXPECT_EQ(*finding.model_pair,
              (models::ScorerPair{"Mara", "eyes", "Mara's eyes were blue.", "Mara's eyes were green."}));

    // With the flag off, the same reading gives no colour findings.
    EXPECT_TRUE(run_step(*reading, {}, false).colour.empty());
}

TEST(ColourStep, APronounOwnerIsLinkedOnlyWithALinkerScore)
{
    const auto reading = read_facts(story({"Mara's eyes were blue.", "Mara greeted Ilse. Her eyes were green."}));
    ASSERT_EQ(reading->context->pronoun_requests.size(), 1u);

    std::vector<models::ScorerPair> asked;
    // Candidates are sent latest first: Ilse, then Mara.
    const StepRun mara = run_step(*reading, FakeScorer{{0.2F, 0.9F}, &asked}, true);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].subject, "Ilse");
    EXPECT_EQ(asked[1].subject, "Mara");
    EXPECT_EQ(asked[1].kind, "Her");
    ASSERT_EQ(mara.colour.size(), 1u);
    EXPECT_EQ(mara.colour[0].title, "Different eye colour records for Mara");
    EXPECT_EQ(mara.colour[0].evidence.back().note, "“Her” read as Mara by the Continuity pack; inspect the passage.");

    // Three ways to get no finding: the eyes go to Ilse, who has no other colour on record; no
    // candidate reaches 0.5; or there is no scorer to ask.
    EXPECT_TRUE(run_step(*reading, FakeScorer{{0.9F, 0.2F}, &asked}, true).colour.empty());
    EXPECT_TRUE(run_step(*reading, FakeScorer{{0.3F, 0.4F}, &asked}, true).colour.empty());
    EXPECT_TRUE(run_step(*reading, {}, true).colour.empty());

    // Cleared because it still holds the pairs of an earlier run. If it stays empty, the scorer
    // was not called at all while the flag is off.
    asked.clear();
    EXPECT_TRUE(run_step(*reading, FakeScorer{{0.2F, 0.9F}, &asked}, false).colour.empty());
    EXPECT_TRUE(asked.empty());
}

// “He” follows Tomas three times in the second passage, which is what the manuscript shows of him.
// Nothing but the link_names argument differs between the two runs.
TEST(ColourStep, WithLinkNamesAManTheManuscriptShowsIsNotTakenForHer)
{
    const auto reading = read_facts(story({"Tomas's eyes were blue.",
                                           "Tomas laughed; he was tired. Tomas sighed; he sat. Tomas slept; he dreamed.",
                                           "Ilse came in. Tomas greeted Ilse. Her eyes were green."}));
    ASSERT_EQ(reading->context->pronoun_requests.size(), 1u);
    EXPECT_EQ(reading->context->pronoun_requests[0].candidate_names, (std::vector<std::string>{"Ilse", "Tomas"}));
    std::vector<models::ScorerPair> asked;
    // Ilse gets 0.6 and Tomas 0.9. Both pass the threshold, so the higher score decides, and
    // without link_names the green eyes go to Tomas.
    const LinkScorer prefers_tomas = FakeScorer{{0.6F, 0.9F}, &asked};
    const StepRun any_name = run_step(*reading, prefers_tomas, true);
    ASSERT_EQ(any_name.colour.size(), 1u);
    EXPECT_EQ(any_name.colour[0].title, "Different eye colour records for Tomas");
    EXPECT_TRUE(run_step(*reading, prefers_tomas, true, {}, true).colour.empty());
}

TEST(ColourStep, ALinkedNameTheRegistryDoesNotKnowAddsNoFact)
{
    const auto reading = read_facts(story({"Lena greeted Wren. Her eyes were green."}));
    ASSERT_EQ(reading->context->pronoun_requests.size(), 1u);
    std::vector<models::ScorerPair> asked;
    const LinkScorer scorer = FakeScorer{{0.9F, 0.9F}, &asked};
    EXPECT_TRUE(link_colour_pronouns(reading->context->pronoun_requests, scorer, {}, reading->scan.registry).empty());
    // Both names were put to the scorer and scored 0.9, so the empty result does not come from a
    // request that was never sent.
    EXPECT_EQ(asked.size(), 2u);
}

TEST(ColourStep, BuiltInFindingsGetAColourPairOnlyWithTwoColours)
{
    const auto reading = read_facts(story({"Mara's eyes were blue.", "Mara's eyes were green."}));
    const StepRun run = run_step(*reading, {}, true);
    ASSERT_EQ(run.colour.size(), 1u);
    // A real finding from the step serves as the template. Its pair is removed so that it looks
    // like a built-in finding that has none yet.
    Finding two = run.colour[0];
    two.model_pair.reset();
    Finding one = two;
    // With one piece of evidence there is no second colour to pair.
    one.evidence.resize(1);
    Finding other_kind = two;
    // Two pieces of evidence are not enough either: the fact kind must be a colour.
    other_kind.fact_kind = "residence";

    const StepRun with = run_step(*reading, {}, true, {two, one, other_kind});
    ASSERT_EQ(with.built_in.size(), 3u);
    ASSERT_TRUE(with.built_in[0].model_pair);
    EXPECT_EQ(with.built_in[0].model_pair->kind, "eyes");
    EXPECT_FALSE(with.built_in[1].model_pair);
    EXPECT_FALSE(with.built_in[2].model_pair);

    // With the flag off, even the finding that qualifies is left as it was.
    const StepRun without = run_step(*reading, {}, false, {two});
    EXPECT_FALSE(without.built_in[0].model_pair);
}

}
