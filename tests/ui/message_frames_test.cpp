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
    return { test_support::colour_box(*ImGui::GetDrawData(), fill), test_support::shadow_box(*ImGui::GetDrawData(), palette.dark) };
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
        test_support::expect_floating_shadow(banner.blur, *banner.frame);

        Drawn toast = draw(palette, palette[ui::PaletteRole::Text],
            [&](ui::Shell& shell) { ui::show_notice_toast(shell, palette, "Copied", dismiss); });
        ASSERT_TRUE(toast.frame);
        EXPECT_FALSE(toast.blur) << "the toast is drawn without a shadow";
    }
}

// The toast's content is 520 points wide and the banner's 560, however short their text: the
// frames do not shrink to a short message, and a long one wraps within them.
TEST(MessageFrames, TheToastAndTheBannerKeepTheirWidthWhateverTheText)
{
    const ui::Palette palette = ui::light_palette();
    std::string long_text;
    while (long_text.size() < 300)
        long_text += "The harbour lights went out one by one. ";
    for (const std::string& text : { std::string("Copied"), std::string("The project could not be saved."), long_text }) {
        SCOPED_TRACE(text.size());
        bool dismiss = false;
        Drawn toast = draw(palette, palette[ui::PaletteRole::Text],
            [&](ui::Shell& shell) { ui::show_notice_toast(shell, palette, text, dismiss); });
        ASSERT_TRUE(toast.frame);
        // The fill's own colour stops half a point inside each edge, where its smoothing begins.
        EXPECT_NEAR(toast.frame->max_x - toast.frame->min_x, 14 + 520 + 14, 1.0f);
        std::vector<std::string> texts { text };
        Drawn banner = draw(palette, palette[ui::PaletteRole::Surface],
            [&](ui::Shell& shell) { ui::show_error_banner(shell, palette, texts, dismiss); });
        ASSERT_TRUE(banner.frame);
        EXPECT_NEAR(banner.frame->max_x - banner.frame->min_x, 12 + 560 + 12, 1.0f);
    }
}
