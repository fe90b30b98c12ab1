/*
 * Turns per-frame facts into a step without keeping state of its own: the caller passes each
 * returned press back in on the next frame. A new press is recorded first, then movement, then
 * release.
 */
#include "boards/surface_press.hpp"

#include <cmath>

namespace mirefold::boards {

SurfaceStep step_surface_press(SurfacePress press, const SurfaceFacts& facts)
{
    SurfaceStep step;
    if (facts.activated) {
        press.card = facts.primary_click ? facts.hit_card : -1;
        press.handle = facts.primary_click && facts.hit_handle;
        press.primary = facts.primary_click;
        press.moved = false;
        press.origin = facts.pointer;
        press.last = facts.pointer;
    }
    // Copied before the release below resets the card to -1.
    step.card = press.card;
    step.handle = press.handle;
    bool held = facts.active && press.primary;
    if (held) {
        step.delta = { facts.pointer.x - press.last.x, facts.pointer.y - press.last.y };
        press.last = facts.pointer;
        float dx = facts.pointer.x - press.origin.x, dy = facts.pointer.y - press.origin.y;
        // Once set, this stays until the next press, so dragging back to the origin still does not
        // count as a click.
        if (std::hypot(dx, dy) >= facts.drag_threshold)
            press.moved = true;
    }
    step.dragging = held && press.moved;
    if (facts.deactivated && press.primary) {
        step.released = true;
        step.click = !press.moved;
        press.card = -1;
        press.primary = false;
    }
    step.press = press;
    return step;
}

}
