/*
 * Checks how checker answers are folded into a ScanResult, first for the pack networks through
 * apply_pack_answers and then for eye and hair colours through apply_character_details_answers.
 * Each test fills pending pairs or colour candidates, hands over scorers backed by a Script, and
 * reads back findings, totals, statistics and messages. A Script stands in for a real checker: it
 * returns fixed triples and records the pairs it was sent. The scorers point back into their
 * Script, so each Script has to stay alive and in place until the merge has returned. The result
 * is moved into the merge and assigned back, so the checks run on the returned value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "continuity/scoring/pair_merges.hpp"

namespace mirefold::continuity {
namespace {

using models::PairScores;
using models::Probabilities;
using models::ScorerPair;

// The defaults matter: findings built from a title alone all share the subject "Mara" and the
// label "eye colour", so they differ only by title.
Finding finding(std::string title, std::string subject = "Mara", std::string label = "eye colour")
{
    Finding f;
    f.title = std::move(title);
    f.entity_title = std::move(subject);
    f.fact_kind = std::move(label);
    return f;
}

// Derives all the varying fields from one name, so a test can rebuild the expected pair from a
// title and compare it with what a scorer received.
ScorerPair pair_for(const std::string& name)
{
    return ScorerPair{name, "kind", name + " A", name + " B"};
}

// Builds one entry per title, in order. The pair is stored both on the finding and beside it, with
// equal contents. The pointers are read only during the call, so they may come from temporary
// strings in the caller's expression.
std::vector<PendingPair> pending(std::initializer_list<const char*> titles)
{
    std::vector<PendingPair> out;
    for (const char* title : titles) {
        Finding f = finding(title);
        f.model_pair = pair_for(title);
        out.push_back(PendingPair{f, pair_for(title)});
    }
    return out;
}

// A checker that answers the given triples and threshold and notes what it was asked.
struct Script {
    explicit Script(std::vector<Probabilities> answer = {}, float answer_threshold = 0.5F)
        : triples(std::move(answer)), threshold(answer_threshold)
    {
    }

    std::vector<Probabilities> triples;
    float threshold = 0.5F;
    // Empty: the call succeeds.
    std::string failure;
    // Counts failed calls too, because the scorer increments it before looking at the failure
    // text.
    int calls = 0;
    // Holds the pairs of the latest call only, since each call replaces the contents. The pairs
    // are copied because a span does not own what it views.
    std::vector<ScorerPair> seen;

    ScoreFn fn()
    {
        // Captures the Script by address. Moving or destroying the Script after calling fn() would
        // leave the scorer with a dangling pointer.
        return [this](std::span<const ScorerPair> pairs) -> Result<PairScores> {
            ++calls;
            seen.assign(pairs.begin(), pairs.end());
            if (!failure.empty())
                return std::unexpected(failure);
            // Copies the stored answer, so the same scorer can be called repeatedly. The number of
            // triples is not fitted to the number of pairs, which lets tests produce answers that
            // are too short or too long.
            return PairScores{triples, threshold};
        };
    }
};

// Puts the conflict probability first and a fixed explained probability second. 0.25 is exact in
// binary, so it can be compared with == after widening to double. The three values need not sum to
// 1: for p = 0.9 they sum to 1.25.
Probabilities conflict(float p)
{
    return {p, 0.25F, 1.0F - p};
}

// Keeps the order of the findings, so comparing the returned list checks both which findings
// survived and where they stand.
std::vector<std::string> titles(const std::vector<Finding>& findings)
{
    std::vector<std::string> out;
    for (const Finding& f : findings)
        out.push_back(f.title);
    return out;
}

// The boundary rows depend on the float width. 0.95F is really 0.949999988..., so it passes a
// threshold of 0.95F but would fail against the double 0.95; the same holds for 0.9F. NaN rows
// must be dropped, since every ordered comparison with NaN is false.
TEST(PairMerges, ThresholdsComparedAsThirtyTwoBitFloats)
{
    struct Case {
        PackNetwork network;
        float conflict;
        bool kept;
        // The network's 32-bit threshold widened to double, as the finding reports it. This is why
        // 0.98F is written as 0.9800000190734863.
        double threshold;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {PackNetwork::Ages, 0.5F, true, 0.5},
        {PackNetwork::Ages, 0.4999F, false, 0.5},
        {PackNetwork::Ages, nan, false, 0.5},
        {PackNetwork::StatedLimits, 0.98F, true, 0.9800000190734863},
        {PackNetwork::StatedLimits, 0.979F, false, 0.9800000190734863},
        {PackNetwork::StatedLimits, nan, false, 0.9800000190734863},
        {PackNetwork::Knowledge, 0.95F, true, 0.949999988079071},
        {PackNetwork::NamesAndRelations, 0.9F, true, 0.8999999761581421},
        {PackNetwork::NamesAndRelations, 0.89F, false, 0.8999999761581421},
        {PackNetwork::Objects, 0.5F, true, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(network_word(c.network)) + " " + std::to_string(c.conflict));
        ScanResult result;
        // Starts above zero although the findings list is empty, to show that the merge adds to
        // the total instead of recounting: 3 becomes 4 when the pair is kept and stays 3
        // otherwise.
        result.findings_total = 3;
        result.network_slots[network_index(c.network)].pending = pending({"kept"});
        // The answer's own threshold is not the network's: the merge ignores it.
        Script script{{conflict(c.conflict)}, 0.1F};
        NetworkScorers scorers;
        scorers[network_index(c.network)] = script.fn();
        result = apply_pack_answers(std::move(result), scorers);
        EXPECT_EQ(script.calls, 1);
        // The pending list is used up whether or not its finding was kept.
        EXPECT_FALSE(result.network_slots[network_index(c.network)].pending);
        ASSERT_TRUE(result.network_stats[network_index(c.network)]);
        // Counts what was sent, so it is 1 even in the rows where nothing is kept.
        EXPECT_EQ(result.network_stats[network_index(c.network)]->pairs_sent, 1u);
        EXPECT_EQ(result.network_stats[network_index(c.network)]->findings_kept, c.kept ? 1u : 0u);
        EXPECT_EQ(result.findings_total, c.kept ? 4u : 3u);
        ASSERT_EQ(result.findings.size(), c.kept ? 1u : 0u);
        if (c.kept) {
            ASSERT_TRUE(result.findings[0].model_answer);
            EXPECT_EQ(result.findings[0].model_answer->threshold, c.threshold);
            EXPECT_EQ(result.findings[0].model_answer->conflict_probability, static_cast<double>(c.conflict));
            EXPECT_EQ(result.findings[0].model_answer->explained_probability, 0.25);
            EXPECT_EQ(result.findings[0].title, "kept");
        }
    }
}

// Two ages pairs are answered with one triple and then with three, so both a short and a long
// answer must be refused. The triples are well above the ages threshold of 0.5, so a partial merge
// would show up as an extra title.
TEST(PairMerges, ACountMismatchDiscardsTheAnswerAndLaterNetworksStillMerge)
{
    for (const std::size_t triples : {1u, 3u}) {
        SCOPED_TRACE(triples);
        ScanResult result;
        result.network_slots[network_index(PackNetwork::Ages)].pending = pending({"a1", "a2"});
        result.network_slots[network_index(PackNetwork::Places)].pending = pending({"p1"});
        Script ages{std::vector<Probabilities>(triples, conflict(0.9F))};
        Script places{{conflict(0.9F)}};
        NetworkScorers scorers;
        scorers[network_index(PackNetwork::Ages)] = ages.fn();
        scorers[network_index(PackNetwork::Places)] = places.fn();
        result = apply_pack_answers(std::move(result), scorers);
        EXPECT_EQ(result.network_slots[network_index(PackNetwork::Ages)].message,
                  "The ages network answered a different number of pairs.");
        EXPECT_FALSE(result.network_stats[network_index(PackNetwork::Ages)]);
        // The rejected pairs are cleared as well, so a refused answer leaves nothing waiting.
        EXPECT_FALSE(result.network_slots[network_index(PackNetwork::Ages)].pending);
        EXPECT_EQ(titles(result.findings), std::vector<std::string>{"p1"});
        EXPECT_TRUE(result.network_stats[network_index(PackNetwork::Places)]);
        EXPECT_EQ(result.findings_total, 1u);
    }
}

// One pending pair meets an answer with no triples, which forces the mismatch for each listed
// network. The eye and hair colour wording is checked in the colour tests, because that network
// does not take its pairs from a pending list here.
TEST(PairMerges, EveryCountMessageNamesItsNetwork)
{
    const std::pair<PackNetwork, const char*> cases[] = {
        {PackNetwork::Ages, "The ages network answered a different number of pairs."},
        {PackNetwork::Places, "The places network answered a different number of pairs."},
        {PackNetwork::Weekdays, "The weekdays network answered a different number of pairs."},
        {PackNetwork::Years, "The years network answered a different number of pairs."},
        {PackNetwork::Knowledge, "The knowledge network answered a different number of pairs."},
        {PackNetwork::NamesAndRelations, "The names-and-relations network answered a different number of pairs."},
        {PackNetwork::LifeAndDeath, "The life-and-death network answered a different number of pairs."},
        {PackNetwork::StatedLimits, "The stated-limits network answered a different number of pairs."},
        {PackNetwork::Objects, "The objects network answered a different number of pairs."},
    };
    for (const auto& [network, message] : cases) {
        ScanResult result;
        result.network_slots[network_index(network)].pending = pending({"x"});
        Script empty{{}};
        NetworkScorers scorers;
        scorers[network_index(network)] = empty.fn();
        result = apply_pack_answers(std::move(result), scorers);
        EXPECT_EQ(result.network_slots[network_index(network)].message, message);
    }
}

TEST(PairMerges, AFailedCallKeepsItsSentenceAndTheNextNetworkMerges)
{
    ScanResult result;
    result.network_slots[network_index(PackNetwork::Knowledge)].pending = pending({"k1"});
    // An earlier message is planted so the test can tell that the failure text replaces it.
    result.network_slots[network_index(PackNetwork::Knowledge)].message = "old text";
    result.network_slots[network_index(PackNetwork::NamesAndRelations)].pending = pending({"r1"});
    Script knowledge;
    knowledge.failure = "The continuity pack stopped working.";
    Script relations{{conflict(0.95F)}};
    NetworkScorers scorers;
    scorers[network_index(PackNetwork::Knowledge)] = knowledge.fn();
    scorers[network_index(PackNetwork::NamesAndRelations)] = relations.fn();
    result = apply_pack_answers(std::move(result), scorers);
    EXPECT_EQ(result.network_slots[network_index(PackNetwork::Knowledge)].message,
              "The continuity pack stopped working.");
    EXPECT_FALSE(result.network_stats[network_index(PackNetwork::Knowledge)]);
    EXPECT_EQ(titles(result.findings), std::vector<std::string>{"r1"});
    // The pairs sent are fresh copies of the pending ones.
    EXPECT_EQ(relations.seen, std::vector<ScorerPair>{pair_for("r1")});
}

// An absent list and a present but empty one must behave alike: no call, no statistics and no
// message. Only the years slot holds an empty list, and it must come back absent.
TEST(PairMerges, AbsentAndEmptyListsMakeNoCall)
{
    ScanResult result;
    result.findings = {finding("built in")};
    result.network_slots[network_index(PackNetwork::Years)].pending = std::vector<PendingPair>{};
    Script never;
    NetworkScorers scorers;
    // All scorers share one Script, so a single call counter covers every network. The colour
    // scorer stays silent too, as the built-in finding has no model pair and there are no colour
    // candidates.
    for (ScoreFn& fn : scorers)
        fn = never.fn();
    result = apply_pack_answers(std::move(result), scorers);
    EXPECT_EQ(never.calls, 0);
    for (std::size_t i = 0; i < PACK_NETWORK_COUNT; ++i) {
        EXPECT_FALSE(result.network_stats[i]) << i;
        EXPECT_FALSE(result.network_slots[i].message) << i;
        EXPECT_FALSE(result.network_slots[i].pending) << i;
    }
    EXPECT_EQ(titles(result.findings), std::vector<std::string>{"built in"});
}

// Marks a finding as one the colour checker should judge. Findings without a model pair are not
// sent.
Finding with_pair(Finding f)
{
    f.model_pair = pair_for(f.title);
    return f;
}

// Built-in colour findings (two judged, one without a pair) and candidates that repeat their keys.
ScanResult colour_result()
{
    ScanResult result;
    // "plain" takes the default subject and label, so it repeats those of "mara eyes". It still
    // stays in the merged list, because the duplicate test is applied to candidates and not to
    // built-in findings.
    result.findings = {with_pair(finding("mara eyes", "Mara", "eye colour")), finding("plain"),
                       with_pair(finding("ilse hair", "Ilse", "hair colour"))};
    result.colour_candidates = std::vector<Finding>{
        with_pair(finding("mara again", "Mara", "eye colour")),   // repeats a confirmed built-in key
        with_pair(finding("ilse again", "Ilse", "hair colour")),  // its built-in was removed
        with_pair(finding("ilse third", "Ilse", "hair colour")),  // repeats the candidate before
        finding("no pair", "Karl", "eye colour"),
    };
    return result;
}

TEST(ColourMerge, ConfirmedFindingsStayAndRepeatsAreDropped)
{
    // The triples follow the order of the pairs sent: the built-in findings first, then the
    // candidates, skipping those without a pair. So 0.6 confirms "mara eyes", 0.59 removes "ilse
    // hair", and the three 0.9 values confirm "mara again", "ilse again" and "ilse third".
    Script script{{conflict(0.6F), conflict(0.59F), conflict(0.9F), conflict(0.9F), conflict(0.9F)}, 0.6F};
    ScoreFn fn = script.fn();
    ScanResult result = apply_character_details_answers(colour_result(), fn);
    EXPECT_EQ(script.calls, 1);
    EXPECT_EQ(script.seen.size(), 5u);
    // "ilse again" gets in because removing "ilse hair" freed its key; "ilse third" then finds
    // that key taken. "plain" stays unjudged, while the candidate "no pair" is left out.
    EXPECT_EQ(titles(result.findings), (std::vector<std::string>{"mara eyes", "plain", "ilse again"}));
    ASSERT_TRUE(result.findings[0].model_answer);
    EXPECT_EQ(result.findings[0].model_answer->threshold, 0.6000000238418579);
    EXPECT_FALSE(result.findings[1].model_answer);
    EXPECT_FALSE(result.colour_candidates);
    const auto& stats = result.network_stats[network_index(PackNetwork::EyeAndHair)];
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->pairs_sent, 5u);
    // The repeats count as confirmed before the duplicate test drops them.
    EXPECT_EQ(stats->findings_kept, 4u);
}

// Covers the three ways the colour step can end without a usable answer. In each, the built-in
// findings keep their content and order, no candidate is added and no statistics are written.
TEST(ColourMerge, NoPairFailureAndShortAnswerLeaveTheBuiltInFindings)
{
    {
        SCOPED_TRACE("no model pair");
        ScanResult result;
        result.findings = {finding("one"), finding("two")};
        // A candidate without a pair cannot be confirmed, so it is dropped without a message.
        result.colour_candidates = std::vector<Finding>{finding("cand")};
        Script never;
        ScoreFn fn = never.fn();
        result = apply_character_details_answers(std::move(result), fn);
        EXPECT_EQ(never.calls, 0);
        EXPECT_EQ(titles(result.findings), (std::vector<std::string>{"one", "two"}));
        EXPECT_FALSE(result.network_stats[0]);
        EXPECT_FALSE(result.network_slots[0].message);
    }
    const std::vector<std::string> built_in = {"mara eyes", "plain", "ilse hair"};
    {
        SCOPED_TRACE("failure");
        Script failing;
        failing.failure = "The colour checker failed.";
        ScoreFn fn = failing.fn();
        ScanResult result = apply_character_details_answers(colour_result(), fn);
        EXPECT_EQ(titles(result.findings), built_in);
        EXPECT_EQ(result.network_slots[0].message, "The colour checker failed.");
        EXPECT_FALSE(result.network_stats[0]);
    }
    {
        SCOPED_TRACE("short answer");
        // One triple for five pairs. It would confirm "mara eyes" if used by position, so the
        // check that no finding has a model answer shows that nothing was applied before the count
        // was compared.
        Script short_answer{{conflict(0.9F)}, 0.6F};
        ScoreFn fn = short_answer.fn();
        ScanResult result = apply_character_details_answers(colour_result(), fn);
        EXPECT_EQ(titles(result.findings), built_in);
        for (const Finding& f : result.findings)
            EXPECT_FALSE(f.model_answer);
        EXPECT_EQ(result.network_slots[0].message, "The eye and hair colour network answered a different number of pairs.");
        EXPECT_FALSE(result.network_stats[0]);
        EXPECT_FALSE(result.colour_candidates);
    }
}

// Fixes the final order: colour findings first, then the other networks by index, each with its
// pairs in pending order.
TEST(PairMerges, OrderAfterAllTen)
{
    ScanResult result = colour_result();
    NetworkScorers scorers;
    // Scripts are held by pointer because the scorers keep their addresses; storing them by value
    // would move them whenever the vector grows.
    std::vector<std::unique_ptr<Script>> scripts;
    // Starts at 1 because slot 0 is the eye and hair colour network, which is fed from
    // colour_result instead.
    for (std::size_t i = 1; i < PACK_NETWORK_COUNT; ++i) {
        const std::string name = std::string(network_word(static_cast<PackNetwork>(i)));
        result.network_slots[i].pending = pending({(name + " 1").c_str(), (name + " 2").c_str()});
        // 0.99 lies above the highest threshold tested here, 0.98 for stated limits, so both pairs
        // of each network are kept.
        scripts.push_back(std::make_unique<Script>(Script{{conflict(0.99F), conflict(0.99F)}}));
        scorers[i] = scripts.back()->fn();
    }
    Script colours{std::vector<Probabilities>(5, conflict(0.9F)), 0.6F};
    scorers[0] = colours.fn();
    result = apply_pack_answers(std::move(result), scorers);
    // Every colour pair is confirmed, so each candidate repeats a kept key.
    std::vector<std::string> expected = {"mara eyes", "plain", "ilse hair"};
    for (std::size_t i = 1; i < PACK_NETWORK_COUNT; ++i) {
        const std::string name = std::string(network_word(static_cast<PackNetwork>(i)));
        expected.push_back(name + " 1");
        expected.push_back(name + " 2");
    }
    EXPECT_EQ(titles(result.findings), expected);
    // Nine networks add two findings each. The three built-in findings are in the list but not in
    // the total, because colour_result leaves the total at its starting value and no colour
    // candidate is added.
    EXPECT_EQ(result.findings_total, 18u);
}

}
}
