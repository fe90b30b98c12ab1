#include "app/layouts.hpp"
#include "assist/research_panel.hpp"

#include "app/boards.hpp"
#include "app/chrome.hpp"
#include "app/command_bar.hpp"
#include "app/frame.hpp"
#include "app/project_title.hpp"
#include "app/projects_page.hpp"
#include "app/rail.hpp"
#include "app/sidebar.hpp"
#include "app/spelling.hpp"
#include "app/title_bar.hpp"
#include "app/tool_host.hpp"
#include "toolpanel/tools_panel.hpp"
#include "ui/chrome_metrics.hpp"
#include "ui/font_families.hpp"
#include "ui/gui_scope.hpp"
#include "ui/label.hpp"
#include "ui/message_frames.hpp"
#include "workspace/save.hpp"
#include "workspace/view_state.hpp"
#include "workspace/workspace_view.hpp"

#include <algorithm>
#include <span>
#include <imgui.h>
#include <imgui_internal.h>

namespace mirefold::app {

namespace {

using ui::Margin;
using ui::PanelSide;
using ui::PanelSpec;
using Role = ui::PaletteRole;

constexpr ImGuiWindowFlags FLOATING_FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings
    | ImGuiWindowFlags_AlwaysAutoResize;
// Not kept at the back like the panels: the floating strip stands in front of the central area.
constexpr ImGuiWindowFlags FIXED_FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings;

// A panel's rectangle inside its margins, where its content lies.
ui::Rect inner_rect(const PanelSpec& spec, ui::Rect rect)
{
    return { rect.min_x + spec.margin.left, rect.min_y + spec.margin.top, rect.max_x - spec.margin.right, rect.max_y - spec.margin.bottom };
}

ui::Rect window_rect(ui::Shell& shell)
{
    return { 0, 0, shell.inner_width(), shell.inner_height() };
}

// The projects page while no project is open: a column at most 720 wide, centred, scrolled.
void no_project_page(AppState& state, ui::Shell& shell, ui::FrameInput& input, ui::Rect rect)
{
    ImGui::SetCursorScreenPos(ImVec2(rect.min_x, rect.min_y));
    ImGui::BeginChild("##no-project", ImVec2(rect.max_x - rect.min_x, rect.max_y - rect.min_y), false);
    float width = std::min(ImGui::GetContentRegionAvail().x, LIBRARY_PAGE_WIDTH);
    ImVec2 origin = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(ImVec2(origin.x + std::max(0.0f, (ImGui::GetContentRegionAvail().x - width) / 2), origin.y + 8));
    draw_projects_page(state, shell, input, width, ProjectsPageIn::CentralArea);
    ImGui::Dummy(ImVec2(0, 24));
    ImGui::EndChild();
}

// The workspace follows the project while writing; on the boards its typing is flushed instead.
void sync_workspace(AppState& state)
{
    if (!state.store || !state.views.workspace)
        return;
    if (state.boards_space)
        workspace::save_workspace(*state.views.workspace, *state.store);
    else
        workspace::refresh_after_project_change(*state.views.workspace, *state.store);
}

// A binder deletion waits for its confirmation, which opens once no other dialog is showing.
void ask_pending_deletion(AppState& state)
{
    if (!state.boards_space && state.views.workspace && state.views.workspace->pending_delete && !state.dialog)
        state.dialog = dialog::DeleteManuscriptItem {};
}

// Below 900 points the toggle only flips the in-memory flag; wider, the stored setting changes.
void apply_sidebar_toggle(AppState& state, ui::Shell& shell)
{
    if (!toggle_sidebar(state, shell.inner_width()))
        return;
    save_and_apply_settings(state);
}

// The continuity research opens over whatever dialog was open, with the typing flushed first.
void open_continuity_research(AppState& state)
{
    if (state.store && state.views.workspace)
        workspace::save_workspace(*state.views.workspace, *state.store);
    // Notes typed for source reviews are not kept from one opening to the next.
    if (state.research) {
        state.research->review_notes.clear();
        state.research->reviews_shown = 50;
        assist::reset_research_scope(state.research->panel);
    }
    state.dialog = dialog::ContinuityResearch {};
}

void workspace_rail(AppState& state, ui::Shell& shell, ui::FrameInput& input, ui::PanelLayout& layout)
{
    RailRequests requests;
    {
        // While a dialog is open the rail's formatting column sees no keys, as the editor does not.
        ui::FrameInput none;
        auto rail = layout.open_panel(rail_panel(state.palette));
        requests = draw_workspace_rail(shell, state.dialog ? none : input, rail.rect(), state.palette, state.settings.research_helper,
            pending_reviews(state).value_or(0), state);
    }
    if (requests.search_focus)
        state.views.tools_panel.focus_search = true;
    if (requests.continuity_research)
        open_continuity_research(state);
}

void workspace_sidebar(AppState& state, ui::Shell& shell, ui::FrameInput& input, ui::PanelLayout& layout)
{
    const Palette& p = state.palette;
    bool toggle = false;
    if (sidebar_kind(shell.inner_width(), state.sidebar_open_narrow, state.settings.sidebar_collapsed) == SidebarKind::Full) {
        auto sidebar = layout.open_panel(sidebar_panel(p));
        ui::FrameInput none;
        toggle = draw_sidebar(shell, sidebar.rect(), state, state.dialog ? none : input);
    } else {
        auto sidebar = layout.open_panel(slim_sidebar_panel(p));
        toggle = draw_slim_sidebar(shell, sidebar.rect(), state);
    }
    if (toggle)
        apply_sidebar_toggle(state, shell);
}

// The settings and window buttons over the top right corner of the "mirefold" layout.
void floating_buttons(AppState& state, ui::Shell& shell, DragAreas& drag)
{
    const Palette& p = state.palette;
    float right = shell.inner_width();
    ImGui::SetNextWindowPos(ImVec2(right - ui::FLOATING_STRIP_WIDTH, 0));
    ImGui::SetNextWindowSize(ImVec2(ui::FLOATING_STRIP_WIDTH, ui::FLOATING_STRIP_HEIGHT));
    ui::StyleVars vars;
    vars.push(ImGuiStyleVar_WindowPadding, ImVec2(0, 0)).push(ImGuiStyleVar_WindowBorderSize, 0.0f).push(ImGuiStyleVar_WindowRounding, 0.0f);
    ui::StyleColors colors;
    colors.push(ImGuiCol_WindowBg, p[Role::Surface]);
    ui::WindowScope window("##floating-buttons", FIXED_FLAGS);
    ImGui::SetCursorScreenPos(ImVec2(right - ui::FLOATING_STRIP_WIDTH, 0));
    auto controls = [&](float height) { draw_window_controls(shell, p, drag, right, 0, height); };
    if (ui::draw_floating_buttons(shell, p, controls))
        open_settings_dialog(state);
}

// In focus mode the one way back with the mouse, at the window's top right in both layouts.
void focus_bar(AppState& state, ui::Shell& shell)
{
    ImGui::SetNextWindowPos(ImVec2(shell.inner_width() - 18, 12), ImGuiCond_Always, ImVec2(1.0f, 0.0f));
    ui::StyleVars vars;
    vars.push(ImGuiStyleVar_WindowPadding, ImVec2(0, 0)).push(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ui::StyleColors colors;
    colors.push(ImGuiCol_WindowBg, 0);
    ui::WindowScope window("##focus-bar", FLOATING_FLAGS);
    (void)ui::draw_focus_bar(shell, state.palette, state.views.focus_mode);
}

editor::EditorOptions editor_options(const Settings& settings, bool full_page_layout, editor::SpellingHandle spelling)
{
    return { .smart_typography = settings.smart_typography,
        .focus_paragraph = settings.focus_paragraph,
        .typewriter = settings.typewriter,
        .page_view = settings.page_view,
        .letter_page = settings.page_size == PageSize::Letter,
        .plain_paste = settings.plain_paste,
        .full_page_layout = full_page_layout,
        .spelling = std::move(spelling) };
}

// The writing space's central area: the pane's document or the outline. While a dialog is open the
// editor sees no input.
void writing_area(AppState& state, ui::Shell& shell, ui::FrameInput& input, UiLayout layout, float right_inset = 0)
{
    if (state.boards_space || !state.views.workspace || !state.store)
        return;
    ui::FrameInput none;
    ui::FrameInput& seen = state.dialog ? none : input;
    workspace::draw_workspace_view(*state.views.workspace, *state.store, shell, seen, state.editor_view, state.palette,
        editor_options(state.settings, layout == UiLayout::Mirefold, editor_spelling(state)), state.views.focus_mode, right_inset);
}

// The Tools panel takes its side before the central area, whose panes then show what its actions
// changed in the project.
void project_tools(AppState& state, ui::Shell& shell, ui::PanelLayout& layout, float top_inset)
{
    toolpanel::ToolHost host = tool_host(state);
    toolpanel::show_project_tools(shell, layout, host, state.palette, top_inset);
    if (!state.boards_space && state.store && state.views.workspace)
        workspace::refresh_after_project_change(*state.views.workspace, *state.store);
}

void mirefold_layout(AppState& state, ui::Shell& shell, ui::FrameInput& input, ui::PanelLayout& layout, DragAreas& drag)
{
    const Palette& p = state.palette;
    if (!state.views.focus_mode) {
        workspace_rail(state, shell, input, layout);
        workspace_sidebar(state, shell, input, layout);
    }
    project_tools(state, shell, layout, toolpanel::TOOLS_DRAG_INSET);
    {
        auto central = layout.open_central("central", p[Role::Background]);
        if (state.boards_space)
            draw_boards_central(state, shell, input, central.rect(), true, state.views.focus_mode || state.views.open_tool ? 0.0f : 138.0f);
        else
            writing_area(state, shell, input, UiLayout::Mirefold, state.views.focus_mode || state.views.open_tool ? 0.0f : 138.0f);
    }
    // Drawn after the central area, so both stand in front of it.
    if (state.views.focus_mode)
        focus_bar(state, shell);
    else
        floating_buttons(state, shell, drag);
}

void apply_command_bar_requests(AppState& state, const CommandBarRequests& requests)
{
    if (requests.rename && has_open_project(state))
        edit_project_title(state, state.store->project->id, *requests.rename);
    if (requests.history && state.store && state.views.workspace)
        workspace::undo_redo_project_change(*state.views.workspace, *state.store, *requests.history);
    if (requests.research)
        open_continuity_research(state);
}

void classical_layout(AppState& state, ui::Shell& shell, ui::FrameInput& input, ui::PanelLayout& layout)
{
    const Palette& p = state.palette;
    if (!state.views.focus_mode) {
        CommandBarRequests requests;
        {
            auto spec = command_bar_panel(p);
            auto bar = layout.open_panel(spec);
            requests = draw_command_bar(state, shell, bar.rect(), inner_rect(spec, bar.rect()));
        }
        apply_command_bar_requests(state, requests);
    }
    // The status bar stands only while there are figures to show, in focus mode too.
    if (auto summary = writing_progress_summary(state)) {
        bool clicked = false;
        {
            auto spec = status_bar_panel(p);
            auto bar = layout.open_panel(spec);
            clicked = draw_status_bar(state, shell, bar.rect(), inner_rect(spec, bar.rect()), *summary);
        }
        if (clicked)
            state.views.open_tool = PROGRESS_TOOL;
    }
    project_tools(state, shell, layout, 0);
    if (state.boards_space) {
        boards_rail(state, shell, input, layout);
    } else {
        ui::FrameInput none;
        binder_side_panel(state, shell, state.dialog ? none : input, layout);
        auto central = layout.open_central("central", p[Role::Background]);
        writing_area(state, shell, input, UiLayout::Classical);
    }
    if (state.views.focus_mode)
        focus_bar(state, shell);
}

}

PanelSpec title_bar_panel(const Palette& p)
{
    return { .id = "title-bar", .side = PanelSide::Top, .size = TITLE_BAR_HEIGHT, .fill = p[Role::Surface], .margin = { .left = ui::CHROME.bar_side_margin } };
}
PanelSpec rail_panel(const Palette& p)
{
    return { .id = "workspace-rail", .side = PanelSide::Right, .size = ui::CHROME.rail_width, .fill = p[Role::Surface], .margin = {} };
}
PanelSpec sidebar_panel(const Palette& p)
{
    return { .id = "workspace-sidebar", .side = PanelSide::Left, .size = 228, .resizable = true, .min_size = 210, .max_size = ui::CHROME.side_panel_max_width,
        .fill = p[Role::SurfaceAlt], .margin = {} };
}
PanelSpec slim_sidebar_panel(const Palette& p)
{
    return { .id = "workspace-sidebar-slim", .side = PanelSide::Left, .size = ui::CHROME.rail_width, .fill = p[Role::SurfaceAlt], .margin = {} };
}
PanelSpec command_bar_panel(const Palette& p)
{
    return { .id = "command-bar", .side = PanelSide::Top, .size = 52, .fill = p[Role::Surface],
        .margin = { .left = ui::CHROME.bar_side_margin, .right = ui::CHROME.bar_side_margin } };
}
PanelSpec status_bar_panel(const Palette& p)
{
    return { .id = "status-bar", .side = PanelSide::Bottom, .size = 26, .fill = p[Role::Surface],
        .margin = { .left = ui::CHROME.bar_side_margin, .right = ui::CHROME.bar_side_margin } };
}

void show_library_error_page(const Palette& palette, const std::optional<std::string>& error, ui::Shell& shell)
{
    ImVec2 origin = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(ImVec2(origin.x + 48, origin.y + 120));
    ui::GroupScope group;
    ui::text_label(shell, "Mirefold could not open your library", { ui::FAMILY_SERIF, 26.0f }, palette[Role::Text]);
    if (error)
        ui::text_label(shell, *error, ui::FACE_LABEL, palette[Role::Text], shell.inner_width() - 96);
}

void draw_window_layout(AppState& state, ui::Shell& shell, ui::FrameInput& input)
{
    ui::PanelLayout layout(window_rect(shell));
    // The drag areas drawn here are queued and handed to the shell once the frame is drawn
    // (`hand_over_drag_areas`), when every window in front of them is known.
    DragAreas drag;
    bool mirefold = has_open_project(state) && state.settings.ui_layout == UiLayout::Mirefold;
    if (!mirefold && !state.views.focus_mode) {
        auto spec = title_bar_panel(state.palette);
        auto bar = layout.open_panel(spec);
        draw_title_bar(state, shell, drag, bar.rect(), inner_rect(spec, bar.rect()));
    }
    if (!state.store) {
        auto central = layout.open_central("central", state.palette[Role::Background]);
        show_library_error_page(state.palette, state.error, shell);
    } else if (!has_open_project(state)) {
        auto central = layout.open_central("central", state.palette[Role::Background]);
        no_project_page(state, shell, input, central.rect());
    } else {
        sync_workspace(state);
        if (mirefold)
            mirefold_layout(state, shell, input, layout, drag);
        else
            classical_layout(state, shell, input, layout);
        // The view settings changed while drawing are stored once the central area is done.
        if (state.views.workspace)
            workspace::write_view_state_if_changed(*state.views.workspace, *state.store);
        ask_pending_deletion(state);
    }
}

namespace {

// The banner and the toast stand in front of every window, whichever took the focus last: closing a
// dialog or clicking into a pane brings that window forward, which would otherwise hide them. The
// frame a message appears in only measures it, so one more frame is asked for to show it, also when
// a worker set it and no input follows.
template<class Draw>
bool floating_message(ui::Shell& shell, const char* name, ImVec2 at, ImVec2 pivot, Draw draw)
{
    ImGui::SetNextWindowPos(at, ImGuiCond_Always, pivot);
    ui::StyleVars vars;
    vars.push(ImGuiStyleVar_WindowPadding, ImVec2(0, 0)).push(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ui::StyleColors colors;
    colors.push(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 0));
    ui::WindowScope window(name, FLOATING_FLAGS | ImGuiWindowFlags_NoFocusOnAppearing);
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    if (ImGui::IsWindowAppearing())
        shell.request_repaint();
    bool dismiss = false;
    draw(dismiss);
    return dismiss;
}

}

bool show_error_banner(AppState& state, ui::Shell& shell, const std::string& text)
{
    return floating_message(shell, "error-banner", ImVec2(shell.inner_width() / 2, 108), ImVec2(0.5f, 0.0f),
        [&](bool& dismiss) { ui::show_error_banner(shell, state.palette, std::span(&text, 1), dismiss); });
}

bool show_notice_toast(AppState& state, ui::Shell& shell, const std::string& text)
{
    return floating_message(shell, "notice-toast", ImVec2(shell.inner_width() / 2, shell.inner_height() - 46),
        ImVec2(0.5f, 1.0f), [&](bool& dismiss) { ui::show_notice_toast(shell, state.palette, text, dismiss); });
}

}
