#pragma once

// Running every built-in continuity check over a scan's facts.

#include <span>

#include "continuity/facts/facts.hpp"
#include "continuity/findings/event_graph.hpp"
#include "continuity/findings/rule_candidates.hpp"
#include "continuity/memory/memory_records.hpp"
#include "continuity/scan/passage_modes.hpp"

namespace mirefold::continuity {

// Every built-in check once, in a fixed order, into one candidate list; the order decides which
// candidates a full list keeps, so it is part of what the writer sees.
CandidateList run_rule_checks(std::span<const Fact> facts, const PassageSet& passages, std::span<const Fact> card_thread_facts,
                              const Preferences& preferences, const EventGraph& graph);

}
