#include "app/layouts.hpp"

#include "app/boards.hpp"
#include "app/chrome.hpp"
#include "app/command_bar.hpp"
#include "app/frame.hpp"
#include "app/project_title.hpp"
#include "app/projects_page.hpp"
#include "app/title_bar.hpp"
#include "app/tool_host.hpp"
#include "panels/tools_panel.hpp"
#include "ui/font_families.hpp"
#include "ui/gui_scope.hpp"
#include "ui/label.hpp"
#include "workspace/save.hpp"
#include "workspace/view_state.hpp"
#include "workspace/workspace_view.hpp"

#include <algorithm>
#include <imgui.h>
#include <imgui_stdlib.h>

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
constexpr float FLOATING_STRIP_WIDTH = 182.0f;
constexpr float FLOATING_STRIP_HEIGHT = 34.0f;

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
    draw_projects_page(state, shell, input, width, false);
    ImGui::Dummy(ImVec2(0, 24));
    ImGui::EndChild();
}

// The workspace follows the project while writing; on the boards its typing is flushed instead.
void sync_workspace(AppState& state)
{
    if (!state.store || !state.workspace)
        return;
    if (state.boards_space)
        workspace::save_workspace(*state.workspace, *state.store);
    else
        workspace::refresh_after_project_change(*state.workspace, *state.store);
}

// A binder deletion waits for its confirmation, which opens once no other dialog is showing.
void ask_pending_deletion(AppState& state)
{
    if (!state.boards_space && state.workspace && state.workspace->pending_delete && !state.dialog)
        state.dialog = dialog::DeleteManuscriptItem {};
}

void toggle_sidebar(AppState& state, ui::Shell& shell)
{
    if (shell.inner_width() < NARROW_WINDOW) {
        state.sidebar_open_narrow = !state.sidebar_open_narrow;
        return;
    }
    state.settings.sidebar_collapsed = !state.settings.sidebar_collapsed;
    if (auto saved = save_settings(state.data_dir, state.settings); !saved)
        state.action_error = "Could not save settings: " + saved.error().text;
}

bool chevron_button(const Palette& p, const char* id, ImVec2 pos, float size, bool pointing_left, const char* hover)
{
    ImGui::SetCursorScreenPos(pos);
    bool clicked = ImGui::InvisibleButton(id, ImVec2(size, size));
    ImDrawList& list = *ImGui::GetWindowDrawList();
    if (ImGui::IsItemHovered()) {
        list.AddRectFilled(pos, ImVec2(pos.x + size, pos.y + size), p[Role::Subtle], 6);
        ImGui::SetTooltip("%s", hover);
    }
    ImVec2 c(pos.x + size / 2, pos.y + size / 2);
    float d = pointing_left ? 2.5f : -2.5f;
    list.AddLine(ImVec2(c.x + d, c.y - 5), ImVec2(c.x - d, c.y), p[Role::Muted], 1.5f);
    list.AddLine(ImVec2(c.x - d, c.y), ImVec2(c.x + d, c.y + 5), p[Role::Muted], 1.5f);
    return clicked;
}

// The full sidebar's identity: its drag handle, the wordmark with the collapse button, the project
// title field and the Write/Boards switch. True when the collapse button was clicked.
bool sidebar_identity(AppState& state, ui::Shell& shell, DragAreas& drag, ui::Rect rect)
{
    const Palette& p = state.palette;
    ui::Rect identity { rect.min_x, rect.min_y, rect.max_x, rect.min_y + 130 };
    window_drag_area(drag, shell, identity);
    ImGui::SetCursorScreenPos(ImVec2(rect.min_x + 14, rect.min_y + 10));
    draw_wordmark(shell, p, 18);
    ImVec2 collapse(rect.max_x - 34, rect.min_y + 10);
    bool toggle = chevron_button(p, "##collapse-binder", collapse, 24, true, "Collapse binder");
    drag.widgets.push_back({ collapse.x, collapse.y, collapse.x + 24, collapse.y + 24 });
    ImGui::SetCursorScreenPos(ImVec2(rect.min_x + 14, rect.min_y + 48));
    std::string title = project_title_text(state);
    ImGui::SetNextItemWidth(rect.max_x - rect.min_x - 28);
    {
        ui::StyleVars vars;
        vars.push(ImGuiStyleVar_FramePadding, ImVec2(5, 4)).push(ImGuiStyleVar_FrameBorderSize, 1.0f);
        if (ImGui::InputText("##sidebar-title", &title)) {
            limit_chars(title, TITLE_FIELD_MAX_CHARS);
            edit_project_title(state, state.store->project->id, title);
        }
    }
    ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    drag.widgets.push_back({ min.x, min.y, max.x, max.y });
    ImGui::SetCursorScreenPos(ImVec2(rect.min_x + 14, rect.min_y + 92));
    space_switch_buttons(state, shell, drag, 7);
    return toggle;
}

