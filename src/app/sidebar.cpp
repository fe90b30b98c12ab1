/*
 * Draws the sidebar in its full and slim forms and carries out the clicks made there. The full
 * form has an identity panel at the top, a progress footer at the bottom and the boards library or
 * the binder between them; the slim form is one column of buttons. Undo, redo and space switches
 * act on the shared state at once, while a collapse or expand click is only returned, for
 * toggle_sidebar to apply. The identity panel and the slim column also pass their widgets'
 * rectangles to a window drag area, which keeps those spots clickable.
 */
#include "app/sidebar.hpp"

#include "app/boards.hpp"
#include "app/chrome.hpp"
#include "app/command_bar.hpp"
#include "app/project_title.hpp"
#include "app/save_status.hpp"
#include "app/writing_progress.hpp"
#include "ui/controls.hpp"
#include "ui/font_families.hpp"
#include "ui/gui_scope.hpp"
#include "ui/label.hpp"
#include "ui/tooltip.hpp"
#include "ui/widgets.hpp"
#include "workspace/binder_panel.hpp"
#include "workspace/save.hpp"

#include <algorithm>
#include <imgui.h>
#include <span>
#include <vector>

namespace mirefold::app {

namespace {

using Role = ui::PaletteRole;

using ui::vec;

bool can_undo(const AppState& state)
{
    // Unsaved edits are enough on their own, even with an empty undo list; redo has no such case.
    return (state.store && !state.store->undo.empty()) || document_dirty(state);
}

bool can_redo(const AppState& state)
{
    return state.store && !state.store->redo.empty();
}

void step_history(AppState& state, store::HistoryStep step)
{
    if (state.store && state.views.workspace)
        workspace::undo_redo_project_change(*state.views.workspace, *state.store, step);
}

void fill(ui::Rect r, ui::Color32 color)
{
    ImGui::GetWindowDrawList()->AddRectFilled(vec(r.min_x, r.min_y), vec(r.max_x, r.max_y), color);
}

void identity_panel(ui::Shell& shell, ui::Rect rect, AppState& state, bool& toggle)
{
    const Palette& p = state.palette;
    fill(rect, p[Role::Surface]);
    std::vector<ui::Rect> widgets;
    // The drag area is registered once the widgets over it are known, on every way out.
    struct DragOnExit {
        ui::Shell& shell;
        ui::Rect rect;
        // A reference, so the destructor sees the rectangles pushed after this object was made.
        // The vector has to be declared before the object, since locals are destroyed in reverse
        // order.
        std::vector<ui::Rect>& widgets;
        ~DragOnExit() { ui::window_drag_area(shell, rect, "sidebar-drag", widgets); }
    } drag { shell, rect, widgets };
    // The panel's resize grip reaches 3 points into the sidebar along its right edge.
    widgets.push_back({ rect.max_x - 3, rect.min_y, rect.max_x, rect.max_y });
    ui::Rect inner { rect.min_x + 14, rect.min_y, rect.max_x - 8, rect.max_y - 8 };
    float width = inner.max_x - inner.min_x;
    ui::StyleVars vars;
    // ImGui's own spacing is switched off because the rows below set their gaps with Dummy items
    // of exact height.
    vars.push(ImGuiStyleVar_ItemSpacing, vec(0, 0));
    float mark_height = text_galley(shell, "Mir", { ui::FAMILY_SERIF_BOLD, 18 }, 0).height;
    // Centres the wordmark in a top row 34 points high: a mark 22 high starts 6 below the edge.
    // The button after it is 24 high and so starts 5 below.
    ImGui::SetCursorScreenPos(vec(inner.min_x, inner.min_y + (34 - mark_height) / 2));
    draw_wordmark(shell, p, 18);
    ImGui::SetCursorScreenPos(vec(inner.max_x - 24, inner.min_y + 5));
    ui::Response collapse = ui::rounded_choice_button(shell, p, "chevronLeft", "Collapse binder", ui::Selected::No, 24, 24, 16, p[Role::Muted]);
    toggle = collapse.clicked;
    widgets.push_back(collapse.rect);
    ImGui::SetCursorScreenPos(vec(inner.min_x, inner.min_y + 34));
    // Without a project the panel ends after the wordmark and the collapse button; leaving here
    // still registers the drag area.
    if (!state.store || !state.store->project)
        return;
    // Every row below starts at the identity's inner left edge.
    ui::GroupScope rows;
    const std::string project_id = state.store->project->id;
    std::string title = project_title_text(state);
    ui::TextFieldLook look { { ui::FAMILY_SERIF_BOLD, 14 }, width, 28, 5, 4 };
    if (ui::single_line_field(shell, "sidebar-title", title, look))
        edit_project_title(state, project_id, title);
    widgets.push_back(ui::item_rect());
    ImGui::Dummy(vec(0, 4));
    {
        ui::StyleVars height;
        // Chosen so that a framed line comes out 16 points high: a 12-point font gets 2 above and
        // 2 below. The inner block limits this padding to the status label.
        height.push(ImGuiStyleVar_FramePadding, vec(ImGui::GetStyle().FramePadding.x, (16 - ImGui::GetFontSize()) / 2));
        save_status_label(shell, p, save_status(*state.store, document_dirty(state), edits_refused(state), p));
    }
    ImGui::Dummy(vec(0, 6));
    // Remembered before the space buttons move the cursor, as undo and redo go back up to the same
    // height at the right edge.
    ImVec2 row = ImGui::GetCursorScreenPos();
    DragAreas switch_drag;
    widgets.push_back(space_switch_buttons(state, shell, switch_drag, 7));
    // One rectangle for both history buttons: two of 26 points make the 52.
    widgets.push_back({ inner.max_x - 52, row.y, inner.max_x, row.y + 30 });
    ImGui::SetCursorScreenPos(vec(inner.max_x - 52, row.y));
    if (ui::undo_project_button(shell, p, can_undo(state), 26, 30, 17).clicked)
        step_history(state, store::HistoryStep::Undo);
    ImGui::SameLine(0, 0);
    if (ui::redo_project_button(shell, p, can_redo(state), 26, 30, 17).clicked)
        step_history(state, store::HistoryStep::Redo);
}

void footer_panel(ui::Shell& shell, ui::Rect rect, AppState& state)
{
    const Palette& p = state.palette;
    // Filled before the summary is looked at, so the footer keeps its background when there is no
    // progress to show.
    fill(rect, p[Role::Surface]);
    auto summary = writing_progress_summary(state);
    if (!summary)
        return;
    ui::StyleVars vars;
    vars.push(ImGuiStyleVar_ItemSpacing, vec(6, 3));
    ImGui::SetCursorScreenPos(vec(rect.min_x + 12, rect.min_y + 7));
    ui::GroupScope rows;
    space_indicator(shell, state.boards_space, p, summary->words);
    const TodayFigures today = today_figures(*summary);
    if (draw_writing_progress(shell, p, today, summary->goal))
        state.views.open_tool = PROGRESS_TOOL;
}

}

bool toggle_sidebar(AppState& state, float window_width)
{
    // A window of exactly this width counts as wide. The two flags have opposite senses: the one
    // in memory says the sidebar is open, the stored one says it is collapsed.
    if (window_width < NARROW_WINDOW) {
        state.sidebar_open_narrow = !state.sidebar_open_narrow;
        return false;
    }
    state.settings.sidebar_collapsed = !state.settings.sidebar_collapsed;
    return true;
}

bool draw_sidebar(ui::Shell& shell, ui::Rect rect, AppState& state, ui::FrameInput& input)
{
    bool toggle = false;
    ui::Rect identity { rect.min_x, rect.min_y, rect.max_x, rect.min_y + SIDEBAR_IDENTITY_HEIGHT };
    // For a sidebar from 0 to 800 points high, the identity ends at 128 and the footer starts at
    // 752; with its margins the middle then runs from 138 to 744.
    ui::Rect footer { rect.min_x, rect.max_y - SIDEBAR_FOOTER_HEIGHT, rect.max_x, rect.max_y };
    identity_panel(shell, identity, state, toggle);
    footer_panel(shell, footer, state);
    // The middle holds the boards library in the Boards space and the binder in the Write space.
    ui::Rect middle { rect.min_x + 8, identity.max_y + 10, rect.max_x - 8, footer.min_y - 8 };
    // The Boards space needs an open project; without one the test falls through to the binder.
    if (state.boards_space && state.store && state.store->project) {
        draw_boards_sidebar(state, shell, middle);
    } else if (state.views.workspace && state.store) {
        ImGui::SetCursorScreenPos(vec(middle.min_x, middle.min_y));
        // The result is ignored because ImGui requires EndChild after every BeginChild, whatever
        // it returned.
        ImGui::BeginChild("binder-panel", vec(middle.max_x - middle.min_x, middle.max_y - middle.min_y));
        workspace::draw_binder_panel(*state.views.workspace, shell, input, *state.store, state.palette, ui::CollapseButton::Hidden);
        ImGui::EndChild();
    }
    return toggle;
}

bool draw_slim_sidebar(ui::Shell& shell, ui::Rect rect, AppState& state)
{
    // The status dot is worked out from the store, so without one the slim form draws nothing and
    // reports no click.
    if (!state.store)
        return false;
    const Palette& p = state.palette;
    SaveStatus status = save_status(*state.store, document_dirty(state), edits_refused(state), p);
    ui::TooltipColumn tooltips;
    ui::StyleVars vars;
    vars.push(ImGuiStyleVar_ItemSpacing, vec(0, 0));
    // Centres the column of 34-point buttons: in a sidebar 54 wide it starts 10 from the left.
    float x = rect.min_x + (rect.max_x - rect.min_x - 34) / 2;
    // ImGui returns to its own line start after each item, so every item is put back at the
    // column's x by hand.
    auto at = [&](float y) { ImGui::SetCursorScreenPos(vec(x, y)); };
    at(rect.min_y);
    bool toggle = ui::rounded_choice_button(shell, p, "chevronRight", "Expand binder", ui::Selected::No, 34, 34, 16, p[Role::Muted]).clicked;
    at(ImGui::GetCursorScreenPos().y + 6);
    ImVec2 dot = ImGui::GetCursorScreenPos();
    // A circle on the draw list is not an item and cannot be hovered. This empty one reserves the
    // room and takes the hover, and the dot is drawn at its centre, 17 across and 7 down.
    ImGui::Dummy(vec(34, 14));
    if (ImGui::IsItemHovered())
        ui::tooltip(shell, ui::item_rect(), status.text);
    ImGui::GetWindowDrawList()->AddCircleFilled(vec(dot.x + 17, dot.y + 7), 3, status.color);
    at(ImGui::GetCursorScreenPos().y + 6);
    if (ui::rounded_choice_button(shell, p, "write", "Write", ui::Selected { !state.boards_space }, 34, 30, 17, p[Role::Muted]).clicked)
        switch_space(state, Space::Write);
    at(ImGui::GetCursorScreenPos().y);
    if (ui::rounded_choice_button(shell, p, "boards", "Boards", ui::Selected { state.boards_space }, 34, 30, 17, p[Role::Muted]).clicked)
        switch_space(state, Space::Boards);
    at(ImGui::GetCursorScreenPos().y + 6);
    if (ui::undo_project_button(shell, p, can_undo(state), 34, 30, 17).clicked)
        step_history(state, store::HistoryStep::Undo);
    at(ImGui::GetCursorScreenPos().y);
    if (ui::redo_project_button(shell, p, can_redo(state), 34, 30, 17).clicked)
        step_history(state, store::HistoryStep::Redo);
    // The column of buttons stays clickable; the rest of the slim sidebar moves the window.
    ui::Rect column { x, rect.min_y, x + 34, ImGui::GetCursorScreenPos().y };
    // Comes last because the bottom of the column is known only once the redo button has been
    // placed.
    ui::window_drag_area(shell, rect, "sidebar-drag", std::span(&column, 1));
    return toggle;
}

}
