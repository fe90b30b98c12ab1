#include "continuity/scoring/score_caches.hpp"

#include <algorithm>
#include <array>
#include <unordered_set>

namespace mirefold::continuity {

namespace {

using checkers::CheckerModels;
using checkers::Probabilities;
using checkers::ScoreCache;
using checkers::ScoreKind;
using checkers::ScorerPair;
using checkers::ScoringEntry;

constexpr Probabilities NOT_STORED = {0.0F, 0.0F, 1.0F};
constexpr float NO_THRESHOLD_YET = 1.0F;

struct NetworkChecker {
    ScoreKind kind;
    ScoringEntry scorer;
};

// Cache and scorer entry of each network, in PackNetwork order.
constexpr std::array<NetworkChecker, PACK_NETWORK_COUNT> NETWORK_CHECKERS = {{
    {ScoreKind::Colours, checkers::score_colour_pairs},
    {ScoreKind::Ages, checkers::score_age_pairs},
    {ScoreKind::Places, checkers::score_place_pairs},
    {ScoreKind::Weekdays, checkers::score_day_pairs},
    {ScoreKind::Years, checkers::score_year_pairs},
    {ScoreKind::Knowledge, checkers::score_knowledge_pairs},
    {ScoreKind::Relations, checkers::score_relation_pairs},
    {ScoreKind::Deaths, checkers::score_death_pairs},
    {ScoreKind::Limits, checkers::score_limit_pairs},
    {ScoreKind::Objects, checkers::score_object_pairs},
}};

struct PairPointerHash {
    std::size_t operator()(const ScorerPair* pair) const { return checkers::ScorerPairHash()(*pair); }
};

struct PairPointerEqual {
    bool operator()(const ScorerPair* a, const ScorerPair* b) const { return *a == *b; }
};

// The distinct pairs of the call that the cache does not hold, in the order they first appear.
std::vector<ScorerPair> new_pairs(const ScoreCache& cache, std::span<const ScorerPair> pairs)
{
    std::vector<ScorerPair> out;
    std::unordered_set<const ScorerPair*, PairPointerHash, PairPointerEqual> seen;
    for (const ScorerPair& pair : pairs) {
        if (!cache.scores.empty() && cache.scores.contains(pair))
            continue;
        if (seen.insert(&pair).second)
            out.push_back(pair);
    }
    return out;
}

void store_scores(ScoreCache& cache, std::vector<ScorerPair> pairs, const checkers::PairScores& answer)
{
    cache.learned_threshold = answer.threshold;
    const std::size_t count = std::min(pairs.size(), answer.scores.size());
    for (std::size_t i = 0; i < count; ++i) {
        const auto [at, added] = cache.scores.insert_or_assign(pairs[i], answer.scores[i]);
        if (added)
            cache.order.push_back(std::move(pairs[i]));
    }
}

checkers::PairScores find_cached_scores(const ScoreCache& cache, std::span<const ScorerPair> pairs)
{
    checkers::PairScores out;
    out.threshold = cache.learned_threshold.value_or(NO_THRESHOLD_YET);
    out.scores.reserve(pairs.size());
    for (const ScorerPair& pair : pairs) {
        const auto found = cache.scores.find(pair);
        out.scores.push_back(found == cache.scores.end() ? NOT_STORED : found->second);
    }
    return out;
}

void evict_oldest(ScoreCache& cache)
{
    while (cache.scores.size() > cache.max_entries && !cache.order.empty()) {
        cache.scores.erase(cache.order.front());
        cache.order.pop_front();
    }
}

Result<checkers::PairScores> score_locked(checkers::SharedPackRuntime& pack, ScoreKind kind, ScoringEntry scorer,
                                std::span<const ScorerPair> pairs)
{
    auto held = pack.lock();
    if (!held)
        return std::unexpected(std::string(PACK_STOPPED_WORKING));
    checkers::PackRuntime& runtime = **held;
    return run_pack_checker(runtime.cache(kind), pairs, runtime.checker_models, scorer);
}

}

Result<checkers::PairScores> score_in_batches(std::span<const ScorerPair> pairs, CheckerModels& models, ScoringEntry scorer)
{
    checkers::PairScores out;
    out.scores.reserve(pairs.size());
    for (std::size_t start = 0; start < pairs.size(); start += checkers::MAX_PAIRS) {
        const std::span<const ScorerPair> slice = pairs.subspan(start, std::min(checkers::MAX_PAIRS, pairs.size() - start));
        Result<checkers::PairScores> answer = scorer(models, slice);
        if (!answer)
            return std::unexpected(std::move(answer.error()));
        out.scores.insert(out.scores.end(), answer->scores.begin(), answer->scores.end());
        out.threshold = answer->threshold;
    }
    return out;
}

Result<checkers::PairScores> run_pack_checker(ScoreCache& cache, std::span<const ScorerPair> pairs, CheckerModels& models,
                                    ScoringEntry scorer)
{
    std::vector<ScorerPair> fresh = new_pairs(cache, pairs);
    if (!fresh.empty()) {
        Result<checkers::PairScores> answer = score_in_batches(fresh, models, scorer);
        if (!answer)
            return std::unexpected(std::move(answer.error()));
        store_scores(cache, std::move(fresh), *answer);
    }
    checkers::PairScores out = find_cached_scores(cache, pairs);
    evict_oldest(cache);
    return out;
}

Result<checkers::PairScores> score_network_locked(checkers::SharedPackRuntime& pack, PackNetwork network,
                                        std::span<const ScorerPair> pairs)
{
    const NetworkChecker& checker = NETWORK_CHECKERS[network_index(network)];
    return score_locked(pack, checker.kind, checker.scorer, pairs);
}

std::optional<checkers::PairScores> score_pronouns_locked(const checkers::PackRuntimeHandle& pack,
                                                std::span<const ScorerPair> pairs)
{
    if (!pack)
        return std::nullopt;
    Result<checkers::PairScores> answer = score_locked(*pack, ScoreKind::Pronouns, checkers::score_pronoun_links, pairs);
    if (!answer)
        return std::nullopt;
    return std::move(*answer);
}

NetworkScorers network_scorers(const checkers::PackRuntimeHandle& pack)
{
    NetworkScorers out;
    for (std::size_t i = 0; i < PACK_NETWORK_COUNT; ++i)
        out[i] = [pack, network = static_cast<PackNetwork>(i)](std::span<const ScorerPair> pairs) {
            return score_network_locked(*pack, network, pairs);
        };
    return out;
}

}
