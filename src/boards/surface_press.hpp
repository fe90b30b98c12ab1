#pragma once

// How a press on the board surface becomes a selection, a drag, a resize or a pan over the frames it lasts.

#include "ui/input.hpp"

namespace mirefold::boards {

// A primary press on the board surface, kept from the frame that takes it to the frame that ends
// it. The surface also takes the secondary button, for its menus; only a primary press selects,
// drags or pans.
struct SurfacePress {
    // The card pressed, by index into the board's cards, or -1 for the background.
    int card = -1;
    // The press is on the card's resize handle.
    bool handle = false;
    bool primary = false;
    // The pointer has gone past the drag threshold since the press.
    bool moved = false;
    ui::Point origin;
    ui::Point last;
};

// What the frame tells of the surface: the GUI library's item state, the pointer, and what lies
// under the pointer when a press is taken.
struct SurfaceFacts {
    bool activated = false;
    // The press taken this frame is the primary button's.
    bool primary_click = false;
    bool active = false;
    bool deactivated = false;
    ui::Point pointer;
    float drag_threshold = 0.0f;
    int hit_card = -1;
    bool hit_handle = false;
};

// What happened this frame, and the press to keep for the next.
struct SurfaceStep {
    SurfacePress press;
    // The card and handle of the press in this frame (before a release forgets them).
    int card = -1;
    bool handle = false;
    // The pointer's movement since the last frame while the primary press is held.
    ui::Point delta;
    // The held press has moved past the threshold: its card (or the view) follows the pointer.
    bool dragging = false;
    // A primary press ended this frame; a click when it never moved past the threshold.
    bool released = false;
    bool click = false;
};

SurfaceStep step_surface_press(SurfacePress press, const SurfaceFacts& facts);

}
