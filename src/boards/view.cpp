/*
 * Pure geometry between board units and screen points, built on one relation: screen = canvas
 * corner + pan + zoom × board. The zoom functions pick a new zoom and then solve that relation for
 * the pan that keeps a chosen point still. Nothing here stores a view; the functions return a new
 * one for the caller to keep.
 */
#include "boards/view.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace mirefold::boards {

ui::Point board_to_screen(const BoardView& view, ui::Point canvas_min, ui::Point board)
{
    return { canvas_min.x + view.pan.x + view.zoom * board.x, canvas_min.y + view.pan.y + view.zoom * board.y };
}

ui::Point screen_to_board(const BoardView& view, ui::Point canvas_min, ui::Point screen)
{
    return { (screen.x - canvas_min.x - view.pan.x) / view.zoom, (screen.y - canvas_min.y - view.pan.y) / view.zoom };
}

ui::Rect card_screen_rect(const core::Card& card, const BoardView& view, ui::Rect canvas, const BoardsState& state)
{
    float z = view.zoom;
    ui::Point min = board_to_screen(view, { canvas.min_x, canvas.min_y }, { static_cast<float>(card.x), static_cast<float>(card.y) });
    // Drag offsets and resize deltas are added after the zoom, so they are in screen points, not
    // board units.
    if (state.card_drag && std::ranges::find(state.card_drag->ids, card.id) != state.card_drag->ids.end()) {
        min.x += state.card_drag->offset.x;
        min.y += state.card_drag->offset.y;
    }
    float w = z * static_cast<float>(card.w), h = z * static_cast<float>(card.h);
    if (state.card_resize && state.card_resize->card_id == card.id) {
        // The smallest size is scaled as well: at zoom 0.5 the width stops at 80 screen points,
        // which is still 160 board units. The top-left corner does not move.
        w = std::max(w + state.card_resize->delta.x, z * static_cast<float>(MIN_CARD_W));
        h = std::max(h + state.card_resize->delta.y, z * static_cast<float>(MIN_CARD_H));
    }
    return { min.x, min.y, min.x + w, min.y + h };
}

bool rects_overlap(ui::Rect a, ui::Rect b)
{
    // Strict comparisons: rectangles that only share an edge do not overlap, whereas rect_contains
    // accepts shared edges.
    return a.min_x < b.max_x && b.min_x < a.max_x && a.min_y < b.max_y && b.min_y < a.max_y;
}

bool rect_contains(ui::Rect outer, ui::Rect inner)
{
    return inner.min_x >= outer.min_x && inner.min_y >= outer.min_y && inner.max_x <= outer.max_x && inner.max_y <= outer.max_y;
}

BoardView centred_on_card(const BoardView& view, ui::Point canvas_size, const core::Card& card)
{
    float cx = static_cast<float>(card.x + card.w / 2), cy = static_cast<float>(card.y + card.h / 2);
    return { { canvas_size.x / 2 - view.zoom * cx, canvas_size.y / 2 - view.zoom * cy }, view.zoom };
}

BoardView zoomed_at_pointer(const BoardView& view, ui::Point canvas_min, ui::Point pointer, float factor)
{
    float zoom = std::clamp(view.zoom * factor, MIN_ZOOM, MAX_ZOOM);
    float dx = pointer.x - canvas_min.x - view.pan.x, dy = pointer.y - canvas_min.y - view.pan.y;
    // The ratio comes from the clamped zoom, so at a limit it is 1 and the pan stays put. Example
    // with the canvas at 0, pan 30, zoom 1, pointer 130 and factor 2: dx is 100, the new pan is 30
    // + 100 - 200 = -70, and board point 100 still shows at -70 + 200 = 130.
    float ratio = zoom / view.zoom;
    return { { view.pan.x + dx - dx * ratio, view.pan.y + dy - dy * ratio }, zoom };
}

float grid_spacing(float zoom)
{
    return GRID_STEP * zoom;
}

bool grid_shown(float zoom)
{
    return grid_spacing(zoom) > GRID_MIN_SPACING;
}

