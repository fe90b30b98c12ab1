#pragma once

// How the checkers' answers on the scored pairs are merged back into a scan's findings.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "storyreaders/reader.hpp"
#include "continuity/findings/findings.hpp"
#include "continuity/scan/scan.hpp"
#include "continuity/scoring/pack_networks.hpp"
#include "models/scorer.hpp"
#include "platform/result.hpp"

namespace mirefold::continuity {

// A network's checker as a merge reaches it: all the network's pairs in one call, one triple per pair
// in pair order and the checker's threshold, or the sentence saying why it could not score. The
// caller owns it; a merge calls it at most once and never with no pairs.
using ScoreFn = std::function<Result<models::PairScores>(std::span<const models::ScorerPair>)>;

// The reader networks' thresholds (most take the common one); the eye and hair colour network uses its answer's.
inline constexpr float COMMON_THRESHOLD = 0.5F;
inline constexpr float KNOWLEDGE_THRESHOLD = 0.95F;
inline constexpr float RELATIONS_THRESHOLD = 0.9F;
inline constexpr float LIMITS_THRESHOLD = 0.98F;

// One eye or hair colour finding on its way through the colour merge; the subject title and the first
// fact's label make its duplicate key.
struct DetailPair {
    Finding finding;
    std::string subject_title;
    std::string first_label;
    std::optional<models::ScorerPair> model_pair;
    bool answered = false;
    float conflict = 0.0F;
    float explained = 0.0F;
    float threshold = 0.0F;
};

// The colour merge's walk over one answer, shared by both lists it scores.
struct DetailScoring {
    const models::PairScores& answer;
    std::size_t next_triple = 0;
    std::uint64_t pairs_sent = 0;
    std::uint64_t confirmed = 0;
};

std::vector<DetailPair> findings_to_detail_pairs(std::vector<Finding> findings);
std::optional<models::ScorerPair> clone_pair_detail(const DetailPair& detail);
// Every pair with a model pair takes the next triple (0 and 0 once they run out) and the answer's threshold.
std::vector<DetailPair> attach_detail_scores(std::vector<DetailPair> details, DetailScoring& scoring);
std::vector<Finding> take_pair_findings(std::vector<DetailPair> details);

std::vector<models::ScorerPair> copy_scorer_pairs(const std::vector<PendingPair>& pending);
// The findings of the pairs whose conflict probability reaches the threshold, scored, in order.
std::vector<Finding> keep_confirmed_pairs(std::vector<PendingPair> pending, std::span<const models::Probabilities> triples,
                                          float threshold);

// The ten answer merges, in PackNetwork order. None fails: a failure goes into the network's slot.
ScanResult apply_character_details_answers(ScanResult result, ScoreFn& score);
ScanResult apply_ages_answers(ScanResult result, ScoreFn& score);
ScanResult apply_places_answers(ScanResult result, ScoreFn& score);
ScanResult apply_weekdays_answers(ScanResult result, ScoreFn& score);
ScanResult apply_years_answers(ScanResult result, ScoreFn& score);
ScanResult apply_knowledge_answers(ScanResult result, ScoreFn& score);
ScanResult apply_names_and_relations_answers(ScanResult result, ScoreFn& score);
ScanResult apply_life_and_death_answers(ScanResult result, ScoreFn& score);
ScanResult apply_stated_limits_answers(ScanResult result, ScoreFn& score);
ScanResult apply_objects_answers(ScanResult result, ScoreFn& score);

// Each network's checker, in PackNetwork order.
using NetworkScorers = std::array<ScoreFn, PACK_NETWORK_COUNT>;

// All ten merges in order, each on the previous one's result.
ScanResult apply_pack_answers(ScanResult result, NetworkScorers& scorers);

}