// The slim sidebar is a drag handle as a whole, with the expand button at its top.
bool slim_sidebar(AppState& state, ui::Shell& shell, DragAreas& drag, ui::Rect rect)
{
    window_drag_area(drag, shell, rect);
    ImVec2 expand(rect.min_x + 5, rect.min_y + 6);
    drag.widgets.push_back({ expand.x, expand.y, expand.x + 34, expand.y + 34 });
    return chevron_button(state.palette, "##expand-binder", expand, 34, false, "Expand binder");
}

// The settings and window buttons over the top right corner of the "mirefold" layout.
void floating_buttons(AppState& state, ui::Shell& shell, DragAreas& drag)
{
    const Palette& p = state.palette;
    float right = shell.inner_width();
    ImGui::SetNextWindowPos(ImVec2(right - FLOATING_STRIP_WIDTH, 0));
    ImGui::SetNextWindowSize(ImVec2(FLOATING_STRIP_WIDTH, FLOATING_STRIP_HEIGHT));
    ui::StyleVars vars;
    vars.push(ImGuiStyleVar_WindowPadding, ImVec2(0, 0)).push(ImGuiStyleVar_WindowBorderSize, 0.0f).push(ImGuiStyleVar_WindowRounding, 0.0f);
    ui::StyleColors colors;
    colors.push(ImGuiCol_WindowBg, p[Role::Surface]);
    ui::WindowScope window("##floating-buttons", FIXED_FLAGS);
    ImDrawList& list = *ImGui::GetWindowDrawList();
    float left = right - FLOATING_STRIP_WIDTH;
    list.AddLine(ImVec2(left, FLOATING_STRIP_HEIGHT - 0.5f), ImVec2(right, FLOATING_STRIP_HEIGHT - 0.5f), p[Role::Border]);
    float buttons_left = draw_window_controls(shell, p, drag, right, 0, FLOATING_STRIP_HEIGHT);
    settings_icon_button(state, drag, buttons_left - 44, 0, FLOATING_STRIP_HEIGHT);
}

editor::EditorOptions editor_options(const Settings& settings, bool full_page_layout)
{
    return { .smart_typography = settings.smart_typography,
        .focus_paragraph = settings.focus_paragraph,
        .typewriter = settings.typewriter,
        .page_view = settings.page_view,
        .letter_page = settings.page_size == PageSize::Letter,
        .plain_paste = settings.plain_paste,
        .full_page_layout = full_page_layout };
}

// The writing space's central area: the pane's document or the outline. While a dialog is open the
// editor sees no input.
void writing_area(AppState& state, ui::Shell& shell, ui::FrameInput& input, bool full_page_layout)
{
    if (state.boards_space || !state.workspace || !state.store)
        return;
    ui::FrameInput none;
    ui::FrameInput& seen = state.dialog ? none : input;
    workspace::draw_workspace_view(*state.workspace, *state.store, shell, seen, state.editor_view, state.palette,
        editor_options(state.settings, full_page_layout), state.focus_mode);
}

// The Tools panel takes its side before the central area, whose panes then show what its actions
// changed in the project.
void project_tools(AppState& state, ui::Shell& shell, ui::PanelLayout& layout, float top_inset)
{
    panels::ToolHost host = tool_host(state);
    panels::show_project_tools(shell, layout, host, state.palette, top_inset);
    if (!state.boards_space && state.store && state.workspace)
        workspace::refresh_after_project_change(*state.workspace, *state.store);
}

void mirefold_layout(AppState& state, ui::Shell& shell, ui::FrameInput& input, ui::PanelLayout& layout, DragAreas& drag)
{
    const Palette& p = state.palette;
    if (!state.focus_mode) {
        { auto rail = layout.open_panel(rail_panel(p)); }
        bool toggle = false;
        if (sidebar_kind(shell.inner_width(), state.sidebar_open_narrow, state.settings.sidebar_collapsed) == SidebarKind::Full) {
            auto sidebar = layout.open_panel(sidebar_panel(p));
            toggle = sidebar_identity(state, shell, drag, sidebar.rect());
            if (state.boards_space)
                draw_boards_sidebar(state, shell, { sidebar.rect().min_x + 8, sidebar.rect().min_y + 130, sidebar.rect().max_x - 8, sidebar.rect().max_y });
        } else {
            auto sidebar = layout.open_panel(slim_sidebar_panel(p));
            toggle = slim_sidebar(state, shell, drag, sidebar.rect());
        }
        if (toggle)
            toggle_sidebar(state, shell);
    }
    project_tools(state, shell, layout, panels::TOOLS_DRAG_INSET);
    {
        auto central = layout.open_central("central", p[Role::Background]);
        if (state.boards_space)
            draw_boards_central(state, shell, input, central.rect(), true, state.focus_mode || state.open_tool ? 0.0f : 138.0f);
        else
            writing_area(state, shell, input, true);
    }
    if (!state.focus_mode)
        floating_buttons(state, shell, drag);
}

