/*
 * Tests the helpers that turn matched facts into candidate findings: push_candidate with its size
 * limit, flags and key facts, the gathering of evidence, and the cutting of titles. Facts are
 * built by hand and pushed straight into a list, so no rule or event graph takes part.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "continuity/findings/rule_candidates.hpp"
#include "core/text_offsets.hpp"
#include "../rule_fixture.hpp"

using namespace mirefold;
using namespace mirefold::continuity;
using namespace mirefold::continuity::testing;

namespace {

Fact with_context(Fact fact, std::vector<Evidence> context)
{
    fact.context = std::move(context);
    return fact;
}

}

// Filling the list to exactly 150 does not count as overflow; the flag is set by the first push
// that is turned away.
TEST(RuleCandidates, TheListHoldsAtMost150AndRemembersTheRefusal)
{
    CandidateList list;
    const Fact f = simple_fact(1, person("anna", "Anna"), "birth date", year_value(1850));
    for (int i = 0; i < 150; ++i)
        push_candidate(list, "life chronology", "timeline", f.subject, {f}, "t", "m");
    EXPECT_EQ(list.candidates.size(), 150u);
    EXPECT_FALSE(list.overflowed);
    // The extra candidate uses another group, so finding "timeline" at the back afterwards proves
    // that the refused one replaced nothing.
    push_candidate(list, "open thread", "openThreads", f.subject, {f}, "t", "m");
    EXPECT_EQ(list.candidates.size(), 150u);
    EXPECT_TRUE(list.overflowed);
    EXPECT_EQ(list.candidates.back().group, "timeline");
}

TEST(RuleCandidates, EvidenceIsGatheredOnceInFactOrderOwnBeforeContextAtMostEight)
{
    // Same text under two refs: evidence counts as repeated only when it comes from the same
    // passage, so equal wording in b1 and b2 is kept twice.
    const Passage p1 = passage("block:b1", "Anna was born in 1850.");
    const Passage p2 = passage("block:b2", "Anna was born in 1850.");
    const EntityRef anna = person("anna", "Anna");
    const Fact a = fact_in(p1, "born in 1850", anna, "birth date", year_value(1850));
    const Fact same_sentence = fact_in(p1, "born in 1850", anna, "birth date", year_value(1850));
    const Fact other_passage = fact_in(p2, "born in 1850", anna, "birth date", year_value(1850));
    EXPECT_EQ(gather_candidate_evidence({a, same_sentence}).size(), 1u);
    EXPECT_EQ(gather_candidate_evidence({a, other_passage}).size(), 2u);

    // Five facts with three pieces of evidence apiece offer 15, of which 8 fit: all three of facts
    // 0 and 1, then the own passage and first context of fact 2.
    std::vector<Fact> five;
    std::vector<std::string> expected;
    for (int i = 0; i < 5; ++i) {
        const std::string n = std::to_string(i);
        const Passage own = passage("block:own" + n, "Anna was born in 1850.");
        const Passage c1 = passage("block:c1-" + n, "She was there.");
        const Passage c2 = passage("block:c2-" + n, "She was there.");
        five.push_back(with_context(fact_in(own, "born", anna, "birth date", year_value(1850)),
                                    {make_evidence(c1, "She", anna, "context", ""), make_evidence(c2, "She", anna, "context", "")}));
        // Own passage first, then the context in its given order; this is the order the result
        // must follow.
        for (const std::string& ref : {own.ref, c1.ref, c2.ref})
            expected.push_back(ref);
    }
    const std::vector<Evidence> gathered = gather_candidate_evidence(five);
    ASSERT_EQ(gathered.size(), 8u);
    // The loop runs over the gathered entries, so the seven expected refs past the limit are not
    // compared.
    for (std::size_t i = 0; i < gathered.size(); ++i)
        EXPECT_EQ(gathered[i].ref, expected[i]) << i;
}

TEST(RuleCandidates, FlagsFollowContextAndReportedCertaintyOnly)
{
    const EntityRef anna = person("anna", "Anna");
    // The belief is marked on the fact and the report on its evidence. Only the mark on the
    // evidence raises reported_account, and one such fact among several is enough.
    Fact belief = simple_fact(1, anna, "birth date", year_value(1850));
    belief.certainty = CERTAINTY_REPORTED_BELIEF;
    Fact reported = simple_fact(2, anna, "death date", year_value(1849));
    reported.evidence.certainty = EVIDENCE_REPORTED;
    // Any context at all should raise interpreted_reference; here the context is simply borrowed
    // from another fact.
    const Fact pronoun = with_context(simple_fact(3, anna, "age", year_value(1)), {belief.evidence});

    CandidateList list;
    push_candidate(list, "k", "timeline", anna, {belief}, "t", "m");
    push_candidate(list, "k", "timeline", anna, {belief, reported}, "t", "m");
    push_candidate(list, "k", "timeline", anna, {pronoun}, "t", "m");
    EXPECT_FALSE(list.candidates[0].reported_account);
    EXPECT_TRUE(list.candidates[1].reported_account);
    EXPECT_FALSE(list.candidates[1].interpreted_reference);
    EXPECT_TRUE(list.candidates[2].interpreted_reference);
}

// Without the last argument the key facts equal the cited facts. Passing {d} narrows the key to
// the death while the candidate is still built from both facts.
TEST(RuleCandidates, KeyFactsDefaultToTheFacts)
{
    const EntityRef anna = person("anna", "Anna");
    const Fact b = simple_fact(1, anna, "birth date", year_value(1850));
    const Fact d = simple_fact(2, anna, "death date", year_value(1849));
    CandidateList list;
    push_candidate(list, "k", "timeline", anna, {b, d}, "t", "m");
    push_candidate(list, "k", "timeline", anna, {b, d}, "t", "m", std::vector<Fact>{d});
    EXPECT_EQ(list.candidates[0].key_facts, (std::vector<Fact>{b, d}));
    EXPECT_EQ(list.candidates[1].key_facts, (std::vector<Fact>{d}));
}

// Length is counted in UTF-16 units, where the emoji takes two. After 479 letters it fills units
// 480 and 481, so the cut moves to 481 instead of splitting the pair; a "b" behind it is dropped.
TEST(RuleCandidates, TitlesAreCutTo480UnitsKeepingAStraddlingCharacterWhole)
{
    struct Case {
        std::string title;
        std::size_t units;
    } const cases[] = {
        {std::string(600, 'a'), 480},
        {std::string(480, 'a'), 480},
        {std::string(479, 'a') + "\U0001F600", 481},
        {std::string(479, 'a') + "\U0001F600b", 481},
        {"short", 5},
    };
    for (const Case& c : cases) {
        // The byte length serves as the label because it differs in each row: 600, 480, 483, 484
        // and 5.
        SCOPED_TRACE(c.title.size());
        EXPECT_EQ(core::utf16_length(cut_finding_title(c.title)), c.units);
    }
}
