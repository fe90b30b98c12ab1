/*
 * Looks up the ids a command names and makes the small list edits that commands need. Resolving
 * checks an id against the index's live entries and the kinds allowed, and a failed insertion
 * leaves its list untouched. The remove functions erase every match in place and report nothing
 * when there is none, so a caller that needs the id to exist must resolve it first.
 */
#include "core/command_targets.hpp"

#include <algorithm>
#include <cstring>

namespace mirefold::core {

namespace {

template<class Node>
Status insert_at(std::vector<Node>& children, std::optional<std::int64_t> index, Node node)
{
    if (!index) {
        children.push_back(std::move(node));
        return {};
    }
    // The sign is tested before the cast, which would turn -1 into a huge number. An index equal
    // to the size is allowed and appends: with three children, 0 to 3 are valid.
    if (*index < 0 || static_cast<std::uint64_t>(*index) > children.size())
        return fail("invalid insertion position");
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(*index), std::move(node));
    return {};
}

}

std::string missing_target_error(const std::string& id)
{
    return "missing or incorrectly typed command target " + id;
}

Result<IdEntry> resolve_command_target(const IdIndex& index, const std::string& id, std::initializer_list<EntityKind> allowed)
{
    auto it = index.live.find(id);
    if (it == index.live.end())
        return fail(missing_target_error(id));
    // An empty list of kinds accepts any kind. A wrong kind gets the same error as an unknown id.
    if (allowed.size() == 0 || std::find(allowed.begin(), allowed.end(), it->second.entity_kind) != allowed.end())
        return it->second;
    return fail(missing_target_error(id));
}

Result<IdEntry> resolve_item_target(const IdIndex& index, const std::string& id)
{
    IdEntry entry = MF_TRY(resolve_command_target(
        index, id, { EntityKind::Folder, EntityKind::File, EntityKind::BoardFolder, EntityKind::BoardRef }));
    // The kind check alone does not keep roots out, so the missing parent is what tells them
    // apart.
    if (!entry.parent_id)
        return fail("cannot move, clone or delete a root");
    return entry;
}

Status insert_tree_node(std::vector<ManuscriptNode>& children, std::optional<std::int64_t> index, ManuscriptNode node)
{
    return insert_at(children, index, std::move(node));
}

Status insert_board_node(std::vector<BoardNode>& children, std::optional<std::int64_t> index, BoardNode node)
{
    return insert_at(children, index, std::move(node));
}

std::string remap_id(const IdRemap& map, const std::string& id)
{
    auto it = map.find(id);
    // An id outside the map comes back as it is, so a reference to something that was not remapped
    // keeps its target.
    return it == map.end() ? id : it->second;
}

Result<std::string> remap_clipboard_endpoint(const IdSet& selection, const IdRemap& map, const std::string& id)
{
    auto it = map.find(id);
    // Stricter than remap_id: an endpoint must be both selected and mapped, or the call fails
    // instead of keeping the old id.
    if (!selection.contains(id) || it == map.end())
        return fail("clipboard endpoint outside selection");
    return it->second;
}

std::vector<std::size_t> count_insertion_markers(const std::vector<Block>& blocks)
{
    std::vector<std::size_t> positions;
    // A block is listed once however many markers it holds, and the positions ascend.
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i].html.find(PENDING_NOTE_MARKER) != std::string::npos)
            positions.push_back(i);
    return positions;
}

std::string fill_insertion_marker(const std::string& html, const std::string& note_id)
{
    const std::string placeholder(PENDING_NOTE_ID);
    std::string out;
    std::size_t from = 0;
    // Each search starts after the placeholder just replaced and reads only the source, so an
    // inserted id is never scanned again.
    for (std::size_t at; (at = html.find(placeholder, from)) != std::string::npos; from = at + placeholder.size()) {
        out.append(html, from, at - from);
        out += note_id;
    }
    out.append(html, from);
    return out;
}

// The pointer reaches into the list, so it holds only until the list is changed.
const Note* find_note(const std::optional<std::vector<Note>>& notes, const std::string& id)
{
    if (!notes)
        return nullptr;
    for (const Note& note : *notes)
        if (note.id == id)
            return &note;
    return nullptr;
}

void remove_whiteboards_in_set(std::vector<Whiteboard>& whiteboards, const std::vector<std::string>& ids)
{
    std::erase_if(whiteboards, [&](const Whiteboard& w) { return std::find(ids.begin(), ids.end(), w.id) != ids.end(); });
}

void remove_whiteboard(std::vector<Whiteboard>& whiteboards, const std::string& id)
{
    std::erase_if(whiteboards, [&](const Whiteboard& w) { return w.id == id; });
}

void remove_card(std::vector<Card>& cards, const std::string& id)
{
    std::erase_if(cards, [&](const Card& c) { return c.id == id; });
}

void remove_cards_in_set(std::vector<Card>& cards, const IdSet& ids)
{
    std::erase_if(cards, [&](const Card& c) { return ids.contains(c.id); });
}

void remove_edges_of_card(std::vector<Edge>& edges, const std::string& id)
{
    // The id may be the edge's own as well as that of either end.
    std::erase_if(edges, [&](const Edge& e) { return e.id == id || e.from == id || e.to == id; });
}

void remove_edges_touching_set(std::vector<Edge>& edges, const IdSet& ids)
{
    // Only the ends count here: an edge whose own id is in the set stays unless one of its ends is
    // too.
    std::erase_if(edges, [&](const Edge& e) { return ids.contains(e.from) || ids.contains(e.to); });
}

void remove_links_touching_set(std::vector<Link>& links, const IdSet& ids)
{
    std::erase_if(links, [&](const Link& l) { return ids.contains(l.from.id) || ids.contains(l.to.id); });
}

void remove_link(std::vector<Link>& links, const std::string& id)
{
    std::erase_if(links, [&](const Link& l) { return l.id == id; });
}

void remove_snapshot(std::vector<Snapshot>& versions, const std::string& id)
{
    std::erase_if(versions, [&](const Snapshot& s) { return s.id == id; });
}

}
