#include "support/headless_gui.hpp"
#include "ui/controls.hpp"
#include "ui/palette.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

using namespace mirefold;

namespace {

// One frame of a settings row in a 500-point column; returns whether it reported a flip.
struct ToggleRow {
    mirefold::test_support::HeadlessGui gui { 600, 300 };
    mirefold::test_support::HeadlessShell shell { 600, 300 };
    ui::Palette palette = ui::light_palette();
    bool flag = false;
    int flips = 0;
    // The row's rectangle, from its title's top left to the switch's right end.
    ImVec2 min, max;

    void frame()
    {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(516, 300));
        ImGui::Begin("##row", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        ImGui::Dummy(ImVec2(0, 0));
        float top = ImGui::GetCursorScreenPos().y + 7;
        if (ui::settings_toggle_row(shell, palette, flag, "Smart typography", "Curly quotes and dashes as you type"))
            ++flips;
        min = ImVec2(ImGui::GetWindowContentRegionMin().x, top);
        max = ImVec2(ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x, top + 37);
        ImGui::End();
        ImGui::Render();
    }
};

}

// The row's title and description are its switch's label: a click on either flips the setting,
// as a click on the switch does, once per click.
TEST(SettingsToggleRow, ItsTextFlipsTheSwitchAsTheSwitchDoes)
{
    // Across from the row's left edge and down from its top.
    struct Case {
        const char* name;
        float dx, dy;
        bool from_right;
    } cases[] = {
        { "the title", 30, 10, false },
        { "the description", 60, 29, false },
        { "the switch", 18, 10, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToggleRow row;
        row.frame();
        float x = c.from_right ? row.max.x - c.dx : row.min.x + c.dx, y = row.min.y + c.dy;
        mirefold::test_support::click_at(x, y, [&] { row.frame(); });
        EXPECT_TRUE(row.flag);
        EXPECT_EQ(row.flips, 1);
        mirefold::test_support::click_at(x, y, [&] { row.frame(); });
        EXPECT_FALSE(row.flag);
        EXPECT_EQ(row.flips, 2);
    }
}
