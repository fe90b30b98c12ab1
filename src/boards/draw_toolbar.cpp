#include "boards/draw_common.hpp"
#include "boards/draw_parts.hpp"
#include "boards/view.hpp"
#include "ui/controls.hpp"
#include "ui/font_families.hpp"
#include "ui/gui_scope.hpp"
#include "ui/icons.hpp"
#include "ui/label.hpp"
#include "ui/tooltip.hpp"
#include "ui/widgets.hpp"
#include "ui/window_shell.hpp"
#include "workspace/display.hpp"

#include <fmt/format.h>
#include <imgui.h>
#include <vector>

namespace mirefold::boards {

namespace {

constexpr float TOOL = 28.0f;

// Lays the toolbar's items out from the right edge leftwards, each vertically centred.
class RightToLeft {
public:
    RightToLeft(ui::Rect area) : m_x(area.max_x), m_mid((area.min_y + area.max_y) / 2) { }

    ImVec2 next(float width, float height)
    {
        m_x -= width;
        ImVec2 at(m_x, m_mid - height / 2);
        m_x -= 1;
        ImGui::SetCursorScreenPos(at);
        return at;
    }
    // A control: its rectangle is kept, so the window drag area under the row leaves it out.
    ImVec2 control(float width, float height)
    {
        ImVec2 at = next(width, height);
        m_controls.push_back({ at.x, at.y, at.x + width, at.y + height });
        return at;
    }
    void space(float width) { m_x -= width; }
    void separator(const ui::Palette& p)
    {
        space(6);
        ImVec2 at = next(1, 28);
        ImGui::GetWindowDrawList()->AddLine(vec(at.x + 0.5f, at.y), vec(at.x + 0.5f, at.y + 28), p[Role::Border]);
        space(6);
    }