void apply_command_bar_requests(AppState& state, const CommandBarRequests& requests)
{
    if (requests.rename && has_open_project(state))
        edit_project_title(state, state.store->project->id, *requests.rename);
    if (requests.history && state.store && state.workspace)
        workspace::undo_redo_project_change(*state.workspace, *state.store, *requests.history);
    if (requests.research) {
        if (state.store && state.workspace)
            workspace::save_workspace(*state.workspace, *state.store);
        state.dialog = dialog::ContinuityResearch {};
    }
}

void classical_layout(AppState& state, ui::Shell& shell, ui::FrameInput& input, ui::PanelLayout& layout)
{
    const Palette& p = state.palette;
    if (!state.focus_mode) {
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
            state.open_tool = 3;
    }
    project_tools(state, shell, layout, 0);
    if (state.boards_space) {
        boards_rail(state, shell, input, layout);
    } else {
        auto central = layout.open_central("central", p[Role::Background]);
        writing_area(state, shell, input, false);
    }
}

}

PanelSpec title_bar_panel(const Palette& p)
{
    return { .id = "title-bar", .side = PanelSide::Top, .size = 48, .fill = p[Role::Surface], .margin = { .left = 18 } };
}
PanelSpec rail_panel(const Palette& p)
{
    return { .id = "workspace-rail", .side = PanelSide::Right, .size = 44, .fill = p[Role::Surface], .margin = {} };
}
PanelSpec sidebar_panel(const Palette& p)
{
    return { .id = "workspace-sidebar", .side = PanelSide::Left, .size = 228, .resizable = true, .min_size = 210, .max_size = 420,
        .fill = p[Role::SurfaceAlt], .margin = {} };
}
PanelSpec slim_sidebar_panel(const Palette& p)
{
    return { .id = "workspace-sidebar-slim", .side = PanelSide::Left, .size = 44, .fill = p[Role::SurfaceAlt], .margin = {} };
}
PanelSpec command_bar_panel(const Palette& p)
{
    return { .id = "command-bar", .side = PanelSide::Top, .size = 52, .fill = p[Role::Surface], .margin = { .left = 18, .right = 18 } };
}
PanelSpec status_bar_panel(const Palette& p)
{
    return { .id = "status-bar", .side = PanelSide::Bottom, .size = 26, .fill = p[Role::Surface], .margin = { .left = 18, .right = 18 } };
}

void show_library_error_page(const Palette& palette, const std::optional<std::string>& error, ui::Shell& shell)
{
    ImVec2 origin = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(ImVec2(origin.x + 48, origin.y + 120));
    ui::GroupScope group;
    ui::text_label(shell, "Mirefold could not open your library", ui::FAMILY_SERIF, 26.0f, palette[Role::Text]);
    if (error)
        ui::text_label(shell, *error, ui::FAMILY_PROPORTIONAL, 12.0f, palette[Role::Text], shell.inner_width() - 96);
}

void draw_window_layout(AppState& state, ui::Shell& shell, ui::FrameInput& input)
{
    ui::PanelLayout layout(window_rect(shell));
    DragAreas drag;
    bool mirefold = has_open_project(state) && state.settings.ui_layout == UiLayout::Mirefold;
    if (!mirefold && !state.focus_mode) {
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
        if (state.workspace)
            workspace::write_view_state_if_changed(*state.workspace, *state.store);
        ask_pending_deletion(state);
    }
    shell.set_drag_areas(uncovered_drag_areas(drag));
}

bool show_error_banner(AppState& state, ui::Shell& shell, const std::string& text)
{
    const Palette& p = state.palette;
    float width = std::min(640.0f, shell.inner_width() - 40);
    ImGui::SetNextWindowPos(ImVec2(shell.inner_width() / 2, 108), ImGuiCond_Always, ImVec2(0.5f, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(width, 0));
    ui::StyleColors colors;
    colors.push(ImGuiCol_WindowBg, p[Role::Surface]).push(ImGuiCol_Border, p[Role::Danger]);
    ui::WindowScope window("error-banner", FLOATING_FLAGS);
    ui::text_label(shell, text, ui::FAMILY_PROPORTIONAL, 13.0f, p[Role::Danger], width - 110);
    ImGui::SameLine();
    return ImGui::Button("Dismiss");
}

bool show_notice_toast(AppState& state, ui::Shell& shell, const std::string& text)
{
    const Palette& p = state.palette;
    ImGui::SetNextWindowPos(ImVec2(shell.inner_width() / 2, shell.inner_height() - 46), ImGuiCond_Always, ImVec2(0.5f, 1.0f));
    ui::StyleColors colors;
    colors.push(ImGuiCol_WindowBg, p[Role::Surface]);
    ui::WindowScope window("notice-toast", FLOATING_FLAGS);
    ui::text_label(shell, text, ui::FAMILY_PROPORTIONAL, 13.0f, p[Role::Text], 560);
    ImGui::SameLine();
    return ImGui::Button("Close");
}

}
