/*
 * Linear searches by id, over nested variants by recursion and over flat lists by a plain loop.
 * The first match in order ends a search, so a duplicate id further on is never reached. No index
 * is kept, so each call walks again. Found entries come back as pointers into the caller's own
 * containers, as positions in one list, or, for a board reference, as copied ids.
 */
#include "core/tree.hpp"

#include "core/validate.hpp"

namespace mirefold::core {

namespace {

// Serves both the const and the mutable lookup. FileT appears only in the return type and cannot
// be deduced, so callers name it, and the recursion passes it on.
template<class Node, class FileT>
FileT* find_file_in(std::string_view id, Node& node)
{
    // A file ends its branch whether or not it matches, so std::get below only meets a Folder.
    if (auto* file = std::get_if<File>(&node))
        return file->id == id ? file : nullptr;
    for (auto& child : std::get<Folder>(node).children)
        if (auto* found = find_file_in<decltype(child), FileT>(id, child))
            return found;
    return nullptr;
}

// Looks at this one list without descending into folders. The type of the items picks the node_id
// overload.
template<class T>
std::optional<std::size_t> position_of(const std::vector<T>& items, std::string_view id)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (node_id(items[i]) == id)
            return i;
    return std::nullopt;
}

}

const std::string& node_id(const ManuscriptNode& node)
{
    // The lambda spells out its reference return type because plain deduction would return a copy,
    // leaving the caller with a dangling reference.
    return std::visit([](auto const& n) -> const std::string& { return n.id; }, node);
}

const std::string& node_id(const BoardNode& node)
{
    return std::visit([](auto const& n) -> const std::string& { return n.id; }, node);
}

const File* find_file_node(std::string_view id, const ManuscriptNode& node)
{
    return find_file_in<const ManuscriptNode, const File>(id, node);
}

File* find_file_node_mut(std::string_view id, ManuscriptNode& node)
{
    return find_file_in<ManuscriptNode, File>(id, node);
}

const BoardFolder* find_board_folder(std::string_view id, const BoardNode& node)
{
    auto const* folder = std::get_if<BoardFolder>(&node);
    if (!folder)
        return nullptr;
    if (folder->id == id)
        return folder;
    for (auto const& child : folder->children)
        if (auto const* found = find_board_folder(id, child))
            return found;
    return nullptr;
}

// The recursion hands down the folder it enters as the new holder. For a reference in folder B
// inside folder A, a call with holder A and node B reaches it with holder B, so folder_id is B's
// id.
std::optional<BoardRefPlace> find_board_ref_of_whiteboard(std::string_view whiteboard_id,
    const BoardFolder& holder, const BoardNode& node)
{
    if (auto const* ref = std::get_if<BoardRef>(&node)) {
        if (ref->wb_id == whiteboard_id)
            return BoardRefPlace { ref->id, holder.id };
        return std::nullopt;
    }
    auto const& folder = std::get<BoardFolder>(node);
    for (auto const& child : folder.children)
        if (auto found = find_board_ref_of_whiteboard(whiteboard_id, folder, child))
            return found;
    return std::nullopt;
}

std::optional<std::size_t> position_tree_node(const std::vector<ManuscriptNode>& nodes, std::string_view id)
{
    return position_of(nodes, id);
}

std::optional<std::size_t> position_board_node(const std::vector<BoardNode>& nodes, std::string_view id)
{
    return position_of(nodes, id);
}

std::optional<std::size_t> position_block(const std::vector<Block>& blocks, std::string_view id)
{
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i].id == id)
            return i;
    return std::nullopt;
}

const Snapshot* find_snapshot(const std::vector<Snapshot>& snapshots, std::string_view id)
{
    // Iterating by reference matters, since the returned address must be that of the element in
    // the vector. It stays valid only until the vector reallocates or the element moves.
    for (auto const& s : snapshots)
        if (s.id == id)
            return &s;
    return nullptr;
}

Card* find_card(std::vector<Card>& cards, std::string_view id)
{
    for (auto& c : cards)
        if (c.id == id)
            return &c;
    return nullptr;
}

bool any_link_with_pair_key(const std::vector<Link>& links, std::string_view pair_key)
{
    // Each link's key is built afresh and compared as a whole, so `pair_key` must have the form
    // endpoint_pair_key produces.
    for (auto const& link : links)
        if (endpoint_pair_key(link.from, link.to) == pair_key)
            return true;
    return false;
}

}
