#pragma once

// Scoring pairs of statements with the continuity pack's checkers.

#include "models/checker_models.hpp"
#include "models/scorer_pair.hpp"
#include "platform/result.hpp"

#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace mirefold::models {

using Probabilities = std::array<float, 3>;

// One scoring call's answer: a triple per pair in pair order, and the checker's threshold.
struct PairScores {
    std::vector<Probabilities> scores;
    float threshold = 0.0F;
};

inline constexpr std::size_t MAX_PAIRS = 200;
inline constexpr std::size_t MAX_SUBJECT_CHARS = 120;
inline constexpr std::size_t MAX_EXCERPT_CHARS = 4000;

// The scoring entries, one per checker. Each refuses a batch of more than MAX_PAIRS pairs or with
// a pair its checker does not take, loads its model on first use after emptying every slot, and
// scores every pair; any failure gives its text and no scores. The caller holds the pack runtime's
// lock for the whole call.
[[nodiscard]] Result<PairScores> score_colour_pairs(CheckerModels& models, std::span<const ScorerPair> pairs);
[[nodiscard]] Result<PairScores> score_pronoun_links(CheckerModels& models, std::span<const ScorerPair> pairs);
[[nodiscard]] Result<PairScores> score_relation_pairs(CheckerModels& models, std::span<const ScorerPair> pairs);
[[nodiscard]] Result<PairScores> score_age_pairs(CheckerModels& models, std::span<const ScorerPair> pairs);
[[nodiscard]] Result<PairScores> score_place_pairs(CheckerModels& models, std::span<const ScorerPair> pairs);
[[nodiscard]] Result<PairScores> score_day_pairs(CheckerModels& models, std::span<const ScorerPair> pairs);
[[nodiscard]] Result<PairScores> score_year_pairs(CheckerModels& models, std::span<const ScorerPair> pairs);
[[nodiscard]] Result<PairScores> score_knowledge_pairs(CheckerModels& models, std::span<const ScorerPair> pairs);
[[nodiscard]] Result<PairScores> score_death_pairs(CheckerModels& models, std::span<const ScorerPair> pairs);
[[nodiscard]] Result<PairScores> score_limit_pairs(CheckerModels& models, std::span<const ScorerPair> pairs);
[[nodiscard]] Result<PairScores> score_object_pairs(CheckerModels& models, std::span<const ScorerPair> pairs);

// The scoring entry of a slot name ("colours", "linker", "relations", "ages", "places", "days",
// "years", "knowledge", "deaths", "limits", "objects"), or null.
using ScoringEntry = Result<PairScores> (*)(CheckerModels&, std::span<const ScorerPair>);
ScoringEntry scoring_entry_for_slot(std::string_view slot);

// The probabilities of every pair in order; the first failure drops the rest and gives its text.
[[nodiscard]] Result<std::vector<Probabilities>> judge_pairs(const CheckerModel& model, std::span<const ScorerPair> pairs);
[[nodiscard]] Result<Probabilities> judge_one_pair(const CheckerModel& model, const ScorerPair& pair);

// The first three values of the temperature softmax over all the logits, in 32-bit floats, the
// largest scaled value subtracted first so that large logits do not overflow.
Probabilities temperature_softmax(std::span<const float> logits, float temperature);

}
