/*
 * Searches the manuscript tree, the board tree and the whiteboard list by id, and gathers the ids
 * under a node. Both trees are walked depth first, parents before their children, so the first
 * match in stored order wins. Results are pointers into the caller's project, null when nothing
 * matches; adding or removing elements in a vector on the way to the target can leave them
 * dangling. The two collectors append to the caller's lists without clearing them or dropping
 * duplicates.
 */
#include "core/lookup.hpp"

#include <type_traits>

namespace mirefold::core {

namespace {

// FolderT is deduced as Folder or const Folder, so one body serves the const and the mutable
// lookup and constness carries through to the result.
template<class FolderT>
auto find_folder_impl(FolderT& start, const std::string& id) -> FolderT*
{
    if (start.id == id)
        return &start;
    for (auto& child : start.children)
        if (auto* folder = std::get_if<Folder>(&child))
            if (auto* found = find_folder_impl(*folder, id))
                return found;
    return nullptr;
}

// Serves both trees: FolderT is Folder or BoardFolder (const or not), NodeT its child variant.
template<class FolderT, class NodeT>
NodeT* find_child_below(FolderT& folder, const std::string& id)
{
    // A child is tested before its own subtree, and that subtree is finished before the next
    // sibling. With children A (holding X) and B, the order is A, X, B.
    for (auto& child : folder.children) {
        if (node_id(child) == id)
            return &child;
        // The alternative must be named without const, because the variant holds plain folder
        // types; get_if on a const child still gives a pointer to const.
        if (auto* sub = std::get_if<std::remove_const_t<FolderT>>(&child))
            if (auto* found = find_child_below<FolderT, NodeT>(*sub, id))
                return found;
    }
    return nullptr;
}

// Leaves out the file's own id, which collect_subtree_ids appends just before calling this.
void collect_file_ids(const File& file, std::vector<std::string>& ids)
{
    if (file.notes)
        for (const Note& note : *file.notes)
            ids.push_back(note.id);
    for (const Block& block : file.blocks)
        ids.push_back(block.id);
    for (const Snapshot& snapshot : file.versions) {
        ids.push_back(snapshot.id);
        if (snapshot.notes)
            for (const Note& note : *snapshot.notes)
                ids.push_back(note.id);
        for (const Block& block : snapshot.blocks)
            ids.push_back(block.id);
    }
}

}

const Folder* find_folder_node(const Folder& start, const std::string& id)
{
    return find_folder_impl(start, id);
}

Folder* find_folder_node_mut(Folder& start, const std::string& id)
{
    return find_folder_impl(start, id);
}

const ManuscriptNode* find_node_below(const Folder& folder, const std::string& id)
{
    return find_child_below<const Folder, const ManuscriptNode>(folder, id);
}

const File* find_file_from_root(const Project& project, const std::string& id)
{
    // The root is a Folder and can't be the file sought, so the search starts at its children.
    for (const ManuscriptNode& child : project.tree.children)
        if (const File* file = find_file_node(id, child))
            return file;
    return nullptr;
}

File* find_file_from_root_mut(Project& project, const std::string& id)
{
    for (ManuscriptNode& child : project.tree.children)
        if (File* file = find_file_node_mut(id, child))
            return file;
    return nullptr;
}

const BoardNode* find_board_node(const BoardFolder& folder, const std::string& id)
{
    return find_child_below<const BoardFolder, const BoardNode>(folder, id);
}

BoardNode* find_board_node_mut(BoardFolder& folder, const std::string& id)
{
    return find_child_below<BoardFolder, BoardNode>(folder, id);
}

BoardFolder* find_board_folder_from_root(Project& project, const std::string& id)
{
    // The root is nobody's child, so the search below it would miss it and it is compared here.
    if (project.wb_folder_tree.id == id)
        return &project.wb_folder_tree;
    BoardNode* node = find_board_node_mut(project.wb_folder_tree, id);
    // An id that belongs to a board reference also ends as null, since get_if finds no BoardFolder
    // in that node.
    return node ? std::get_if<BoardFolder>(node) : nullptr;
}

Whiteboard* find_whiteboard(std::vector<Whiteboard>& whiteboards, const std::string& id)
{
    for (Whiteboard& board : whiteboards)
        if (board.id == id)
            return &board;
    return nullptr;
}

const Whiteboard* find_whiteboard(const std::vector<Whiteboard>& whiteboards, const std::string& id)
{
    for (const Whiteboard& board : whiteboards)
        if (board.id == id)
            return &board;
    return nullptr;
}

std::optional<BoardRefPlace> board_ref_of_whiteboard(const Project& project, const std::string& whiteboard_id)
{
    // Each top-level child is passed along with the root as the folder that holds it.
    for (const BoardNode& child : project.wb_folder_tree.children)
        if (auto found = find_board_ref_of_whiteboard(whiteboard_id, project.wb_folder_tree, child))
            return found;
    return std::nullopt;
}

void collect_subtree_ids(const ManuscriptNode& node, std::vector<std::string>& ids)
{
    if (const Folder* folder = std::get_if<Folder>(&node)) {
        ids.push_back(folder->id);
        for (const ManuscriptNode& child : folder->children)
            collect_subtree_ids(child, ids);
        return;
    }
    const File& file = std::get<File>(node);
    ids.push_back(file.id);
    collect_file_ids(file, ids);
}

void collect_board_subtree_ids(const BoardNode& node, const std::vector<Whiteboard>& whiteboards,
    std::vector<std::string>& ids, std::vector<std::string>& whiteboard_ids)
{
    if (const BoardFolder* folder = std::get_if<BoardFolder>(&node)) {
        ids.push_back(folder->id);
        for (const BoardNode& child : folder->children)
            collect_board_subtree_ids(child, whiteboards, ids, whiteboard_ids);
        return;
    }
    const BoardRef& ref = std::get<BoardRef>(node);
    ids.push_back(ref.id);
    const Whiteboard* board = find_whiteboard(whiteboards, ref.wb_id);
    // A reference whose whiteboard isn't in the list adds just its own id.
    if (!board)
        return;
    // The whiteboard id goes into both lists. Two references to one whiteboard append its ids
    // twice.
    ids.push_back(board->id);
    whiteboard_ids.push_back(board->id);
    for (const Card& card : board->nodes)
        ids.push_back(card.id);
    for (const Edge& edge : board->edges)
        ids.push_back(edge.id);
}

}
