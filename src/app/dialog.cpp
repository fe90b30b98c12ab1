#include "app/dialog.hpp"

#include "app/frame.hpp"
#include "ui/gui_scope.hpp"
#include "ui/label.hpp"
#include "workspace/save.hpp"
#include "workspace/tabs.hpp"

#include <algorithm>
#include <imgui.h>

namespace mirefold::app {

namespace {

constexpr const char* DIALOG_ID = "##app-dialog";

}

DialogFrame dialog_frame(const AppDialog& dialog)
{
    return std::visit(
        [](const auto& d) -> DialogFrame {
            using D = std::decay_t<decltype(d)>;
            if constexpr (std::is_same_v<D, dialog::SettingsPage>)
                return { "Settings", 498, { 30, 30, 30, 30 }, 12 };
            else if constexpr (std::is_same_v<D, dialog::ProjectsPage>)
                return { "Projects", 762, { 28, 28, 28, 28 }, 12 };
            else if constexpr (std::is_same_v<D, dialog::DeleteRecoveryCopy>)
                return { "Delete this recovery copy?", 400, { 30, 30, 30, 30 }, 12 };
            else if constexpr (std::is_same_v<D, dialog::DeleteManuscriptItem>)
                return { "Delete manuscript item?", 400, { 30, 30, 30, 30 }, 12 };
            else
                return { "Read-only continuity research", 728, { 26, 26, 24, 20 }, 14 };
        },
        dialog);
}

void close_dialog(AppState& state)
{
    if (state.dialog && std::holds_alternative<dialog::DeleteManuscriptItem>(*state.dialog) && state.workspace)
        state.workspace->pending_delete.reset();
    state.dialog.reset();
}

void open_research_target(AppState& state, const ResearchOpenTarget& target)
{
    if (state.store && state.workspace)
        workspace::save_workspace(*state.workspace, *state.store);
    auto show_in_write_space = [&] {
        state.boards_space = false;
        if (!state.workspace)
            return false;
        state.workspace->outline_mode = false;
        state.workspace->view_changed = true;
        return true;
    };
    if (target.kind == "file" || target.kind == "block") {
        if (show_in_write_space() && state.store) {
            workspace::open_document_tab(*state.workspace, *state.store, target.file_id);
            if (target.kind == "block")
                state.workspace->pending_jump = workspace::PendingJump { target.file_id, target.block_id, {} };
        }
    } else if (target.kind == "folder") {
        if (show_in_write_space())
            state.workspace->selected_item = target.folder_id;
    } else if (!target.board_id.empty()) {
        state.boards_space = true;
        if (has_open_project(state)) {
            select_board(state.boards, *state.store->project, target.board_id);
            state.boards.focus_card = target.card_id;
        }
    }
    state.open_tool.reset();
    state.focus_mode = false;
}

void run_pending_dialog(std::string_view title, float width, const Palette& palette, bool settings_page, AppState&,
    ui::Shell& shell, bool& close, std::optional<ResearchOpenTarget>&)
{
    if (settings_page) {
        float available = shell.inner_width();
        ImGui::SetWindowSize(ImVec2(std::clamp(0.85f * available - 150.0f, 200.0f, 700.0f), 0));
    }
    ui::text_label(shell, title, ui::FAMILY_SERIF, 20.0f, palette[ui::PaletteRole::Text], width);
    ImGui::Dummy(ImVec2(0, 12));
    if (ImGui::Button("Close", ImVec2(0, 44)))
        close = true;
}

namespace {

// The dialog's content, then the closing rules of the modal window around it.
void dialog_content(AppState& state, ui::Shell& shell, ui::FrameInput& input, const DialogFrame& frame, bool& close,
    std::optional<ResearchOpenTarget>& target)
{
    bool settings_page = std::holds_alternative<dialog::SettingsPage>(*state.dialog);
    run_pending_dialog(frame.title, frame.width, state.palette, settings_page, state, shell, close, target);
    ImVec2 min = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    ImVec2 mouse = ImGui::GetIO().MousePos;
    bool outside = mouse.x < min.x || mouse.y < min.y || mouse.x >= min.x + size.x || mouse.y >= min.y + size.y;
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && outside)
        close = true;
    bool topmost = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootWindow);
    if (topmost && ui::consume_shortcut(input, ui::Modifiers::none(), ui::Key::Escape))
        close = true;
    if (close || target)
        ImGui::CloseCurrentPopup();
}

}

void show_dialog(AppState& state, ui::Shell& shell, ui::FrameInput& input)
{
    if (!state.dialog)
        return;
    DialogFrame frame = dialog_frame(*state.dialog);
    const Palette& p = state.palette;
    bool close = false;
    std::optional<ResearchOpenTarget> target;
    {
        ui::StyleColors colors;
        colors.push(ImGuiCol_ModalWindowDimBg, IM_COL32(0, 0, 0, 100))
            .push(ImGuiCol_PopupBg, p[ui::PaletteRole::Surface])
            .push(ImGuiCol_Border, p[ui::PaletteRole::Border]);
        ui::StyleVars vars;
        vars.push(ImGuiStyleVar_PopupBorderSize, 1.0f).push(ImGuiStyleVar_PopupRounding, frame.corner_radius);
        // The backend pads top and bottom alike; the shorter side is the padding and the difference is
        // added as space above the content.
        float vertical = std::min(frame.margin.top, frame.margin.bottom);
        vars.push(ImGuiStyleVar_WindowPadding, ImVec2(frame.margin.left, vertical));
        if (!ImGui::IsPopupOpen(DIALOG_ID))
            ImGui::OpenPopup(DIALOG_ID);
        ImGui::SetNextWindowPos(ImVec2(shell.inner_width() / 2, shell.inner_height() / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
        ImGui::SetNextWindowSize(ImVec2(frame.width, 0));
        ui::PopupModalScope popup(DIALOG_ID, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings
                | ImGuiWindowFlags_AlwaysAutoResize);
        if (popup.open()) {
            if (frame.margin.top > vertical)
                ImGui::Dummy(ImVec2(0, frame.margin.top - vertical));
            dialog_content(state, shell, input, frame, close, target);
        }
    }
    if (target || close)
        close_dialog(state);
    if (target)
        open_research_target(state, *target);
}

}
