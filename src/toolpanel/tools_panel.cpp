/*
 * Draws the Tools panel at the right of the window and runs what its controls asked for.
 * show_project_tools opens the panel, draws the drag strip and header, then the scrolling body,
 * where draw_tools_panel picks the sections of the chosen tab. Controls only append to the frame's
 * action list. finish_tools_frame handles the close button and runs that list once the panel's
 * scope has ended, so the store is not changed by these actions while sections are still reading
 * it.
 */
#include "toolpanel/tools_panel.hpp"

#include "toolpanel/tool_fields.hpp"

#include "ui/controls.hpp"
#include "ui/font_families.hpp"
#include "ui/gui_scope.hpp"
#include "ui/label.hpp"
#include "ui/widgets.hpp"

#include <imgui.h>

namespace mirefold::toolpanel {

namespace {

using Role = ui::PaletteRole;

constexpr float TOOLS_HEADER_HEIGHT = 83;
constexpr float BODY_MARGIN = 20;

// What one frame of the panel collects before its actions run.
struct FrameOutcome {
    bool close = false;
    std::vector<ToolAction> actions;
};

void paint_left_edge(const ui::Palette& p, ui::Rect rect)
{
    // The half pixel puts a line one pixel wide on the middle of a pixel column, which keeps it
    // sharp.
    ImGui::GetWindowDrawList()->AddLine(ImVec2(rect.min_x + 0.5f, rect.min_y), ImVec2(rect.min_x + 0.5f, rect.max_y), p[Role::Border]);
}

void drag_strip(ui::Shell& shell, const ui::Palette& p, ui::Rect rect, float top_inset)
{
    ui::Rect strip { rect.min_x, rect.min_y, rect.max_x, rect.min_y + top_inset };
    ui::window_drag_area(shell, strip, "tools-drag");
    ImGui::GetWindowDrawList()->AddLine(ImVec2(strip.min_x, strip.max_y - 0.5f), ImVec2(strip.max_x, strip.max_y - 0.5f), p[Role::Border]);
    ImGui::Dummy(ImVec2(strip.max_x - strip.min_x, top_inset));
}

// The header: the caption, the tab's title, the rule under it and the close button.
bool header(ui::Shell& shell, const ui::Palette& p, ToolTab tab, float left, float right)
{
    ImVec2 top = ImGui::GetCursorScreenPos();
    ImDrawList& list = *ImGui::GetWindowDrawList();
    auto caption = ui::spaced_label_galley(shell, "PROJECT TOOLS", { ui::FAMILY_PROPORTIONAL, 9 }, p[Role::Muted], 1.7f);
    ui::paint_galley(shell, caption, left + 20, top.y + 23);
    auto title = ui::label_galley(shell, tool_tab_title(tab), { ui::FAMILY_UI_BOLD, 17 }, p[Role::Text]);
    ui::paint_galley(shell, title, left + 20, top.y + 55 - title.height / 2);
    list.AddLine(ImVec2(left, top.y + TOOLS_HEADER_HEIGHT - 0.5f), ImVec2(right, top.y + TOOLS_HEADER_HEIGHT - 0.5f), p[Role::Border]);
    ImGui::SetCursorScreenPos(ImVec2(right - 39 - 19, top.y + 43 - 16));
    bool close = ui::close_tools_button(shell, p).clicked;
    // The close button moved the cursor, so it is set to the header's lower edge, where the body
    // begins.
    ImGui::SetCursorScreenPos(ImVec2(left, top.y + TOOLS_HEADER_HEIGHT));
    return close;
}

// The host: the scrolling body with its margin, drawn only while a project is open.
void tools_body(ui::Shell& shell, ToolTab tab, const ui::Palette& p, ToolHost& host, std::vector<ToolAction>& actions)
{
    // The caller has checked that a library is open; the project may still be absent.
    const store::LibraryStore& store = *host.store;
    if (!store.project)
        return;
    // Without a workspace there is no focused document, and the details tab is told so by an empty
    // optional.
    ToolsContext context { host.workspace ? host.workspace->active_tab : std::nullopt, host.recovery_copies };
    float width = ImGui::GetContentRegionAvail().x;
    ui::StyleVars vars;
    vars.push(ImGuiStyleVar_WindowPadding, ImVec2(BODY_MARGIN, BODY_MARGIN));
    // ImGui ignores the window padding of a child without a border unless this flag is given, and
    // the body would lose its margin.
    ImGui::BeginChild("##tools-scroll", ImVec2(0, 0), false, ImGuiWindowFlags_AlwaysUseWindowPadding);
    // The width was measured outside the child, margins included; draw_tools_panel takes them off
    // itself.
    draw_tools_panel(shell, width, tab, p, host.panel, store, context, actions);
    // ImGui wants EndChild after every BeginChild, whatever that returned, so its result is not
    // tested.
    ImGui::EndChild();
}

FrameOutcome project_tools_frame(ui::Shell& shell, ToolHost& host, const ui::Palette& p, ui::Rect rect, float top_inset, ToolTab tab)
{
    FrameOutcome outcome;
    paint_left_edge(p, rect);
    {
        // The inner block keeps the zero spacing to the strip and header, which must touch each
        // other; the body is drawn with the usual spacing.
        ui::StyleVars vars;
        vars.push(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
        if (top_inset > 0)
            drag_strip(shell, p, rect, top_inset);
        outcome.close = header(shell, p, tab, rect.min_x, rect.max_x);
    }
    // The header is drawn even with no library open, so the panel can still be closed.
    if (host.store)
        tools_body(shell, tab, p, host, outcome.actions);
    return outcome;
}

// The one block of the "Export & recovery" tab that has no section of its own.
void draw_backup_block(ui::Shell& shell, float width, const ui::Palette& p, std::vector<ToolAction>& actions)
{
    ui::serif_text_label(shell, p, "Backups", 17);
    wrapped(shell,
        "A complete backup contains writing, boards, relationships, metadata and document snapshots. Device layout, writing statistics "
        "and recovery copies are not included.",
        ui::FACE_LABEL, p[Role::Muted], width);
    if (ui::secondary_icon_button(shell, p, "export", "Save complete project backup").clicked)
        actions.push_back(tool_action::SaveBackup {});
}

}

ui::PanelSpec tools_panel_spec(const ui::Palette& palette)
{
    // Equal smallest, largest and starting sizes hold the panel at one width.
    return ui::PanelSpec { .id = "project-tools", .side = ui::PanelSide::Right, .size = TOOLS_PANEL_WIDTH, .resizable = false,
        .min_size = TOOLS_PANEL_WIDTH, .max_size = TOOLS_PANEL_WIDTH, .fill = palette[Role::Surface], .margin = {} };
}

void show_project_tools(ui::Shell& shell, ui::PanelLayout& layout, ToolHost& host, const ui::Palette& palette, float top_inset)
{
    // A closed panel, or an index that stands for no tab, draws nothing and runs no actions.
    auto tab = tool_tab_from_index(host.tool_tab);
    if (!tab)
        return;
    FrameOutcome outcome;
    {
        // The area lives only in this block, so the panel is finished before the actions run
        // below.
        auto area = layout.open_panel(tools_panel_spec(palette));
        outcome = project_tools_frame(shell, host, palette, area.rect(), top_inset, *tab);
    }
    finish_tools_frame(host, outcome.close, outcome.actions);
}

void finish_tools_frame(ToolHost& host, bool close, std::vector<ToolAction>& actions)
{
    // Closing does not discard the actions collected in the same frame; they still run.
    if (close)
        host.tool_tab.reset();
    carry_out_tool_actions(host, actions);
}

void draw_tools_panel(ui::Shell& shell, float width, ToolTab tab, const ui::Palette& p, ToolsPanelState& state,
    const store::LibraryStore& store, const ToolsContext& context, std::vector<ToolAction>& actions)
{
    // A lasting empty list lets the recovery block take a reference when the context has no
    // copies.
    static const std::vector<store::RecoveryCopy> no_copies;
    // One margin on each side: a width of 400 leaves 360 for the sections.
    float page = width - 2 * BODY_MARGIN;
    ImGui::PushItemWidth(page);
    ui::StyleVars vars;
    // Only the vertical spacing changes; the horizontal one is read back from the current style.
    vars.push(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 9));
    ImGui::Dummy(ImVec2(0, 36));
    ui::heavy_heading_label(shell, p, tool_tab_heading(tab), 14);
    switch (tab) {
    case ToolTab::SearchAndSnapshots:
        draw_search_tools(shell, page, state, store, p, actions);
        break;
    case ToolTab::NotesAndDetails:
        draw_details_tab(shell, page, state, store, context.focused_document, p, actions);
        break;
    case ToolTab::Connections:
        // This dereference needs an open project, which tools_body checks before it calls here.
        relationships_section(shell, page, state, *store.project, p, actions);
        break;
    case ToolTab::WritingProgress:
        draw_progress_tab(shell, page, state, store, p, actions);
        break;
    case ToolTab::ExportAndRecovery:
        draw_backup_block(shell, page, p, actions);
        draw_export_block(shell, page, state, store, p, actions);
        draw_recovery_block(shell, page, context.recovery_copies ? *context.recovery_copies : no_copies, p, actions);
        break;
    }
    // Pairs with PushItemWidth above, so no case of the switch may return early.
    ImGui::PopItemWidth();
}

}
