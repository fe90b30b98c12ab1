#include "../store/session_fixture.hpp"
#include "../support/draw_colours.hpp"
#include "../support/headless_gui.hpp"

#include "app/app_state.hpp"
#include "app/dialog.hpp"
#include "ui/palette.hpp"
#include "ui/widgets.hpp"
#include "workspace/workspace.hpp"

#include "../support/logged_items.hpp"
#include "store/recovery_copy.hpp"
#include "ui/frame_log.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <imgui_internal.h>

using namespace mirefold;
using namespace mirefold::app;

namespace {

class DialogLook : public test::SessionTest { };

}

// Every kind of dialog floats on the window shadow (16 down, blurred 50) in the theme's shadow
// colour, under its own fill.
TEST_F(DialogLook, EveryDialogFloatsOnTheWindowShadow)
{
    constexpr float W = 1320, H = 860;
    AppState state;
    state.data_dir = tmp.path();
    state.store = std::move(store);
    state.views.workspace = workspace::new_workspace(*state.store);
    struct Case {
        const char* name;
        AppDialog dialog;
    } cases[] = {
        { "unsaved close", dialog::UnsavedClose {} },
        { "projects page", dialog::ProjectsPage {} },
        { "settings page", dialog::SettingsPage {} },
    };
    for (const ui::Palette& palette : { ui::light_palette(), ui::dark_palette() }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (palette.dark ? ", dark" : ", light"));
            state.palette = palette;
            test_support::HeadlessGui gui { W, H, &test_support::interface_font_atlas() };
            test_support::HeadlessShell shell { W, H };
            ImVec2 pos, size;
            // The dialog sizes itself to its content in its first frames.
            for (int frame = 0; frame < 3; ++frame) {
                state.dialog = c.dialog;
                ImGui::NewFrame();
                ui::FrameInput input;
                show_dialog(state, shell, input);
                ImGuiWindow* window = ImGui::FindWindowByName("##app-dialog");
                ASSERT_TRUE(window);
                pos = window->Pos;
                size = window->Size;
                ImGui::Render();
                shell.count_frame();
            }
            test_support::expect_floating_shadow(test_support::shadow_box(*ImGui::GetDrawData(), palette.dark),
                { pos.x, pos.y, pos.x + size.x, pos.y + size.y });
        }
    }
}

// The delete dialogs' confirming buttons carry their words in the danger colour on the bordered
// surface button, not on a red fill: the red ink is no taller than a line of text.
TEST_F(DialogLook, DeleteButtonsAreRedWordsOnABorderedButton)
{
    constexpr float W = 1320, H = 860;
    AppState state;
    state.data_dir = tmp.path();
    state.store = std::move(store);
    state.views.workspace = workspace::new_workspace(*state.store);
    store::RecoveryCopy copy;
    copy.id = "copy-1";
    copy.name = "Marsh Book";
    copy.reason = "Kept before a revision";
    copy.created = "2025-02-03T14:07:00.000Z";
    struct Case {
        const char* name;
        AppDialog dialog;
    } cases[] = {
        { "manuscript item", dialog::DeleteManuscriptItem {} },
        { "recovery copy", dialog::DeleteRecoveryCopy { copy } },
    };
    for (const ui::Palette& palette : { ui::light_palette(), ui::dark_palette() }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (palette.dark ? ", dark" : ", light"));
            state.palette = palette;
            test_support::HeadlessGui gui { W, H, &test_support::interface_font_atlas() };
            test_support::HeadlessShell shell { W, H };
            for (int frame = 0; frame < 3; ++frame) {
                state.dialog = c.dialog;
                ImGui::NewFrame();
                ui::FrameInput input;
                show_dialog(state, shell, input);
                ImGui::Render();
                shell.count_frame();
            }
            auto red = test_support::colour_box(*ImGui::GetDrawData(), palette[ui::PaletteRole::Danger]);
            ASSERT_TRUE(red) << "no words in the danger colour";
            EXPECT_LT(red->max_y - red->min_y, 20.0f) << "a red fill behind the words";
        }
    }
}

#if MIREFOLD_FRAME_LOG_BUILT

namespace {

// How much wider and how high than its words the interactive item is that holds the text, in the
// last frame of a closed log at `path`; nothing when the text or its item was not drawn.
std::optional<std::pair<float, float>> button_around(const std::filesystem::path& path, std::string_view text)
{
    nlohmann::json frame = test_support::last_logged_frame_with_texts(path);
    for (const auto& t : frame["texts"]) {
        if (t["text"] != text)
            continue;
        const auto& r = t["rect"];
        float cx = (r[0].get<float>() + r[2].get<float>()) / 2, cy = (r[1].get<float>() + r[3].get<float>()) / 2;
        // The smallest item under the words' middle: the button, not an area around it.
        std::optional<ui::Rect> around;
        for (const auto& item : frame["items"]) {
            const auto& b = item["rect"];
            ui::Rect rect { b[0].get<float>(), b[1].get<float>(), b[2].get<float>(), b[3].get<float>() };
            bool holds = rect.min_x <= cx && cx <= rect.max_x && rect.min_y <= cy && cy <= rect.max_y;
            auto area = [](const ui::Rect& q) { return (q.max_x - q.min_x) * (q.max_y - q.min_y); };
            if (holds && (!around || area(rect) < area(*around)))
                around = rect;
        }
        if (around)
            return std::pair { (around->max_x - around->min_x) - (r[2].get<float>() - r[0].get<float>()), around->max_y - around->min_y };
    }
    return std::nullopt;
}

}

// The settings window's Close and the item dialog's Cancel are the shared framed text button:
// 16 points of padding either side of the words, at least 44 and 40 high.
TEST_F(DialogLook, CloseAndCancelAreTheSharedTextButton)
{
    constexpr float W = 1320, H = 860;
    AppState state;
    state.data_dir = tmp.path();
    state.store = std::move(store);
    state.views.workspace = workspace::new_workspace(*state.store);
    state.palette = ui::light_palette();
    struct Case {
        const char* text;
        AppDialog dialog;
        float height;
    } cases[] = {
        { "Close", dialog::SettingsPage {}, 44 },
        { "Cancel", dialog::DeleteManuscriptItem {}, 40 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        test_support::HeadlessGui gui { W, H, &test_support::interface_font_atlas() };
        test_support::HeadlessShell shell { W, H };
        std::filesystem::path log = tmp.path() / "dialog.jsonl";
        ASSERT_TRUE(ui::frame_log::open(log).has_value());
        for (std::uint64_t frame = 1; frame <= 3; ++frame) {
            state.dialog = c.dialog;
            ImGui::NewFrame();
            ui::frame_log::begin_frame(frame, W, H);
            ui::FrameInput input;
            show_dialog(state, shell, input);
            ImGui::Render();
            ui::frame_log::end_frame();
            shell.count_frame();
        }
        ui::frame_log::close();
        auto button = button_around(log, c.text);
        ASSERT_TRUE(button) << "no button with its words";
        EXPECT_NEAR(button->first, 2 * 16, 1.0f);
        EXPECT_NEAR(button->second, c.height, 0.5f);
    }
}

#endif
