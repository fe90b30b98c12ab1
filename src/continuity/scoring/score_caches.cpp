/*
 * Answers scorer pairs from a cache per network and runs the model just for pairs not yet stored.
 * A call takes the runtime's lock, picks the cache and scorer entry, collects the new distinct
 * pairs, scores them in slices and stores the triples. It then builds the whole answer from the
 * cache and trims the cache. The cache, its learned threshold and the checker models are shared
 * between callers, so everything from lookup to trimming has to happen under one hold of the lock.
 */
#include "continuity/scoring/score_caches.hpp"

#include <algorithm>
#include <array>
#include <unordered_set>

namespace mirefold::continuity {

namespace {

using models::CheckerModels;
using models::Probabilities;
using models::ScoreCache;
using models::ScoreKind;
using models::ScorerPair;
using models::ScoringEntry;

// Given for a pair whose triple never arrived. Its first value, which choose_pronoun_antecedents
// takes as the score, is 0, so the gap does not reach a positive threshold.
constexpr Probabilities NOT_STORED = {0.0F, 0.0F, 1.0F};
// Used while the cache has learned no threshold, as when its first call brings no pairs.
constexpr float NO_THRESHOLD_YET = 1.0F;

struct NetworkChecker {
    ScoreKind kind;
    ScoringEntry scorer;
};

// Cache and scorer entry of each network, in PackNetwork order.
constexpr std::array<NetworkChecker, PACK_NETWORK_COUNT> NETWORK_CHECKERS = {{
    {ScoreKind::Colours, models::score_colour_pairs},
    {ScoreKind::Ages, models::score_age_pairs},
    {ScoreKind::Places, models::score_place_pairs},
    {ScoreKind::Weekdays, models::score_day_pairs},
    {ScoreKind::Years, models::score_year_pairs},
    {ScoreKind::Knowledge, models::score_knowledge_pairs},
    {ScoreKind::Relations, models::score_relation_pairs},
    {ScoreKind::Deaths, models::score_death_pairs},
    {ScoreKind::Limits, models::score_limit_pairs},
    {ScoreKind::Objects, models::score_object_pairs},
}};

// Hashes the pair behind the pointer, not the address, so equal pairs at two places in a call
// count as one and need no copy in the set.
struct PairPointerHash {
    std::size_t operator()(const ScorerPair* pair) const { return models::ScorerPairHash()(*pair); }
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
        // With A, B, A, C asked and B cached, the output is A, C.
        if (seen.insert(&pair).second)
            out.push_back(pair);
    }
    return out;
}

void store_scores(ScoreCache& cache, std::vector<ScorerPair> pairs, const models::PairScores& answer)
{
    cache.learned_threshold = answer.threshold;
    // When fewer triples than pairs come back, the rest stay unstored: they read as NOT_STORED now
    // and are sent again by the next call that asks for them.
    const std::size_t count = std::min(pairs.size(), answer.scores.size());
    for (std::size_t i = 0; i < count; ++i) {
        // Copies the key before the pair is moved into `order`; the reverse would insert a
        // moved-from pair. Only added keys enter `order`, which keeps one entry per stored pair.
        const auto [at, added] = cache.scores.insert_or_assign(pairs[i], answer.scores[i]);
        if (added)
            cache.order.push_back(std::move(pairs[i]));
    }
}

models::PairScores find_cached_scores(const ScoreCache& cache, std::span<const ScorerPair> pairs)
{
    models::PairScores out;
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
    // Age counts from the first store, and a later hit does not renew it. With room for 3 and A to
    // E stored in that order, A and B go.
    while (cache.scores.size() > cache.max_entries && !cache.order.empty()) {
        cache.scores.erase(cache.order.front());
        cache.order.pop_front();
    }
}

Result<models::PairScores> score_locked(models::SharedPackRuntime& pack, ScoreKind kind, ScoringEntry scorer,
                                std::span<const ScorerPair> pairs)
{
    auto held = pack.lock();
    if (!held)
        return std::unexpected(std::string(PACK_STOPPED_WORKING));
    // `held` must live until the return: it keeps the lock during scoring, and `runtime` refers to
    // what it guards.
    models::PackRuntime& runtime = **held;
    return run_pack_checker(runtime.cache(kind), pairs, runtime.checker_models, scorer);
}

}

Result<models::PairScores> score_in_batches(std::span<const ScorerPair> pairs, CheckerModels& models, ScoringEntry scorer)
{
    models::PairScores out;
    out.scores.reserve(pairs.size());
    for (std::size_t start = 0; start < pairs.size(); start += models::MAX_PAIRS) {
        // With a limit of 64, for example, 150 pairs would go out as 64, 64 and 22.
        const std::span<const ScorerPair> slice = pairs.subspan(start, std::min(models::MAX_PAIRS, pairs.size() - start));
        Result<models::PairScores> answer = scorer(models, slice);
        if (!answer)
            return std::unexpected(std::move(answer.error()));
        out.scores.insert(out.scores.end(), answer->scores.begin(), answer->scores.end());
        out.threshold = answer->threshold;
    }
    return out;
}

Result<models::PairScores> run_pack_checker(ScoreCache& cache, std::span<const ScorerPair> pairs, CheckerModels& models,
                                    ScoringEntry scorer)
{
    std::vector<ScorerPair> fresh = new_pairs(cache, pairs);
    // When every pair is cached no model runs, and the threshold is the one learned by an earlier
    // call.
    if (!fresh.empty()) {
        Result<models::PairScores> answer = score_in_batches(fresh, models, scorer);
        if (!answer)
            return std::unexpected(std::move(answer.error()));
        store_scores(cache, std::move(fresh), *answer);
    }
    models::PairScores out = find_cached_scores(cache, pairs);
    evict_oldest(cache);
    return out;
}

Result<models::PairScores> score_network_locked(models::SharedPackRuntime& pack, PackNetwork network,
                                        std::span<const ScorerPair> pairs)
{
    const NetworkChecker& checker = NETWORK_CHECKERS[network_index(network)];
    return score_locked(pack, checker.kind, checker.scorer, pairs);
}

std::optional<models::PairScores> score_pronouns_locked(const models::PackRuntimeHandle& pack,
                                                std::span<const ScorerPair> pairs)
{
    if (!pack)
        return std::nullopt;
    Result<models::PairScores> answer = score_locked(*pack, ScoreKind::Pronouns, models::score_pronoun_links, pairs);
    if (!answer)
        return std::nullopt;
    return std::move(*answer);
}

NetworkScorers network_scorers(const models::PackRuntimeHandle& pack)
{
    NetworkScorers out;
    // Each scorer owns a copy of the handle and dereferences it when called, so `pack` must not be
    // null here, unlike in score_pronouns_locked.
    for (std::size_t i = 0; i < PACK_NETWORK_COUNT; ++i)
        out[i] = [pack, network = static_cast<PackNetwork>(i)](std::span<const ScorerPair> pairs) {
            return score_network_locked(*pack, network, pairs);
        };
    return out;
}

}
