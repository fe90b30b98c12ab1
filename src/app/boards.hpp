#pragma once

#include "boards/state.hpp"

namespace mirefold::app {

// The planning space lives in the boards library; the shell holds its one state for the run.
using boards::BoardsState;
using boards::new_boards_state;
using boards::select_board;

}
