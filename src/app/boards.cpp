#include "app/boards.hpp"

#include <algorithm>

namespace mirefold::app {

BoardsState new_boards_state()
{
    return {};
}

void select_board(BoardsState& state, const core::Project& project, const std::string& board_id)
{
    if (std::ranges::none_of(project.whiteboards, [&](const core::Whiteboard& board) { return board.id == board_id; }))
        return;
    state.selected_board = board_id;
    state.selected_cards.clear();
}

}
