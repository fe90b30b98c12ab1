#pragma once

// Walks over the manuscript and board trees that list their rows and find an item's folder.

#include "core/model.hpp"

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::workspace {

// One row of the manuscript tree listed in title order. The node points into the project, which
// nothing changes while the rows of a frame are in use.
struct BinderRow {
    const core::ManuscriptNode* node = nullptr;
    std::size_t depth = 0;
    std::string parent_id;
};

// Appends the folder's subtree depth first, each folder's children in title order (stable), a
// folder's row directly followed by its subtree one level deeper; the folder itself gets no row.
void flatten_binder_sorted(const core::Folder& folder, std::size_t depth, std::vector<BinderRow>& rows);

// Appends the folder's subtree depth first in stored order: a node, its whole subtree one level
// deeper, then its next sibling; the folder itself gets no row.
void walk_manuscript_tree(const core::Folder& folder, std::size_t depth, std::vector<BinderRow>& rows);

struct BoardTreeRow {
    std::string id;
    std::string title;
    // Present for a board row.
    std::optional<std::string> board_id;
    std::size_t depth = 0;
    // A board, or a folder without children.
    bool leaf = false;

    bool operator==(const BoardTreeRow&) const = default;
};

// Appends the board folder's subtree in stored order, depth first; a reference to a board the
// project lacks gives no row. Every board given a row goes into `listed`.
void flatten_board_tree(const core::BoardFolder& folder, const core::Project& project, std::size_t depth,
    std::vector<BoardTreeRow>& rows, std::set<std::string>& listed);

struct ItemPlace {
    std::string folder_id;
    std::size_t index = 0;

    bool operator==(const ItemPlace&) const = default;
};

// The folder whose children hold the item, and its position there; the first match depth first in
// manuscript order. The given folder itself is never found.
std::optional<ItemPlace> find_parent_folder_id(const core::Folder& folder, std::string_view item_id);

// The board ids the board tree names, depth first, then the project's boards it does not name, in
// list order; each id once.
std::vector<std::string> ordered_board_ids(const core::Project& project);

}