float grid_first(float canvas_min, float pan, float zoom)
{
    float s = grid_spacing(zoom);
    // Dots sit at board coordinate -19 plus multiples of the step. fmod keeps the sign of its
    // first argument, hence the correction below: at zoom 1, pan 30 gives 11, while pan 0 gives
    // -19, which becomes 3.
    float offset = std::fmod(pan - 30 * zoom + 11 * zoom, s);
    if (offset < 0)
        offset += s;
    return canvas_min + offset;
}

BoardView zoom_about_centre(const BoardView& start, ui::Point canvas_size, float zoom)
{
    ui::Point c { canvas_size.x / 2, canvas_size.y / 2 };
    // Applies the zoom as given; the step functions below do the limiting. Pan is relative to the
    // canvas corner, so the corner's screen position is not needed.
    float ratio = zoom / start.zoom;
    return { { c.x - ratio * (c.x - start.pan.x), c.y - ratio * (c.y - start.pan.y) }, zoom };
}

BoardView zoom_in_view(const BoardView& start, ui::Point canvas_size)
{
    // A step cut short by the limit is not undone by the opposite one: 1.8 goes to 2.0, and back
    // out to about 1.67.
    return zoom_about_centre(start, canvas_size, std::min(start.zoom * 1.2f, MAX_ZOOM));
}

BoardView zoom_out_view(const BoardView& start, ui::Point canvas_size)
{
    return zoom_about_centre(start, canvas_size, std::max(start.zoom / 1.2f, MIN_ZOOM));
}

BoardView reset_zoom_view(const BoardView& start, ui::Point canvas_size)
{
    return zoom_about_centre(start, canvas_size, 1.0f);
}

BoardView fit_cards_view(const std::vector<core::Card>& cards, ui::Point canvas_size)
{
    if (cards.empty())
        return {};
    float min_x = static_cast<float>(cards.front().x), min_y = static_cast<float>(cards.front().y);
    float max_x = min_x, max_y = min_y;
    for (const auto& card : cards) {
        float x = static_cast<float>(card.x), y = static_cast<float>(card.y);
        float right = static_cast<float>(card.x + card.w), bottom = static_cast<float>(card.y + card.h);
        min_x = std::min(min_x, x);
        min_y = std::min(min_y, y);
        max_x = std::max(max_x, right);
        max_y = std::max(max_y, bottom);
    }
    // The 80 leaves 40 points on each side along the tighter axis. Cards spanning 1000 by 400 in
    // an 880 by 680 canvas give min(0.8, 1.5) = 0.8. When the clamp raises the zoom to MIN_ZOOM,
    // the outer cards run past the canvas.
    float zoom = std::min((canvas_size.x - 80) / (max_x - min_x), (canvas_size.y - 80) / (max_y - min_y));
    zoom = std::clamp(zoom, MIN_ZOOM, 1.0f);
    ui::Point centre { (min_x + max_x) / 2, (min_y + max_y) / 2 };
    return { { canvas_size.x / 2 - zoom * centre.x, canvas_size.y / 2 - zoom * centre.y }, zoom };
}

std::string zoom_label(float zoom)
{
    return fmt::format("{:.0f}%", zoom * 100);
}

ui::Point popover_position(PopoverKind kind, ui::Point anchor, ui::Point window_max)
{
    float height = kind == PopoverKind::Background ? 190.0f : 470.0f;
    // The outer max wins in a small window, so the top-left corner stays reachable and the far
    // side overflows. In a window 1000 wide, an anchor at x 900 moves to 690.
    return { std::max(std::min(anchor.x, window_max.x - 310), 8.0f), std::max(std::min(anchor.y, window_max.y - height), 56.0f) };
}

float popover_max_height(ui::Point at, ui::Point window_max)
{
    return std::max(window_max.y - 8 - at.y, 1.0f);
}

float header_text_right(ui::Rect header, const std::vector<ui::Rect>& tools)
{
    float right = header.max_x;
    for (const ui::Rect& tool : tools)
        right = std::min(right, tool.min_x - 8);
    return right;
}

}
