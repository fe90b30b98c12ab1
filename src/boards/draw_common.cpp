#include "boards/draw_common.hpp"

#include "ui/widgets.hpp"
#include "ui/window_shell.hpp"

namespace mirefold::boards {

ui::Color32 board_tool_tint(const ui::Palette& p, bool active, bool enabled)
{
    if (active)
        return p[Role::Accent];
    return enabled ? p[Role::Muted] : ui::scale_color(p[Role::Muted], ui::DISABLED_ACCENT_FACTOR);
}

bool board_tool_button(ui::Shell& shell, const ui::Palette& p, std::string_view icon, std::string_view hover_text, ui::Selected active, bool enabled)
{
    ui::EnabledArea area(enabled);
    // The button dims the icon of a disabled area itself, once, by the toolbar's own factor: the
    // tint handed to it is the enabled one.
    return ui::rounded_choice_button(shell, p, icon, hover_text, active, 28, 28, 15, board_tool_tint(p, active == ui::Selected::Yes, true),
               ui::DISABLED_ACCENT_FACTOR)
               .clicked
        && enabled;
}

void repaint_for_popups(ui::Shell& shell)
{
    if (ImGui::IsMouseReleased(ImGuiMouseButton_Right) || ImGui::IsMouseClicked(ImGuiMouseButton_Right))
        shell.request_repaint();
}

}
