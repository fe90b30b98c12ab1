#pragma once

// The answers of a checker kept across checks, so that pairs scored once are not scored again.

#include "models/scorer_pair.hpp"

#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <unordered_map>

namespace mirefold::models {

struct ScorerPairHash {
    std::size_t operator()(const ScorerPair& pair) const;
};

inline constexpr std::size_t SCORE_CACHE_LIMIT = 4000;

// The answers of one checker kept across checks: `order` and `scores` hold the same pairs, oldest
// first in `order`, which is evicted first beyond `max_entries`.
struct ScoreCache {
    std::deque<ScorerPair> order;
    // Absent until a call stores a pair; reported as 1.0 meanwhile.
    std::optional<float> learned_threshold;
    std::unordered_map<ScorerPair, std::array<float, 3>, ScorerPairHash> scores;
    std::size_t max_entries = SCORE_CACHE_LIMIT;
};

// The scoring kinds in the order their caches are kept.
enum class ScoreKind : std::size_t {
    Colours,
    Pronouns,
    Relations,
    Ages,
    Places,
    Weekdays,
    Years,
    Knowledge,
    Deaths,
    Limits,
    Objects,
};

inline constexpr std::size_t SCORE_KIND_COUNT = 11;

}
