#include "../support/headless_gui.hpp"

#include "ui/scroll_area.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <string>

using namespace mirefold;
using ui::FloatingScrollBar;
using ui::ScrollBarState;

namespace {

// Values apart from each other, so that a state that picks another state's value shows.
FloatingScrollBar test_bar()
{
    FloatingScrollBar bar;
    bar.width = 10;
    bar.dormant_width = 2;
    bar.handle_min_length = 12;
    bar.inner_margin = 4;
    bar.outer_margin = 1;
    bar.background_opacity = { 0.1f, 0.4f, 0.7f };
    bar.handle_opacity = { 0.2f, 0.6f, 1.0f };
    bar.background = ui::rgba(10, 20, 30);
    bar.handle = ui::rgba(40, 50, 60);
    return bar;
}

constexpr ui::Rect AREA { 100, 50, 144, 250 };

}

TEST(FloatingScrollBar, NoBarWhileTheContentFits)
{
    for (float content : { 0.0f, 150.0f, 200.0f, 200.4f }) {
        SCOPED_TRACE(content);
        EXPECT_FALSE(ui::floating_bar_shape(test_bar(), AREA, content, 0, ScrollBarState::Active));
    }
    EXPECT_TRUE(ui::floating_bar_shape(test_bar(), AREA, 201, 0, ScrollBarState::Active));
}

// The handle is as long as the share of the content on show, never shorter than the least length,
// and travels the track's whole length as the scroll goes from the top to the end.
TEST(FloatingScrollBar, HandleLengthAndPlace)
{
    struct Case {
        float content, scroll;
        float top, bottom;
    } cases[] = {
        { 400, 0, 50, 150 },
        { 400, 200, 150, 250 },
        { 400, 100, 100, 200 },
        // Past either end the handle stays at that end.
        { 400, -30, 50, 150 },
        { 400, 900, 150, 250 },
        // 200 of 10,000 points on show would be a 4-point handle.
        { 10000, 0, 50, 62 },
        { 10000, 9800, 238, 250 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.content << " scrolled " << c.scroll);
        auto shape = ui::floating_bar_shape(test_bar(), AREA, c.content, c.scroll, ScrollBarState::Active);
        ASSERT_TRUE(shape);
        EXPECT_FLOAT_EQ(shape->handle.min_y, c.top);
        EXPECT_FLOAT_EQ(shape->handle.max_y, c.bottom);
        EXPECT_FLOAT_EQ(shape->track.min_y, AREA.min_y);
        EXPECT_FLOAT_EQ(shape->track.max_y, AREA.max_y);
    }
}

// Thin at the area's right edge, inside the outer margin, until the pointer is on the bar; each
// state with its own opacities.
TEST(FloatingScrollBar, WidthAndOpacitiesByState)
{
    struct Case {
        ScrollBarState state;
        float left, background, handle;
    } cases[] = {
        { ScrollBarState::Dormant, 141, 0.1f, 0.2f },
        { ScrollBarState::Active, 141, 0.4f, 0.6f },
        { ScrollBarState::Interacted, 133, 0.7f, 1.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        auto shape = ui::floating_bar_shape(test_bar(), AREA, 400, 0, c.state);
        ASSERT_TRUE(shape);
        EXPECT_FLOAT_EQ(shape->track.max_x, 143);
        EXPECT_FLOAT_EQ(shape->track.min_x, c.left);
        EXPECT_FLOAT_EQ(shape->handle.min_x, c.left);
        EXPECT_FLOAT_EQ(shape->background_opacity, c.background);
        EXPECT_FLOAT_EQ(shape->handle_opacity, c.handle);
    }
}

// A handle dragged to a place scrolls to where the handle shows there, within the content.
TEST(FloatingScrollBar, HandlePlaceGivesTheScroll)
{
    for (float scroll : { 0.0f, 37.0f, 120.0f, 200.0f }) {
        SCOPED_TRACE(scroll);
        auto shape = ui::floating_bar_shape(test_bar(), AREA, 400, scroll, ScrollBarState::Interacted);
        ASSERT_TRUE(shape);
        EXPECT_NEAR(ui::scroll_for_handle_top(*shape, 200, 400, shape->handle.min_y), scroll, 0.01f);
    }
    auto shape = ui::floating_bar_shape(test_bar(), AREA, 400, 0, ScrollBarState::Interacted);
    EXPECT_FLOAT_EQ(ui::scroll_for_handle_top(*shape, 200, 400, 0), 0);
    EXPECT_FLOAT_EQ(ui::scroll_for_handle_top(*shape, 200, 400, 1000), 200);
}

namespace {

// Frames of an area over AREA holding twenty 40-point rows, each a button as wide as the area,
// with the pointer at `pointer` and the primary button held from the second frame on and let go in
// the last (or the wheel turned by `wheel` from the second frame on). Reports the
// area's scroll in the last frame and whether any row was clicked.
struct Dragged {
    float scroll = 0;
    bool clicked = false;
};

Dragged press_and_hold(ImVec2 pointer, int frames, float wheel = 0)
{
    ::mirefold::test_support::HeadlessGui gui { 400, 400 };
    ::mirefold::test_support::HeadlessShell shell { 400, 400 };
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = pointer;
    Dragged out;
    for (int frame = 1; frame <= frames; ++frame) {
        io.MouseDown[0] = wheel == 0 && frame >= 2 && frame < frames;
        io.MouseWheel = frame >= 2 ? wheel : 0;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(400, 400));
        ImGui::Begin("##host", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
        {
            ui::FloatingScrollArea area(shell, "scrolled", AREA, test_bar());
            for (int row = 0; row < 20; ++row)
                out.clicked |= ImGui::Button(("row " + std::to_string(row)).c_str(), ImVec2(44, 40));
            out.scroll = ImGui::GetScrollY();
        }
        ImGui::PopStyleVar();
        ImGui::End();
        ImGui::Render();
    }
    return out;
}

}

// The bar takes the pointer from the row under it: a press at the bottom of its strip scrolls to
// the end and clicks nothing; a press beside the strip is the row's. The wheel scrolls the area.
TEST(FloatingScrollArea, TheBarTakesThePressFromTheContentUnderIt)
{
    Dragged on_bar = press_and_hold(ImVec2(AREA.max_x - 2, AREA.max_y - 3), 6);
    EXPECT_FLOAT_EQ(on_bar.scroll, 800 - 200);
    EXPECT_FALSE(on_bar.clicked);

    Dragged beside = press_and_hold(ImVec2(AREA.min_x + 10, AREA.max_y - 3), 6);
    EXPECT_FLOAT_EQ(beside.scroll, 0);
    EXPECT_TRUE(beside.clicked);

    Dragged wheeled = press_and_hold(ImVec2(AREA.min_x + 10, AREA.min_y + 10), 4, -1);
    EXPECT_GT(wheeled.scroll, 0);
}
