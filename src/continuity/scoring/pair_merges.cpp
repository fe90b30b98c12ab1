/*
 * Applies the networks' answers to a scan result. apply_pack_answers runs one merge per network:
 * the eye and hair merge judges findings already in the result together with further colour
 * candidates, while the others take the pairs waiting in their own slot and append the confirmed
 * ones. Triples match pairs by position alone, so the order in which pairs are gathered has to
 * hold until the scores are read back. A failed answer or a wrong count leaves a message in the
 * slot and adds no findings.
 */
#include "continuity/scoring/pair_merges.hpp"

#include <unordered_set>
#include <utility>

#include <fmt/format.h>

namespace mirefold::continuity {

namespace {

using models::Probabilities;
using models::ScorerPair;

constexpr std::string_view COLOUR_COUNT_MESSAGE = "The eye and hair colour network answered a different number of pairs.";

// Compared as the checker computed them; a probability that is not a number never reaches it.
bool reaches(float conflict, float threshold)
{
    // Equality counts: a conflict exactly at the threshold confirms the pair.
    return conflict >= threshold;
}

ModelAnswer model_answer(float conflict, float explained, float threshold)
{
    // Widening float to double is exact, so comparing the stored values gives the same verdict as
    // reaches did. A threshold of 0.9F is stored as about 0.89999998, not as 0.9.
    return ModelAnswer{static_cast<double>(conflict), static_cast<double>(explained), static_cast<double>(threshold)};
}

ScanResult merge_reader_network(ScanResult result, PackNetwork network, float threshold, ScoreFn& score)
{
    NetworkSlot& slot = result.network_slots[network_index(network)];
    // Emptying the slot before any return means no pending pair stays behind, whether the scorer
    // fails, miscounts or succeeds. With nothing pending the scorer isn't called, and neither
    // message nor stats are written.
    std::optional<std::vector<PendingPair>> pending = std::exchange(slot.pending, std::nullopt);
    if (!pending || pending->empty())
        return result;
    const std::vector<ScorerPair> pairs = copy_scorer_pairs(*pending);
    Result<models::PairScores> answer = score(pairs);
    if (!answer) {
        slot.message = std::move(answer.error());
        return result;
    }
    if (answer->scores.size() != pairs.size()) {
        slot.message = fmt::format("The {} network answered a different number of pairs.", network_word(network));
        return result;
    }
    std::vector<Finding> kept = keep_confirmed_pairs(std::move(*pending), answer->scores, threshold);
    result.network_stats[network_index(network)] = NetworkStats{pairs.size(), kept.size()};
    result.findings_total += kept.size();
    for (Finding& finding : kept)
        result.findings.push_back(std::move(finding));
    return result;
}

using DetailKey = std::pair<std::string, std::string>;

struct DetailKeyHash {
    std::size_t operator()(const DetailKey& key) const
    {
        // Weighting the first hash makes a swapped pair of strings usually hash differently; on a
        // collision the set still compares both strings.
        return std::hash<std::string>()(key.first) * 31 + std::hash<std::string>()(key.second);
    }
};

using DetailKeys = std::unordered_set<DetailKey, DetailKeyHash>;

bool confirmed(const DetailPair& detail)
{
    // attach_detail_scores sets answered only on details that carry a pair, so the others are
    // never judged by scores they didn't receive.
    return detail.answered && reaches(detail.conflict, detail.threshold);
}

Finding scored_finding(DetailPair& detail)
{
    detail.finding.model_answer = model_answer(detail.conflict, detail.explained, detail.threshold);
    return std::move(detail.finding);
}

// The built-in findings the answer leaves standing: those it never judged, and those it confirmed.
std::vector<Finding> keep_built_in(std::vector<DetailPair> details, DetailKeys& keys)
{
    std::vector<Finding> out;
    for (DetailPair& detail : details) {
        // A finding without a pair stays but registers no key, so a confirmed candidate for the
        // same subject and kind can still join it. Confirmed built-in findings stay even when
        // their keys are equal, because the result of emplace isn't used here.
        if (!detail.model_pair) {
            out.push_back(std::move(detail.finding));
        } else if (confirmed(detail)) {
            keys.emplace(detail.subject_title, detail.first_label);
            out.push_back(scored_finding(detail));
        }
    }
    return out;
}

void add_confirmed_candidates(std::vector<DetailPair> details, DetailKeys& keys, std::vector<Finding>& out)
{
    // Testing confirmed first keeps a rejected candidate from claiming the key. With a threshold
    // of 0.5 and three candidates under one key scoring 0.4, 0.9 and 0.95, the first claims
    // nothing, the second is added and the third is dropped: the earliest confirmed one wins, not
    // the highest.
    for (DetailPair& detail : details)
        if (confirmed(detail) && keys.emplace(detail.subject_title, detail.first_label).second)
            out.push_back(scored_finding(detail));
}

}

std::vector<DetailPair> findings_to_detail_pairs(std::vector<Finding> findings)
{
    std::vector<DetailPair> out;
    out.reserve(findings.size());
    for (Finding& finding : findings) {
        DetailPair detail;
        // These fields are copied out before the finding is moved into the detail.
        detail.subject_title = finding.entity_title;
        detail.first_label = finding.fact_kind;
        detail.model_pair = finding.model_pair;
        detail.finding = std::move(finding);
        out.push_back(std::move(detail));
    }
    return out;
}

std::optional<ScorerPair> clone_pair_detail(const DetailPair& detail)
{
    return detail.model_pair;
}

std::vector<DetailPair> attach_detail_scores(std::vector<DetailPair> details, DetailScoring& scoring)
{
    // The position in scoring.next_triple carries over from one call to the next, and details
    // without a pair use up no triple. With three built-in details, the second lacking a pair, and
    // two further ones, triples 0 and 1 go to the first and third, and triples 2 and 3 to the
    // further ones.
    for (DetailPair& detail : details) {
        if (!detail.model_pair)
            continue;
        const std::vector<Probabilities>& triples = scoring.answer.scores;
        if (scoring.next_triple < triples.size()) {
            detail.conflict = triples[scoring.next_triple][0];
            detail.explained = triples[scoring.next_triple][1];
            ++scoring.next_triple;
        } else {
            // A detail past the last triple gets zero and so fails any positive threshold.
            // apply_character_details_answers compares the counts beforehand, so its calls don't
            // get here.
            detail.conflict = 0.0F;
            detail.explained = 0.0F;
        }
        detail.threshold = scoring.answer.threshold;
        detail.answered = true;
        ++scoring.pairs_sent;
        // Counts confirmed pairs, including one that add_confirmed_candidates may later drop as a
        // repeat.
        if (reaches(detail.conflict, detail.threshold))
            ++scoring.confirmed;
    }
    return details;
}

std::vector<Finding> take_pair_findings(std::vector<DetailPair> details)
{
    std::vector<Finding> out;
    out.reserve(details.size());
    for (DetailPair& detail : details)
        out.push_back(std::move(detail.finding));
    return out;
}

std::vector<ScorerPair> copy_scorer_pairs(const std::vector<PendingPair>& pending)
{
    // The order of pending is kept, because keep_confirmed_pairs later reads triple i as the
    // answer to pending pair i.
    std::vector<ScorerPair> out;
    out.reserve(pending.size());
    for (const PendingPair& item : pending)
        out.push_back(item.pair);
    return out;
}

std::vector<Finding> keep_confirmed_pairs(std::vector<PendingPair> pending, std::span<const Probabilities> triples,
                                          float threshold)
{
    std::vector<Finding> out;
    const std::size_t count = std::min(pending.size(), triples.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (!reaches(triples[i][0], threshold))
            continue;
        Finding finding = std::move(pending[i].finding);
        finding.model_answer = model_answer(triples[i][0], triples[i][1], threshold);
        out.push_back(std::move(finding));
    }
    return out;
}

ScanResult apply_character_details_answers(ScanResult result, ScoreFn& score)
{
    std::vector<Finding> candidates = std::move(result.colour_candidates).value_or(std::vector<Finding>{});
    // A moved-from optional still holds a value, so the reset is needed to leave the result
    // without candidates.
    result.colour_candidates.reset();
    std::vector<DetailPair> built_in = findings_to_detail_pairs(std::exchange(result.findings, {}));
    std::vector<DetailPair> further = findings_to_detail_pairs(std::move(candidates));
    std::vector<ScorerPair> pairs;
    // Built-in pairs go first, then the further ones; the two attach_detail_scores calls below
    // have to follow the same order.
    for (const std::vector<DetailPair>* list : {&built_in, &further})
        for (const DetailPair& detail : *list)
            if (std::optional<ScorerPair> pair = clone_pair_detail(detail))
                pairs.push_back(std::move(*pair));
    // With no pair to judge, the built-in findings go back in their old order, the further
    // candidates are dropped and the scorer isn't called.
    if (pairs.empty()) {
        result.findings = take_pair_findings(std::move(built_in));
        return result;
    }
    NetworkSlot& slot = result.network_slots[network_index(PackNetwork::EyeAndHair)];
    Result<models::PairScores> answer = score(pairs);
    // An answer short of triples would remove built-in findings it never judged: like a failure, it
    // leaves them unscored.
    if (!answer || answer->scores.size() != pairs.size()) {
        slot.message = answer ? std::string(COLOUR_COUNT_MESSAGE) : std::move(answer.error());
        result.findings = take_pair_findings(std::move(built_in));
        return result;
    }
    DetailScoring scoring{*answer};
    built_in = attach_detail_scores(std::move(built_in), scoring);
    further = attach_detail_scores(std::move(further), scoring);
    DetailKeys keys;
    result.findings = keep_built_in(std::move(built_in), keys);
    add_confirmed_candidates(std::move(further), keys, result.findings);
    result.network_stats[network_index(PackNetwork::EyeAndHair)] = NetworkStats{scoring.pairs_sent, scoring.confirmed};
    return result;
}

// The eye and hair merge takes the threshold that comes with the answer; this and the other reader
// merges pass a fixed one.
ScanResult apply_ages_answers(ScanResult result, ScoreFn& score)
{
    return merge_reader_network(std::move(result), PackNetwork::Ages, COMMON_THRESHOLD, score);
}

ScanResult apply_places_answers(ScanResult result, ScoreFn& score)
{
    return merge_reader_network(std::move(result), PackNetwork::Places, COMMON_THRESHOLD, score);
}

ScanResult apply_weekdays_answers(ScanResult result, ScoreFn& score)
{
    return merge_reader_network(std::move(result), PackNetwork::Weekdays, COMMON_THRESHOLD, score);
}

ScanResult apply_years_answers(ScanResult result, ScoreFn& score)
{
    return merge_reader_network(std::move(result), PackNetwork::Years, COMMON_THRESHOLD, score);
}

ScanResult apply_knowledge_answers(ScanResult result, ScoreFn& score)
{
    return merge_reader_network(std::move(result), PackNetwork::Knowledge, KNOWLEDGE_THRESHOLD, score);
}

ScanResult apply_names_and_relations_answers(ScanResult result, ScoreFn& score)
{
    return merge_reader_network(std::move(result), PackNetwork::NamesAndRelations, RELATIONS_THRESHOLD, score);
}

ScanResult apply_life_and_death_answers(ScanResult result, ScoreFn& score)
{
    return merge_reader_network(std::move(result), PackNetwork::LifeAndDeath, COMMON_THRESHOLD, score);
}

ScanResult apply_stated_limits_answers(ScanResult result, ScoreFn& score)
{
    return merge_reader_network(std::move(result), PackNetwork::StatedLimits, LIMITS_THRESHOLD, score);
}

ScanResult apply_objects_answers(ScanResult result, ScoreFn& score)
{
    return merge_reader_network(std::move(result), PackNetwork::Objects, COMMON_THRESHOLD, score);
}

// The eye and hair merge has to run first. It takes everything in result.findings, and the other
// merges append findings that carry a model_pair of their own, which it would otherwise send to
// its scorer. scorers[i] must belong to the network merged at position i.
ScanResult apply_pack_answers(ScanResult result, NetworkScorers& scorers)
{
    using Merge = ScanResult (*)(ScanResult, ScoreFn&);
    static constexpr std::array<Merge, PACK_NETWORK_COUNT> MERGES = {
        apply_character_details_answers, apply_ages_answers,          apply_places_answers,
        apply_weekdays_answers,          apply_years_answers,         apply_knowledge_answers,
        apply_names_and_relations_answers, apply_life_and_death_answers, apply_stated_limits_answers,
        apply_objects_answers,
    };
    for (std::size_t i = 0; i < PACK_NETWORK_COUNT; ++i)
        result = MERGES[i](std::move(result), scorers[i]);
    return result;
}

}
