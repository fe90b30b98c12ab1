#include "../store/session_fixture.hpp"
#include "../support/draw_colours.hpp"
#include "../support/headless_gui.hpp"

#include "app/app_state.hpp"
#include "app/dialog.hpp"
#include "ui/palette.hpp"
#include "ui/widgets.hpp"
#include "workspace/workspace.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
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
