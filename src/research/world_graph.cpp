/*
 * Answers a graph query by choosing start entities, copying them into the result and following
 * links outward from them level by level. The start is the entity named by "entityId", or else the
 * scope's own items together with the cards whose titles its passages mention. The walk writes
 * straight into the result, whose entity list doubles as the record of what was already reached.
 * The caps on entities and connections are checked before anything is added, so the order of the
 * snapshot's lists decides what a full result keeps.
 */
#include "research/world_graph.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/chars.hpp"
#include "research/question_router.hpp"
#include "research/tool_arguments.hpp"
#include "research/tool_calls.hpp"
#include "research/tool_scope.hpp"
#include "research/utf16_text.hpp"

namespace mirefold::research {

namespace {

constexpr std::string_view ENTITY_KINDS[] = {"character", "location", "timeline", "lore", "note", "image", "card"};
constexpr std::uint64_t MAX_DEPTH = 3;

// Cards are told by the kind of their source, not by `kind`, which for a card may be "character"
// or "location" and is what the filter compares.
bool is_card(const SnapshotEntity& item)
{
    return item.source.kind == "node";
}

// An empty optional means no filter, while a value that is not a string or not in the list fails
// the query.
Result<std::optional<std::string>> kind_filter(const nlohmann::json& arguments)
{
    const nlohmann::json* value = argument_value(arguments, "entityKind");
    if (!value_is_set(value))
        return std::nullopt;
    if (value->is_string() && std::ranges::find(ENTITY_KINDS, value->get<std::string>()) != std::end(ENTITY_KINDS))
        return value->get<std::string>();
    return fail(std::string(UNSUPPORTED_ENTITY_KIND));
}

struct StartEntities {
    std::vector<const SnapshotEntity*> items;
    std::vector<TitleMention> mentions;
};

Result<StartEntities> entity_start(const ResearchSnapshot& snapshot, const nlohmann::json& id)
{
    StartEntities start;
    if (id.is_string())
        for (const SnapshotEntity& item : snapshot.entities)
            if (item.id == id.get_ref<const std::string&>())
                start.items.push_back(&item);
    if (start.items.empty())
        return fail(std::string(NO_SUCH_ENTITY));
    return start;
}

// One id set gathers the scope, its documents, its passages and the mentioned cards, so an entity
// reached in several ways starts once, and the items come out in snapshot order. The kind filter
// holds back cards found by title; items of the scope itself pass whatever their kind.
Result<StartEntities> scope_start(const ResearchSnapshot& snapshot, const nlohmann::json& arguments,
                                  const std::optional<std::string>& kind)
{
    const ToolScope scope = MF_TRY(resolve_tool_scope(snapshot, arguments));
    std::unordered_set<std::string> ids;
    const nlohmann::json* scope_id = argument_value(arguments, "scopeId");
    ids.insert(scope_id != nullptr && scope_id->is_string() && !scope_id->get_ref<const std::string&>().empty()
                   ? scope_id->get<std::string>()
                   : snapshot.manuscript_id);
    for (const ScopeExcerpt& excerpt : scope.excerpts) {
        ids.insert(excerpt.block_id);
        ids.insert(excerpt.document_id);
    }
    StartEntities start;
    for (const SnapshotEntity& card : snapshot.entities) {
        if (!is_card(card) || core::trim_unicode_white(card.title).empty() || (kind && card.kind != *kind))
            continue;
        for (const ScopeExcerpt& excerpt : scope.excerpts) {
            const std::size_t count = whole_word_matches(excerpt.text, card.title, false).size();
            if (count == 0)
                continue;
            // The id is added before the mention cap is checked, so a card still becomes a start
            // entity when the list of mentions is full.
            ids.insert(card.id);
            if (start.mentions.size() < MAX_GRAPH_MENTIONS)
                start.mentions.push_back({excerpt.location, card.source, card.id, count});
        }
    }
    for (const SnapshotEntity& item : snapshot.entities)
        if (ids.contains(item.id))
            start.items.push_back(&item);
    return start;
}

// The id is the same from either end: expanding "b" against "a" or "a" against "b" gives
// "tag:a:b", which lets the walk drop the second one. The ends do keep the direction of the
// expansion. Ids are compared as UTF-16 units, an order that can differ from that of UTF-8 bytes
// for characters above U+FFFF.
SnapshotRelation shared_tag_link(const SnapshotEntity& expanded, const SnapshotEntity& other,
                                 const std::vector<std::string>& tags)
{
    const bool expanded_first = to_utf16_units(expanded.id) <= to_utf16_units(other.id);
    const std::string& low = expanded_first ? expanded.id : other.id;
    const std::string& high = expanded_first ? other.id : expanded.id;
    std::string label;
    for (const std::string& tag : tags)
        label += (label.empty() ? "" : ", ") + tag;
    return {"tag:" + low + ":" + high, expanded.id, other.id, std::move(label), "shared tag"};
}

// Recorded relations come before tag links, so they take the remaining room first when a cap is
// near.
std::vector<SnapshotRelation> candidate_links(const ResearchSnapshot& snapshot, const SnapshotEntity& expanded,
                                              bool include_tags)
{
    std::vector<SnapshotRelation> links;
    for (const SnapshotRelation& link : snapshot.relations)
        if (link.from == expanded.id || link.to == expanded.id)
            links.push_back(link);
    if (!include_tags)
        return links;
    for (const SnapshotEntity& other : snapshot.entities) {
        if (other.id == expanded.id)
            continue;
        std::vector<std::string> shared;
        for (const std::string& tag : expanded.tags)
            if (std::ranges::find(other.tags, tag) != other.tags.end())
                shared.push_back(tag);
        if (!shared.empty())
            links.push_back(shared_tag_link(expanded, other, shared));
    }
    return links;
}

struct Walk {
    const ResearchSnapshot& snapshot;
    bool include_tags;
    WorldGraphResult& result;
    std::unordered_map<std::string, const SnapshotEntity*> table{};
    std::unordered_set<std::string> links_seen{};

