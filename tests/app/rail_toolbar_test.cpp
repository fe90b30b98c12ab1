#include "support/logged_items.hpp"
#include "../store/session_fixture.hpp"
#include "../support/headless_gui.hpp"

#include "app/app_state.hpp"
#include "app/rail.hpp"
#include "ui/frame_log.hpp"
#include "workspace/tabs.hpp"
#include "workspace/workspace.hpp"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

using namespace mirefold;
using namespace mirefold::app;

#if MIREFOLD_FRAME_LOG_BUILT

namespace {

class RailToolbarTest : public test::SessionTest {
protected:
    // The rectangles of the items one frame of the rail took, as the frame log records them.
    std::vector<ui::Rect> rail_items(AppState& state)
    {
        std::filesystem::path log = tmp.path() / "rail-frames.jsonl";
        test_support::HeadlessGui gui { RAIL_TEST_W, RAIL_TEST_H };
        test_support::HeadlessShell shell { RAIL_TEST_W, RAIL_TEST_H };
        EXPECT_TRUE(ui::frame_log::open(log).has_value());
        ImGui::NewFrame();
        ui::frame_log::begin_frame(1, RAIL_TEST_W, RAIL_TEST_H);
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(RAIL_TEST_W, RAIL_TEST_H));
        ImGui::Begin("##rail", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        ui::FrameInput input;
        draw_workspace_rail(shell, input, { RAIL_TEST_W - 44, 0, RAIL_TEST_W, RAIL_TEST_H }, state.palette, false, 0, state);
        ImGui::End();
        ImGui::Render();
        ui::frame_log::end_frame();
        ui::frame_log::close();
        std::vector<ui::Rect> items = test_support::logged_item_rects(log);
        return items;
    }

    static constexpr float RAIL_TEST_W = 400, RAIL_TEST_H = 900;
};

}

// The rail's formatting column belongs to the writing panes: the outline shows only the view and
// split buttons.
TEST_F(RailToolbarTest, TheEditorToolbarIsDrawnOnlyWhileThePanesAreShown)
{
    AppState state;
    state.store = std::move(store);
    state.views.workspace = workspace::new_workspace(*state.store);
    workspace::open_document_tab(*state.views.workspace, *state.store, file_id);
    workspace::refresh_after_project_change(*state.views.workspace, *state.store);
    ASSERT_TRUE(state.views.workspace->editor);
    // Below the reserve, the view buttons and the splits (4 x 30), above the tool group (6 x 30 + 8).
    float splits_end = 34 + 3 + 4 * 30, tools_top = RAIL_TEST_H - (6 * 30 + 8);
    for (bool outline : { false, true }) {
        SCOPED_TRACE(outline);
        state.views.workspace->outline_mode = outline;
        auto items = rail_items(state);
        auto between = std::count_if(items.begin(), items.end(), [&](const ui::Rect& r) { return r.min_y >= splits_end && r.min_y < tools_top; });
        if (outline) {
            EXPECT_EQ(between, 0);
        } else {
            // Nine format buttons, Format, Undo, Redo and Commands, the first after the divider's 7 points.
            EXPECT_EQ(between, 13);
            auto first = std::find_if(items.begin(), items.end(), [&](const ui::Rect& r) { return r.min_y >= splits_end; });
            ASSERT_NE(first, items.end());
            EXPECT_FLOAT_EQ(first->min_y, splits_end + 7);
        }
    }
    store = std::move(*state.store);
}

#endif
