/*
 * Indexes a scan's facts by subject and its recorded changes by subject and attribute, then
 * answers the lookups made against them. build_event_graph also gathers the subjects that may
 * return to life, from recorded changes, from rules naming a subject and from rules naming a
 * group. The value queries compare word keys rather than raw text, so punctuation and wording
 * matter less. Facts are referred to by position in a borrowed span, so the graph and the pointers
 * it hands out depend on the caller's facts staying in place.
 */
#include "continuity/findings/event_graph.hpp"

#include "core/text_offsets.hpp"
#include "pattern/tokens.hpp"

namespace mirefold::continuity {

namespace {

inline constexpr std::string_view RESURRECTION = "resurrection";
inline constexpr std::size_t LONG_WORD_UNITS = 4;

bool is_membership(const Fact& fact)
{
    return fact.attribute == "role_group" || fact.attribute == "allegiance";
}

// Every member of a group a resurrection rule names may come back, whichever way its role is worded
// ("the Vampire Clan" is covered by "vampire").
void add_group_members(EventGraph& graph, std::string_view applies_to)
{
    for (const auto& [key, positions] : graph.facts_by_subject)
        for (std::size_t position : positions) {
            const Fact& fact = graph.facts[position];
            // The title is reduced to word tokens before the search, so applies_to has to be in
            // the same form. One matching membership is enough for a subject, hence the break.
            if (is_membership(fact) && pattern::word_tokens(fact.object.title).find(applies_to) != std::string::npos) {
                graph.resurrected_keys.insert(key);
                break;
            }
        }
}

// Such a fact records that something is missing, so fact_states_value must not read its title as a
// value the subject has.
bool is_absent_possession(const Fact& fact)
{
    return fact.attribute.size() > 10 && fact.attribute.starts_with("possession:") && fact.object.key == "absent";
}

bool fact_states_value(const Fact& fact, std::string_view query_key)
{
    if (fact.certainty == CERTAINTY_HYPOTHETICAL || is_absent_possession(fact))
        return false;
    const std::string value_key = pattern::word_tokens(fact.object.title);
    // An empty key would be found inside any query and make the fact match everything.
    if (value_key.empty())
        return false;
    // Containment counts in both directions: "grey" matches "dark grey", and "dark grey" matches
    // "grey".
    if (value_key.find(query_key) != std::string::npos || query_key.find(value_key) != std::string_view::npos)
        return true;
    const std::string matched_key = pattern::word_tokens(fact.evidence.matched_text);
    // Catches another word order: the query "silver hair" is met by the matched words "hair of
    // bright silver", although neither contains the other.
    return !matched_key.empty() && long_words_occur(query_key, matched_key);
}

}

EventGraph build_event_graph(std::span<const Fact> facts, std::vector<WorldRule> world_rules,
                             std::vector<TravelRule> travel_constraints, std::span<const AttributeChange> changes)
{
    EventGraph graph;
    graph.facts = facts;
    // This index has to be complete before the rules are read, because add_group_members searches
    // it. Walking upward keeps each subject's positions ascending.
    for (std::size_t i = 0; i < facts.size(); ++i)
        if (!facts[i].subject.key.empty())
            graph.facts_by_subject[facts[i].subject.key].push_back(i);
    for (const AttributeChange& change : changes) {
        graph.changes[{change.subject.key, change.attribute}].push_back(change);
        if (change.attribute == RESURRECTION)
            graph.resurrected_keys.insert(change.subject.key);
    }
    for (const WorldRule& rule : world_rules) {
        if (rule.kind != "resurrection_permission")
            continue;
        if (rule.subject_key)
            graph.resurrected_keys.insert(*rule.subject_key);
        if (!rule.bearer_key.empty())
            add_group_members(graph, rule.bearer_key);
    }
    // The rules are moved only now, since the loop above still reads them.
    graph.world_rules = std::move(world_rules);
    graph.travel_constraints = std::move(travel_constraints);
    return graph;
}

// Splits on single spaces and looks for each long word as a substring, so "cast" is also found in
// "castle". For "the red sword" only "sword" is tested. Length is in UTF-16 units, so "été" counts
// as 3 and not as its 5 bytes.
bool long_words_occur(std::string_view words, std::string_view in)
{
    std::size_t from = 0;
    while (from <= words.size()) {
        const std::size_t space = words.find(' ', from);
        const std::string_view word = words.substr(from, space == std::string_view::npos ? std::string_view::npos : space - from);
        if (core::utf16_length(word) >= LONG_WORD_UNITS && in.find(word) == std::string_view::npos)
            return false;
        if (space == std::string_view::npos)
            break;
        from = space + 1;
    }
    return true;
}

// The pointers lead into the scan's facts, not into the graph, and come in ascending position. An
// unknown subject gives an empty list.
std::vector<const Fact*> graph_facts_for_subject(const EventGraph& graph, std::string_view subject_key)
{
    std::vector<const Fact*> out;
    const auto found = graph.facts_by_subject.find(subject_key);
    if (found == graph.facts_by_subject.end())
        return out;
    for (std::size_t position : found->second)
        out.push_back(&graph.facts[position]);
    return out;
}

bool graph_has_change(const EventGraph& graph, std::string_view subject_key, std::string_view attribute,
                      std::span<const EntityRef> values)
{
    const auto found = graph.changes.find(std::pair<std::string, std::string>(subject_key, attribute));
    if (found == graph.changes.end() || found->second.empty())
        return false;
    // Without values, any recorded change will do. With values, a change to "green" does not
    // answer for "blue" unless it was worked by magic.
    if (values.empty())
        return true;
    for (const AttributeChange& change : found->second) {
        if (change.by_magic)
            return true;
        for (const EntityRef& value : values)
            if (change.object.key == value.key)
                return true;
    }
    return false;
}

bool graph_subject_has_value(const EventGraph& graph, std::string_view subject_key, std::string_view value)
{
    const std::string query_key = pattern::word_tokens(value);
    // An empty query would be contained in every value key, so it is refused before any fact is
    // read.
    if (query_key.empty())
        return false;
    for (const Fact* fact : graph_facts_for_subject(graph, subject_key))
        if (fact_states_value(*fact, query_key))
            return true;
    return false;
}

}
