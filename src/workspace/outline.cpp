/*
 * Turns the manuscript tree into flat rows and draws them as a table whose titles can be clicked.
 * Each call of draw_outline_view builds the rows afresh, as copies of the project's texts, and
 * draw_outline_table only reports which title was clicked. The click is applied after the scroll
 * area is closed, so the workspace and store do not change while rows are being drawn. Column
 * widths come from one function and are shared by the header and the rows, which keeps them
 * aligned.
 */
#include "workspace/outline.hpp"

#include "ui/font_families.hpp"
#include "ui/gui_scope.hpp"
#include "ui/label.hpp"
#include "ui/widgets.hpp"
#include "workspace/tabs.hpp"
#include "workspace/tree_walks.hpp"

#include <array>
#include <imgui.h>

namespace mirefold::workspace {

namespace {

using Role = ui::PaletteRole;

// The shares add up to 1, and their order matches COLUMN_TITLES and the cells drawn per row.
constexpr std::array<float, 5> COLUMN_SHARES = { 0.437f, 0.118f, 0.201f, 0.146f, 0.098f };
constexpr std::array<std::string_view, 5> COLUMN_TITLES = { "Document / folder", "Status", "Point of view", "Location", "Tags" };
constexpr std::string_view HINT
    = "Titles and details follow the selected display order. Use the binder controls to move, duplicate or delete items.";

std::string joined_tags(const std::vector<std::string>& tags)
{
    std::string out;
    for (const auto& tag : tags)
        out += (out.empty() ? "" : ", ") + tag;
    return out;
}

// A folder returns early and leaves the detail texts empty; the other kind of node is a file,
// which fills them.
OutlineRow row_of(const core::ManuscriptNode& node, std::size_t depth)
{
    OutlineRow row;
    row.depth = depth;
    if (auto const* folder = std::get_if<core::Folder>(&node)) {
        row.id = folder->id;
        row.title = folder->title;
        row.folder = true;
        return row;
    }
    const auto& file = std::get<core::File>(node);
    row.id = file.id;
    row.title = file.title;
    row.status = file.meta.status;
    row.pov = file.meta.pov;
    row.location = file.meta.location;
    row.tags = joined_tags(file.tags);
    return row;
}

// A folder's row is pushed before its children's rows, which gives the depth-first order. The
// folder passed in gets no row itself, so the root's direct children stand at the starting depth.
void walk_stored_order(const core::Folder& folder, std::size_t depth, std::vector<OutlineRow>& rows)
{
    for (const auto& child : folder.children) {
        rows.push_back(row_of(child, depth));
        if (auto const* sub = std::get_if<core::Folder>(&child))
            walk_stored_order(*sub, depth + 1, rows);
    }
}

void cell_text(ui::Shell& shell, const ui::Palette& p, std::string_view text, ui::TextFace face, float x, float y, float width)
{
    // Leaves 8 points free on both sides of the cell; the floor of 10 keeps the room positive in a
    // very narrow column.
    float room = std::max(width - 16, 10.0f);
    auto galley = ui::fitted_label_galley(shell, text, face, p[Role::Text], room);
    ui::paint_galley(shell, galley, x + 8, y + 8);
}

std::optional<OutlineClick> draw_outline_table(ui::Shell& shell, const ui::Palette& p, const std::vector<OutlineRow>& rows)
{
    float width = ImGui::GetContentRegionAvail().x;
    ImGui::Dummy(ImVec2(0, 17));
    ui::text_label(shell, "Manuscript outline", { ui::FAMILY_UI_HEAVY, 16 }, p[Role::Text]);
    ImGui::Dummy(ImVec2(0, 9));
    ui::text_label(shell, HINT, ui::FACE_BODY, p[Role::Text], width);
    ImGui::Dummy(ImVec2(0, 22));
    std::array<float, 5> widths = outline_column_widths(width);
    ImDrawList& list = *ImGui::GetWindowDrawList();
    ImVec2 header = ImGui::GetCursorScreenPos();
    float x = header.x;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        // A width of 0 marks a column that was left out, so its title is skipped and x does not
        // move.
        if (widths[i] > 0)
            cell_text(shell, p, COLUMN_TITLES[i], { ui::FAMILY_UI_HEAVY, 12 }, x, header.y, widths[i]);
        x += widths[i];
    }
    ImGui::Dummy(ImVec2(width, 35));
    list.AddLine(ImVec2(header.x, header.y + 34.5f), ImVec2(header.x + width, header.y + 34.5f), p[Role::Border]);
    std::optional<OutlineClick> click;
    for (const auto& row : rows) {
        ImVec2 top = ImGui::GetCursorScreenPos();
        // Reserves the full row first; the cursor then goes back up to place the title's button
        // inside it.
        ImGui::Dummy(ImVec2(width, 37));
        list.AddLine(ImVec2(top.x, top.y + 36.5f), ImVec2(top.x + width, top.y + 36.5f), p[Role::Border]);
        std::string title = row.folder ? "Folder: " + row.title : row.title;
        // Each level indents by 14 points: a title at depth 2 starts 8 + 28 = 36 points from the
        // left edge.
        ImVec2 chip(top.x + 8 + 14 * static_cast<float>(row.depth), top.y + 8);
        // Like the cells, the title ends at least 8 points before the next column.
        float room = std::max(top.x + widths[0] - 8 - (chip.x + 6), 10.0f);
        auto text = ui::fitted_label_galley(shell, title, ui::FACE_LABEL, p[Role::Text], room);
        ImGui::SetCursorScreenPos(chip);
        std::string id = "outline-row" + row.id;
        // The button has the same label in each row, so the row's id has to be on the id stack to
        // tell the buttons apart.
        ui::IdScope id_scope(id.c_str());
        // The invisible button paints nothing itself. It comes before the painting because the
        // hover test refers to the last item, and the hover fill must go down before the text to
        // lie under it.
        bool clicked = ImGui::InvisibleButton("##chip", ImVec2(text.width + 12, 20));
        if (ImGui::IsItemHovered())
            list.AddRectFilled(chip, ImVec2(chip.x + text.width + 12, chip.y + 20), p[Role::Subtle], 4);
        ui::paint_galley(shell, text, chip.x + 6, chip.y + 1);
        if (clicked)
            click = OutlineClick { row.id, row.folder };
        if (!row.folder) {
            float cx = top.x + widths[0];
            // Column 0 is the title, so cell i uses width i + 1.
            const std::array<const std::string*, 4> cells = { &row.status, &row.pov, &row.location, &row.tags };
            for (std::size_t i = 0; i < cells.size(); ++i) {
                if (widths[i + 1] > 0)
                    cell_text(shell, p, *cells[i], ui::FACE_LABEL, cx, top.y, widths[i + 1]);
                cx += widths[i + 1];
            }
        }
        // Puts the cursor at the next row's top whatever the button did to it, so rows stay
        // exactly 37 points apart.
        ImGui::SetCursorScreenPos(ImVec2(top.x, top.y + 37));
    }
    // An item has to follow the last cursor move for ImGui to count that position in the height of
    // the scrolled content.
    ImGui::Dummy(ImVec2(width, 0));
    return click;
}

}

