#pragma once

#include "core/model.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mirefold::core {

// Lookups by id in the project trees and lists. Ids compare byte for byte. Tree searches start at
// one entry (callers walk a root's children in order) and go depth first.

// The id of a tree entry, whichever of its two kinds it holds.
const std::string& node_id(const ManuscriptNode& node);
const std::string& node_id(const BoardNode& node);

// The File with the id at or below the node; folders' own ids are never compared.
const File* find_file_node(std::string_view id, const ManuscriptNode& node);
File* find_file_node_mut(std::string_view id, ManuscriptNode& node);

// The BoardFolder with the id at or below the node, the folder tested before its children.
const BoardFolder* find_board_folder(std::string_view id, const BoardNode& node);

struct BoardRefPlace {
    std::string ref_id;
    std::string folder_id;

    bool operator==(const BoardRefPlace&) const = default;
};

// The BoardRef placing the whiteboard and the folder holding it; `holder` is the folder whose
// children list holds `node`.
std::optional<BoardRefPlace> find_board_ref_of_whiteboard(std::string_view whiteboard_id,
    const BoardFolder& holder, const BoardNode& node);

std::optional<std::size_t> position_tree_node(const std::vector<ManuscriptNode>& nodes, std::string_view id);
std::optional<std::size_t> position_board_node(const std::vector<BoardNode>& nodes, std::string_view id);
std::optional<std::size_t> position_block(const std::vector<Block>& blocks, std::string_view id);
const Snapshot* find_snapshot(const std::vector<Snapshot>& snapshots, std::string_view id);
Card* find_card(std::vector<Card>& cards, std::string_view id);

// True when some link joins the two endpoints of the pair key, in either direction.
bool any_link_with_pair_key(const std::vector<Link>& links, std::string_view pair_key);

}
