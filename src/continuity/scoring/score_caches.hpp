#pragma once

// Running a checker network through its score cache, in batches and behind the runtime's lock.

#include <optional>
#include <span>
#include <string_view>

#include "continuity/scoring/pack_networks.hpp"
#include "continuity/scoring/pair_merges.hpp"
#include "models/pack_runtime.hpp"
#include "models/score_cache.hpp"
#include "models/scorer.hpp"
#include "platform/result.hpp"

namespace mirefold::continuity {

inline constexpr std::string_view PACK_STOPPED_WORKING = "The continuity pack stopped working.";

// The scorer entry fed at most its batch limit per call, slice by slice; the first failing slice
// fails the whole call. The threshold is the last slice's.
[[nodiscard]] Result<models::PairScores> score_in_batches(std::span<const models::ScorerPair> pairs,
                                                            models::CheckerModels& models,
                                                            models::ScoringEntry scorer);

// One triple per pair, in the caller's order, scoring only the distinct pairs the cache does not
// hold. The answer is read before the oldest entries beyond the cache's limit are evicted, so a call
// bringing more new pairs than the cache keeps still answers every one of them. A failure stores
// nothing. The caller holds the runtime's lock.
[[nodiscard]] Result<models::PairScores> run_pack_checker(models::ScoreCache& cache,
                                                            std::span<const models::ScorerPair> pairs,
                                                            models::CheckerModels& models,
                                                            models::ScoringEntry scorer);

// A network's checker behind the runtime's lock, through the network's cache; waits while another
// thread holds the lock, and answers PACK_STOPPED_WORKING once the lock is poisoned.
[[nodiscard]] Result<models::PairScores> score_network_locked(models::SharedPackRuntime& pack, PackNetwork network,
                                                                std::span<const models::ScorerPair> pairs);

// The pronoun linker the same way; any failure, and a missing pack, give no answer.
std::optional<models::PairScores> score_pronouns_locked(const models::PackRuntimeHandle& pack,
                                                          std::span<const models::ScorerPair> pairs);

// The merges' scorers over one shared runtime, in PackNetwork order.
NetworkScorers network_scorers(const models::PackRuntimeHandle& pack);

}