    std::vector<ui::Rect> take_controls() { return std::move(m_controls); }

private:
    float m_x;
    float m_mid;
    std::vector<ui::Rect> m_controls;
};

bool tool(RightToLeft& row, ui::Shell& shell, const ui::Palette& p, const char* icon, const char* hover, ui::Selected active, bool enabled)
{
    row.control(TOOL, TOOL);
    return board_tool_button(shell, p, icon, hover, active, enabled);
}

void connections_popup(ui::Shell& shell, const ui::Palette& p, const core::Whiteboard& board, CommandQueue& queue)
{
    if (board.edges.empty()) {
        ImGui::Dummy(vec(266, 6));
        ui::text_label(shell, "Right-click a card to connect it to another.", ui::FACE_SMALL, p[Role::Muted]);
        ImGui::Dummy(vec(266, 6));
        return;
    }
    for (const auto& edge : board.edges) {
        ui::IdScope id_scope(edge.id.c_str());
        ImVec2 start = ImGui::GetCursorScreenPos();
        std::string text = workspace::truncate_with_ellipsis(connection_list_text(board, edge), 40);
        ui::Galley galley = ui::label_galley(shell, text, ui::FACE_SMALL, p[Role::Text]);
        ui::paint_galley(shell, galley, start.x + 6, start.y + 12 - galley.height / 2);
        ImGui::SetCursorScreenPos(vec(start.x + 266 - 24, start.y));
        if (ui::rounded_choice_button(shell, p, "close", "Remove visual connection", ui::Selected::No, 24, 24, 13, p[Role::Muted]).clicked)
            queue_remove_edge(queue, edge.id);
    }
}

}

std::vector<ui::Rect> draw_board_toolbar(BoardsState& state, ui::Shell& shell, const ui::Palette& p, const core::Whiteboard& board, ui::Rect area,
    ui::Point canvas_size, const BoardView& start, BoardView& view, CommandQueue& queue, CardRequests& requests)
{
    ui::IdScope id_scope("board-toolbar");
    RightToLeft row(area);
    if (tool(row, shell, p, "hand", "Pan the board (drag to move around)", ui::Selected { state.pan_mode }, true))
        state.pan_mode = !state.pan_mode;
    row.space(1);
    if (tool(row, shell, p, "grid", "Snap cards to the grid", ui::Selected { !state.snapping_off }, true))
        state.snapping_off = !state.snapping_off;
    row.separator(p);
    if (tool(row, shell, p, "fit", "Fit cards in view", ui::Selected::No, true))
        view = fit_cards_view(board.nodes, canvas_size);
    if (tool(row, shell, p, "plus", "Zoom in", ui::Selected::No, start.zoom < MAX_ZOOM))
        view = zoom_in_view(start, canvas_size);
    ImVec2 label_at = row.control(36, 28);
    if (ImGui::InvisibleButton("zoom-label", vec(36, 28)))
        view = reset_zoom_view(start, canvas_size);
    if (ImGui::IsItemHovered())
        ui::tooltip(shell, ui::item_rect(), "Reset zoom");
    ui::Galley zoom = ui::label_galley(shell, zoom_label(start.zoom), ui::FACE_CAPTION, p[Role::Muted]);
    ui::paint_galley(shell, zoom, label_at.x + (36 - zoom.width) / 2, label_at.y + (28 - zoom.height) / 2);
    if (tool(row, shell, p, "minus", "Zoom out", ui::Selected::No, start.zoom > MIN_ZOOM))
        view = zoom_out_view(start, canvas_size);
    row.separator(p);

    ImVec2 links_at = row.control(40, 28);
    std::string popup_id = "board-links" + board.id;
    bool open = ImGui::IsPopupOpen(popup_id.c_str());
    if (ImGui::InvisibleButton("board-links-button", vec(40, 28)) && !open)
        ImGui::OpenPopup(popup_id.c_str());
    ImDrawList& list = *ImGui::GetWindowDrawList();
    if (ImGui::IsItemHovered()) {
        list.AddRectFilled(links_at, vec(links_at.x + 40, links_at.y + 28), p[Role::Subtle], 6);
        ui::tooltip(shell, ui::item_rect(), "Visual connections");
    }
    ui::paint_icon(shell, "links", { links_at.x + 13 - 7.5f, links_at.y + 14 - 7.5f, links_at.x + 13 + 7.5f, links_at.y + 14 + 7.5f },
        p[Role::Muted]);
    ui::Galley count = ui::label_galley(shell, fmt::format("{}", board.edges.size()), ui::FACE_CAPTION, p[Role::Muted]);
    ui::paint_galley(shell, count, links_at.x + 25, links_at.y + 14 - count.height / 2);
    {
        // The popup's own background and border stay clear: the shadow has to lie under the fill,
        // so all three are painted in the popup, as every floating surface paints them.
        ui::StyleColors colors;
        colors.push(ImGuiCol_PopupBg, 0u);
        ui::StyleVars vars;
        vars.push(ImGuiStyleVar_PopupRounding, 6.0f).push(ImGuiStyleVar_WindowPadding, vec(8, 8)).push(ImGuiStyleVar_PopupBorderSize, 0.0f);
        ImGui::SetNextWindowSize(vec(282, 0));
        if (ImGui::BeginPopup(popup_id.c_str())) {
            ui::floating_window_back(p, 6);
            if (ImGui::IsWindowAppearing())
                shell.request_repaint();
            connections_popup(shell, p, board, queue);
            ImGui::EndPopup();
        }
    }
    row.separator(p);
    if (tool(row, shell, p, "trash", "Delete selected cards (Delete)", ui::Selected::No, !state.selected_cards.empty()))
        requests.remove = true;
    if (tool(row, shell, p, "paste", "Paste cards (Ctrl+V)", ui::Selected::No, state.clipboard.has_value()))
        requests.paste = true;
    if (tool(row, shell, p, "copy", "Copy cards (Ctrl+C)", ui::Selected::No, !state.selected_cards.empty()))
        requests.copy = true;
    if (tool(row, shell, p, "selectAll", "Select all cards (Ctrl+A)", ui::Selected::No, !board.nodes.empty()))
        requests.select_all = true;
    return row.take_controls();
}

}
