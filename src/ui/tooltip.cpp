#include "ui/tooltip.hpp"

#include "ui/label.hpp"
#include "ui/window_shell.hpp"

#include <algorithm>
#include <cmath>
#include <imgui.h>
#include <imgui_internal.h>

namespace mirefold::ui {

namespace {

int g_tooltip_columns = 0;

// The start of a span of `length` on one axis: after the control when it fits before `limit`,
// else before it when that fits, else on whichever side has more room, kept inside [0, limit].
float across(float control_min, float control_max, float length, float limit)
{
    float after = control_max + TOOLTIP_GAP, before = control_min - TOOLTIP_GAP - length;
    if (after + length <= limit)
        return after;
    if (before >= 0)
        return before;
    float room_after = limit - control_max, room_before = control_min;
    return std::clamp(room_after >= room_before ? after : before, 0.0f, std::max(limit - length, 0.0f));
}

// Centred on the control along the side it leaves, moved in to stay inside [0, limit].
float along(float control_min, float control_max, float length, float limit)
{
    float centred = (control_min + control_max - length) / 2;
    return std::clamp(centred, 0.0f, std::max(limit - length, 0.0f));
}

}

Rect tooltip_rect(Rect control, float width, float height, float window_width, float window_height, TooltipSide side)
{
    float x = 0, y = 0;
    if (side == TooltipSide::Below) {
        x = along(control.min_x, control.max_x, width, window_width);
        y = across(control.min_y, control.max_y, height, window_height);
    } else {
        x = across(control.min_x, control.max_x, width, window_width);
        y = along(control.min_y, control.max_y, height, window_height);
    }
    // On whole points, as the GUI library puts its windows.
    x = std::floor(x);
    y = std::floor(y);
    return { x, y, x + width, y + height };
}

void tooltip(Shell& shell, Rect control, std::string_view text)
{
    tooltip(shell, control, text, g_tooltip_columns > 0 ? TooltipSide::Beside : TooltipSide::Below);
}

void tooltip(Shell& shell, Rect control, std::string_view text, TooltipSide side)
{
    if (text.empty())
        return;
    // Hover texts name a writer's titles ("Close {title}"), so they are laid out by the text engine
    // with its fallback faces, in the face and colour the GUI library would draw them in.
    Galley galley = label_galley(shell, text, current_gui_face(), ImGui::GetColorU32(ImGuiCol_Text));
    // Whole points, rounded up as the library rounds its text sizes, so the tooltip window sizes
    // itself to just the rectangle placed.
    ImVec2 size(std::floor(galley.width + 0.95f), std::floor(std::max(galley.height, ImGui::GetTextLineHeight()) + 0.95f));
    ImVec2 padding = ImGui::GetStyle().WindowPadding;
    Rect placed = tooltip_rect(control, size.x + 2 * padding.x, size.y + 2 * padding.y, shell.inner_width(), shell.inner_height(), side);
    ImGui::SetNextWindowPos(ImVec2(placed.min_x, placed.min_y));
    // As SetTooltip does: a later tooltip of the frame replaces an earlier one.
    ImGui::BeginTooltipEx(ImGuiWindowFlags_None, ImGuiTooltipFlags_OverridePreviousTooltip);
    ImVec2 pos = ImGui::GetCursorScreenPos();
    paint_galley(shell, galley, pos.x, pos.y + std::round((size.y - galley.height) / 2));
    ImGui::Dummy(size);
    ImGui::EndTooltip();
}

TooltipColumn::TooltipColumn()
{
    ++g_tooltip_columns;
}

TooltipColumn::~TooltipColumn()
{
    --g_tooltip_columns;
}

}
