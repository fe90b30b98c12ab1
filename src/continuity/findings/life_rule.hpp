#pragma once

// The checks of births, ages and deaths, and of the dead who still act.

#include <span>

#include "continuity/facts/facts.hpp"
#include "continuity/findings/event_graph.hpp"
#include "continuity/findings/rule_candidates.hpp"
#include "continuity/memory/memory_records.hpp"

namespace mirefold::continuity {

// Deaths dated before births and ages that miss the birth year (timeline); alive accounts, activity
// and activity at later events after a death (plot states, unless a return to life is recorded).
void check_life_and_death(std::span<const Fact> facts, const EventGraph& graph, const Preferences& preferences,
                          CandidateList& candidates);

}
