#include "app/layouts.hpp"

#include "app/frame.hpp"
#include "ui/gui_scope.hpp"
#include "ui/label.hpp"
#include "workspace/save.hpp"
#include "workspace/view_state.hpp"

#include <imgui.h>

namespace mirefold::app {

namespace {

using ui::Margin;
using ui::PanelSide;
using ui::PanelSpec;
using Role = ui::PaletteRole;

constexpr float WINDOW_BUTTON_WIDTH = 46.0f;
constexpr ImGuiWindowFlags FLOATING_FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings
    | ImGuiWindowFlags_AlwaysAutoResize;

ui::Rect window_rect(ui::Shell& shell)
{
    return { 0, 0, shell.inner_width(), shell.inner_height() };
}

// A flat button drawn with the interface face; returns true when clicked.
bool chrome_button(ui::Shell& shell, const char* id, std::string_view glyph, ImVec2 size, const Palette& p, ui::Color32 hover)
{
    ImVec2 pos = ImGui::GetCursorScreenPos();
    bool clicked = ImGui::InvisibleButton(id, size);
    if (ImGui::IsItemHovered())
        ImGui::GetWindowDrawList()->AddRectFilled(pos, ImVec2(pos.x + size.x, pos.y + size.y), hover);
    ImVec2 after = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(ImVec2(pos.x + size.x / 2 - 6, pos.y + size.y / 2 - 9));
    ui::text_label(shell, glyph, ui::FAMILY_PROPORTIONAL, 14.0f, p[Role::Text]);
    ImGui::SetCursorScreenPos(after);
    return clicked;
}

void draw_title_bar(AppState& state, ui::Shell& shell, ui::Rect rect)
{
    const Palette& p = state.palette;
    ImGui::SetCursorScreenPos(ImVec2(rect.min_x + 18, rect.min_y + 13));
    ui::text_label(shell, "Mirefold", ui::FAMILY_SERIF_BOLD, 17.0f, p[Role::Text]);
    float buttons_left = rect.max_x - 3 * WINDOW_BUTTON_WIDTH;
    ImVec2 size(WINDOW_BUTTON_WIDTH, rect.max_y - rect.min_y);
    // Each button is placed by its own position: a glyph drawn inside a button is an item of its
    // own, so laying the next button out "on the same line" would follow the glyph instead.
    auto place = [&](int index) { ImGui::SetCursorScreenPos(ImVec2(buttons_left + index * WINDOW_BUTTON_WIDTH, rect.min_y)); };
    place(0);
    if (chrome_button(shell, "##minimize", "\xE2\x80\x94", size, p, p[Role::Subtle]))
        shell.minimize();
    place(1);
    if (chrome_button(shell, "##maximize", shell.maximized() ? "\xE2\x9D\x90" : "\xE2\x96\xA1", size, p, p[Role::Subtle]))
        shell.set_maximized(!shell.maximized());
    place(2);
    if (chrome_button(shell, "##close", "\xC3\x97", size, p, IM_COL32(0xc4, 0x2b, 0x1c, 0xff)))
        shell.close();
    // The rest of the bar moves the window; a double click there maximises or restores it.
    ui::Rect drag { rect.min_x, rect.min_y, buttons_left, rect.max_y };
    shell.set_drag_areas({ drag });
    if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
        ImVec2 m = ImGui::GetIO().MousePos;
        if (m.x >= drag.min_x && m.x < drag.max_x && m.y >= drag.min_y && m.y < drag.max_y)
            shell.set_maximized(!shell.maximized());
    }
}

// A panel with nothing in it yet: its area still takes its place and its fill.
void placeholder_panel(ui::PanelLayout& layout, const PanelSpec& spec)
{
    auto area = layout.open_panel(spec);
}

void draw_projects_page(AppState& state, ui::Shell& shell, ui::Rect rect)
{
    ImGui::SetCursorScreenPos(ImVec2(rect.min_x + 48, rect.min_y + 48));
    ui::text_label(shell, "Projects", ui::FAMILY_SERIF, 26.0f, state.palette[Role::Text]);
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

void mirefold_layout(AppState& state, ui::Shell& shell, ui::PanelLayout& layout)
{
    const Palette& p = state.palette;
    if (!state.focus_mode) {
        placeholder_panel(layout, rail_panel(p));
        auto kind = sidebar_kind(shell.inner_width(), state.sidebar_open_narrow, state.settings.sidebar_collapsed);
        placeholder_panel(layout, kind == SidebarKind::Full ? sidebar_panel(p) : slim_sidebar_panel(p));
    }
    auto central = layout.open_central("central", p[Role::Background]);
}

void classical_layout(AppState& state, ui::Shell&, ui::PanelLayout& layout)
{
    const Palette& p = state.palette;
    if (!state.focus_mode)
        placeholder_panel(layout, command_bar_panel(p));
    placeholder_panel(layout, status_bar_panel(p));
    auto central = layout.open_central("central", p[Role::Background]);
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

void draw_window_layout(AppState& state, ui::Shell& shell, ui::FrameInput&)
{
    ui::PanelLayout layout(window_rect(shell));
    shell.set_drag_areas({});
    bool mirefold = has_open_project(state) && state.settings.ui_layout == UiLayout::Mirefold;
    if (!mirefold && !state.focus_mode) {
        auto bar = layout.open_panel(title_bar_panel(state.palette));
        draw_title_bar(state, shell, bar.rect());
    }
    if (!state.store) {
        auto central = layout.open_central("central", state.palette[Role::Background]);
        show_library_error_page(state.palette, state.error, shell);
        return;
    }
    if (!has_open_project(state)) {
        auto central = layout.open_central("central", state.palette[Role::Background]);
        draw_projects_page(state, shell, central.rect());
        return;
    }
    sync_workspace(state);
    if (mirefold)
        mirefold_layout(state, shell, layout);
    else
        classical_layout(state, shell, layout);
    // The view settings changed while drawing are stored once the central area is done.
    if (state.workspace)
        workspace::write_view_state_if_changed(*state.workspace, *state.store);
    ask_pending_deletion(state);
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
