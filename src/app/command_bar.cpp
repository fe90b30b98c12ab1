#include "app/command_bar.hpp"

#include "app/chrome.hpp"
#include "app/chrome_text.hpp"
#include "core/utf8.hpp"
#include "ui/font_families.hpp"
#include "ui/gui_scope.hpp"
#include "workspace/save.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

namespace mirefold::app {

namespace {

using Role = ui::PaletteRole;
constexpr float ROW_HEIGHT = 31.0f;

void vertical_divider(const Palette& p, float height)
{
    ImGui::SameLine();
    ImVec2 pos = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(1, height));
    ImGui::GetWindowDrawList()->AddLine(ImVec2(pos.x + 0.5f, pos.y), ImVec2(pos.x + 0.5f, pos.y + height), p[Role::Border]);
}

// A small framed button with our own text; its hover text names the action.
bool bar_button(ui::Shell& shell, const Palette& p, const char* id, std::string_view label, float width, bool enabled, bool selected,
    const char* hover)
{
    ImGui::SameLine();
    ImVec2 pos = ImGui::GetCursorScreenPos();
    ImGui::BeginDisabled(!enabled);
    bool clicked = ImGui::InvisibleButton(id, ImVec2(width, ROW_HEIGHT));
    ImGui::EndDisabled();
    bool hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled);
    ImDrawList& list = *ImGui::GetWindowDrawList();
    if (selected || (hovered && enabled))
        list.AddRectFilled(pos, ImVec2(pos.x + width, pos.y + ROW_HEIGHT), selected ? p[Role::AccentSoft] : p[Role::Subtle], 6);
    ui::Color32 color = selected ? p[Role::Accent] : enabled ? p[Role::Text] : p[Role::Muted];
    auto galley = text_galley(shell, label, ui::FAMILY_PROPORTIONAL, 12, color);
    paint_galley(shell, galley, pos.x + (width - galley.width) / 2, pos.y + (ROW_HEIGHT - galley.height) / 2);
    if (hovered && hover)
        ImGui::SetTooltip("%s", hover);
    return clicked && enabled;
}

void title_field(AppState& state, CommandBarRequests& requests)
{
    std::string text = project_title_text(state);
    ImGui::SetNextItemWidth(200);
    ui::StyleVars vars;
    vars.push(ImGuiStyleVar_FramePadding, ImVec2(5, 6)).push(ImGuiStyleVar_FrameBorderSize, 1.0f);
    if (ImGui::InputText("##project-title", &text)) {
        limit_chars(text, TITLE_FIELD_MAX_CHARS);
        requests.rename = text;
    }
}

void save_status(AppState& state, ui::Shell& shell)
{
    ImGui::SameLine();
    const Palette& p = state.palette;
    bool dirty = state.workspace && state.workspace->editor && state.workspace->editor->dirty;
    std::string_view text = "Saved on this device";
    ui::Color32 dot = ui::rgba(0x41, 0x9b, 0x83);
    auto save_state = state.store->save_state;
    if (dirty || save_state == store::SaveState::Edited || save_state == store::SaveState::Saving) {
        text = "Saving\xE2\x80\xA6";
        dot = ui::rgba(0xc7, 0x9b, 0x51);
    } else if (save_state == store::SaveState::SaveFailed) {
        text = "Not saved";
        dot = p[Role::Danger];
    } else if (save_state == store::SaveState::WindowConflict) {
        text = "Another window has newer work";
        dot = p[Role::Danger];
    }
    ImVec2 pos = ImGui::GetCursorScreenPos();
    auto galley = text_galley(shell, text, ui::FAMILY_PROPORTIONAL, 11, p[Role::Muted]);
    ImGui::Dummy(ImVec2(12 + galley.width, ROW_HEIGHT));
    ImGui::GetWindowDrawList()->AddCircleFilled(ImVec2(pos.x + 3, pos.y + ROW_HEIGHT / 2), 3, dot);
    paint_galley(shell, galley, pos.x + 12, pos.y + (ROW_HEIGHT - galley.height) / 2);
}

void history_buttons(AppState& state, ui::Shell& shell, CommandBarRequests& requests)
{
    const Palette& p = state.palette;
    bool uncommitted = state.workspace && state.workspace->editor && state.workspace->editor->dirty;
    if (bar_button(shell, p, "##undo", "\xE2\x86\xB6", 28, !state.store->undo.empty() || uncommitted, false, "Undo project change (Ctrl+Z)"))
        requests.history = workspace::HistoryStep::Undo;
    if (bar_button(shell, p, "##redo", "\xE2\x86\xB7", 28, !state.store->redo.empty(), false, "Redo project change (Ctrl+Y)"))
        requests.history = workspace::HistoryStep::Redo;
}

void workspace_buttons(AppState& state, ui::Shell& shell)
{
    const Palette& p = state.palette;
    auto& ws = *state.workspace;
    vertical_divider(p, ROW_HEIGHT);
    if (bar_button(shell, p, "##writing", "Writing", 70, true, !ws.outline_mode, nullptr)) {
        ws.view_changed = true;
        ws.outline_mode = false;
    }
    if (bar_button(shell, p, "##outliner", "Outliner", 70, true, ws.outline_mode, nullptr)) {
        ws.view_changed = true;
        ws.outline_mode = true;
    }
    vertical_divider(p, ROW_HEIGHT);
    bool can_split = ws.panes.size() < 3;
    const char* full = "Up to four panes can be open. Close a pane before splitting again.";
    if (bar_button(shell, p, "##split", "\xE2\x97\xAB", 32, can_split, false, can_split ? "Split side by side" : full)) {
        ws.view_changed = true;
        workspace::split_pane(ws, workspace::SplitDirection::Horizontal);
    }
    if (bar_button(shell, p, "##split-down", "\xE2\x8A\x9F", 32, can_split, false, can_split ? "Split above and below" : full)) {
        ws.view_changed = true;
        workspace::split_pane(ws, workspace::SplitDirection::Vertical);
    }
}

