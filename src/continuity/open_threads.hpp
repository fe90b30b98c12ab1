#pragma once

#include <span>

#include "continuity/facts.hpp"
#include "continuity/memory_records.hpp"
#include "continuity/rule_candidates.hpp"

namespace mirefold::continuity {

// One reminder per open-thread fact of the cards, in order, when the writer asked for reminders.
void check_open_threads(std::span<const Fact> thread_facts, const Preferences& preferences, CandidateList& candidates);

}
