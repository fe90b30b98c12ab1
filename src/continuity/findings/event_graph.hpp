#pragma once

// The story-wide records the rule checks consult, built once per scan from all its facts.

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "continuity/facts/fact_context.hpp"
#include "continuity/facts/facts.hpp"

namespace mirefold::continuity {

// The story-wide records the rule checks consult, built once per scan after all facts are read.
struct EventGraph {
    std::vector<WorldRule> world_rules;
    std::vector<TravelRule> travel_constraints;
    // The scan's facts, borrowed: the graph must not outlive them.
    std::span<const Fact> facts;
    // Subject key to the positions of its facts, ascending; facts without a subject key are left out.
    std::map<std::string, std::vector<std::size_t>, std::less<>> facts_by_subject;
    // (subject key, attribute) to the recorded changes, in input order.
    std::map<std::pair<std::string, std::string>, std::vector<AttributeChange>, std::less<>> changes;
    // Entities whose return to life is recorded or permitted.
    std::set<std::string, std::less<>> resurrected_keys;
};

EventGraph build_event_graph(std::span<const Fact> facts, std::vector<WorldRule> world_rules,
                             std::vector<TravelRule> travel_constraints, std::span<const AttributeChange> changes);

std::vector<const Fact*> graph_facts_for_subject(const EventGraph& graph, std::string_view subject_key);

// A change of this kind is recorded for the subject; with values, one that names one of them or is
// tied to no value (worked by magic).
bool graph_has_change(const EventGraph& graph, std::string_view subject_key, std::string_view attribute,
                      std::span<const EntityRef> values);

// Every word of the word key `words` of four or more UTF-16 units occurs in the word key `in`; true
// when it has no such word.
bool long_words_occur(std::string_view words, std::string_view in);

// Some non-hypothetical fact of the subject states the value: the word keys contain one another, or
// the fact's matched words hold every longer word of the value.
bool graph_subject_has_value(const EventGraph& graph, std::string_view subject_key, std::string_view value);

}
