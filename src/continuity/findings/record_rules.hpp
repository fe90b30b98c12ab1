#pragma once

// The checks of records that disagree with each other, and of names spelt nearly like an entity's.

#include <span>

#include "continuity/facts/facts.hpp"
#include "continuity/findings/event_graph.hpp"
#include "continuity/findings/rule_candidates.hpp"
#include "continuity/memory/memory_records.hpp"
#include "continuity/scan/passage_modes.hpp"

namespace mirefold::continuity {

// The same kind of record for the same subject at the same story time holding values that do not
// agree: at most one candidate per record, built from its first disagreeing pair of values.
void check_different_records(std::span<const Fact> facts, const EventGraph& graph, const Preferences& preferences,
                             CandidateList& candidates);

// A name that nearly equals a registered entity's name, against the entity's name as written
// elsewhere: an earlier fact about the entity, its card, or another manuscript passage naming it.
void check_name_spelling(std::span<const Fact> facts, const PassageSet& passages, const Preferences& preferences,
                         CandidateList& candidates);

}