float tool_tab_width(ui::Shell& shell, const ToolTab& tab, bool wide)
{
    return wide ? text_galley(shell, tab.label, ui::FAMILY_PROPORTIONAL, 12, 0).width + 42 : 36;
}

// The tool tabs and the focus mode button, laid out from the right edge inwards.
void tool_buttons(AppState& state, ui::Shell& shell, ui::Rect rect, bool wide)
{
    const Palette& p = state.palette;
    float x = rect.max_x - 36;
    float top = (rect.min_y + rect.max_y - ROW_HEIGHT) / 2;
    ImGui::SetCursorScreenPos(ImVec2(x, top));
    if (bar_button(shell, p, "##focus", "\xE2\xA4\xA2", 36, true, state.focus_mode, "Focus mode (Ctrl+Shift+F)")) {
        state.open_tool.reset();
        state.focus_mode = true;
    }
    for (auto it = std::rbegin(TOOL_TABS); it != std::rend(TOOL_TABS); ++it) {
        float width = tool_tab_width(shell, *it, wide);
        x -= 4 + width;
        ImGui::SetCursorScreenPos(ImVec2(x, top));
        ImGui::PushID(it->value);
        std::string label = wide ? it->label : std::string(it->label, 1);
        if (bar_button(shell, p, "##tool", label, width, true, state.open_tool == it->value, it->hover)
            && click_tool_tab(state.open_tool, it->value))
            state.tools_panel.focus_search = true;
        ImGui::PopID();
    }
}

}

void limit_chars(std::string& text, std::size_t max_chars)
{
    std::size_t pos = 0;
    for (std::size_t n = 0; n < max_chars && pos < text.size(); ++n)
        pos += core::utf8_char_length(text, pos);
    text.resize(std::min(pos, text.size()));
}

bool click_tool_tab(std::optional<int>& open_tool, int value)
{
    bool opens_search = value == 0 && open_tool != 0;
    if (open_tool == value)
        open_tool.reset();
    else
        open_tool = value;
    return opens_search;
}

CommandBarRequests draw_command_bar(AppState& state, ui::Shell& shell, ui::Rect panel, ui::Rect rect)
{
    CommandBarRequests requests;
    bool wide = wide_command_bar(rect.max_x - rect.min_x);
    ui::StyleVars vars;
    vars.push(ImGuiStyleVar_ItemSpacing, ImVec2(10, 0));
    ImGui::SetCursorScreenPos(ImVec2(rect.min_x, (rect.min_y + rect.max_y - ROW_HEIGHT) / 2));
    title_field(state, requests);
    save_status(state, shell);
    vertical_divider(state.palette, ROW_HEIGHT);
    history_buttons(state, shell, requests);
    if (!state.boards_space && state.workspace)
        workspace_buttons(state, shell);
    tool_buttons(state, shell, rect, wide);
    ImDrawList& list = *ImGui::GetWindowDrawList();
    list.PushClipRectFullScreen();
    list.AddLine(ImVec2(panel.min_x, panel.max_y - 0.5f), ImVec2(panel.max_x, panel.max_y - 0.5f), state.palette[Role::Border]);
    list.PopClipRect();
    return requests;
}

bool draw_status_bar(AppState& state, ui::Shell& shell, ui::Rect panel, ui::Rect rect, const ProgressSummary& summary)
{
    const Palette& p = state.palette;
    ImDrawList& list = *ImGui::GetWindowDrawList();
    list.PushClipRectFullScreen();
    list.AddLine(ImVec2(panel.min_x, panel.min_y + 0.5f), ImVec2(panel.max_x, panel.min_y + 0.5f), p[Role::Border]);
    list.PopClipRect();
    float centre_y = (rect.min_y + rect.max_y) / 2;
    float x = rect.min_x;
    list.AddRect(ImVec2(x + 1, centre_y - 5.5f), ImVec2(x + 12, centre_y + 5.5f), p[Role::Muted], 2);
    x += 13 + 7;
    auto space = text_galley(shell, state.boards_space ? "Planning space" : "Writing space", ui::FAMILY_PROPORTIONAL, 10, p[Role::Muted]);
    paint_galley(shell, space, x, centre_y - space.height / 2);
    x += space.width + 7 + 13 + 7;
    auto words = text_galley(shell, status_bar_words_text(summary.words, state.store->save_state), ui::FAMILY_PROPORTIONAL, 10, p[Role::Muted]);
    paint_galley(shell, words, x, centre_y - words.height / 2);
    std::string today = group_digits(summary.today.net) + " / " + group_digits(summary.goal) + " today";
    auto progress = text_galley(shell, today, ui::FAMILY_PROPORTIONAL, 10, p[Role::Muted]);
    ImGui::SetCursorScreenPos(ImVec2(rect.max_x - progress.width, rect.min_y));
    bool clicked = ImGui::InvisibleButton("##status-progress", ImVec2(progress.width, rect.max_y - rect.min_y));
    paint_galley(shell, progress, rect.max_x - progress.width, centre_y - progress.height / 2);
    return clicked;
}

}
