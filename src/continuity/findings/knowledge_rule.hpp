#pragma once

// The check of what characters know, and when they learnt it.

#include <span>

#include "continuity/facts/facts.hpp"
#include "continuity/findings/rule_candidates.hpp"
#include "continuity/memory/memory_records.hpp"

namespace mirefold::continuity {

// Knowledge of a topic dated before its first learning, and knowing and not knowing it at one story
// marker, per entity and topic.
void check_knowledge_states(std::span<const Fact> facts, const Preferences& preferences, CandidateList& candidates);

}
