/*
 * Turns the project's nested folders into flat lists for display and finds an item's place among
 * them. The walks go depth first, so a folder's row comes directly before the rows of its
 * contents, one level deeper. Results are appended to vectors and sets passed down the recursion,
 * so the caller decides whether they start empty. Binder rows point into the project's tree and
 * hold only while that tree is unchanged.
 */
#include "core/case_map.hpp"
#include "workspace/tree_walks.hpp"

#include "core/lookup.hpp"
#include "core/tree.hpp"
#include "workspace/orderings.hpp"

#include <algorithm>
#include <numeric>
#include <variant>

namespace mirefold::workspace {

namespace {

// The set makes the first mention of a board decide its place; later ones add nothing. An id is
// taken from the tree without looking up its board.
void collect_board_refs(const core::BoardFolder& folder, std::vector<std::string>& ids, std::set<std::string>& seen)
{
    for (const auto& child : folder.children) {
        if (const auto* sub = std::get_if<core::BoardFolder>(&child))
            collect_board_refs(*sub, ids, seen);
        else if (const auto& ref = std::get<core::BoardRef>(child); seen.insert(ref.wb_id).second)
            ids.push_back(ref.wb_id);
    }
}

}

void flatten_binder_sorted(const core::Folder& folder, std::size_t depth, std::vector<BinderRow>& rows)
{
    // Each title is lower-cased once, not once per comparison.
    std::vector<std::string> keys;
    keys.reserve(folder.children.size());
    for (const auto& child : folder.children)
        keys.push_back(core::lower_case_full(std::visit([](const auto& item) -> const std::string& { return item.title; }, child)));
    // Indices are sorted instead of the children, which leaves the project untouched and keeps
    // each key matched to its child. The sort is stable, so "Notes" and "notes", whose keys are
    // equal, stay in manuscript order.
    std::vector<std::size_t> order(folder.children.size());
    std::iota(order.begin(), order.end(), std::size_t { 0 });
    std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) { return natural_text_less(keys[a], keys[b]); });
    for (std::size_t index : order) {
        const auto& child = folder.children[index];
        rows.push_back({ &child, depth, folder.id });
        if (const auto* sub = std::get_if<core::Folder>(&child))
            flatten_binder_sorted(*sub, depth + 1, rows);
    }
}

// The same rows as flatten_binder_sorted, but in the order the manuscript stores them.
void walk_manuscript_tree(const core::Folder& folder, std::size_t depth, std::vector<BinderRow>& rows)
{
    for (const auto& child : folder.children) {
        rows.push_back({ &child, depth, folder.id });
        if (const auto* sub = std::get_if<core::Folder>(&child))
            walk_manuscript_tree(*sub, depth + 1, rows);
    }
}

// A board referenced twice gets two rows, since listed is only filled here and never consulted; it
// tells the caller which boards have a row. References to boards the project does not hold are
// skipped.
void flatten_board_tree(const core::BoardFolder& folder, const core::Project& project, std::size_t depth,
    std::vector<BoardTreeRow>& rows, std::set<std::string>& listed)
{
    for (const auto& child : folder.children) {
        if (const auto* sub = std::get_if<core::BoardFolder>(&child)) {
            // A folder row has no board id, and its last value says whether it is empty; a board
            // row always passes true there.
            rows.push_back({ sub->id, sub->title, std::nullopt, depth, sub->children.empty() });
            flatten_board_tree(*sub, project, depth + 1, rows, listed);
            continue;
        }
        const auto& ref = std::get<core::BoardRef>(child);
        const core::Whiteboard* board = core::find_whiteboard(project.whiteboards, ref.wb_id);
        if (!board)
            continue;
        listed.insert(board->id);
        rows.push_back({ board->id, board->title, board->id, depth, true });
    }
}

// Gives the id of the folder directly holding the item and the item's index among that folder's
// children. The starting folder is never compared itself, so asking for its own id gives nothing,
// as does an unknown id.
std::optional<ItemPlace> find_parent_folder_id(const core::Folder& folder, std::string_view item_id)
{
    for (std::size_t i = 0; i < folder.children.size(); ++i) {
        const auto& child = folder.children[i];
        if (core::node_id(child) == item_id)
            return ItemPlace { folder.id, i };
        if (const auto* sub = std::get_if<core::Folder>(&child))
            if (auto found = find_parent_folder_id(*sub, item_id))
                return found;
    }
    return std::nullopt;
}

// Boards in the folder tree come first in tree order, then the rest in the order the project
// stores them. A tree naming B, A, B and a project storing A, B, C give B, A, C.
std::vector<std::string> ordered_board_ids(const core::Project& project)
{
    std::vector<std::string> ids;
    std::set<std::string> seen;
    collect_board_refs(project.wb_folder_tree, ids, seen);
    for (const auto& board : project.whiteboards)
        if (seen.insert(board.id).second)
            ids.push_back(board.id);
    return ids;
}

}
