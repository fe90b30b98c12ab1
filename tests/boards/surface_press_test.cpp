/*
 * Feeds step_surface_press short runs of made-up pointer frames and checks what the last frame
 * reports. The builders below describe a frame in which the pointer goes down, stays down or comes
 * up, all on top of the same position and threshold. The function is handed the press kept so far
 * and returns the next one inside its step, so a caller must pass that back in on the following
 * frame for drags and clicks to be recognised.
 */
#include "boards/surface_press.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace mirefold;
using namespace mirefold::boards;

namespace {

// Sets what the frames have in common; the flags and hits not named here keep their defaults. The
// drag threshold of 6 is what the distances in the cases are chosen around.
SurfaceFacts pointer_at(float x, float y)
{
    SurfaceFacts facts;
    facts.pointer = { x, y };
    facts.drag_threshold = 6;
    return facts;
}

// The frame of the press is both activated and active, since the button is already down in it. A
// card of -1 means that the background was hit.
SurfaceFacts press_at(float x, float y, bool primary, int card = -1, bool handle = false)
{
    SurfaceFacts facts = pointer_at(x, y);
    facts.activated = true;
    facts.primary_click = primary;
    facts.active = true;
    facts.hit_card = card;
    facts.hit_handle = handle;
    return facts;
}

SurfaceFacts held_at(float x, float y)
{
    SurfaceFacts facts = pointer_at(x, y);
    facts.active = true;
    return facts;
}

SurfaceFacts released_at(float x, float y)
{
    SurfaceFacts facts = pointer_at(x, y);
    facts.deactivated = true;
    return facts;
}

}

// Each case runs its frames in order from no press; the last frame's step is checked, and every
// released press leaves nothing held.
TEST(SurfacePress, PressDragReleaseAndCancel)
{
    struct Case {
        const char* name;
        std::vector<SurfaceFacts> frames;
        // What happened in the last frame (card, handle, delta, dragging, released, click); the
        // press kept is checked apart.
        SurfaceStep last;
    };
    // Distance for the threshold is taken from where the press began, but the delta from the frame
    // before. From (10, 10) to (13, 14) is 5 points, under 6, so no drag; going on to (20, 10) is
    // 10 points from the start, so it drags, with a delta of (7, -4). Once begun, a drag lasts: at
    // (11, 10) the pointer is 1 point from the start and still drags, by -19. Releases happen
    // where the pointer already was, hence their zero delta.
    const std::vector<Case> cases = {
        { "a primary press on a card holds it", { press_at(10, 10, true, 2) }, { {}, 2, false, {}, false, false, false } },
        { "a press on the resize handle", { press_at(10, 10, true, 0, true) }, { {}, 0, true, {}, false, false, false } },
        { "a secondary press holds nothing", { press_at(10, 10, false, 2, true), held_at(40, 40) }, { {}, -1, false, {}, false, false, false } },
        { "movement under the threshold is no drag", { press_at(10, 10, true, 1), held_at(13, 14) },
            { {}, 1, false, { 3, 4 }, false, false, false } },
        { "a drag moves by the frame's step", { press_at(10, 10, true, 1), held_at(13, 14), held_at(20, 10) },
            { {}, 1, false, { 7, -4 }, true, false, false } },
        { "back inside the threshold a drag stays one", { press_at(10, 10, true, 1), held_at(30, 10), held_at(11, 10) },
            { {}, 1, false, { -19, 0 }, true, false, false } },
        { "a release without moving is a click", { press_at(10, 10, true, 3), held_at(12, 10), released_at(12, 10) },
            { {}, 3, false, {}, false, true, true } },
        { "a release after a drag is no click", { press_at(10, 10, true, 3), held_at(30, 10), released_at(30, 10) },
            { {}, 3, false, {}, false, true, false } },
        { "the background pressed and released", { press_at(10, 10, true), released_at(10, 10) },
            { {}, -1, false, {}, false, true, true } },
        { "a secondary press that ends releases nothing", { press_at(10, 10, false), released_at(10, 10) }, { {}, -1, false, {}, false, false, false } },
        { "a frame with no press after a release holds nothing", { press_at(10, 10, true, 3), released_at(10, 10), held_at(50, 50) }, { {}, -1, false, {}, false, false, false } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfacePress press;
        SurfaceStep step;
        for (const SurfaceFacts& facts : c.frames) {
            step = step_surface_press(press, facts);
            press = step.press;
        }
        EXPECT_EQ(step.card, c.last.card);
        EXPECT_EQ(step.handle, c.last.handle);
        EXPECT_EQ(step.delta, c.last.delta);
        EXPECT_EQ(step.dragging, c.last.dragging);
        EXPECT_EQ(step.released, c.last.released);
        EXPECT_EQ(step.click, c.last.click);
        // The step still names the card on the frame of release although the press it returns is
        // already cleared, so a caller must take the card from the step.
        if (step.released) {
            EXPECT_FALSE(step.press.primary);
        }
    }
}
