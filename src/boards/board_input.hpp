#pragma once

// The keys, scrolls and pinches of a frame as the board canvas reads them.

#include "ui/input.hpp"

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

}
