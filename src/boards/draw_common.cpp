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

void floating_shadow(ImDrawList& list, ui::Rect rect, float rounding, bool dark)
{
    // The blur is drawn as a few widening layers whose alphas add up to the shadow's colour.
    ui::Color32 color = dark ? ui::rgba(0, 0, 0, 51) : ui::rgba(3, 4, 5, 18);
    constexpr int LAYERS = 5;
    for (int i = LAYERS; i >= 1; --i) {
        float grow = 50.0f * static_cast<float>(i) / LAYERS / 2;
        list.AddRectFilled(vec(rect.min_x - grow, rect.min_y + 16 - grow), vec(rect.max_x + grow, rect.max_y + 16 + grow),
            faded(color, 1.0f / LAYERS), rounding + grow);
    }
}

void repaint_for_popups(ui::Shell& shell)
{
    if (ImGui::IsMouseReleased(ImGuiMouseButton_Right) || ImGui::IsMouseClicked(ImGuiMouseButton_Right))
        shell.request_repaint();
}

}
