#pragma once

// The check of actions that break the world's stated rules.

#include <span>
#include <string_view>

#include "continuity/facts/facts.hpp"
#include "continuity/findings/event_graph.hpp"
#include "continuity/findings/rule_candidates.hpp"
#include "continuity/memory/memory_records.hpp"

namespace mirefold::continuity {

// A rule or travel constraint as a fact that can stand in a candidate: subject "rule:" and the id,
// titled by the first non-empty title (else "World rule"), valued by its evidence's entity.
Fact make_rule_fact(std::string_view id, std::string_view title, std::string_view group_title, const Evidence& evidence,
                    std::string_view kind, std::string_view group);

// Actions of the manuscript that break a prohibition or an exclusive capability of the world's
// rules with no exception covering them.
void check_world_rules(std::span<const Fact> facts, const EventGraph& graph, const Preferences& preferences,
                       CandidateList& candidates);

}
