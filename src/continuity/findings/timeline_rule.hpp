#pragma once

// The checks of the order of events and of journeys made faster than they can be.

#include <cstddef>
#include <span>

#include "continuity/facts/facts.hpp"
#include "continuity/findings/event_graph.hpp"
#include "continuity/findings/rule_candidates.hpp"
#include "continuity/memory/memory_records.hpp"

namespace mirefold::continuity {

// The walk's bounds: a self-contradicting manuscript must not make it explode.
inline constexpr std::size_t MAX_ORDER_EDGES = 1'000;
inline constexpr std::size_t MAX_ORDER_VISITS = 2'000;
inline constexpr std::size_t MAX_ORDER_PATH_EDGES = 24;
inline constexpr std::size_t MAX_ORDER_LOOPS = 20;
inline constexpr std::size_t MAX_LOOP_EDGES = 8;

// Loops of before/after statements and statements against the events' dates. Returns true when one
// of the walk's bounds was hit (the caller marks the candidate list overflowed).
bool check_event_order(std::span<const Fact> facts, const Preferences& preferences, CandidateList& candidates);

// Dated locations of one entity at the two places of a recorded journey, fewer days apart than the
// journey takes.
void check_travel_times(std::span<const Fact> facts, const EventGraph& graph, const Preferences& preferences,
                        CandidateList& candidates);

}
