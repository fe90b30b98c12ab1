#include "../support/headless_gui.hpp"
#include "../support/logged_items.hpp"
#include "boards_fixture.hpp"

#include "boards/draw.hpp"
#include "boards/draw_parts.hpp"
#include "ui/frame_log.hpp"
#include "ui/label.hpp"
#include "ui/palette.hpp"
#include "ui/widgets.hpp"

#include <algorithm>
#include <fstream>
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

// The bounding box of the vertices of one frame's draw data in exactly this colour.
std::optional<ui::Rect> colour_box(const ImDrawData& data, ui::Color32 color)
{
    constexpr float BIG = std::numeric_limits<float>::max();
    ui::Rect box { BIG, BIG, -BIG, -BIG };
    bool any = false;
    for (int l = 0; l < data.CmdListsCount; ++l)
        for (const ImDrawVert& v : data.CmdLists[l]->VtxBuffer) {
            if (v.col != color)
                continue;
            any = true;
            box = { std::min(box.min_x, v.pos.x), std::min(box.min_y, v.pos.y), std::max(box.max_x, v.pos.x), std::max(box.max_y, v.pos.y) };
        }
    if (!any)
        return std::nullopt;
    return box;
}

class BoardDrawing : public test::BoardsSession { };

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
        std::filesystem::path log = tmp.path() / "card-fields.jsonl";
        test_support::HeadlessGui gui { WINDOW_W, WINDOW_H };
        test_support::HeadlessShell shell { WINDOW_W, WINDOW_H };
        ASSERT_TRUE(ui::frame_log::open(log).has_value());
        ImGui::NewFrame();
        ui::frame_log::begin_frame(1, WINDOW_W, WINDOW_H);
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(WINDOW_W, WINDOW_H));
        ImGui::Begin("##canvas", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        card_fields(state, shell, card(board_id, card_id), { 100, 100, 100 + 300 * zoom, 100 + 240 * zoom }, zoom, ui::light_palette(), queue);
        ImGui::End();
        ImGui::Render();
        ui::frame_log::end_frame();
        ui::frame_log::close();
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

// The library's heading "Boards" is bold 12-point text with 0.2 points more after every letter.
TEST_F(BoardDrawing, TheLibraryHeadingIsSpacedTwoTenths)
{
    test_support::HeadlessGui gui { WINDOW_W, WINDOW_H };
    test_support::HeadlessShell shell { WINDOW_W, WINDOW_H };
    auto words = test_support::logged_frame_words(tmp.path() / "library.jsonl", WINDOW_W, WINDOW_H, 2, [&] {
        boards_library_rail(state, shell, { 0, 0, 240, WINDOW_H }, project(), ui::light_palette(), queue, ui::CollapseButton::Shown);
    });
    const test_support::LoggedWord* heading = test_support::find_word(words, "Boards", "Boards");
    ASSERT_NE(heading, nullptr);
    float plain = ui::label_galley(shell, "Boards", ui::FACE_LABEL_BOLD, 0xffffffff).width;
    EXPECT_NEAR(heading->rect.max_x - heading->rect.min_x, plain + 6 * 0.2f, 0.1f) << "the log keeps tenths";
}

#endif
