#include "support/headless_gui.hpp"
#include "workspace/drag_label.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <imgui.h>

using namespace mirefold;

// The label that follows a dragged item floats on the shadow of the other floating surfaces: it
// reaches well below and beside the label's own box, in both palettes.
TEST(DragLabel, FloatsOnTheSharedShadow)
{
    test_support::HeadlessGui gui { 800, 600 };
    test_support::HeadlessShell shell { 800, 600 };
    for (const ui::Palette& palette : { ui::light_palette(), ui::dark_palette() }) {
        ImGui::NewFrame();
        workspace::paint_drag_label(shell, palette, { 100, 100 }, "Chapter One");
        const ImDrawList& list = *ImGui::GetForegroundDrawList();
        float lowest = 0, leftmost = 1e9f;
        for (const ImDrawVert& v : list.VtxBuffer) {
            lowest = std::max(lowest, v.pos.y);
            leftmost = std::min(leftmost, v.pos.x);
        }
        ImGui::Render();
        // The box starts 12 right of and 10 below the pointer and is a line of text high; the
        // shadow lies 16 lower and blurs 25 beyond it.
        EXPECT_GT(lowest, 100 + 10 + 30 + 16 + 20);
        EXPECT_LT(leftmost, 100 + 12 - 20);
    }
}
