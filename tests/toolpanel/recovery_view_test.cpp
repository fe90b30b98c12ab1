/*
 * Draws the recovery page of the tools panel without a real window, records it in the frame log,
 * and measures the buttons of one copy's card from that log. The test finds each label among the
 * logged texts, takes the smallest logged item around it as its button, and compares the
 * rectangles with the card and with each other. It exists only in builds where
 * MIREFOLD_FRAME_LOG_BUILT is set, since the log is its only source of positions.
 */
#include "panel_fixture.hpp"

#include "../support/headless_gui.hpp"
#include "../support/logged_items.hpp"

#include "store/recovery_copy.hpp"
#include "toolpanel/tools_panel.hpp"
#include "ui/palette.hpp"
#include "ui/panels.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>
#include <vector>

using namespace mirefold;
using namespace mirefold::toolpanel;

#if MIREFOLD_FRAME_LOG_BUILT

namespace {

// Adds nothing to the session; TEST_F takes the suite's name from the fixture class.
class RecoveryCard : public test::PanelSession { };

}

// At the panel's only width, a copy's three buttons stand inside its card, side by side without
// overlapping, so the card keeps its right border inside the panel.
TEST_F(RecoveryCard, TheThreeButtonsFitInsideTheCard)
{
    // Nothing here scrolls, so the height has to be enough for the page down to the card's
    // buttons.
    constexpr float W = 1200, H = 4000;
    test_support::HeadlessGui gui { W, H };
    test_support::HeadlessShell shell { W, H };
    // The window's own spacing and padding, which compact buttons take.
    ImGui::GetStyle().ItemSpacing = ImVec2(8, 6);
    ImGui::GetStyle().FramePadding = ImVec2(10, 6);
    ImGui::GetStyle().ItemInnerSpacing = ImVec2(6, 6);
    ui::Palette palette = ui::light_palette();
    store::RecoveryCopy copy;
    copy.id = "copy-1";
    copy.name = "Marsh Book";
    copy.reason = "Unresolved window conflict";
    copy.is_protected = true;
    copy.created = "2025-02-03T14:07:00.000Z";
    // The host is given a pointer to this vector, so it must live until the last frame is drawn.
    std::vector<store::RecoveryCopy> copies { copy };
    tool_tab = static_cast<int>(ToolTab::ExportAndRecovery);
    std::filesystem::path log = tmp.path() / "recovery-card.jsonl";
    ASSERT_TRUE(ui::frame_log::open(log).has_value());
    // ImGui sizes some things from what it measured in the frame before, so the first frame lets
    // the layout settle and the second is the one read back.
    for (std::uint64_t frame = 1; frame <= 2; ++frame) {
        ImGui::NewFrame();
        ui::frame_log::begin_frame(frame, W, H);
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(W, H));
        ImGui::Begin("##panel", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground);
        ui::PanelLayout layout({ 0, 0, W, H });
        ToolHost h = host();
        h.recovery_copies = &copies;
        show_project_tools(shell, layout, h, palette, 0);
        ImGui::End();
        ImGui::Render();
        ui::frame_log::end_frame();
    }
    // The log is closed before it is read, so that the last frame is complete in the file.
    ui::frame_log::close();
    nlohmann::json frame = test_support::last_logged_frame_with_texts(log);
    // The card is the page's width, the panel less 20 points either side; its content keeps 11
    // points (margin and border) inside it.
    const float card_right = W - 20, inner_right = card_right - 11;
    std::vector<ui::Rect> buttons;
    for (std::string_view words : { "Save copy", "Restore as new project", "Review deletion" }) {
        SCOPED_TRACE(words);
        std::optional<ui::Rect> text;
        for (const auto& t : frame["texts"])
            if (t["text"] == words) {
                const auto& r = t["rect"];
                text = ui::Rect { r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>() };
            }
        ASSERT_TRUE(text) << frame["texts"].dump();
        // The centre of the label is used because the words need not fill their button.
        float cx = (text->min_x + text->max_x) / 2, cy = (text->min_y + text->max_y) / 2;
        std::optional<ui::Rect> around;
        auto area = [](const ui::Rect& q) { return (q.max_x - q.min_x) * (q.max_y - q.min_y); };
        for (const auto& item : frame["items"]) {
            const auto& b = item["rect"];
            ui::Rect rect { b[0].get<float>(), b[1].get<float>(), b[2].get<float>(), b[3].get<float>() };
            // Several items can lie under the same point, so the smallest wins: a button of 100 by
            // 28 has an area of 2,800, while the whole panel has 4,800,000.
            if (rect.min_x <= cx && cx <= rect.max_x && rect.min_y <= cy && cy <= rect.max_y && (!around || area(rect) < area(*around)))
                around = rect;
        }
        ASSERT_TRUE(around) << "no button under the words";
        // The card ends at 1200 - 20 = 1180 and its content at 1180 - 11 = 1169, so a right edge
        // up to 1169.01 passes. The hundredth allows for float rounding.
        EXPECT_LE(around->max_x, inner_right + 0.01f) << "past the card's inner width";
        EXPECT_GE(around->max_y - around->min_y, 28.0f - 0.01f) << "compact buttons are at least 28 high";
        buttons.push_back(*around);
    }
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_NEAR(buttons[0].min_y, buttons[2].min_y, 0.01f) << "one row";
    // Equal edges pass: buttons may touch but not overlap.
    EXPECT_LE(buttons[0].max_x, buttons[1].min_x);
    EXPECT_LE(buttons[1].max_x, buttons[2].min_x);
}

#endif
