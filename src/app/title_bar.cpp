/*
 * Draws the bar anew each frame, placing the wordmark and switch from the left edge and the window
 * buttons and Settings from the right. The widgets record their rectangles in the shared drag
 * areas as they are drawn, and the space they leave is queued last as the part that moves the
 * window. A widget added to the bar therefore has to be recorded before that step.
 */
#include "app/title_bar.hpp"

#include "ui/controls.hpp"

#include "app/chrome_text.hpp"
#include "app/frame.hpp"
#include "ui/font_families.hpp"
#include "ui/gui_scope.hpp"
#include "ui/icons.hpp"

#include "ui/widgets.hpp"

#include <algorithm>
#include <imgui.h>

namespace mirefold::app {

namespace {

using Role = ui::PaletteRole;

std::string open_project_name(const AppState& state)
{
    return has_open_project(state) ? state.store->project->project_name : std::string();
}

// Centred on the bar whatever the controls either side take: in a narrow window it lies under the
// wordmark, the switch or the settings button, which are painted over it.
void paint_centred_title(AppState& state, ui::Shell& shell, ui::Rect rect)
{
    std::string shown = title_bar_name(open_project_name(state));
    if (shown.empty())
        return;
    auto galley = text_galley(shell, shown, ui::FACE_LABEL, state.palette[Role::Muted]);
    if (galley.rows.empty())
        return;
    // Halving the sum of the edges less the text's size centres it: in a bar from 0 to 1000, a
    // text 200 wide starts at 400.
    float x = (rect.min_x + rect.max_x - galley.width) / 2, y = (rect.min_y + rect.max_y - galley.height) / 2;
    paint_galley(shell, galley, x, y);
}

}

// The 45 is 35 before the label (10 of padding, an 18 wide icon, a gap of 7) and 10 after it, so
// it must change together with the offsets used when painting. The colour is 0 because the text is
// only measured.
float settings_text_button_width(ui::Shell& shell)
{
    return text_galley(shell, "Settings", ui::FACE_LABEL, 0).width + 45;
}

void settings_text_button(AppState& state, ui::Shell& shell, DragAreas& drag, float x, float centre_y)
{
    const Palette& p = state.palette;
    float width = settings_text_button_width(shell);
    ImVec2 pos(x, centre_y - 15);
    ImGui::SetCursorScreenPos(pos);
    // The invisible button comes before the painting because its hover state decides the colours.
    bool clicked = ImGui::InvisibleButton("##settings", ImVec2(width, 30));
    bool hovered = ImGui::IsItemHovered();
    // Recorded so that pressing here clicks the button instead of dragging the window.
    drag.widgets.push_back({ pos.x, pos.y, pos.x + width, pos.y + 30 });
    ui::Color32 color = hovered ? p[Role::Text] : p[Role::Muted];
    ImDrawList& list = *ImGui::GetWindowDrawList();
    if (hovered)
        list.AddRectFilled(pos, ImVec2(pos.x + width, pos.y + 30), p[Role::Subtle], 6);
    ui::paint_icon(shell, "settings", { pos.x + 10, centre_y - 9, pos.x + 28, centre_y + 9 }, color);
    auto label = text_galley(shell, "Settings", ui::FACE_LABEL, color);
    paint_galley(shell, label, pos.x + 35, centre_y - label.height / 2);
    if (clicked)
        open_settings_dialog(state);
}

void draw_title_bar(AppState& state, ui::Shell& shell, DragAreas& drag, ui::Rect panel, ui::Rect rect)
{
    const Palette& p = state.palette;
    window_drag_area(drag, shell, panel);
    paint_centred_title(state, shell, rect);
    float centre_y = (rect.min_y + rect.max_y) / 2;
    ImGui::SetCursorScreenPos(ImVec2(rect.min_x, centre_y - 14));
    ui::Rect mark = draw_wordmark(shell, p, 20);
    if (has_open_project(state)) {
        ImGui::SetCursorScreenPos(ImVec2(mark.max_x + 14, centre_y - 15));
        space_switch_buttons(state, shell, drag, 12);
    }
    float buttons_left = draw_window_controls(shell, p, drag, rect.max_x, rect.min_y, TITLE_BAR_HEIGHT);
    // Worked out from the right: with the window buttons starting at 900 and a width of 100,
    // Settings starts at 782.
    float settings_left = buttons_left - 18 - settings_text_button_width(shell);
    settings_text_button(state, shell, drag, settings_left, centre_y);
    // Every widget of the bar is known now: what is left of the bar moves the window.
    ui::queue_drag_pieces(uncovered_drag_areas(drag));
    ImDrawList& list = *ImGui::GetWindowDrawList();
    // The line spans the whole panel, beyond the inner rectangle, so clipping is widened for it
    // and restored straight after.
    list.PushClipRectFullScreen();
    list.AddLine(ImVec2(panel.min_x, panel.max_y - 0.5f), ImVec2(panel.max_x, panel.max_y - 0.5f), p[Role::Border]);
    list.PopClipRect();
}

}
