#pragma once

// The planning space drawn in one frame: the board canvas and the boards library beside it.

#include "boards/state.hpp"
#include "core/model.hpp"
#include "ui/input.hpp"
#include "ui/palette.hpp"
#include "ui/text_layout.hpp"
#include "ui/widgets.hpp"

namespace mirefold::ui {
class Shell;
}

namespace mirefold::boards {

// The central area of the planning space: the selected board's canvas, or the empty state that
// offers "Create a board". Changes go into the queue only.
void draw_board_area(BoardsState& state, ui::Shell& shell, ui::FrameInput& input, const core::Project& project,
    const ui::Palette& palette, CommandQueue& queue, ui::Rect area, bool integrated, float right_inset);

// The canvas of one board (a copy taken this frame), its header and toolbar, cards, connections
// and the popover.
void draw_board_canvas(BoardsState& state, ui::Shell& shell, ui::FrameInput& input, ui::Rect area, const core::Whiteboard& board,
    const ui::Palette& palette, CommandQueue& queue, bool integrated, float right_inset);

// The boards library: the header with its buttons, the rows and the hint.
void boards_library_rail(BoardsState& state, ui::Shell& shell, ui::Rect area, const core::Project& project, const ui::Palette& palette,
    CommandQueue& queue, ui::CollapseButton collapse);

}
