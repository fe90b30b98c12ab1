#pragma once

// The boards library's rows of folders and boards, and what a click on one does.

#include "boards/state.hpp"
#include "core/model.hpp"
#include "ui/controls.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace mirefold::boards {

// One row of the boards library: the root "Boards", a folder or a board.
struct BoardRow {
    std::string id;
    std::string title;
    std::optional<std::string> board_id;
    std::size_t depth = 0;
    // A folder without children.
    bool empty = false;

    bool is_root() const { return depth == 0; }
    bool is_folder() const { return !board_id; }
    bool operator==(const BoardRow&) const = default;
};

// The root row, the board tree depth first, then every board no reference names at depth 1.
std::vector<BoardRow> board_rows(const core::Project& project);
// The rows left after hiding everything below a collapsed folder.
std::vector<BoardRow> visible_board_rows(const std::vector<BoardRow>& rows, const std::set<std::string>& collapsed);

float row_indent(std::size_t depth);
std::string_view row_icon(const BoardRow& row, const std::set<std::string>& collapsed);
std::string_view row_title(const BoardRow& row);
// How many characters of a title `title_width` wide fit `room`, at least 2; all when it fits.
std::size_t row_title_chars(std::size_t title_chars, float title_width, float room);

// A click on a row: a board is shown (another one empties the selection and closes the popover),
// a folder below the root collapses or expands.
void click_board_row(BoardsState& state, const BoardRow& row);
void start_rename(BoardsState& state, const BoardRow& row);
// The end of an inline rename: a commit queues the trimmed title when something is left; a cancel
// queues nothing. Either ends the rename.
void finish_rename(BoardsState& state, CommandQueue& queue, ui::TextFieldState outcome);

void create_board_folder(BoardsState& state, CommandQueue& queue, const std::string& parent_id);
void delete_board_row(CommandQueue& queue, const BoardRow& row);

}
