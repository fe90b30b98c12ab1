#include "workspace/workspace_view.hpp"

#include "ui/gui_scope.hpp"
#include "ui/input.hpp"
#include "ui/widgets.hpp"
#include "workspace/outline.hpp"
#include "workspace/pane_frame.hpp"
#include "workspace/tab_drag.hpp"
#include "workspace/tab_strip.hpp"
#include "workspace/view_state.hpp"

#include <algorithm>
#include <cmath>
#include <imgui.h>
#include <utility>

namespace mirefold::workspace {

namespace {

using Role = ui::PaletteRole;

bool contains(const ui::Rect& r, ui::Point p)
{
    return p.x >= r.min_x && p.x <= r.max_x && p.y >= r.min_y && p.y <= r.max_y;
}

struct PaneArea {
    ui::Rect area;
    float strip_height = STRIP_HEIGHT_CLASSICAL;
    float right_inset = 0;
    bool integrated = false;
};

// Whether a pane of a split layout is the focused one.
enum class PaneFocus : bool { Unfocused, Focused };

// One pane of a split layout, clipped to its rectangle; only the focused pane sees the input.
void draw_split_pane(Workspace& workspace, store::LibraryStore& store, ui::Shell& shell, ui::FrameInput& input, editor::EditorView& view,
    const ui::Palette& palette, const editor::EditorOptions& options, const PaneArea& a, const ui::Rect& r, PaneFocus focus)
{
    bool focused = focus == PaneFocus::Focused;
    StripGeometry geometry { a.strip_height, 0, false, a.integrated };
    if (a.integrated) {
        geometry.drag_strip = std::abs(r.min_y - a.area.min_y) <= 1;
        geometry.right_inset = geometry.drag_strip && std::abs(r.max_x - a.area.max_x) <= 1 ? a.right_inset : 0;
    }
    ImGui::SetCursorScreenPos(ImVec2(r.min_x, r.min_y));
    ui::IdScope id_scope(workspace.pane_id.c_str());
    ImGui::BeginChild("pane", ImVec2(r.max_x - r.min_x, r.max_y - r.min_y), false, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    {
        ui::StyleVars vars;
        vars.push(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
        tab_strip(workspace, shell, store, palette, StripOf::SplitPane, focused, geometry, options);
        ui::FrameInput none;
        // A caret handed to a pane that is not focused (one put back at the start) scrolls it into
        // view there but is not shown: only the focused pane shows its caret.
        bool handed = !focused && workspace.editor && workspace.editor->session.focus_request;
        draw_pane_document(workspace, store, shell, focused ? input : none, view, palette, options);
        if (handed)
            view.focused.reset();
    }
    ImGui::EndChild();
}

void draw_separators(const ui::Palette& p, const PaneRects& rects, const ui::Rect& area)
{
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    for (const auto& [id, r] : rects) {
        if (r.min_x > area.min_x + 1)
            draw.AddLine(ImVec2(r.min_x + 0.5f, r.min_y), ImVec2(r.min_x + 0.5f, r.max_y), p[Role::Border], 1);
        if (r.min_y > area.min_y + 1)
            draw.AddLine(ImVec2(r.min_x, r.min_y + 0.5f), ImVec2(r.max_x, r.min_y + 0.5f), p[Role::Border], 1);
    }
}

// The press that focuses a pane also placed the caret there, in the view that pane was drawn with:
// that view goes with the focus, so the writer types where they clicked without a second press.
// The pane left behind keeps its carets but shows none while unfocused.
void focus_pressed_pane(Workspace& workspace, store::LibraryStore& store, editor::EditorView& view, std::size_t index)
{
    std::string left = workspace.pane_id;
    std::string pressed = workspace.panes.at(index).id;
    focus_pane(workspace, store, index);
    editor::EditorView parked = std::exchange(view, std::move(workspace.side_views[pressed]));
    workspace.side_views.erase(pressed);
    parked.focused.reset();
    parked.spelling_menu.reset();
    workspace.side_views[left] = std::move(parked);
}

// Every pane in its rectangle, then the closing of a pane that asked for it, the focus of a pane
// pressed into, and the tab drag over all of them.
void draw_split_panes(Workspace& workspace, store::LibraryStore& store, ui::Shell& shell, ui::FrameInput& input, editor::EditorView& view,
    const ui::Palette& palette, const editor::EditorOptions& options, const PaneArea& a)
{
    PaneRects rects = layout_pane_rects(workspace.layout, a.area);
    std::optional<ui::Point> press = press_position(input);
    std::optional<std::string> pressed;
    for (const auto& [id, r] : rects) {
        auto other = std::ranges::find(workspace.panes, id, &Pane::id);
        if (other == workspace.panes.end()) {
            if (id == workspace.pane_id)
                draw_split_pane(workspace, store, shell, input, view, palette, options, a, r, PaneFocus::Focused);
            continue;
        }
        auto index = static_cast<std::size_t>(other - workspace.panes.begin());
        swap_focused_pane(workspace, index);
        draw_split_pane(workspace, store, shell, input, workspace.side_views[id], palette, options, a, r, PaneFocus::Unfocused);
        swap_focused_pane(workspace, index);
        if (press && contains(r, *press))
            pressed = id;
    }
    draw_separators(palette, rects, a.area);
    ImGui::SetCursorScreenPos(ImVec2(a.area.min_x, a.area.min_y));
    ImGui::Dummy(ImVec2(a.area.max_x - a.area.min_x, a.area.max_y - a.area.min_y));
    auto closing = std::exchange(workspace.pending_close, std::nullopt);
    if (closing) {
        close_pane(workspace, store, *closing);
        workspace.side_views.erase(*closing);
    }
    if (pressed && pressed != closing)
        if (auto found = std::ranges::find(workspace.panes, *pressed, &Pane::id); found != workspace.panes.end())
            focus_pressed_pane(workspace, store, view, static_cast<std::size_t>(found - workspace.panes.begin()));
    handle_tab_drag(workspace, shell, input, store, palette, rects, a.strip_height);
}

void draw_panes(Workspace& workspace, store::LibraryStore& store, ui::Shell& shell, ui::FrameInput& input, editor::EditorView& view,
    const ui::Palette& palette, const editor::EditorOptions& options, bool focus_mode, float right_inset)
{
    ui::StyleVars vars;
    vars.push(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
    workspace.tab_rects.clear();
    ImVec2 origin = ImGui::GetCursorScreenPos(), avail = ImGui::GetContentRegionAvail();
    PaneArea a { { origin.x, origin.y, origin.x + avail.x, origin.y + avail.y },
        options.full_page_layout ? STRIP_HEIGHT_INTEGRATED : STRIP_HEIGHT_CLASSICAL, options.full_page_layout ? right_inset : 0,
        options.full_page_layout };
    if (!focus_mode && !workspace.panes.empty()) {
        draw_split_panes(workspace, store, shell, input, view, palette, options, a);
        return;
    }
    if (!focus_mode)
        tab_strip(workspace, shell, store, palette, StripOf::OnlyPane, true, { a.strip_height, a.right_inset, a.integrated, a.integrated }, options);
    draw_pane_document(workspace, store, shell, input, view, palette, options);
    handle_tab_drag(workspace, shell, input, store, palette, { { workspace.pane_id, a.area } }, a.strip_height);
}

}

void draw_workspace_view(Workspace& workspace, store::LibraryStore& store, ui::Shell& shell, ui::FrameInput& input, editor::EditorView& view,
    const ui::Palette& palette, const editor::EditorOptions& options, bool focus_mode, float right_inset)
{
    if (focus_mode || !workspace.outline_mode)
        draw_panes(workspace, store, shell, input, view, palette, options, focus_mode, right_inset);
    else
        draw_outline_view(workspace, store, shell, palette);
    write_view_state_if_changed(workspace, store);
}

}
