#include "../support/draw_colours.hpp"
#include "../support/headless_gui.hpp"
#include "../support/logged_items.hpp"
#include "boards_fixture.hpp"

#include "boards/draw_parts.hpp"
#include "ui/frame_log.hpp"
#include "ui/palette.hpp"
#include "ui/widgets.hpp"

#include <algorithm>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

using namespace mirefold;
using namespace mirefold::boards;

namespace {

constexpr float WINDOW_W = 1000, WINDOW_H = 800;

using test_support::colour_box;

class BoardDrawing : public test::BoardsSession {
protected:
    // One frame of `draw` in a window over the whole area, recorded in a frame log whose path it
    // returns once closed.
    std::filesystem::path logged_frame(const std::string& name, const std::function<void(ui::Shell&)>& draw)
    {
        std::filesystem::path log = tmp.path() / (name + ".jsonl");
        test_support::HeadlessGui gui { WINDOW_W, WINDOW_H };
        test_support::HeadlessShell shell { WINDOW_W, WINDOW_H };
        EXPECT_TRUE(ui::frame_log::open(log).has_value());
        ImGui::NewFrame();
        ui::frame_log::begin_frame(1, WINDOW_W, WINDOW_H);
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(WINDOW_W, WINDOW_H));
        ImGui::Begin(("##" + name).c_str(), nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        draw(shell);
        ImGui::End();
        ImGui::Render();
        ui::frame_log::end_frame();
        ui::frame_log::close();
        return log;
    }
};

}

// The popover floats over the canvas on the one shadow of floating surfaces: 16 down, blurred 50,
// in the theme's shadow colour, under the popover's own fill.
TEST_F(BoardDrawing, ThePopoverLiesOverTheFloatingShadow)
{
    std::string board_id = add_board("Plot");
    std::string card_id = add_card(board_id, "Harbour", 40, 40);
    for (const ui::Palette& palette : { ui::light_palette(), ui::dark_palette() }) {
        SCOPED_TRACE(palette.dark ? "dark" : "light");
        for (bool card_menu : { true, false }) {
            SCOPED_TRACE(card_menu ? "card menu" : "background menu");
            test_support::HeadlessGui gui { WINDOW_W, WINDOW_H };
            test_support::HeadlessShell shell { WINDOW_W, WINDOW_H };
            if (card_menu)
                state.popover = CardMenu { card_id, { 300, 200 } };
            else
                state.popover = BackgroundMenu { { 300, 200 }, { 0, 0 } };
            std::optional<ui::Rect> blur;
            ImVec2 pos, size;
            // The popover takes its size in its first frames; the third shows it as it stays.
            for (int frame = 0; frame < 3; ++frame) {
                ImGui::NewFrame();
                (void)draw_board_popover(state, shell, board(board_id), palette, queue);
                ImGuiWindow* window = ImGui::FindWindowByName("board-popover");
                ASSERT_TRUE(window);
                pos = window->Pos;
                size = window->Size;
                ImGui::Render();
                ui::Color32 shadow = palette.dark ? ui::rgba(0, 0, 0, 51) : ui::rgba(3, 4, 5, 18);
                blur = colour_box(*ImGui::GetDrawData(), ui::scale_color(shadow, 0.2f));
            }
            queue.clear();
            EXPECT_EQ(pos.x, 300);
            EXPECT_EQ(pos.y, 200);
            ASSERT_TRUE(blur);
            // The blur is layered: the outermost layer reaches 25 points beyond the moved rectangle.
            EXPECT_NEAR(blur->min_x, pos.x - 25, 1);
            EXPECT_NEAR(blur->max_x, pos.x + size.x + 25, 1);
            EXPECT_NEAR(blur->min_y, pos.y + 16 - 25, 1);
            EXPECT_NEAR(blur->max_y, pos.y + size.y + 16 + 25, 1);
        }
    }
}

#if MIREFOLD_FRAME_LOG_BUILT

// The content field of a card in edit mode sets its rows 19.2 points apart at zoom 1, scaled with
// the zoom, as the card's drawn content does.
TEST_F(BoardDrawing, TheContentFieldsRowsAreNineteenPointTwoTimesTheZoom)
{
    std::string board_id = add_board("Plot");
    std::string card_id = add_card(board_id, "Harbour", 0, 0);
    core::UpdateCard content;
    content.card_id = card_id;
    content.content = "mist\nrain";
    ASSERT_TRUE(store::apply_project_command(store, content));
    for (float zoom : { 1.0f, 1.5f }) {
        SCOPED_TRACE(zoom);
        std::filesystem::path log = logged_frame("card-fields", [&](ui::Shell& shell) {
            card_fields(state, shell, card(board_id, card_id), { 100, 100, 100 + 300 * zoom, 100 + 240 * zoom }, zoom, ui::light_palette(),
                queue);
        });
        std::ifstream in(log);
        std::string line;
        std::getline(in, line);
        in.close();
        std::filesystem::remove(log);
        std::optional<float> mist_top, rain_top;
        const nlohmann::json frame_line = nlohmann::json::parse(line);
        for (const auto& text : frame_line["texts"])
            for (const auto& word : text["words"]) {
                const auto& r = word["rect"];
                if (word["word"] == "mist" || word["word"] == "rain") {
                    EXPECT_NEAR(r[3].get<float>() - r[1].get<float>(), 19.2f * zoom, 0.01f) << word.dump();
                    (word["word"] == "mist" ? mist_top : rain_top) = r[1].get<float>();
                }
            }
        ASSERT_TRUE(mist_top && rain_top) << line;
        EXPECT_NEAR(*rain_top - *mist_top, 19.2f * zoom, 0.01f);
        // Text starts at the field's top-left, 60 points (times the zoom) below the content origin.
        EXPECT_NEAR(*mist_top, 100 + 15 * zoom + 60 * zoom + 2, 0.01f);
    }
}

// The toolbar's icon buttons are 28 x 28, as high as its zoom label and connections button, whose
// areas are 36 and 40 wide.
TEST_F(BoardDrawing, TheToolbarsIconButtonsAreTwentyEightSquare)
{
    std::string board_id = add_board("Plot");
    BoardView view = board_view(state, board_id);
    CardRequests requests;
    std::filesystem::path log = logged_frame("toolbar", [&](ui::Shell& shell) {
        draw_board_toolbar(state, shell, ui::light_palette(), board(board_id), { 0, 0, WINDOW_W - 40, 48 }, { WINDOW_W, WINDOW_H - 48 },
            view, view, queue, requests);
    });
    std::vector<std::pair<float, float>> sizes;
    for (const ui::Rect& r : test_support::logged_item_rects(log))
        sizes.emplace_back(r.max_x - r.min_x, r.max_y - r.min_y);
    // Pan, snap, fit, zoom in, zoom out, delete, paste, copy and select all.
    EXPECT_EQ(std::ranges::count(sizes, std::pair(28.0f, 28.0f)), 9);
    EXPECT_EQ(std::ranges::count(sizes, std::pair(36.0f, 28.0f)), 1);
    EXPECT_EQ(std::ranges::count(sizes, std::pair(40.0f, 28.0f)), 1);
}

#endif
