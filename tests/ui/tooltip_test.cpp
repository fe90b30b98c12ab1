#include "../support/headless_gui.hpp"

#include "ui/palette.hpp"
#include "ui/tooltip.hpp"
#include "ui/widgets.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

using namespace mirefold;
using namespace mirefold::ui;

namespace {

constexpr float WINDOW_W = 800, WINDOW_H = 600;

bool overlaps(Rect a, Rect b)
{
    return a.min_x < b.max_x && b.min_x < a.max_x && a.min_y < b.max_y && b.min_y < a.max_y;
}

// Where the GUI library showed a tooltip in the frame just drawn.
std::optional<Rect> shown_tooltip()
{
    for (ImGuiWindow* window : GImGui->Windows)
        if (window->Active && !window->Hidden && (window->Flags & ImGuiWindowFlags_Tooltip))
            return Rect { window->Pos.x, window->Pos.y, window->Pos.x + window->Size.x, window->Pos.y + window->Size.y };
    return std::nullopt;
}

enum class Stack { Row, Column };

// Icon buttons of 32 x 30 in a row (or stacked in a column), the pointer near the top left corner
// of the first, as it is when it has just come onto the button; the button's neighbour is the next
// one along the run.
class TooltipPlacement : public ::testing::Test {
protected:
    struct Drawn {
        Rect button;
        Rect neighbour;
        std::optional<Rect> tooltip;
    };

    Drawn hover(float x, float y, Stack run, const char* hover_text)
    {
        Drawn drawn;
        ImGui::GetIO().MousePos = ImVec2(x + 4, y + 2);
        // The tooltip is measured in the frame it first appears and shown from the next.
        for (int frame = 0; frame < 3; ++frame) {
            ImGui::NewFrame();
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(WINDOW_W, WINDOW_H));
            ImGui::Begin("##tooltips", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            {
                std::optional<TooltipColumn> column;
                if (run == Stack::Column)
                    column.emplace();
                ImGui::SetCursorScreenPos(ImVec2(x, y));
                drawn.button = rounded_choice_button(shell, palette, "split", hover_text, Selected::No, 32, 30, 17, 0xffffffff).rect;
                ImGui::SetCursorScreenPos(run == Stack::Row ? ImVec2(drawn.button.max_x + 2, y) : ImVec2(x, drawn.button.max_y));
                drawn.neighbour = rounded_choice_button(shell, palette, "splitDown", "Next", Selected::No, 32, 30, 17, 0xffffffff).rect;
            }
            ImGui::End();
            ImGui::Render();
        }
        drawn.tooltip = shown_tooltip();
        return drawn;
    }

    mirefold::test_support::HeadlessGui gui { WINDOW_W, WINDOW_H };
    mirefold::test_support::HeadlessShell shell { WINDOW_W, WINDOW_H };
    Palette palette = light_palette();
};

}

// A tooltip leaves its button across the run the button sits in, so neither the button nor the
// neighbour the pointer moves on to is covered: below a row's button (above at the window's
// bottom), beside a column's (left at the window's right edge); always inside the window.
TEST_F(TooltipPlacement, AcrossTheRunAndInsideTheWindow)
{
    enum class Side { Below, Above, Right, Left };
    struct Case {
        const char* name;
        float x, y;
        Stack run;
        Side side;
        const char* text;
    };
    const Case cases[] = {
        { "row in the middle", 300, 300, Stack::Row, Side::Below, "Split side by side" },
        { "row at the bottom", 300, 540, Stack::Row, Side::Above, "Split side by side" },
        { "row at the right edge", 734, 10, Stack::Row, Side::Below, "Commands (Ctrl+Shift+P)" },
        { "row at the left edge", 0, 10, Stack::Row, Side::Below, "Up to four panes can be open. Close a pane before splitting again." },
        { "column at the window's right", 768, 100, Stack::Column, Side::Left, "Split side by side" },
        { "column at the window's left", 0, 100, Stack::Column, Side::Right, "Split side by side" },
        { "column at the bottom", 0, 540, Stack::Column, Side::Right, "Focus mode (Ctrl+Shift+F)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drawn d = hover(c.x, c.y, c.run, c.text);
        ASSERT_TRUE(d.tooltip);
        Rect t = *d.tooltip;
        EXPECT_GE(t.min_x, 0);
        EXPECT_GE(t.min_y, 0);
        EXPECT_LE(t.max_x, WINDOW_W);
        EXPECT_LE(t.max_y, WINDOW_H);
        EXPECT_FALSE(overlaps(t, d.button)) << "over the button itself";
        EXPECT_FALSE(overlaps(t, d.neighbour)) << "over the next button along the run";
        switch (c.side) {
        case Side::Below: EXPECT_FLOAT_EQ(t.min_y, d.button.max_y + TOOLTIP_GAP); break;
        case Side::Above: EXPECT_FLOAT_EQ(t.max_y, d.button.min_y - TOOLTIP_GAP); break;
        case Side::Right: EXPECT_FLOAT_EQ(t.min_x, d.button.max_x + TOOLTIP_GAP); break;
        case Side::Left: EXPECT_FLOAT_EQ(t.max_x, d.button.min_x - TOOLTIP_GAP); break;
        }
        // Along the side it leaves, centred on the button (on whole points) unless the window's edge is nearer.
        if (c.side == Side::Below || c.side == Side::Above) {
            float centred = (d.button.min_x + d.button.max_x - (t.max_x - t.min_x)) / 2;
            EXPECT_FLOAT_EQ(t.min_x, std::floor(std::clamp(centred, 0.0f, WINDOW_W - (t.max_x - t.min_x))));
        } else {
            float centred = (d.button.min_y + d.button.max_y - (t.max_y - t.min_y)) / 2;
            EXPECT_FLOAT_EQ(t.min_y, std::floor(std::clamp(centred, 0.0f, WINDOW_H - (t.max_y - t.min_y))));
        }
    }
}

// Without room on either side the tooltip stays in the window, on the roomier side.
TEST(TooltipRect, NoRoomOnEitherSideKeepsItInTheWindow)
{
    struct Case {
        const char* name;
        Rect control;
        TooltipSide side;
        Rect expected;
    };
    const Case cases[] = {
        { "tall control, more room below", { 100, 10, 140, 80 }, TooltipSide::Below, { 70, 70, 170, 100 } },
        { "tall control, more room above", { 100, 30, 140, 95 }, TooltipSide::Below, { 70, 0, 170, 30 } },
        { "wide control, more room right", { 10, 40, 150, 60 }, TooltipSide::Beside, { 100, 35, 200, 65 } },
        { "wider than the window", { 0, 40, 20, 60 }, TooltipSide::Below, { 0, 64, 200, 94 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float width = c.expected.max_x - c.expected.min_x, height = c.expected.max_y - c.expected.min_y;
        EXPECT_EQ(tooltip_rect(c.control, width, height, 200, 100, c.side), c.expected);
    }
}
