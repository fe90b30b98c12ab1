#pragma once

// The geometry of a board's canvas: board and screen points, card rectangles, zoom about the pointer and the
// dot grid.

#include "boards/state.hpp"
#include "core/model.hpp"
#include "ui/input.hpp"
#include "ui/text_layout.hpp"

#include <optional>
#include <vector>

namespace mirefold::boards {

inline constexpr float GRID_STEP = 22.0f;
inline constexpr float GRID_MIN_SPACING = 7.0f;
inline constexpr double MIN_CARD_W = 160.0;
inline constexpr double MIN_CARD_H = 100.0;

ui::Point board_to_screen(const BoardView& view, ui::Point canvas_min, ui::Point board);
ui::Point screen_to_board(const BoardView& view, ui::Point canvas_min, ui::Point screen);

// The card's rectangle on screen this frame, displaced while dragged and grown while resized
// (never below the smallest card size).
ui::Rect card_screen_rect(const core::Card& card, const BoardView& view, ui::Rect canvas, const BoardsState& state);

bool rects_overlap(ui::Rect a, ui::Rect b);
bool rect_contains(ui::Rect outer, ui::Rect inner);

// Centres the view on the card, keeping its zoom.
BoardView centred_on_card(const BoardView& view, ui::Point canvas_size, const core::Card& card);

// Zooms by the factor about the pointer, within the zoom limits, so that the board point under the
// pointer stays under it.
BoardView zoomed_at_pointer(const BoardView& view, ui::Point canvas_min, ui::Point pointer, float factor);

// The dot grid's spacing; dots are drawn only when it is above 7 points.
float grid_spacing(float zoom);
bool grid_shown(float zoom);
// The screen position of the first dot column (or row) from that axis's pan.
float grid_first(float canvas_min, float pan, float zoom);

// The toolbar's zoom steps, about the canvas centre of a canvas of the given size.
BoardView zoom_about_centre(const BoardView& start, ui::Point canvas_size, float zoom);
BoardView zoom_in_view(const BoardView& start, ui::Point canvas_size);
BoardView zoom_out_view(const BoardView& start, ui::Point canvas_size);
BoardView reset_zoom_view(const BoardView& start, ui::Point canvas_size);
// Every card in view, never enlarged beyond 1; the default view for a board without cards.
BoardView fit_cards_view(const std::vector<core::Card>& cards, ui::Point canvas_size);
// "100%": the zoom label of the toolbar.
std::string zoom_label(float zoom);

enum class PopoverKind { Background, Card };
// The board popover's top-left corner: pulled in so that its body fits the window, never left of
// 8 or above 56.
ui::Point popover_position(PopoverKind kind, ui::Point anchor, ui::Point window_max);
// The most the popover standing at `at` may grow downwards and stay inside the window, 8 points
// from its bottom edge: a card editor with its connections and its position fields open is taller
// than the room a low window leaves, and scrolls within this height.
float popover_max_height(ui::Point at, ui::Point window_max);

// Where the header's title and counts must end: 8 points before the leftmost of the toolbar's
// controls, and never right of the header.
float header_text_right(ui::Rect header, const std::vector<ui::Rect>& tools);

}
