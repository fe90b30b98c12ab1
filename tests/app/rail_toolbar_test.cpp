#include "support/logged_items.hpp"
#include "../store/session_fixture.hpp"
#include "../support/headless_gui.hpp"

#include "app/app_state.hpp"
#include "app/rail.hpp"
#include "ui/frame_log.hpp"
#include "ui/palette.hpp"
#include "workspace/tabs.hpp"
#include "workspace/workspace.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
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

    // One frame of a rail `height` high as the frame log saw it: each word drawn with its box, and
    // each interactive item.
    struct RailFrame {
        std::vector<std::pair<std::string, ui::Rect>> words;
        std::vector<ui::Rect> items;
    };

    // `frames` frames of a rail `height` high with the pointer over its writing area, the wheel
    // turned one notch down in each frame after the first.
    std::vector<RailFrame> wheeled_rail(AppState& state, float height, int frames)
    {
        std::filesystem::path log = tmp.path() / "rail-wheel.jsonl";
        test_support::HeadlessGui gui { RAIL_TEST_W, height };
        test_support::HeadlessShell shell { RAIL_TEST_W, height };
        EXPECT_TRUE(ui::frame_log::open(log).has_value());
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(RAIL_TEST_W - 22, height / 3);
        for (int frame = 1; frame <= frames; ++frame) {
            io.MouseWheel = frame == 1 ? 0.0f : -1.0f;
            ImGui::NewFrame();
            ui::frame_log::begin_frame(static_cast<std::uint64_t>(frame), RAIL_TEST_W, height);
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(RAIL_TEST_W, height));
            ImGui::Begin("##rail", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            ui::FrameInput input;
            draw_workspace_rail(shell, input, { RAIL_TEST_W - 44, 0, RAIL_TEST_W, height }, state.palette, false, 0, state);
            ImGui::End();
            ImGui::Render();
            ui::frame_log::end_frame();
        }
        ui::frame_log::close();
        std::vector<RailFrame> out;
        std::ifstream in(log);
        auto rect = [](const nlohmann::json& r) { return ui::Rect { r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>() }; };
        for (std::string line; std::getline(in, line);) {
            nlohmann::json frame = nlohmann::json::parse(line);
            if (!frame.contains("items"))
                continue;
            RailFrame& f = out.emplace_back();
            for (const auto& item : frame["items"])
                f.items.push_back(rect(item["rect"]));
            for (const auto& text : frame.value("texts", nlohmann::json::array()))
                for (const auto& word : text["words"])
                    f.words.emplace_back(word["word"].get<std::string>(), rect(word["rect"]));
        }
        in.close();
        std::filesystem::remove(log);
        return out;
    }

    static constexpr float RAIL_TEST_W = 400, RAIL_TEST_H = 900;
};

bool holds(const ui::Rect& outer, const ui::Rect& inner)
{
    return inner.min_x >= outer.min_x - 0.5f && inner.max_x <= outer.max_x + 0.5f && inner.min_y >= outer.min_y - 0.5f && inner.max_y <= outer.max_y + 0.5f;
}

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

// A rail too short for the whole column keeps every control of the block format menu and the
// buttons after it: the wheel over the column scrolls each into the room between the top reserve
// and the lower group, and nothing of the column shows outside that room.
TEST_F(RailToolbarTest, AShortRailScrollsEveryFormatControlIntoView)
{
    AppState state;
    // Words drawn without ink are not logged.
    state.palette = ui::light_palette();
    state.store = std::move(store);
    state.views.workspace = workspace::new_workspace(*state.store);
    workspace::open_document_tab(*state.views.workspace, *state.store, file_id);
    workspace::refresh_after_project_change(*state.views.workspace, *state.store);
    ASSERT_TRUE(state.views.workspace->editor);
    // The least window's rail: buttons 26 high, the lower group 6 x 26 + 8 high.
    constexpr float HEIGHT = 520;
    const ui::Rect room { RAIL_TEST_W - 44, 34, RAIL_TEST_W, HEIGHT - (6 * 26 + 8) };
    auto frames = wheeled_rail(state, HEIGHT, 8);
    ASSERT_EQ(frames.size(), 8u);
    for (std::string_view control : { "¶", "H₁", "H₂", "B", "I", "U", "•", "1.", "❞", "Format", "⌘" }) {
        SCOPED_TRACE(std::string(control));
        bool shown = std::any_of(frames.begin(), frames.end(), [&](const RailFrame& f) {
            return std::any_of(f.words.begin(), f.words.end(), [&](const auto& w) { return w.first == control && holds(room, w.second); });
        });
        EXPECT_TRUE(shown);
    }
    auto top_of = [](const RailFrame& f, std::string_view word) {
        auto it = std::find_if(f.words.begin(), f.words.end(), [&](const auto& w) { return w.first == word; });
        return it == f.words.end() ? std::optional<float> {} : std::optional<float>(it->second.min_y);
    };
    // The first frame shows the column from its top; the wheel moved it up, to its end.
    ASSERT_TRUE(top_of(frames.front(), "¶"));
    EXPECT_FALSE(top_of(frames.front(), "⌘")) << "the column fits a short rail only scrolled";
    EXPECT_TRUE(top_of(frames.back(), "⌘"));
    // Nothing of the column lies over the top reserve or runs into the lower group.
    const float lower_group = HEIGHT - (6 * 26 + 8);
    for (const RailFrame& f : frames)
        for (const ui::Rect& item : f.items)
            if (item.min_y < lower_group) {
                EXPECT_GE(item.min_y, 34 - 0.5f);
                EXPECT_LE(item.max_y, lower_group + 0.5f);
            }
    store = std::move(*state.store);
}

#endif
