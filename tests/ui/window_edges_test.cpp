#include "../support/headless_gui.hpp"
#include "ui/window_shell.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <optional>
#include <vector>

using namespace mirefold::ui;

TEST(WindowEdges, ResizeDirections)
{
    struct Case {
        float x, y;
        ResizeDirection expected;
    } cases[] = {
        { 4.9f, 400, ResizeDirection::West },
        { 5.0f, 400, ResizeDirection::None },
        { 2, 2, ResizeDirection::NorthWest },
        { 2, 858, ResizeDirection::SouthWest },
        { 1318, 2, ResizeDirection::NorthEast },
        { 1318, 858, ResizeDirection::SouthEast },
        { 1316, 400, ResizeDirection::East },
        { 600, 1, ResizeDirection::North },
        { 600, 857, ResizeDirection::South },
        // Exactly 5 from the right or bottom edge is inside the window, as it is from the left.
        { 1315, 400, ResizeDirection::None },
        { 600, 855, ResizeDirection::None },
        { 1315.1f, 855.1f, ResizeDirection::SouthEast },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(resize_direction(c.x, c.y, 1320, 860), c.expected);
    }
}

// The window thread sleeps until the earliest deadline, rounded up to whole milliseconds so it
// never wakes before it; without any deadline only an event or a wake-up ends the wait.
TEST(WindowWait, EndsAtTheEarliestDeadline)
{
    struct Case {
        std::optional<double> repaint_at, persist_at;
        std::optional<int> expected;
    } cases[] = {
        { std::nullopt, std::nullopt, std::nullopt },
        { 100.5, std::nullopt, 500 },
        { std::nullopt, 130.0, 30000 },
        { 100.25, 130.0, 250 },
        { 140.0, 100.125, 125 },
        { 100.0004, std::nullopt, 1 },
        { 100.0, std::nullopt, 0 },
        { 99.0, 130.0, 0 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.repaint_at.value_or(-1) << " " << c.persist_at.value_or(-1));
        EXPECT_EQ(event_wait_ms(100.0, c.repaint_at, c.persist_at), c.expected);
    }
}

// A tooltip is measured, hidden, in the frame that first asks for it and shown in the next; the
// window draws that next frame only while this says so, and not once the tooltip shows or is gone.
TEST(WindowWait, AnAppearingTooltipAsksForTheFrameThatShowsIt)
{
    mirefold::test_support::HeadlessGui gui(400, 300);
    auto frame = [](float x, float y) {
        ImGui::GetIO().MousePos = ImVec2(x, y);
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(400, 300));
        ImGui::Begin("##edges-tooltip", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        ImGui::SetCursorScreenPos(ImVec2(20, 20));
        ImGui::InvisibleButton("bold", ImVec2(40, 40));
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("Bold (Ctrl+B)");
        ImGui::End();
        ImGui::Render();
        return gui_popup_appearing();
    };
    EXPECT_FALSE(frame(200, 200)) << "nothing appears away from the button";
    EXPECT_TRUE(frame(30, 30)) << "the tooltip's first frame only measures it";
    EXPECT_FALSE(frame(31, 30)) << "the next frame shows it";
    EXPECT_FALSE(frame(200, 200));
    EXPECT_TRUE(frame(30, 30)) << "shown again after it was gone, it is measured again";
}

// A double click on a drag area is two presses on one within the double-click time (0.3 s here)
// and distance (6 points): a slower or farther second press starts a new pair, a press off the
// drag areas breaks one, and a third quick press does not make a second double click.
TEST(WindowEdges, TwoQuickClosePressesOnDragAreasMakeADoubleClick)
{
    struct Press {
        double seconds;
        Point at;
        bool on_drag_area;
    };
    struct Case {
        const char* name;
        std::vector<Press> presses;
        std::vector<bool> double_clicks;
    } cases[] = {
        { "quick and close", { { 1.0, { 100, 20 }, true }, { 1.2, { 103, 22 }, true } }, { false, true } },
        { "too slow", { { 1.0, { 100, 20 }, true }, { 1.3, { 100, 20 }, true } }, { false, false } },
        { "too far", { { 1.0, { 100, 20 }, true }, { 1.1, { 106, 20 }, true } }, { false, false } },
        { "a slow pair's second press starts the next", { { 1.0, { 100, 20 }, true }, { 1.5, { 100, 20 }, true }, { 1.6, { 100, 20 }, true } },
            { false, false, true } },
        { "a third quick press", { { 1.0, { 100, 20 }, true }, { 1.1, { 100, 20 }, true }, { 1.2, { 100, 20 }, true } }, { false, true, false } },
        { "four quick presses are two double clicks",
            { { 1.0, { 100, 20 }, true }, { 1.1, { 100, 20 }, true }, { 1.2, { 100, 20 }, true }, { 1.3, { 100, 20 }, true } },
            { false, true, false, true } },
        { "a press off the drag areas between", { { 1.0, { 100, 20 }, true }, { 1.05, { 100, 200 }, false }, { 1.1, { 100, 20 }, true } },
            { false, false, false } },
        { "the second press off the drag areas", { { 1.0, { 100, 20 }, true }, { 1.1, { 100, 20 }, false } }, { false, false } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DragAreaClicks clicks(0.3, 6);
        std::vector<bool> seen;
        for (const Press& p : c.presses)
            seen.push_back(clicks.press(p.seconds, p.at, p.on_drag_area));
        EXPECT_EQ(seen, c.double_clicks);
    }
}
