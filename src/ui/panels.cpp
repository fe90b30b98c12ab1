/*
 * Cuts a window rectangle into side panels and a central rest, and opens each as a borderless
 * ImGui window. PanelLayout works out a rectangle and narrows what is left; PanelArea begins
 * window, group and clip in its constructor and closes them in its destructor, so content is drawn
 * between the two. Side panels have to be opened before the central area, which takes whatever is
 * left at that moment. Their own order matters too: a top panel opened before a left one spans the
 * full width.
 */
#include "ui/panels.hpp"

#include "ui/gui_scope.hpp"

#include <algorithm>
#include <imgui.h>
#include <imgui_internal.h>

namespace mirefold::ui {

namespace {

// The layout sets position and size itself, so nothing is saved to the settings file, and a click
// on one area must not raise it over the others.
constexpr ImGuiWindowFlags AREA_FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings
    | ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing;

// The sizes of resizable panels, kept by panel id in the GUI library's storage.
ImGuiID size_key(const PanelSpec& spec)
{
    return ImHashStr(("panel-size/" + spec.id).c_str());
}

float remembered_size(const PanelSpec& spec)
{
    float size = ImGui::GetStateStorage()->GetFloat(size_key(spec), spec.size);
    // std::clamp needs its upper bound not to be below the lower one; with min_size 200 and
    // max_size left at 0 the result is 200.
    return std::clamp(size, spec.min_size, std::max(spec.min_size, spec.max_size));
}

void resize_handle(const PanelSpec& spec, Rect rect)
{
    bool vertical_edge = spec.side == PanelSide::Left || spec.side == PanelSide::Right;
    float edge = spec.side == PanelSide::Left ? rect.max_x : spec.side == PanelSide::Right ? rect.min_x : spec.side == PanelSide::Top ? rect.max_y : rect.min_y;
    // A strip six points across, centred on the inner edge: a left panel ending at x = 240 gets
    // one from 237 to 243.
    ImVec2 min = vertical_edge ? ImVec2(edge - 3, rect.min_y) : ImVec2(rect.min_x, edge - 3);
    ImVec2 max = vertical_edge ? ImVec2(edge + 3, rect.max_y) : ImVec2(rect.max_x, edge + 3);
    ImGui::SetCursorScreenPos(min);
    ImGui::InvisibleButton(("##resize-" + spec.id).c_str(), ImVec2(max.x - min.x, max.y - min.y));
    // The active test keeps the resize cursor while a fast drag has the pointer outside the strip.
    if (ImGui::IsItemHovered() || ImGui::IsItemActive())
        ImGui::SetMouseCursor(vertical_edge ? ImGuiMouseCursor_ResizeEW : ImGuiMouseCursor_ResizeNS);
    if (ImGui::IsItemActive()) {
        ImVec2 delta = ImGui::GetIO().MouseDelta;
        float d = vertical_edge ? delta.x : delta.y;
        // These panels have their inner edge at the low coordinate, so growing is a move towards
        // smaller values: a delta of -5 becomes +5.
        if (spec.side == PanelSide::Right || spec.side == PanelSide::Bottom)
            d = -d;
        ImGui::GetStateStorage()->SetFloat(size_key(spec), std::clamp(remembered_size(spec) + d, spec.min_size, spec.max_size));
    }
}

// Content is clipped to the rectangle inside the margins.
void push_content_clip(Rect rect, Margin margin)
{
    // The last argument intersects this clip with the one already in force instead of replacing
    // it.
    ImGui::PushClipRect(ImVec2(rect.min_x + margin.left, rect.min_y + margin.top), ImVec2(rect.max_x - margin.right, rect.max_y - margin.bottom), true);
}

}

PanelArea::PanelArea(const std::string& id, Rect rect, Color32 fill, Margin margin)
    : m_rect(rect)
{
    open_window(id, fill);
    open_content(margin);
}

PanelArea::PanelArea(const PanelSpec& spec, Rect rect)
    : m_rect(rect)
{
    open_window(spec.id, spec.fill);
    // The handle lies on the panel's edge, outside the clipped content.
    if (spec.resizable)
        resize_handle(spec, rect);
    open_content(spec.margin);
}

void PanelArea::open_window(const std::string& id, Color32 fill)
{
    Rect rect = m_rect;
    ImGui::SetNextWindowPos(ImVec2(rect.min_x, rect.min_y));
    ImGui::SetNextWindowSize(ImVec2(std::max(0.0f, rect.max_x - rect.min_x), std::max(0.0f, rect.max_y - rect.min_y)));
    // The window takes its padding, border, rounding and fill as it begins; its content does not.
    StyleVars vars;
    vars.push(ImGuiStyleVar_WindowPadding, ImVec2(0, 0)).push(ImGuiStyleVar_WindowBorderSize, 0.0f).push(ImGuiStyleVar_WindowRounding, 0.0f);
    StyleColors colors;
    colors.push(ImGuiCol_WindowBg, fill);
    // End runs in the destructor whatever Begin answered, as the GUI library asks.
    (void)ImGui::Begin(id.c_str(), nullptr, AREA_FLAGS);
}

void PanelArea::open_content(Margin margin)
{
    // Placed afresh from the window's corner, because the resize handle has moved the cursor.
    ImGui::SetCursorPos(ImVec2(margin.left, margin.top));
    ImGui::BeginGroup();
    push_content_clip(m_rect, margin);
}

PanelArea::~PanelArea()
{
    // The reverse of the opening order: the clip was pushed inside the group, and the group begun
    // inside the window.
    ImGui::PopClipRect();
    ImGui::EndGroup();
    ImGui::End();
}

PanelLayout::PanelLayout(Rect window)
    : m_rest(window)
{
}

PanelArea PanelLayout::open_panel(const PanelSpec& spec)
{
    float size = spec.resizable ? remembered_size(spec) : spec.size;
    Rect rect = m_rest;
    switch (spec.side) {
    case PanelSide::Left:
        // The panel never reaches past what is left: with 300 points remaining, a size of 400
        // gives 300 and leaves an empty rest.
        rect.max_x = std::min(m_rest.max_x, m_rest.min_x + size);
        m_rest.min_x = rect.max_x;
        break;
    case PanelSide::Right:
        rect.min_x = std::max(m_rest.min_x, m_rest.max_x - size);
        m_rest.max_x = rect.min_x;
        break;
    case PanelSide::Top:
        rect.max_y = std::min(m_rest.max_y, m_rest.min_y + size);
        m_rest.min_y = rect.max_y;
        break;
    case PanelSide::Bottom:
        rect.min_y = std::max(m_rest.min_y, m_rest.max_y - size);
        m_rest.max_y = rect.min_y;
        break;
    }
    // Built directly in the caller's object, since PanelArea cannot be copied; a second copy would
    // close the window twice.
    return PanelArea(spec, rect);
}

PanelArea PanelLayout::open_central(const std::string& id, Color32 fill, Margin margin)
{
    return PanelArea(id, m_rest, fill, margin);
}

}
