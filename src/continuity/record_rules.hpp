#pragma once

#include <span>

#include "continuity/event_graph.hpp"
#include "continuity/facts.hpp"
#include "continuity/memory_records.hpp"
#include "continuity/rule_candidates.hpp"

namespace mirefold::continuity {

// The same kind of record for the same subject at the same story time holding values that do not
// agree: at most one candidate per record, built from its first disagreeing pair of values.
void check_different_records(std::span<const Fact> facts, const EventGraph& graph, const Preferences& preferences,
                             CandidateList& candidates);

}
