/*
 * Applies the commands that edit boards, their cards and edges, and the links between items, each
 * as a run_kind overload working on ctx.project. Targets are checked in ctx.index, which describes
 * the project before the command, and the edit then goes to the matching object in ctx.project.
 * Edges sit inside their board while links sit on the project, so a change to cards may have to
 * touch both. A failed status may follow a partial edit, and the callers then drop the copy or put
 * the old part back.
 */
#include "core/command_kinds.hpp"
#include "core/lookup.hpp"

namespace mirefold::core {

namespace {

// Added to both x and y of a pasted card so it doesn't cover its source: a card at (100, 40) is
// pasted at (120, 60).
constexpr double PASTE_OFFSET = 20.0;

}

// The index settles that the id exists and is a board; the second lookup gets the object to edit.
// The pointer goes into ctx.project.whiteboards, so it holds only while that vector neither grows
// nor shrinks.
Result<Whiteboard*> resolved_whiteboard(CommandContext& ctx, const std::string& board_id)
{
    MF_TRY(resolve_command_target(ctx.index, board_id, { EntityKind::Whiteboard }));
    Whiteboard* board = find_whiteboard(ctx.project.whiteboards, board_id);
    if (!board)
        return fail(missing_target_error(board_id));
    return board;
}

// The card keeps the id it came with. A clash with an id in use is not looked for here but left to
// the validity check the callers make after the command.
Status run_kind(CommandContext& ctx, const AddCard& command)
{
    Whiteboard* board = MF_TRY(resolved_whiteboard(ctx, command.board_id));
    board->nodes.push_back(command.card);
    board->modified = ctx.timestamp;
    return {};
}

Status run_kind(CommandContext& ctx, const DeleteCards& command)
{
    Whiteboard* board = MF_TRY(resolved_whiteboard(ctx, command.board_id));
    // Every id is checked before anything is removed. A repeated id passes and collapses in the
    // set below.
    for (const std::string& id : command.card_ids) {
        IdEntry entry = MF_TRY(resolve_command_target(ctx.index, id, { EntityKind::Card }));
        // An entry without an owner also compares unequal and is refused.
        if (entry.owner_id != command.board_id)
            return fail("invalid card selection");
    }
    IdSet selected(command.card_ids.begin(), command.card_ids.end());
    remove_cards_in_set(board->nodes, selected);
    remove_edges_touching_set(board->edges, selected);
    board->modified = ctx.timestamp;
    remove_links_touching_set(ctx.project.links, selected);
    return {};
}

Status run_kind(CommandContext& ctx, const PasteCards& command)
{
    Whiteboard* board = MF_TRY(resolved_whiteboard(ctx, command.board_id));
    if (command.cards.empty())
        return fail("invalid card clipboard");
    IdSet selection;
    IdRemap fresh;
    for (const Card& card : command.cards) {
        // The map has one copy id for each source id, so a second card with the same id would
        // leave two copies sharing one new id.
        if (!selection.insert(card.id).second)
            return fail("duplicate clipboard card");
        fresh[card.id] = MF_TRY(generate_id(ctx.ids));
    }
    // Copies are collected in local vectors and appended only at the end, so a refused edge or
    // link leaves the board without half a paste.
    std::vector<Card> cards;
    for (const Card& card : command.cards) {
        Card copy = card;
        copy.id = fresh[card.id];
        copy.x += PASTE_OFFSET;
        copy.y += PASTE_OFFSET;
        cards.push_back(std::move(copy));
    }
    std::vector<Edge> edges;
    for (const Edge& edge : command.edges) {
        std::string id = MF_TRY(generate_id(ctx.ids));
        std::string from = MF_TRY(remap_clipboard_endpoint(selection, fresh, edge.from));
        std::string to = MF_TRY(remap_clipboard_endpoint(selection, fresh, edge.to));
        edges.push_back(Edge { std::move(id), std::move(from), std::move(to), edge.label });
    }
    std::vector<Link> links;
    for (const Link& link : command.links) {
        // Only cards get new ids in this command, so an end of another type would have no copy to
        // point to.
        if (link.from.type != "node" || link.to.type != "node")
            return fail("invalid clipboard relationship type");
        std::string id = MF_TRY(generate_id(ctx.ids));
        std::string from = MF_TRY(remap_clipboard_endpoint(selection, fresh, link.from.id));
        std::string to = MF_TRY(remap_clipboard_endpoint(selection, fresh, link.to.id));
        links.push_back(Link { std::move(id), new_endpoint("node", from), new_endpoint("node", to), link.label, link.created });
    }
    // Reports the cards alone; new edge and link ids are not given back.
    for (auto& [source, copy] : fresh)
        ctx.copied_ids[source] = copy;
    board->nodes.insert(board->nodes.end(), cards.begin(), cards.end());
    board->edges.insert(board->edges.end(), edges.begin(), edges.end());
    board->modified = ctx.timestamp;
    ctx.project.links.insert(ctx.project.links.end(), links.begin(), links.end());
    return {};
}

Status run_kind(CommandContext& ctx, const UpdateCard& command)
{
    IdEntry entry = MF_TRY(resolve_command_target(ctx.index, command.card_id, { EntityKind::Card }));
    // The owner recorded in the index names the card's board, which saves searching the others.
    Whiteboard* board = entry.owner_id ? find_whiteboard(ctx.project.whiteboards, std::string(*entry.owner_id)) : nullptr;
    Card* card = board ? find_card(board->nodes, command.card_id) : nullptr;
    if (!card)
        return fail(missing_target_error(command.card_id));
    if (command.type)
        card->type = *command.type;
    if (command.title)
        card->title = *command.title;
    if (command.content)
        card->content = *command.content;
    if (command.tags)
        card->tags = *command.tags;
    if (command.x)
        card->x = *command.x;
    if (command.y)
        card->y = *command.y;
    if (command.w)
        card->w = *command.w;
    if (command.h)
        card->h = *command.h;
    // Stamped even when no field was given, so such a command can still count as a change.
    board->modified = ctx.timestamp;
    return {};
}

Status run_kind(CommandContext& ctx, const AddEdge& command)
{
    Whiteboard* board = MF_TRY(resolved_whiteboard(ctx, command.board_id));
    std::string id = MF_TRY(generate_id(ctx.ids));
    board->edges.push_back(Edge { std::move(id), command.from, command.to, command.label.value_or("") });
    board->modified = ctx.timestamp;
    return {};
}

Status run_kind(CommandContext& ctx, const AddLink& command)
{
    // A pair that is already linked is a success that adds nothing: no id is drawn, and the label
    // in the command is dropped.
    if (any_link_with_pair_key(ctx.project.links, endpoint_pair_key(command.from, command.to)))
        return {};
    std::string id = MF_TRY(generate_id(ctx.ids));
    ctx.project.links.push_back(Link { std::move(id), command.from, command.to, command.label.value_or(""), std::nullopt });
    return {};
}

Status run_kind(CommandContext& ctx, const RemoveLink& command)
{
    MF_TRY(resolve_command_target(ctx.index, command.link_id, { EntityKind::Link }));
    remove_link(ctx.project.links, command.link_id);
    return {};
}

}
