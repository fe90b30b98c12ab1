#pragma once

#include "core/model.hpp"

#include <optional>
#include <string>
#include <vector>

namespace mirefold::app {

// The planning space's state, one for the whole run. The canvas, library and card editor add
// their fields with the board views.
struct BoardsState {
    std::optional<std::string> selected_board;
    std::vector<std::string> selected_cards;
    std::optional<std::string> focus_card;
    std::optional<std::string> error;
};

BoardsState new_boards_state();

// Opens a board asked for from outside the planning space; an id the project does not hold
// changes nothing.
void select_board(BoardsState& state, const core::Project& project, const std::string& board_id);

}
