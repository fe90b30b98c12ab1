#pragma once

// The Boards space as the window shows it: its central area, its sidebar and its side panel, over the boards
// library's state.

#include "boards/state.hpp"
#include "ui/input.hpp"
#include "ui/panels.hpp"
#include "ui/window_shell.hpp"

namespace mirefold::app {

struct AppState;

// The planning space lives in the boards library; the shell holds its one state for the run.
using boards::BoardsState;
using boards::new_boards_state;
using boards::select_board;

// The central area of the Boards space; its commands are applied once it is drawn.
void draw_boards_central(AppState& state, ui::Shell& shell, ui::FrameInput& input, ui::Rect rect, bool integrated, float right_inset);
// The boards library in the workspace sidebar, without its collapse button.
void draw_boards_sidebar(AppState& state, ui::Shell& shell, ui::Rect rect);
// The whole Boards space of the "classical" layout: the library's side panel, then the central area.
void boards_rail(AppState& state, ui::Shell& shell, ui::FrameInput& input, ui::PanelLayout& layout);

}
