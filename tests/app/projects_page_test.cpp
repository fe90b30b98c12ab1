#include "../store/session_fixture.hpp"
#include "../support/headless_gui.hpp"

#include "app/app_state.hpp"
#include "app/projects_page.hpp"
#include "store/library_session.hpp"
#include "ui/frame_log.hpp"
#include "ui/label.hpp"
#include "ui/palette.hpp"
#include "ui/window_shell.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

using namespace mirefold;
using namespace mirefold::app;

#if MIREFOLD_FRAME_LOG_BUILT

namespace {

class ProjectsPageTest : public test::SessionTest {
protected:
    // The texts of one frame of the projects page in the central area, as the frame log records them.
    nlohmann::json page_texts(AppState& state, test_support::HeadlessShell& shell)
    {
        std::filesystem::path log = tmp.path() / "page-frames.jsonl";
        EXPECT_TRUE(ui::frame_log::open(log).has_value());
        // The page's areas take their sizes in the first frame; the second shows it as it stays.
        for (std::uint64_t frame = 1; frame <= 2; ++frame) {
            ImGui::NewFrame();
            ui::frame_log::begin_frame(frame, PAGE_W, PAGE_H);
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(PAGE_W, PAGE_H));
            ImGui::Begin("##page", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            ui::FrameInput input;
            draw_projects_page(state, shell, input, 640, ProjectsPageIn::CentralArea);
            ImGui::End();
            ImGui::Render();
            ui::frame_log::end_frame();
        }
        ui::frame_log::close();
        std::ifstream in(log);
        std::string line, last;
        while (std::getline(in, line))
            last = line;
        line = last;
        in.close();
        std::filesystem::remove(log);
        return nlohmann::json::parse(line)["texts"];
    }

    static constexpr float PAGE_W = 900, PAGE_H = 900;
};

}

// The caption over the page's title is the proportional face at 10 points with its letters spaced
// 2 points apart.
TEST_F(ProjectsPageTest, TheCaptionIsSpacedOutSmallProportionalCapitals)
{
    test_support::HeadlessGui gui { PAGE_W, PAGE_H };
    test_support::HeadlessShell shell { PAGE_W, PAGE_H };
    AppState state;
    state.data_dir = tmp.path();
    state.store = std::move(store);
    state.palette = ui::light_palette();
    nlohmann::json texts = page_texts(state, shell);
    const nlohmann::json* caption = nullptr;
    for (const auto& text : texts)
        if (text["text"] == "YOUR SPACE TO CREATE")
            caption = &text;
    ASSERT_TRUE(caption) << texts.dump();
    ui::Galley plain = ui::label_galley(shell, "YOUR", ui::FACE_CAPTION, 0xffffffff);
    ASSERT_FALSE(plain.glyphs.empty());
    EXPECT_EQ((*caption)["faces"], nlohmann::json::array({ std::string(shell.fonts().face_name(plain.glyphs.front().face)) }));
    const auto& word = (*caption)["words"][0];
    ASSERT_EQ(word["word"], "YOUR");
    const auto& r = word["rect"];
    EXPECT_NEAR(r[2].get<float>() - r[0].get<float>(), plain.width + 4 * 2, 0.01f) << "each of the four letters takes 2 points more";
}

// A long name is cut with "…" inside its row's column and stops short of the Open button.
TEST_F(ProjectsPageTest, ALongProjectNameEndsWithAnEllipsisBeforeTheOpenButton)
{
    std::string name;
    while (name.size() < 200)
        name += "The harbour lights ";
    name.resize(200);
    ASSERT_TRUE(store::create_and_open_project(store, name));
    test_support::HeadlessGui gui { PAGE_W, PAGE_H };
    test_support::HeadlessShell shell { PAGE_W, PAGE_H };
    AppState state;
    state.data_dir = tmp.path();
    state.store = std::move(store);
    state.palette = ui::light_palette();
    nlohmann::json texts = page_texts(state, shell);
    const nlohmann::json* shown = nullptr;
    std::vector<float> open_lefts;
    for (const auto& text : texts) {
        std::string t = text["text"];
        if (t.starts_with("The harbour"))
            shown = &text;
        if (t == "Open")
            open_lefts.push_back(text["rect"][0].get<float>());
    }
    ASSERT_TRUE(shown) << texts.dump();
    ASSERT_EQ(open_lefts.size(), 2u) << "one Open button per row";
    std::string t = (*shown)["text"];
    EXPECT_TRUE(t.ends_with("\u2026")) << t;
    // The button's label stands 14 points inside its frame.
    EXPECT_LT((*shown)["rect"][2].get<float>(), open_lefts.front() - 14) << t;
}

#endif
