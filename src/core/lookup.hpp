#pragma once

// Finding folders, files, boards and board folders of a project by id.

#include "core/model.hpp"
#include "core/tree.hpp"

#include <optional>
#include <string>
#include <vector>

namespace mirefold::core {

// The start folder itself when it has the id, else the first descendant folder with it; files never match.
const Folder* find_folder_node(const Folder& start, const std::string& id);
Folder* find_folder_node_mut(Folder& start, const std::string& id);

// The first folder or file with the id among the folder's descendants (the folder itself excluded).
const ManuscriptNode* find_node_below(const Folder& folder, const std::string& id);

const File* find_file_from_root(const Project& project, const std::string& id);
File* find_file_from_root_mut(Project& project, const std::string& id);

// The first board folder or board reference with the id among the folder's descendants.
const BoardNode* find_board_node(const BoardFolder& folder, const std::string& id);
BoardNode* find_board_node_mut(BoardFolder& folder, const std::string& id);

BoardFolder* find_board_folder_from_root(Project& project, const std::string& id);

Whiteboard* find_whiteboard(std::vector<Whiteboard>& whiteboards, const std::string& id);
const Whiteboard* find_whiteboard(const std::vector<Whiteboard>& whiteboards, const std::string& id);

std::optional<BoardRefPlace> board_ref_of_whiteboard(const Project& project, const std::string& whiteboard_id);

// Appends every id of the subtree, depth first; snapshot copies repeat ids of the file's blocks and notes.
void collect_subtree_ids(const ManuscriptNode& node, std::vector<std::string>& ids);

// Appends every id of the board subtree and, for each reference, its whiteboard with its cards and edges;
// the whiteboard ids also go to `whiteboard_ids`.
void collect_board_subtree_ids(const BoardNode& node, const std::vector<Whiteboard>& whiteboards,
    std::vector<std::string>& ids, std::vector<std::string>& whiteboard_ids);

}
