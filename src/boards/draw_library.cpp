#include "boards/draw.hpp"
#include "boards/draw_common.hpp"
#include "boards/library.hpp"
#include "boards/view.hpp"
#include "ui/controls.hpp"
#include "ui/font_families.hpp"
#include "ui/gui_scope.hpp"
#include "ui/icons.hpp"
#include "ui/label.hpp"
#include "ui/widgets.hpp"
#include "ui/window_shell.hpp"
#include "workspace/display.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <imgui.h>

namespace mirefold::boards {

namespace {

void library_header(BoardsState& state, ui::Shell& shell, ui::Rect area, const core::Project& project, const ui::Palette& p, CommandQueue& queue,
    ui::CollapseButton collapse)
{
    ImVec2 top = ImGui::GetCursorScreenPos();
    float mid = top.y + 15;
    ui::Galley heading = ui::spaced_label_galley(shell, "Boards", ui::FACE_LABEL_BOLD, p[Role::Text], 0.2f);
    ui::paint_galley(shell, heading, top.x + 6, mid - heading.height / 2);
    ui::Galley count = ui::label_galley(shell, fmt::format("{}", project.whiteboards.size()), ui::FACE_CAPTION, p[Role::Muted]);
    ui::paint_galley(shell, count, top.x + 6 + heading.width + 8, mid - count.height / 2);
    float x = area.max_x - 2;
    auto button = [&](const char* icon, const char* hover, float icon_size) {
        x -= 23;
        ImGui::SetCursorScreenPos(vec(x, mid - 11.5f));
        bool clicked = ui::rounded_choice_button(shell, p, icon, hover, ui::Selected::No, 23, 23, icon_size, p[Role::Muted]).clicked;
        x -= 2;
        return clicked;
    };
    if (collapse == ui::CollapseButton::Shown && button("chevronLeft", "Collapse boards", 16))
        state.rail_collapsed = true;
    if (button("folder", "New board folder", 15))
        create_board_folder(state, queue, project.wb_folder_tree.id);
    if (button("plus", "New board", 15))
        create_board(state, queue, project.wb_folder_tree.id);
    ImGui::SetCursorScreenPos(vec(top.x, top.y + 30 + 10));
}

void row_menu(BoardsState& state, ui::Shell& shell, const BoardRow& row, const ui::Palette& p, CommandQueue& queue)
{
    if (!ImGui::BeginPopupContextItem("board-row-menu"))
        return;
    if (ImGui::IsWindowAppearing())
        shell.request_repaint();
    ImGui::Dummy(vec(170, 0));
    if (ImGui::Selectable("Rename"))
        start_rename(state, row);
    if (row.is_folder() && ImGui::Selectable("New board inside"))
        create_board(state, queue, row.id);
    {
        ui::StyleColors danger;
        danger.push(ImGuiCol_Text, p[Role::Danger]);
        if (ImGui::Selectable(row.is_folder() ? "Delete folder and its boards" : "Delete board"))
            delete_board_row(queue, row);
    }
    ImGui::EndPopup();
}

void rename_row(BoardsState& state, ui::Shell& shell, const BoardRow& row, float width, CommandQueue& queue)
{
    ImGui::Dummy(vec(0, 1));
    ImVec2 at = ImGui::GetCursorScreenPos();
    float indent = std::round(row_indent(row.depth) * 32) / 32;
    ImGui::SetCursorScreenPos(vec(at.x + indent, at.y));
    ui::TextFieldState outcome = ui::full_width_text_field(shell, state.rename->second, width - indent - 2);
    finish_rename(state, queue, outcome);
    ImGui::Dummy(vec(0, 1));
}

void normal_row(BoardsState& state, ui::Shell& shell, const BoardRow& row, float width, const ui::Palette& p, CommandQueue& queue)
{
    ImVec2 at = ImGui::GetCursorScreenPos();
    float indent = row_indent(row.depth);
    ImGui::SetCursorScreenPos(vec(at.x + indent, at.y));
    bool clicked = ImGui::InvisibleButton("board-row", vec(std::max(width - indent, 1.0f), 30));
    bool hovered = ImGui::IsItemHovered();
    bool selected = row.board_id && row.board_id == state.selected_board;
    ImDrawList& list = *ImGui::GetWindowDrawList();
    ImVec2 min(at.x + indent, at.y), max(at.x + width, at.y + 30);
    if (selected)
        list.AddRectFilled(min, max, p[Role::AccentSoft], 5);
    else if (hovered)
        list.AddRectFilled(min, max, p[Role::Subtle], 5);
    ui::Color32 colour = selected ? p[Role::Accent] : p[Role::Muted];
    float mid = at.y + 15;
    ui::paint_icon(shell, row_icon(row, state.collapsed_folders), { min.x + 8, mid - 7.5f, min.x + 23, mid + 7.5f }, colour);
    std::string title(row_title(row));
    ui::Galley galley = ui::label_galley(shell, title, ui::FACE_LABEL, colour);
    float room = width - indent - 37;
    if (galley.width > room) {
        std::size_t fit = row_title_chars(galley.char_count, galley.width, room);
        galley = ui::label_galley(shell, workspace::truncate_with_ellipsis(title, fit), ui::FACE_LABEL, colour);
    }
    ui::paint_galley(shell, galley, min.x + 31, mid - galley.height / 2);
    if (!row.is_root()) {
        if (clicked && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
            start_rename(state, row);
        row_menu(state, shell, row, p, queue);
    }
    if (clicked)
        click_board_row(state, row);
    ImGui::SetCursorScreenPos(vec(at.x, at.y + 32));
}

}

void boards_library_rail(BoardsState& state, ui::Shell& shell, ui::Rect area, const core::Project& project, const ui::Palette& p,
    CommandQueue& queue, ui::CollapseButton collapse)
{
    ui::IdScope id_scope("boards-library");
    ui::StyleVars spacing;
    spacing.push(ImGuiStyleVar_ItemSpacing, vec(0, 0));
    ImGui::SetCursorScreenPos(vec(area.min_x, area.min_y));
    library_header(state, shell, area, project, p, queue, collapse);
    // The header stays; the rows and the hint scroll under it when the panel is too low for them.
    ImVec2 top = ImGui::GetCursorScreenPos();
    {
        ui::ChildScope rows("board-rows", vec(area.max_x - area.min_x, std::max(area.max_y - top.y, 1.0f)), ImGuiWindowFlags_NoBackground);
        float width = ImGui::GetContentRegionAvail().x;
        for (const auto& row : visible_board_rows(board_rows(project), state.collapsed_folders)) {
            ui::IdScope inner_id_scope(row.id.c_str());
            if (state.rename && state.rename->first == row.id)
                rename_row(state, shell, row, width, queue);
            else
                normal_row(state, shell, row, width, p, queue);
        }
        ImGui::Dummy(vec(0, 12));
        ImVec2 at = ImGui::GetCursorScreenPos();
        ui::Galley hint = ui::label_galley(shell, "Right-click a board or folder to rename or delete it.", ui::FACE_CAPTION, p[Role::Muted],
            width, 15.0f);
        ui::paint_galley(shell, hint, at.x, at.y);
        ImGui::Dummy(vec(width, hint.height));
    }
    repaint_for_popups(shell);
}

void draw_board_area(BoardsState& state, ui::Shell& shell, ui::FrameInput& input, const core::Project& project, const ui::Palette& p,
    CommandQueue& queue, ui::Rect area, bool integrated, float right_inset)
{
    ImDrawList& list = *ImGui::GetWindowDrawList();
    list.AddRectFilled(vec(area.min_x, area.min_y), vec(area.max_x, area.max_y), p[Role::Background]);
    if (state.selected_board) {
        // Nothing changes the project until the frame's queue is applied after drawing, so the
        // canvas reads the board in place instead of copying thousands of cards every frame.
        if (const auto* board = find_board(project, *state.selected_board)) {
            draw_board_canvas(state, shell, input, area, *board, p, queue, integrated, right_inset);
            repaint_for_popups(shell);
            return;
        }
    }
    float top = area.min_y;
    if (integrated) {
        list.AddRectFilled(vec(area.min_x, top), vec(area.max_x, top + 34), p[Role::Surface]);
        list.AddLine(vec(area.min_x, top + 33.5f), vec(area.max_x, top + 33.5f), p[Role::Border]);
        ui::window_drag_area(shell, { area.min_x, top, area.max_x, top + 34 }, "board-empty-drag");
        top += 34;
    }
    top += 110;
    float centre = (area.min_x + area.max_x) / 2;
    ui::paint_icon(shell, "boards", { centre - 18, top, centre + 18, top + 36 }, p[Role::Muted]);
    top += 46;
    auto centred = [&](std::string_view text, ui::TextFace face, ui::Color32 colour, float gap) {
        ui::Galley galley = ui::label_galley(shell, text, face, colour);
        ui::paint_galley(shell, galley, centre - galley.width / 2, top);
        top += galley.height + gap;
    };
    centred("Give your ideas a place.", { ui::FAMILY_UI_HEAVY, 20 }, p[Role::Text], 6);
    centred("Create a board for characters, places or the threads of your story.", ui::FACE_LABEL, p[Role::Text], 12);
    float button_width = ui::text_width(shell, "Create a board", ui::FACE_BODY) + 60;
    ImGui::SetCursorScreenPos(vec(centre - button_width / 2, top));
    if (ui::icon_text_button(shell, p, "plus", "Create a board").clicked)
        create_board(state, queue, project.wb_folder_tree.id);
}

}
