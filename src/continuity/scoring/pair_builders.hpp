#pragma once

// The builders of the pairs of passages the reader networks' checkers score.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "storyreaders/age_reader.hpp"
#include "continuity/entities/entity_registry.hpp"
#include "continuity/memory/memory_records.hpp"
#include "continuity/scan/passage_modes.hpp"
#include "continuity/scoring/pack_networks.hpp"
#include "continuity/scoring/pair_frame.hpp"

namespace mirefold::continuity {

// The nine reader networks' pair builders. Each runs its story readers over the manuscript read once
// for all of them, words a
// finding for each candidate pair that survives the marks, the subject test and emission, and hands
// back the pairs its checker is to score, in candidate order. None fails: a manuscript without
// chapters or without hits gives an empty list.
std::vector<PendingPair> pair_ages(const ManuscriptReading& reading, const EntityRegistry& registry,
                                   std::string_view revision, const Preferences& preferences);
std::vector<PendingPair> pair_places(const ManuscriptReading& reading, const EntityRegistry& registry,
                                     std::string_view revision, const Preferences& preferences);
// The story's days have no person, so no registry.
std::vector<PendingPair> pair_weekdays(const ManuscriptReading& reading, std::string_view revision,
                                       const Preferences& preferences);
std::vector<PendingPair> pair_years(const ManuscriptReading& reading, const EntityRegistry& registry,
                                    std::string_view revision, const Preferences& preferences);
std::vector<PendingPair> pair_knowledge(const ManuscriptReading& reading, const EntityRegistry& registry,
                                        std::string_view revision, const Preferences& preferences);
std::vector<PendingPair> pair_relations(const ManuscriptReading& reading, const EntityRegistry& registry,
                                        std::string_view revision, const Preferences& preferences);
std::vector<PendingPair> pair_deaths(const ManuscriptReading& reading, const EntityRegistry& registry,
                                     std::string_view revision, const Preferences& preferences);
std::vector<PendingPair> pair_limits(const ManuscriptReading& reading, const EntityRegistry& registry,
                                     std::string_view revision, const Preferences& preferences);
std::vector<PendingPair> pair_objects(const ManuscriptReading& reading, const EntityRegistry& registry,
                                      std::string_view revision, const Preferences& preferences);

// The ages builder after its readers: the frame over given hits and candidates.
std::vector<PendingPair> pair_age_hits(const PairFrame& frame, const std::vector<storyreaders::AgeHit>& hits,
                                       const std::vector<storyreaders::CandidatePair>& candidates);

// "a day", "a week", "2 weeks", "0 weeks", "8 days".
std::string day_count_phrase(std::uint32_t count);

// The word of a loss tag: "broken", "sold", ...; "lost" for any other tag.
std::string_view loss_word(std::optional<char32_t> tag);

}
