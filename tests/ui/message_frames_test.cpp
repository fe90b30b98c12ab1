#include "../support/draw_colours.hpp"
#include "../support/headless_gui.hpp"

#include "ui/message_frames.hpp"
#include "ui/palette.hpp"
#include "ui/widgets.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <vector>

using namespace mirefold;

namespace {

constexpr float W = 1000, H = 600;

struct Drawn {
    std::optional<ui::Rect> frame;
    std::optional<ui::Rect> blur;
};

// A message in its own area; where its fill and the outer layer of a floating
// shadow landed.
template<class Show>
Drawn draw(const ui::Palette& palette, ui::Color32 fill, Show&& show)
{
    test_support::HeadlessGui gui { W, H };
    test_support::HeadlessShell shell { W, H };
    // An area that sizes itself to its content is shown from its second frame on.
    for (int frame = 0; frame < 3; ++frame) {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(200, 108));
        ImGui::Begin("##message", nullptr,
            ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_AlwaysAutoResize);
        show(shell);
        ImGui::End();
        ImGui::Render();
    }
    ui::Color32 shadow = palette.dark ? ui::rgba(0, 0, 0, 51) : ui::rgba(3, 4, 5, 18);
    return { test_support::colour_box(*ImGui::GetDrawData(), fill),
        test_support::colour_box(*ImGui::GetDrawData(), ui::scale_color(shadow, 0.2f)) };
}

}

// The error banner floats on the popup shadow (16 down, blurred 50) under its own fill; the
// notice toast has none.
TEST(MessageFrames, TheErrorBannerFloatsOnTheShadowAndTheToastDoesNot)
{
    for (const ui::Palette& palette : { ui::light_palette(), ui::dark_palette() }) {
        SCOPED_TRACE(palette.dark ? "dark" : "light");
        std::vector<std::string> texts { "The project could not be saved." };
        bool dismiss = false;
        Drawn banner = draw(palette, palette[ui::PaletteRole::Surface],
            [&](ui::Shell& shell) { ui::show_error_banner(shell, palette, texts, dismiss); });
        ASSERT_TRUE(banner.frame);
        ASSERT_TRUE(banner.blur) << "the banner has no shadow";
        // The outermost of the blur's layers reaches 25 points beyond the moved frame.
        EXPECT_NEAR(banner.blur->min_x, banner.frame->min_x - 25, 1);
        EXPECT_NEAR(banner.blur->max_x, banner.frame->max_x + 25, 1);
        EXPECT_NEAR(banner.blur->min_y, banner.frame->min_y + 16 - 25, 1);
        EXPECT_NEAR(banner.blur->max_y, banner.frame->max_y + 16 + 25, 1);

        Drawn toast = draw(palette, palette[ui::PaletteRole::Text],
            [&](ui::Shell& shell) { ui::show_notice_toast(shell, palette, "Copied", dismiss); });
        ASSERT_TRUE(toast.frame);
        EXPECT_FALSE(toast.blur) << "the toast is drawn without a shadow";
    }
}
