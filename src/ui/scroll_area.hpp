#pragma once

// A scroll area whose vertical bar floats over its content: the content keeps the area's whole
// width, and the bar shows only while the pointer is over the area.

#include "ui/text_layout.hpp"

#include <array>
#include <cstdint>
#include <optional>

namespace mirefold::ui {

class Shell;

// How the pointer stands to a floating bar: away from the area, over the area, or on the bar
// (or dragging its handle).
enum class ScrollBarState : std::uint8_t { Dormant, Active, Interacted };

struct FloatingScrollBar {
    // Across, while the pointer is on the bar; the thin width otherwise.
    float width = 0;
    float dormant_width = 0;
    float handle_min_length = 0;
    // The strip between the content and the bar that the bar takes the pointer from.
    float inner_margin = 0;
    // Between the bar and the area's edge.
    float outer_margin = 0;
    // By state, dormant first.
    std::array<float, 3> background_opacity {};
    std::array<float, 3> handle_opacity {};
    Color32 background = 0;
    Color32 handle = 0;
};

// A bar as drawn in one frame: its track along the area's right edge, its handle in it and the
// opacities of both.
struct ScrollBarShape {
    Rect track;
    Rect handle;
    float background_opacity = 0;
    float handle_opacity = 0;
};

// The bar of an area `area` tall on screen scrolled `scroll` into `content` points of content;
// nothing when the content fits.
std::optional<ScrollBarShape> floating_bar_shape(const FloatingScrollBar& bar, Rect area, float content, float scroll, ScrollBarState state);

// The scroll that puts the handle's top edge at `handle_top`, kept within the content.
float scroll_for_handle_top(const ScrollBarShape& shape, float area_height, float content, float handle_top);

// The area over `rect` with the GUI library's id `id`; the content is drawn between construction
// and destruction from the area's top-left corner. The wheel over it scrolls it; the bar's handle
// drags and a press on its track brings the handle under the pointer.
class [[nodiscard]] FloatingScrollArea {
public:
    FloatingScrollArea(Shell& shell, const char* id, Rect rect, const FloatingScrollBar& bar);
    ~FloatingScrollArea();
    FloatingScrollArea(const FloatingScrollArea&) = delete;
    FloatingScrollArea& operator=(const FloatingScrollArea&) = delete;

private:
    Shell& m_shell;
    FloatingScrollBar m_bar;
    Rect m_rect;
    std::uint32_t m_bar_id = 0;
    bool m_interacted = false;
};

}
