#include "boards/draw_common.hpp"

#include "ui/window_shell.hpp"

#include <cmath>

namespace mirefold::boards {

ui::Color32 faded(ui::Color32 color, float opacity)
{
    auto channel = [&](int shift) {
        return static_cast<std::uint8_t>(std::lround(static_cast<float>((color >> shift) & 0xff) * opacity));
    };
    return ui::rgba(channel(0), channel(8), channel(16), channel(24));
}

void repaint_for_popups(ui::Shell& shell)
{
    if (ImGui::IsMouseReleased(ImGuiMouseButton_Right) || ImGui::IsMouseClicked(ImGuiMouseButton_Right))
        shell.request_repaint();
}

}
