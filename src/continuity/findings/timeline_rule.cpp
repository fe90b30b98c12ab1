/*
 * Finds statements of event order that contradict each other or the recorded dates, and journeys
 * that take fewer days than a travel constraint demands. For order, before/after facts become
 * directed edges from the earlier event to the later, and a bounded depth-first walk checks each
 * edge it meets against dates and looks for edges leading back onto the current path. For travel,
 * dated locations are grouped by subject and compared in pairs. Edges, nodes and places hold views
 * of and pointers to the caller's facts, so the facts must stay in place until a check returns.
 */
#include "continuity/findings/timeline_rule.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

#include "continuity/findings/world_rules.hpp"

namespace mirefold::continuity {

namespace {

struct OrderEdge {
    std::string_view from;
    std::string_view to;
    const Fact* fact = nullptr;
};

// An event missing from the state map has not been entered yet; on_path means its outgoing edges
// are still being followed, so an edge into it closes a loop.
enum class WalkState { on_path, finished };

using LoopSignature = std::vector<std::pair<std::string_view, std::string_view>>;

struct OrderWalk {
    explicit OrderWalk(CandidateList& candidates_) : candidates(candidates_) {}

    std::vector<OrderEdge> edges;
    // From-key to its outgoing edges, in edge order.
    std::unordered_map<std::string_view, std::vector<std::size_t>> outgoing;
    // Each event with an outgoing edge, in the order first seen; the map above has no fixed order,
    // and starting from it could change which candidates a full list keeps.
    std::vector<std::string_view> nodes;
    std::vector<const Fact*> dated_events;
    std::unordered_map<std::string_view, WalkState> state;
    std::vector<std::size_t> path;
    std::set<LoopSignature> seen_loops;
    std::size_t visits = 0;
    std::size_t loops = 0;
    bool capped = false;
    CandidateList& candidates;
};

void build_edges(std::span<const Fact> facts, OrderWalk& walk)
{
    for (const Fact& fact : facts) {
        if (fact.attribute == "event date")
            walk.dated_events.push_back(&fact);
        if (fact.attribute != "event order")
            continue;
        // Past the limit the loop goes on rather than stopping, because later facts may still
        // supply event dates.
        if (walk.edges.size() == MAX_ORDER_EDGES) {
            walk.capped = true;
            continue;
        }
        // "A before B" gives the edge A to B; another relation, or none, is read as B before A.
        const bool before = fact.relation && *fact.relation == "before";
        OrderEdge edge{before ? fact.subject.key : fact.object.key, before ? fact.object.key : fact.subject.key, &fact};
        auto [slot, added] = walk.outgoing.try_emplace(edge.from);
        if (added)
            walk.nodes.push_back(edge.from);
        slot->second.push_back(walk.edges.size());
        walk.edges.push_back(edge);
    }
}

// The first dated fact in input order speaks for an event; later dates for the same event are not
// looked at.
const Fact* first_dated(const OrderWalk& walk, std::string_view event)
{
    for (const Fact* fact : walk.dated_events)
        if (fact->subject.key == event)
            return fact;
    return nullptr;
}

void check_dated_edge(OrderWalk& walk, const OrderEdge& edge)
{
    const Fact* from = first_dated(walk, edge.from);
    const Fact* to = first_dated(walk, edge.to);
    // Only a clear reversal counts: the later event must end before the earlier one starts. If
    // `from` starts on day 10, a `to` ending on day 8 is proposed, while one ending on day 10 is
    // not. A missing date or bound proves nothing and is passed over.
    if (!from || !to || !from->object.start || !to->object.end || !(*to->object.end < *from->object.start))
        return;
    push_candidate(walk.candidates, "dated event order", "timeline", edge.fact->subject, {*edge.fact, *from, *to},
                   "Event order disagrees with explicit dates",
                   "A stated before/after relationship runs opposite to the dated event records. Manuscript chapter "
                   "order was not used.");
}

void close_loop(OrderWalk& walk, std::size_t closing)
{
    const OrderEdge& x = walk.edges[closing];
    // The loop is the part of the path from the event reached again onward. For an edge from an
    // event to itself nothing on the path matches, and the closing edge alone forms the loop.
    auto first = std::find_if(walk.path.begin(), walk.path.end(),
                              [&](std::size_t index) { return walk.edges[index].from == x.to; });
    std::vector<std::size_t> loop(first, walk.path.end());
    if (loop.size() + 1 > MAX_LOOP_EDGES) {
        walk.capped = true;
        return;
    }
    loop.push_back(closing);
    LoopSignature signature;
    for (std::size_t index : loop)
        signature.emplace_back(walk.edges[index].from, walk.edges[index].to);
    // Sorting makes the signature independent of where the walk entered the loop, and it holds
    // event keys rather than facts, so a second statement of the same order does not yield the
    // same loop twice.
    std::sort(signature.begin(), signature.end());
    if (!walk.seen_loops.insert(std::move(signature)).second)
        return;
    ++walk.loops;
    std::vector<Fact> facts;
    for (std::size_t index : loop)
        facts.push_back(*walk.edges[index].fact);
    push_candidate(walk.candidates, "event order cycle", "timeline", x.fact->subject, std::move(facts),
                   "Event ordering forms a loop",
                   "The explicit before/after statements lead back to their starting event. Review identities, "
                   "repeated events and perspectives.");
}

void walk_event(OrderWalk& walk, std::string_view event)
{
    ++walk.visits;
    // With a path limit of 24, an event 23 edges deep is still entered and one 24 edges deep is
    // not. A refused event gets no state, so a later start may still try it.
    if (walk.visits > MAX_ORDER_VISITS || walk.path.size() + 1 > MAX_ORDER_PATH_EDGES || walk.loops >= MAX_ORDER_LOOPS) {
        walk.capped = true;
        return;
    }
    walk.state[event] = WalkState::on_path;
    if (const auto out = walk.outgoing.find(event); out != walk.outgoing.end())
        for (std::size_t index : out->second) {
            const OrderEdge& edge = walk.edges[index];
            check_dated_edge(walk, edge);
            const auto state = walk.state.find(edge.to);
            if (state == walk.state.end()) {
                walk.path.push_back(index);
                walk_event(walk, edge.to);
                walk.path.pop_back();
            } else if (state->second == WalkState::on_path) {
                close_loop(walk, index);
            }
        }
    walk.state[event] = WalkState::finished;
}

struct DatedPlace {
    const Fact* fact = nullptr;
    std::int64_t day = 0;
};

// Keeps only facts whose day is known, which check_pair relies on when it reads `when` without
// testing it.
std::vector<std::vector<DatedPlace>> dated_places_by_subject(std::span<const Fact> facts)
{
    std::vector<std::vector<DatedPlace>> groups;
    std::unordered_map<std::string_view, std::size_t> index;
    std::size_t total = 0;
    for (const Fact& fact : facts) {
        if (fact.attribute != "dated location" || !fact.when || !fact.when->day_index)
            continue;
        const auto [slot, added] = index.try_emplace(fact.subject.key, groups.size());
        if (added)
            groups.emplace_back();
        groups[slot->second].push_back({&fact, *fact.when->day_index});
        ++total;
    }
    if (total < 2)
        groups.clear();
    return groups;
}

bool joins_places(const TravelRule& constraint, const Fact& a, const Fact& b)
{
    const std::string edge = fmt::format("{}->{}", a.object.key, b.object.key);
    return edge == fmt::format("{}->{}", constraint.from.key, constraint.to.key) ||
           edge == fmt::format("{}->{}", constraint.to.key, constraint.from.key);
}

bool excepted(const EventGraph& graph, const TravelRule& constraint, const Fact& fact)
{
    return std::any_of(constraint.exceptions.begin(), constraint.exceptions.end(), [&](const std::string& exception) {
        return graph_subject_has_value(graph, fact.subject.key, exception);
    });
}

void push_travel(const TravelRule& constraint, const DatedPlace& first, const DatedPlace& second, std::int64_t days,
                 CandidateList& candidates)
{
    // Orders the two places by day; on the same day the one listed first counts as early.
    const DatedPlace& y = second.day < first.day ? second : first;
    const DatedPlace& u = &y == &first ? second : first;
    const Fact& early = *y.fact;
    const Fact& late = *u.fact;
    std::vector<Fact> facts{make_rule_fact(constraint.key, "", "", constraint.evidence, "travel constraint", "timeline"),
                            early, late};
    std::vector<Fact> key_facts = facts;
    push_candidate(candidates, fmt::format("travel constraint:{}", constraint.key), "timeline", early.subject,
                   std::move(facts),
                   fmt::format("Travel between {} and {} is faster than recorded travel time", early.object.title,
                               late.object.title),
                   fmt::format("{} is placed at {} ({}) and {} ({}) within {} day(s), below the established {}-day "
                               "journey.",
                               early.subject.title, early.object.title, early.when->title, late.object.title,
                               late.when->title, days, constraint.min_days),
                   std::move(key_facts));
}

void check_pair(const EventGraph& graph, const TravelRule& constraint, const DatedPlace& g, const DatedPlace& h,
                CandidateList& candidates)
{
    // Day numbers are compared only between dates whose `relative_day` agrees.
    if (g.fact->when->relative_day != h.fact->when->relative_day || !joins_places(constraint, *g.fact, *h.fact))
        return;
    if (g.fact->travel_exempt || h.fact->travel_exempt)
        return;
    const std::int64_t days = g.day > h.day ? g.day - h.day : h.day - g.day;
    // The gap must be strictly shorter: for a 3-day journey, days 4 and 6 give 2 and are proposed,
    // days 4 and 7 give 3 and are not. Both places belong to one subject, so asking for exceptions
    // on the first is enough.
    if (!(static_cast<double>(days) < constraint.min_days) || excepted(graph, constraint, *g.fact))
        return;
    push_travel(constraint, g, h, days, candidates);
}

}

bool check_event_order(std::span<const Fact> facts, const Preferences& preferences, CandidateList& candidates)
{
    if (!preferences.timeline)
        return false;
    OrderWalk walk(candidates);
    build_edges(facts, walk);
    // Events that only ever stand as the later one have no edges to follow and need no start of
    // their own.
    for (std::string_view node : walk.nodes)
        if (!walk.state.contains(node))
            walk_event(walk, node);
    return walk.capped;
}

void check_travel_times(std::span<const Fact> facts, const EventGraph& graph, const Preferences& preferences,
                        CandidateList& candidates)
{
    if (!preferences.timeline || graph.travel_constraints.empty())
        return;
    const std::vector<std::vector<DatedPlace>> groups = dated_places_by_subject(facts);
    for (const TravelRule& constraint : graph.travel_constraints)
        for (const std::vector<DatedPlace>& group : groups)
            for (std::size_t i = 0; i < group.size(); ++i)
                for (std::size_t j = i + 1; j < group.size(); ++j)
                    check_pair(graph, constraint, group[i], group[j], candidates);
}

}
