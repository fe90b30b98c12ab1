#pragma once

// The keys, scrolls and pinches of a frame as the board canvas reads them.

#include "ui/input.hpp"
#include "ui/window_shell.hpp"

namespace mirefold::boards {

// The canvas's scroll and pinch of the frame, and where the pointer is.
struct BoardZoomInput {
    ui::Point scroll_delta;
    float zoom_delta = 1.0f;
    std::optional<ui::Point> pointer;
};
BoardZoomInput board_zoom_input(const ui::FrameInput& input);

// The board's keys of the frame: Ctrl+A, copy, paste, Delete or Backspace, and the arrows as a
// nudge of 20 points (opposite arrows cancel).
struct BoardKeyInput {
    bool select_all = false;
    bool copy = false;
    bool paste = false;
    bool remove = false;
    ui::Point nudge;
};
BoardKeyInput board_clipboard_shortcuts(ui::FrameInput& input);

// The pointer the surface asks for: in pan mode the open hand while the pointer is over the
// surface, and the closed hand while a primary press on it is held, wherever the pointer has gone;
// otherwise the GUI library's own.
ui::CursorIcon surface_cursor(bool pan_mode, bool over_surface, bool press_held);

}
