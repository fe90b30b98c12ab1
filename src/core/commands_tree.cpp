/*
 * Runs the commands that insert, move, duplicate, delete and rename items in two parallel trees:
 * manuscript folders and files, and board folders with refs to whiteboards. Whiteboards and links
 * are stored in flat lists outside the trees, so a copy or delete has to collect the ids of the
 * whole subtree and then update those lists as well. Commands resolve their ids through ctx.index,
 * pick a tree by entity kind, and edit ctx.project in place. Duplication shares one old-to-new
 * map, ctx.copied_ids, which must be filled before anything is remapped.
 */
#include "core/command_kinds.hpp"
#include "core/lookup.hpp"

#include <algorithm>

namespace mirefold::core {

namespace {

// Anything but these two kinds counts as the board side, so callers should pass only kinds that
// are tree items.
bool is_manuscript_kind(EntityKind kind)
{
    return kind == EntityKind::Folder || kind == EntityKind::File;
}

// The result points into the project tree itself. Adding or removing nodes can move the folder it
// belongs to, so callers fetch it right before use and again after a change.
Result<std::vector<ManuscriptNode>*> folder_children(Project& project, const std::string& folder_id)
{
    Folder* folder = find_folder_node_mut(project.tree, folder_id);
    if (!folder)
        return fail(missing_target_error(folder_id));
    return &folder->children;
}

Result<std::vector<BoardNode>*> board_folder_children(Project& project, const std::string& folder_id)
{
    BoardFolder* folder = find_board_folder_from_root(project, folder_id);
    if (!folder)
        return fail(missing_target_error(folder_id));
    return &folder->children;
}

// Takes the node with the id out of its parent's child list.
template<class Node>
Result<Node> take_child(std::vector<Node>& children, const std::string& id)
{
    // Looks at direct children only; an id deeper down is reported as missing.
    auto it = std::find_if(children.begin(), children.end(), [&](const Node& n) { return node_id(n) == id; });
    if (it == children.end())
        return fail(missing_target_error(id));
    // The node is moved out first because erase destroys the element and shifts the later ones.
    Node node = std::move(*it);
    children.erase(it);
    return node;
}

// What a move or duplicate needs once its ids are checked: the item's index entry, and which of
// the two trees it belongs to.
struct ItemAndDestination {
    IdEntry item;
    bool manuscript;
};

// The item's kind decides what the destination must be. A File needs a Folder and a BoardRef needs
// a BoardFolder, so an item cannot cross from one tree to the other.
Result<ItemAndDestination> resolve_item_and_destination(
    const IdIndex& index, const std::string& item_id, const std::string& destination_id)
{
    IdEntry item = MF_TRY(resolve_item_target(index, item_id));
    bool manuscript = is_manuscript_kind(item.entity_kind);
    // Called only for its check; the resolved destination entry is dropped.
    MF_TRY(resolve_command_target(index, destination_id, { manuscript ? EntityKind::Folder : EntityKind::BoardFolder }));
    return ItemAndDestination { item, manuscript };
}

// A missing list stays missing rather than becoming an empty one.
void remap_notes(std::optional<std::vector<Note>>& notes, const IdRemap& map)
{
    if (notes)
        for (Note& note : *notes)
            note.id = remap_id(map, note.id);
}

// Remaps the ids of the whiteboard copies and of the relationships inside a copied subtree.
void copy_whiteboards(CommandContext& ctx, const std::vector<std::string>& whiteboard_ids)
{
    for (const std::string& id : whiteboard_ids) {
        // Looked up again for each id, since the push_back below can reallocate the list and leave
        // earlier pointers dangling.
        const Whiteboard* source = find_whiteboard(ctx.project.whiteboards, id);
        if (!source)
            continue;
        // A full copy, so the original board stays as it was and the push_back cannot affect what
        // is being edited.
        Whiteboard copy = *source;
        copy.id = remap_id(ctx.copied_ids, copy.id);
        copy.created = ctx.timestamp;
        copy.modified = ctx.timestamp;
        for (Card& card : copy.nodes)
            card.id = remap_id(ctx.copied_ids, card.id);
        for (Edge& edge : copy.edges) {
            edge.id = remap_id(ctx.copied_ids, edge.id);
            // Both ends go through the same map as the cards above, so a copied edge joins the
            // copied cards and not the originals.
            edge.from = remap_id(ctx.copied_ids, edge.from);
            edge.to = remap_id(ctx.copied_ids, edge.to);
        }
        ctx.project.whiteboards.push_back(std::move(copy));
    }
}

// Copies the links whose two ends both lie in the duplicated subtree. With collected = {a, b}, a
// link from a to b gets a copy between the new ids of a and b, while a link from a to c is left
// alone and the copy of a has no link to c. Needs ctx.copied_ids to be filled already.
Status copy_links_inside(CommandContext& ctx, const IdSet& collected)
{
    // Gathered apart, because appending to ctx.project.links inside the loop would invalidate its
    // iterators.
    std::vector<Link> copies;
    for (const Link& link : ctx.project.links) {
        if (!collected.contains(link.from.id) || !collected.contains(link.to.id))
            continue;
        // Link ids are not taken from ctx.copied_ids; each copy draws its own here. The label and
        // created time stay those of the original.
        std::string id = MF_TRY(generate_id(ctx.ids));
        Endpoint from = new_endpoint(link.from.type, remap_id(ctx.copied_ids, link.from.id));
        Endpoint to = new_endpoint(link.to.type, remap_id(ctx.copied_ids, link.to.id));
        copies.push_back(Link { std::move(id), std::move(from), std::move(to), link.label, link.created });
    }
    ctx.project.links.insert(ctx.project.links.end(), copies.begin(), copies.end());
    return {};
}

// Draws one new id per distinct collected id and stores the pairs in ctx.copied_ids, where the
// later copy steps read them.
Status map_fresh_ids(CommandContext& ctx, const std::vector<std::string>& collected)
{
    IdSet seen;
    for (const std::string& id : collected) {
        // A repeated id keeps its first mapping: for a, b, a only two ids are drawn. Without this
        // check the second a would replace the first new id.
        if (!seen.insert(id).second)
            continue;
        ctx.copied_ids[id] = MF_TRY(generate_id(ctx.ids));
    }
    return {};
}

// Order matters: collect the ids, map them, copy the node, then remap the copy and insert it. The
// tree is not changed until the last step, so source stays valid until it has been copied.
Status duplicate_manuscript_item(CommandContext& ctx, const DuplicateItem& command)
{
    const ManuscriptNode* source = find_node_below(ctx.project.tree, command.item_id);
    if (!source)
        return fail(missing_target_error(command.item_id));
    std::vector<std::string> collected;
    collect_subtree_ids(*source, collected);
    MF_TRY_STATUS(map_fresh_ids(ctx, collected));
    // Taken before the insertion, so a folder duplicated into itself does not contain its own
    // copy.
    ManuscriptNode copy = *source;
    MF_TRY_STATUS(copy_links_inside(ctx, IdSet(collected.begin(), collected.end())));
    apply_id_remap_to_subtree(copy, ctx.timestamp, ctx.copied_ids);
    std::vector<ManuscriptNode>* children = MF_TRY(folder_children(ctx.project, command.destination_id));
    return insert_tree_node(*children, command.index, std::move(copy));
}

Status duplicate_board_item(CommandContext& ctx, const DuplicateItem& command)
{
    const BoardNode* source = find_board_node(ctx.project.wb_folder_tree, command.item_id);
    if (!source)
        return fail(missing_target_error(command.item_id));
    std::vector<std::string> collected;
    std::vector<std::string> whiteboard_ids;
    // Fills two lists: collected feeds the id map and the link filter, whiteboard_ids names the
    // boards to copy from the flat list.
    collect_board_subtree_ids(*source, ctx.project.whiteboards, collected, whiteboard_ids);
    MF_TRY_STATUS(map_fresh_ids(ctx, collected));
    BoardNode copy = *source;
    // The refs in the tree copy get their new wb_id from the same map that gives these board
    // copies their ids, which is what ties the two together.
    copy_whiteboards(ctx, whiteboard_ids);
    MF_TRY_STATUS(copy_links_inside(ctx, IdSet(collected.begin(), collected.end())));
    apply_id_remap_to_board_subtree(copy, ctx.copied_ids);
    std::vector<BoardNode>* children = MF_TRY(board_folder_children(ctx.project, command.destination_id));
    return insert_board_node(*children, command.index, std::move(copy));
}

// Reads entry.parent_id without a check, so the entry must be that of an item with a parent.
Status delete_manuscript_item(CommandContext& ctx, const IdEntry& entry, const std::string& id)
{
    std::vector<ManuscriptNode>* siblings = MF_TRY(folder_children(ctx.project, std::string(*entry.parent_id)));
    ManuscriptNode node = MF_TRY(take_child(*siblings, id));
    std::vector<std::string> removed;
    // The node is already out of the tree but still alive here, so the ids below it can still be
    // gathered for removing their links.
    collect_subtree_ids(node, removed);
    remove_links_touching_set(ctx.project.links, IdSet(removed.begin(), removed.end()));
    return {};
}

Status delete_board_item(CommandContext& ctx, const IdEntry& entry, const std::string& id)
{
    std::vector<BoardNode>* siblings = MF_TRY(board_folder_children(ctx.project, std::string(*entry.parent_id)));
    BoardNode node = MF_TRY(take_child(*siblings, id));
    std::vector<std::string> removed;
    std::vector<std::string> whiteboard_ids;
    // Must run before the whiteboards are removed, since it is given their list to collect from.
    collect_board_subtree_ids(node, ctx.project.whiteboards, removed, whiteboard_ids);
    remove_whiteboards_in_set(ctx.project.whiteboards, whiteboard_ids);
    remove_links_touching_set(ctx.project.links, IdSet(removed.begin(), removed.end()));
    return {};
}

// The snapshot belongs to a file, found through owner_id, and it is that file's modified time that
// changes.
Status delete_snapshot(CommandContext& ctx, const IdEntry& entry, const std::string& id)
{
    File* file = entry.owner_id ? find_file_from_root_mut(ctx.project, std::string(*entry.owner_id)) : nullptr;
    if (!file)
        return fail(missing_target_error(id));
    remove_snapshot(file->versions, id);
    file->modified = ctx.timestamp;
    remove_links_touching_set(ctx.project.links, IdSet { id });
    return {};
}

// Starts from the whiteboard's id and finds the ref that places it in the board tree. Both have to
// go, or the tree would keep a ref to a board that no longer exists.
Status delete_whiteboard(CommandContext& ctx, const std::string& id)
{
    auto place = board_ref_of_whiteboard(ctx.project, id);
    if (!place)
        return fail(missing_target_error(id));
    std::vector<BoardNode>* siblings = MF_TRY(board_folder_children(ctx.project, place->folder_id));
    BoardNode ref = MF_TRY(take_child(*siblings, place->ref_id));
    // Seeded with the whiteboard's own id, so links to the board go along with those to its ref.
    std::vector<std::string> removed { id };
    std::vector<std::string> whiteboard_ids;
    collect_board_subtree_ids(ref, ctx.project.whiteboards, removed, whiteboard_ids);
    remove_whiteboard(ctx.project.whiteboards, id);
    remove_links_touching_set(ctx.project.links, IdSet(removed.begin(), removed.end()));
    return {};
}

Status delete_card_or_edge(CommandContext& ctx, const IdEntry& entry, const std::string& id)
{
    // A missing owner id and an owner that is not found both end as a missing target.
    Whiteboard* board = entry.owner_id ? find_whiteboard(ctx.project.whiteboards, std::string(*entry.owner_id)) : nullptr;
    if (!board)
        return fail(missing_target_error(id));
    if (entry.entity_kind == EntityKind::Card)
        remove_card(board->nodes, id);
    remove_edges_of_card(board->edges, id);
    board->modified = ctx.timestamp;
    remove_links_touching_set(ctx.project.links, IdSet { id });
    return {};
}

}

// Note ids also occur inside block html, so the markup is rewritten with the same map as the note
// lists; otherwise anchors would name notes of the original file.
void remap_block_note_ids(std::vector<Block>& blocks, const IdRemap& map)
{
    for (Block& block : blocks) {
        block.id = remap_id(map, block.id);
        block.html = remap_note_ids_in_html(block.html, map);
    }
}

// Changes a detached copy in place, going down through folders. Folders and files get the new
// timestamp as both created and modified; for snapshots only ids are changed here.
void apply_id_remap_to_subtree(ManuscriptNode& node, const std::string& timestamp, const IdRemap& map)
{
    if (Folder* folder = std::get_if<Folder>(&node)) {
        folder->id = remap_id(map, folder->id);
        folder->created = timestamp;
        folder->modified = timestamp;
        for (ManuscriptNode& child : folder->children)
            apply_id_remap_to_subtree(child, timestamp, map);
        return;
    }
    File& file = std::get<File>(node);
    file.id = remap_id(map, file.id);
    file.created = timestamp;
    file.modified = timestamp;
    remap_notes(file.notes, map);
    remap_block_note_ids(file.blocks, map);
    // Snapshots carry their own notes and blocks. Using the same map gives a note found in both
    // the file and a snapshot the same new id in both.
    for (Snapshot& snapshot : file.versions) {
        snapshot.id = remap_id(map, snapshot.id);
        remap_notes(snapshot.notes, map);
        remap_block_note_ids(snapshot.blocks, map);
    }
}

// Takes no timestamp, unlike the manuscript version; copy_whiteboards stamps the copied boards.
void apply_id_remap_to_board_subtree(BoardNode& node, const IdRemap& map)
{
    if (BoardRef* ref = std::get_if<BoardRef>(&node)) {
        ref->id = remap_id(map, ref->id);
        ref->wb_id = remap_id(map, ref->wb_id);
        return;
    }
    BoardFolder& folder = std::get<BoardFolder>(node);
    folder.id = remap_id(map, folder.id);
    for (BoardNode& child : folder.children)
        apply_id_remap_to_board_subtree(child, map);
}

// The parent's kind and the type of node in the command must match. A board node for a Folder, or
// a manuscript node for a BoardFolder, falls through to the error at the end.
Status run_kind(CommandContext& ctx, const InsertItem& command)
{
    IdEntry parent = MF_TRY(resolve_command_target(ctx.index, command.parent_id, { EntityKind::Folder, EntityKind::BoardFolder }));
    bool manuscript_node = std::holds_alternative<ManuscriptNode>(command.node);
    if (parent.entity_kind == EntityKind::Folder && manuscript_node) {
        std::vector<ManuscriptNode>* children = MF_TRY(folder_children(ctx.project, command.parent_id));
        return insert_tree_node(*children, command.index, std::get<ManuscriptNode>(command.node));
    }
    if (parent.entity_kind == EntityKind::BoardFolder && !manuscript_node) {
        std::vector<BoardNode>* children = MF_TRY(board_folder_children(ctx.project, command.parent_id));
        return insert_board_node(*children, command.index, std::get<BoardNode>(command.node));
    }
    return fail("invalid item for parent");
}

Status run_kind(CommandContext& ctx, const CreateBoard& command)
{
    MF_TRY(resolve_command_target(ctx.index, command.parent_id, { EntityKind::BoardFolder }));
    ctx.project.whiteboards.push_back(command.whiteboard);
    std::string ref_id = MF_TRY(generate_id(ctx.ids));
    std::vector<BoardNode>* children = MF_TRY(board_folder_children(ctx.project, command.parent_id));
    // The whiteboard keeps the id the command brought; only the ref that places it in the tree
    // gets a generated one.
    return insert_board_node(*children, command.index, BoardRef { std::move(ref_id), command.whiteboard.id });
}

Status run_kind(CommandContext& ctx, const MoveItem& command)
{
    auto [item, manuscript] = MF_TRY(resolve_item_and_destination(ctx.index, command.item_id, command.destination_id));
    // Climbs from the destination through its parents and refuses if it meets the item. Moving a
    // into c, where c is in b and b is in a, visits c, b, a and fails; moving a into a fails at
    // the first step. This has to come before take_child, which would take the destination out of
    // the tree together with the item.
    for (std::optional<std::string> at = command.destination_id; at;) {
        if (*at == command.item_id)
            return fail("cannot move an item inside itself");
        auto entry = ctx.index.live.find(*at);
        // The climb ends at an entry without a parent or at an id that is not live.
        at = entry == ctx.index.live.end() ? std::nullopt : entry->second.parent_id;
    }
    if (manuscript) {
        std::vector<ManuscriptNode>* from = MF_TRY(folder_children(ctx.project, std::string(*item.parent_id)));
        ManuscriptNode node = MF_TRY(take_child(*from, command.item_id));
        // Fetched only after the item is taken out, because the erase can shift the destination
        // folder within its list. For a move within one folder, command.index therefore applies to
        // the list without the item.
        std::vector<ManuscriptNode>* to = MF_TRY(folder_children(ctx.project, command.destination_id));
        return insert_tree_node(*to, command.index, std::move(node));
    }
    std::vector<BoardNode>* from = MF_TRY(board_folder_children(ctx.project, std::string(*item.parent_id)));
    BoardNode node = MF_TRY(take_child(*from, command.item_id));
    std::vector<BoardNode>* to = MF_TRY(board_folder_children(ctx.project, command.destination_id));
    return insert_board_node(*to, command.index, std::move(node));
}

Status run_kind(CommandContext& ctx, const DuplicateItem& command)
{
    auto [item, manuscript] = MF_TRY(resolve_item_and_destination(ctx.index, command.item_id, command.destination_id));
    return manuscript ? duplicate_manuscript_item(ctx, command) : duplicate_board_item(ctx, command);
}

Status run_kind(CommandContext& ctx, const DeleteItem& command)
{
    // No kinds are listed here; the switch decides what can be deleted, and its default refuses
    // the rest, such as Project and Note.
    IdEntry entry = MF_TRY(resolve_command_target(ctx.index, command.target_id, {}));
    switch (entry.entity_kind) {
    case EntityKind::Folder:
    case EntityKind::File:
    case EntityKind::BoardFolder:
    case EntityKind::BoardRef: {
        // Tree items are resolved a second time through the item lookup that moves and duplicates
        // also use, and that entry supplies the parent id.
        IdEntry item = MF_TRY(resolve_item_target(ctx.index, command.target_id));
        if (is_manuscript_kind(item.entity_kind))
            return delete_manuscript_item(ctx, item, command.target_id);
        return delete_board_item(ctx, item, command.target_id);
    }
    case EntityKind::Snapshot:
        return delete_snapshot(ctx, entry, command.target_id);
    case EntityKind::Whiteboard:
        return delete_whiteboard(ctx, command.target_id);
    case EntityKind::Card:
    case EntityKind::Edge:
        return delete_card_or_edge(ctx, entry, command.target_id);
    default:
        return fail("use document replacement or removeLink for this entity");
    }
}

// BoardRef is not among the accepted kinds: a board's title is held by its Whiteboard, so that is
// the id to pass.
Status run_kind(CommandContext& ctx, const Rename& command)
{
    IdEntry entry = MF_TRY(resolve_command_target(ctx.index, command.target_id,
        { EntityKind::Project, EntityKind::Folder, EntityKind::File, EntityKind::BoardFolder, EntityKind::Whiteboard,
            EntityKind::Card }));
    const std::string& id = command.target_id;
    switch (entry.entity_kind) {
    case EntityKind::Project:
        ctx.project.project_name = command.title;
        return {};
    case EntityKind::Folder: {
        Folder* folder = find_folder_node_mut(ctx.project.tree, id);
        if (!folder)
            return fail(missing_target_error(id));
        folder->title = command.title;
        folder->modified = ctx.timestamp;
        return {};
    }
    case EntityKind::File: {
        File* file = find_file_from_root_mut(ctx.project, id);
        if (!file)
            return fail(missing_target_error(id));
        file->title = command.title;
        file->modified = ctx.timestamp;
        return {};
    }
    case EntityKind::BoardFolder: {
        BoardFolder* folder = find_board_folder_from_root(ctx.project, id);
        if (!folder)
            return fail(missing_target_error(id));
        folder->title = command.title;
        return {};
    }
    case EntityKind::Whiteboard: {
        Whiteboard* board = find_whiteboard(ctx.project.whiteboards, id);
        if (!board)
            return fail(missing_target_error(id));
        board->title = command.title;
        board->modified = ctx.timestamp;
        return {};
    }
    // Card is the one accepted kind without its own case. It is reached through the whiteboard
    // named by owner_id, and a missing board or card gives the same error.
    default: {
        Whiteboard* board = entry.owner_id ? find_whiteboard(ctx.project.whiteboards, std::string(*entry.owner_id)) : nullptr;
        Card* card = board ? find_card(board->nodes, id) : nullptr;
        if (!card)
            return fail(missing_target_error(id));
        card->title = command.title;
        return {};
    }
    }
}

}
