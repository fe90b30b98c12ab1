#pragma once

// The parts of a board canvas: its cards and their fields, the header's toolbar and the popover.

#include "boards/cards.hpp"
#include "boards/state.hpp"
#include "core/model.hpp"
#include "ui/palette.hpp"
#include "ui/text_layout.hpp"

#include <optional>
#include <string>
#include <vector>

namespace mirefold::ui {
class Shell;
}

namespace mirefold::boards {

// A card of this frame that lies at least partly inside the canvas.
struct CardPlace {
    int index = -1;
    ui::Rect rect;
};

// The title and content fields of the card in edit mode.
void card_fields(BoardsState& state, ui::Shell& shell, const core::Card& card, ui::Rect rect, float zoom, const ui::Palette& palette,
    CommandQueue& queue);
// One card: frame, band, face, icon, label, rule, texts (when not edited) and the resize handle.
void draw_card(const BoardsState& state, ui::Shell& shell, const core::Card& card, ui::Rect rect, ui::Rect canvas, float zoom,
    const ui::Palette& palette, const std::vector<std::string>& selected_before, bool hovered);

// The header's toolbar; writes its zoom results into `view` and its card actions into `requests`.
// Gives the rectangles of its controls.
std::vector<ui::Rect> draw_board_toolbar(BoardsState& state, ui::Shell& shell, const ui::Palette& palette, const core::Whiteboard& board, ui::Rect area,
    ui::Point canvas_size, const BoardView& start, BoardView& view, CommandQueue& queue, CardRequests& requests);

// The open popover, if any; gives the board point of "Add card here" when it was chosen.
std::optional<ui::Point> draw_board_popover(BoardsState& state, ui::Shell& shell, const core::Whiteboard& board, const ui::Palette& palette,
    CommandQueue& queue);

}