std::array<float, 5> outline_column_widths(float width)
{
    std::array<float, 5> widths {};
    // Tries five columns, then four, and so on. At width 400, Tags would get 39.2 points, below
    // 48, so it goes; the other shares add up to 0.902, Status gets 400 * 0.118 / 0.902, about
    // 52.3, and four columns stay. With one column left there is no detail to test, so the loop
    // always ends with a result.
    for (std::size_t kept = widths.size(); kept >= 1; --kept) {
        float shares = 0;
        for (std::size_t i = 0; i < kept; ++i)
            shares += COLUMN_SHARES[i];
        bool fits = true;
        for (std::size_t i = 1; i < kept; ++i)
            fits = fits && width * COLUMN_SHARES[i] / shares >= OUTLINE_MIN_DETAIL_COLUMN;
        if (!fits && kept > 1)
            continue;
        for (std::size_t i = 0; i < kept; ++i)
            widths[i] = kept == widths.size() ? width * COLUMN_SHARES[i] : width * COLUMN_SHARES[i] / shares;
        break;
    }
    return widths;
}

std::vector<OutlineRow> outline_rows(const core::Project& project, bool sort_by_title)
{
    std::vector<OutlineRow> rows;
    if (!sort_by_title) {
        walk_stored_order(project.tree, 0, rows);
        return rows;
    }
    std::vector<BinderRow> sorted;
    flatten_binder_sorted(project.tree, 0, sorted);
    // The sorted rows point at nodes of the project's tree; row_of copies what it needs, so the
    // result does not depend on the tree afterwards.
    for (const auto& r : sorted)
        rows.push_back(row_of(*r.node, r.depth));
    return rows;
}

// A folder click only changes the selection and the outline stays open; a document click leads to
// the editor, so outline mode ends.
void apply_outline_click(Workspace& workspace, store::LibraryStore& store, const OutlineClick& click)
{
    if (click.folder) {
        workspace.selected_item = click.id;
        return;
    }
    open_document_tab(workspace, store, click.id);
    workspace.view_changed = true;
    workspace.outline_mode = false;
}

void draw_outline_view(Workspace& workspace, store::LibraryStore& store, ui::Shell& shell, const ui::Palette& palette)
{
    if (!store.project)
        return;
    std::vector<OutlineRow> rows = outline_rows(*store.project, workspace.sort_by_title);
    std::optional<OutlineClick> click;
    {
        ui::StyleVars vars;
        // Zero item spacing lets the fixed heights in the table add up exactly. A child window
        // without a border ignores the window padding unless the flag below asks for it.
        vars.push(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0)).push(ImGuiStyleVar_WindowPadding, ImVec2(25, 25));
        ImGui::BeginChild("##outline", ImGui::GetContentRegionAvail(), false, ImGuiWindowFlags_AlwaysUseWindowPadding);
        click = draw_outline_table(shell, palette, rows);
        ImGui::EndChild();
    }
    if (click)
        apply_outline_click(workspace, store, *click);
}

}
