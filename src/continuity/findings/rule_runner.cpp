/*
 * Passes one shared candidate list through the continuity checks in turn. The list takes a limited
 * number of candidates, so a check called earlier has first claim on its room.
 */
#include "continuity/findings/rule_runner.hpp"

#include "continuity/findings/knowledge_rule.hpp"
#include "continuity/findings/life_rule.hpp"
#include "continuity/findings/open_threads.hpp"
#include "continuity/findings/record_rules.hpp"
#include "continuity/findings/timeline_rule.hpp"
#include "continuity/findings/world_rules.hpp"

namespace mirefold::continuity {

CandidateList run_rule_checks(std::span<const Fact> facts, const PassageSet& passages, std::span<const Fact> card_thread_facts,
                              const Preferences& preferences, const EventGraph& graph)
{
    CandidateList candidates;
    check_different_records(facts, graph, preferences, candidates);
    check_name_spelling(facts, passages, preferences, candidates);
    check_life_and_death(facts, graph, preferences, candidates);
    check_knowledge_states(facts, preferences, candidates);
    // This check reports the bounds of its own walk by return value; without this branch a search
    // that was cut short would look complete to whoever reads the list.
    if (check_event_order(facts, preferences, candidates))
        candidates.overflowed = true;
    check_world_rules(facts, graph, preferences, candidates);
    check_travel_times(facts, graph, preferences, candidates);
    check_open_threads(card_thread_facts, preferences, candidates);
    return candidates;
}

}
