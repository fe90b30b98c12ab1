#pragma once

#include <span>

#include "continuity/event_graph.hpp"
#include "continuity/facts.hpp"
#include "continuity/memory_records.hpp"
#include "continuity/rule_candidates.hpp"

namespace mirefold::continuity {

// Deaths dated before births and ages that miss the birth year (timeline); alive accounts, activity
// and activity at later events after a death (plot states, unless a return to life is recorded).
void check_life_and_death(std::span<const Fact> facts, const EventGraph& graph, const Preferences& preferences,
                          CandidateList& candidates);

}