    bool taken(const std::string& id) const
    {
        return std::ranges::any_of(result.entities, [&](const SnapshotEntity& item) { return item.id == id; });
    }

    std::vector<std::string> expand(const SnapshotEntity& entity)
    {
        std::vector<std::string> discovered;
        for (SnapshotRelation& link : candidate_links(snapshot, entity, include_tags)) {
            // A copy, because `link` is moved into the result before this id is used again. For a
            // link from an entity to itself it is that entity's own id.
            const std::string other = link.from != entity.id ? link.from : link.to;
            const auto other_item = table.find(other);
            if (other_item == table.end() || links_seen.contains(link.id))
                continue;
            const bool is_new = !taken(other);
            // A full entity list stops just the links that would bring in a new entity; links
            // between entities already in the result are still added until the connection cap.
            // Hence the loop goes on instead of breaking.
            if ((is_new && result.entities.size() >= MAX_GRAPH_ENTITIES) ||
                result.connections.size() >= MAX_GRAPH_CONNECTIONS) {
                result.capped = true;
                continue;
            }
            const auto from = table.find(link.from);
            const auto to = table.find(link.to);
            // The id must be recorded before the link is moved from on the next line.
            links_seen.insert(link.id);
            result.connections.push_back({from->second->source, to->second->source, std::move(link)});
            if (is_new) {
                result.entities.push_back(*other_item->second);
                discovered.push_back(other);
            }
        }
        return discovered;
    }

    // The table must be filled before the first expansion, which looks up both ends of a link in
    // it. With links A to B and B to C, starting at A, depth 1 gives A and B, and depth 2 adds C.
    // Newly reached entities alone form the next frontier, so cycles end by themselves.
    void run(std::vector<std::string> frontier, std::uint64_t depth)
    {
        for (const SnapshotEntity& item : snapshot.entities)
            table.insert_or_assign(item.id, &item);
        for (std::uint64_t level = 1; level <= depth && !frontier.empty(); ++level) {
            std::vector<std::string> next;
            for (const std::string& id : frontier) {
                const auto found = table.find(id);
                if (found == table.end())
                    continue;
                for (std::string& discovered : expand(*found->second))
                    next.push_back(std::move(discovered));
            }
            frontier = std::move(next);
        }
    }
};

}

Result<WorldGraphResult> run_query_world_graph(const ResearchSnapshot& snapshot, const nlohmann::json& arguments)
{
    MF_TRY_STATUS(read_tool_arguments(arguments, {"entityId", "depth", "includeTags", "entityKind"}));
    const std::optional<std::string> kind = MF_TRY(kind_filter(arguments));
    const std::uint64_t depth = MF_TRY(bounded_argument_or(arguments, "depth", 1, "Relationship depth", 1, MAX_DEPTH));
    const nlohmann::json* entity_id = argument_value(arguments, "entityId");
    StartEntities start;
    if (value_is_set(entity_id))
        start = MF_TRY(entity_start(snapshot, *entity_id));
    else
        start = MF_TRY(scope_start(snapshot, arguments, kind));
    WorldGraphResult result;
    result.mentions = start.mentions;
    result.method = WORLD_GRAPH_METHOD;
    result.depth = depth;
    result.capped = start.items.size() > MAX_GRAPH_START_ENTITIES;
    Walk walk{snapshot, value_is_set(argument_value(arguments, "includeTags")), result};
    std::vector<std::string> frontier;
    for (std::size_t i = 0; i < std::min(start.items.size(), MAX_GRAPH_START_ENTITIES); ++i) {
        const SnapshotEntity& item = *start.items[i];
        // Start items are pointers to snapshot entries, which can repeat an id; the first one is
        // kept and expanded once.
        if (walk.taken(item.id))
            continue;
        result.entities.push_back(item);
        frontier.push_back(item.id);
    }
    walk.run(std::move(frontier), depth);
    return result;
}

}
