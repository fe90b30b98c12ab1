/*
 * Finds records of the same kind, subject and story time whose values disagree and pushes a
 * candidate for each such group. Facts are first filtered by the writer's preferences and grouped
 * by key; each group is then reduced to one fact per value and searched for its first disagreeing
 * pair. The pair supplies the wording, while the whole group goes along as the key facts.
 */
#include "continuity/record_rules.hpp"

#include <fmt/format.h>

#include <map>
#include <optional>
#include <set>
#include <tuple>

namespace mirefold::continuity {

namespace {

// (subject key, kind, time key or none): "none" differs from every time key, the empty one included.
using RecordKey = std::tuple<std::string, std::string, std::optional<std::string>>;

// A group without a switch of its own counts as off, so its facts are left out here. Multi-valued
// facts are skipped because several values side by side are no disagreement for them.
bool takes_part(const Fact& fact, const Preferences& preferences)
{
    return preferences_flag_for_group(preferences, fact.group) && !fact.multi_valued && fact.attribute != "event order" &&
           fact.attribute != "name spelling" && !std::string_view(fact.attribute).starts_with("knowledge:");
}

// An open range (a start without an end) stands for its one day.
bool values_agree(const EntityRef& a, const EntityRef& b)
{
    // Two ranges agree when they overlap, ends included. Days 3 to 5 against an open start on day
    // 5 agree, since 3 <= 5 and 5 <= 5; against day 6 they do not, since 6 <= 5 fails.
    if (a.start && b.start)
        return *a.start <= b.end.value_or(*b.start) && *b.start <= a.end.value_or(*a.start);
    return record_values_agree(a, b);
}

struct RecordGroup {
    std::vector<const Fact*> facts;
};

std::optional<std::pair<const Fact*, const Fact*>> first_disagreement(const std::vector<const Fact*>& kept)
{
    // The order of kept decides which pair is reported: for A, B and C, A is held against every
    // value before B is, so a clash of A and C wins over one of B and C.
    for (const Fact* m : kept)
        for (const Fact* o : kept)
            if (!values_agree(m->object, o->object))
                return std::pair(m, o);
    return std::nullopt;
}

bool rests_on_direct_records(const std::vector<const Fact*>& group)
{
    // Looks at the whole group, repeated values included, so a single fact with context or a
    // reported one is enough to lose the direct wording.
    for (const Fact* fact : group)
        if (!fact->context.empty() || fact->evidence.certainty == EVIDENCE_REPORTED)
            return false;
    return true;
}

void push_record_candidate(const std::vector<const Fact*>& group, const Fact& m, const Fact& o, CandidateList& candidates)
{
    const std::string& kind = m.attribute;
    // Reading the time from m alone is enough, because all facts of a group share one time key.
    const std::string suffix = m.when ? " at " + m.when->title : std::string();
    const std::string shown = std::string_view(kind).starts_with("possession:") ? "possession" : kind;
    const bool direct = (kind == "father" || kind == "mother" || kind == "birthplace") && rests_on_direct_records(group);
    std::string title = direct ? fmt::format("Different {} recorded for {}",
                                             kind == "birthplace" ? std::string("birthplaces") : fmt::format("{} names", kind),
                                             m.subject.title)
                               : fmt::format("Different {} records for {}{}", shown, m.subject.title, suffix);
    std::string message = fmt::format(
        "The sources record {} and {}{}. These may be different accounts, names or circumstances; review the evidence.",
        m.object.title, o.object.title, suffix);
    std::vector<Fact> key_facts;
    for (const Fact* fact : group)
        key_facts.push_back(*fact);
    push_candidate(candidates, "different:" + kind, m.group, m.subject, {m, o}, std::move(title), std::move(message),
                   std::move(key_facts), direct);
}

}

void check_different_records(std::span<const Fact> facts, const EventGraph& graph, const Preferences& preferences,
                             CandidateList& candidates)
{
    // The map holds only indexes, and the groups sit in a vector in order of first appearance, so
    // candidates follow the order of the facts and not that of the keys.
    std::map<RecordKey, std::size_t> group_of;
    std::vector<RecordGroup> groups;
    for (const Fact& fact : facts) {
        if (!takes_part(fact, preferences))
            continue;
        RecordKey key{fact.subject.key, fact.attribute, fact.when ? std::optional(fact.when->key) : std::nullopt};
        const auto [at, added] = group_of.try_emplace(std::move(key), groups.size());
        if (added)
            groups.emplace_back();
        groups[at->second].facts.push_back(&fact);
    }
    for (const RecordGroup& group : groups) {
        std::vector<const Fact*> kept;
        // The views point into the caller's facts, which stay in place for the whole call.
        std::set<std::string_view> values;
        for (const Fact* fact : group.facts)
            if (values.insert(fact->object.key).second)
                kept.push_back(fact);
        const auto pair = first_disagreement(kept);
        if (!pair)
            continue;
        const auto [m, o] = *pair;
        const std::string& kind = m->attribute;
        const EntityRef both[] = {m->object, o->object};
        // A change of eye or hair colour found in the event graph accounts for two different
        // values, so the group yields no candidate.
        if ((kind == "eye colour" || kind == "hair colour") && graph_has_change(graph, m->subject.key, kind, both))
            continue;
        push_record_candidate(group.facts, *m, *o, candidates);
    }
}

}
