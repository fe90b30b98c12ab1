#include "boards/library.hpp"

#include "core/chars.hpp"
#include "core/ids.hpp"
#include "workspace/tree_walks.hpp"

#include <algorithm>
#include <cmath>

namespace mirefold::boards {

std::vector<BoardRow> board_rows(const core::Project& project)
{
    const auto& root = project.wb_folder_tree;
    std::vector<BoardRow> rows { { root.id, "Boards", std::nullopt, 0, root.children.empty() } };
    std::vector<workspace::BoardTreeRow> tree;
    std::set<std::string> listed;
    workspace::flatten_board_tree(root, project, 1, tree, listed);
    for (auto& row : tree)
        rows.push_back({ std::move(row.id), std::move(row.title), std::move(row.board_id), row.depth, !row.board_id && row.leaf });
    for (const auto& board : project.whiteboards)
        if (!listed.contains(board.id))
            rows.push_back({ board.id, board.title, board.id, 1, false });
    return rows;
}

std::vector<BoardRow> visible_board_rows(const std::vector<BoardRow>& rows, const std::set<std::string>& collapsed)
{
    std::vector<BoardRow> visible;
    std::optional<std::size_t> hiding_below;
    for (const auto& row : rows) {
        if (hiding_below && row.depth > *hiding_below)
            continue;
        hiding_below.reset();
        visible.push_back(row);
        if (row.is_folder() && !row.is_root() && collapsed.contains(row.id))
            hiding_below = row.depth;
    }
    return visible;
}

float row_indent(std::size_t depth)
{
    return depth == 0 ? 0.0f : 12.0f + 14.0f * static_cast<float>(depth - 1);
}

std::string_view row_icon(const BoardRow& row, const std::set<std::string>& collapsed)
{
    if (row.is_root())
        return "library";
    if (!row.is_folder())
        return "boards";
    return row.empty || collapsed.contains(row.id) ? "folder" : "folderOpen";
}

std::string_view row_title(const BoardRow& row)
{
    if (row.title.empty())
        return "Untitled board";
    return row.title;
}

std::size_t row_title_chars(std::size_t title_chars, float title_width, float room)
{
    if (title_width <= room)
        return title_chars;
    auto fit = static_cast<std::size_t>(std::max(0.0f, std::floor(static_cast<float>(title_chars) * room / title_width)));
    return std::max<std::size_t>(fit, 2);
}

void click_board_row(BoardsState& state, const BoardRow& row)
{
    if (row.board_id) {
        if (state.selected_board != row.board_id) {
            state.selected_cards.clear();
            state.popover = std::monostate {};
        }
        state.selected_board = row.board_id;
    } else if (!row.is_root() && !state.collapsed_folders.erase(row.id)) {
        state.collapsed_folders.insert(row.id);
    }
}

void start_rename(BoardsState& state, const BoardRow& row)
{
    state.rename = std::pair { row.id, row.title };
}

void finish_rename(BoardsState& state, CommandQueue& queue, ui::TextFieldState outcome)
{
    if (outcome == ui::TextFieldState::Editing || !state.rename)
        return;
    auto [id, text] = std::move(*state.rename);
    state.rename.reset();
    if (outcome == ui::TextFieldState::Cancelled)
        return;
    std::string title(core::trim_unicode_white(text));
    if (!title.empty())
        queue.push_back({ core::Rename { id, std::move(title) }, std::nullopt });
}

void create_board_folder(BoardsState& state, CommandQueue& queue, const std::string& parent_id)
{
    auto folder = core::new_board_folder("New folder");
    state.rename = std::pair { folder.id, std::string("New folder") };
    queue.push_back({ core::InsertItem { parent_id, std::nullopt, core::BoardNode(std::move(folder)) }, std::nullopt });
}

void delete_board_row(CommandQueue& queue, const BoardRow& row)
{
    if (!row.is_root())
        queue.push_back({ core::DeleteItem { row.id }, std::nullopt });
}

}
