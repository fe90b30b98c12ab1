/*
 * Draws the binder panel with Dear ImGui: a heading, a scrolling tree of rows, and the sort and
 * add controls below. Controls that act on items write a BinderAction into one slot shared by the
 * whole frame, where a later write replaces an earlier one; draw_binder_panel applies it after
 * drawing, when the rows are no longer in use. Focus, a running drag and the panel's open state
 * are set on the workspace directly. The rows come from a cache in the workspace, and the
 * rectangles gathered while drawing them tell a running drag which row it is over.
 */
#include "workspace/binder_panel.hpp"

#include "core/chars.hpp"
#include "core/lookup.hpp"
#include "ui/controls.hpp"
#include "ui/font_families.hpp"
#include "ui/glyph_atlas.hpp"
#include "ui/gui_scope.hpp"
#include "ui/icons.hpp"
#include "ui/label.hpp"
#include "ui/sections.hpp"
#include "document/text_unit.hpp"
#include "ui/tooltip.hpp"
#include "ui/widgets.hpp"
#include "ui/window_shell.hpp"
#include "workspace/binder.hpp"
#include "workspace/binder_drop.hpp"
#include "workspace/display.hpp"
#include "workspace/drag_label.hpp"
#include "workspace/tab_drag.hpp"

#include <algorithm>
#include <cmath>
#include <cfloat>
#include <imgui.h>

namespace mirefold::workspace {

// Offers each folder in the list except the item itself. A click fills the slot and closes the
// popup the list stands in.
void move_to_folder_list(ui::Shell& shell, const std::vector<FolderEntry>& folders, const std::string& item_id, std::optional<BinderAction>& slot)
{
    for (const auto& folder : folders) {
        if (folder.id == item_id)
            continue;
        // The buttons all share the id "folder", and titles may repeat, so the folder's own id has
        // to tell them apart.
        ui::IdScope id_scope(folder.id.c_str());
        // A folder's title is the writer's, in any script: the text engine draws it.
        if (ui::galley_button(shell, "folder", ui::gui_text_galley(shell, folder.title))) {
            slot = binder_action::MoveToFolder { item_id, folder.id };
            ImGui::CloseCurrentPopup();
        }
    }
}

namespace {

namespace act = binder_action;
using Role = ui::PaletteRole;

// Rows out of view take this same height, which keeps the scroll range steady.
constexpr float ROW_HEIGHT = 32;
// The binder's menus are at least this wide, so that short entries do not make a narrow box.
constexpr float MENU_MIN_WIDTH = 180;
// The step to the right for each level: a row at depth 2 starts 36 in.
constexpr float INDENT = 18;

using ui::vec;

// A row as laid out this frame, kept so that a drag can be tested against it afterwards. The
// pointer leads into the cached lines, which must not be rebuilt while the frame is drawn.
struct DrawnRow {
    const BinderLine* line = nullptr;
    ui::Rect rect;
};

// The vertical line beside an open folder's contents. Its top is fixed when the folder's row is
// passed, and its bottom moves down with each row that follows until a row at the folder's depth
// or above ends it.
struct Guide {
    std::size_t depth = 0;
    float top = 0, bottom = 0;
};

// What the rows of one frame share: the frame's action slot and the lines drawn as drop targets.
struct RowsFrame {
    Workspace& workspace;
    const ui::FrameInput& input;
    ui::Shell& shell;
    const ui::Palette& p;
    const core::Project& project;
    const std::vector<FolderEntry>& folders;
    // Refers to the panel's own slot, so what a row writes here is what the panel applies.
    std::optional<BinderAction>& slot;
    // The tree area on screen: rows outside it only take their space.
    ui::Rect visible;
    // Holds only rows laid out in full: one out of view or being renamed is no drop target.
    std::vector<DrawnRow> drawn;
    // The open guides form a stack with the deepest folder at the back; a guide moves to the
    // finished list when the rows leave its folder.
    std::vector<Guide> open_guides, finished_guides;
};

void item_menu(RowsFrame& f, const BinderLine& line)
{
    // The action is built on each frame the menu is open but reaches the slot only on a click.
    auto entry = [&](const char* label, BinderAction action) {
        if (ImGui::MenuItem(label))
            f.slot = std::move(action);
    };
    bool root = line.depth == 0;
    if (!root)
        entry("Rename", act::StartRename { line.id, line.title });
    if (line.folder) {
        entry("New document", act::AddItem { line.id, false });
        entry("New folder", act::AddItem { line.id, true });
    }
    // The root can take new items, but it cannot be renamed, moved, duplicated or deleted.
    if (root)
        return;
    entry("Move up", act::MoveBy { line.id, -1 });
    entry("Move down", act::MoveBy { line.id, +1 });
    if (ImGui::BeginMenu("Move to folder…")) {
        move_to_folder_list(f.shell, f.folders, line.id, f.slot);
        ImGui::EndMenu();
    }
    entry("Duplicate", act::Duplicate { line.id });
    // The colour lasts until this object leaves scope, so the entry it is meant for has to be the
    // last one.
    ui::StyleColors danger;
    danger.push(ImGuiCol_Text, f.p[Role::Danger]);
    entry("Delete…", act::RequestDelete { line.id, line.title });
}

void rename_row(RowsFrame& f, const BinderLine& line)
{
    ImGui::Dummy(vec(0, 2));
    ImVec2 pos = ImGui::GetCursorScreenPos();
    // Rounds to 1/32 of a pixel. With a whole INDENT the value is whole already: depth 2 gives 36
    // before and after.
    float indent = std::round(static_cast<float>(line.depth) * INDENT * 32) / 32;
    ImGui::SetCursorScreenPos(vec(pos.x + indent, pos.y));
    // Any state other than Cancelled or Done leaves the slot alone, and the edit goes on in the
    // next frame. The text is trimmed on commit, so one made only of blanks arrives empty and the
    // old title stays.
    ui::TextFieldState state = ui::full_width_text_field(f.shell, f.workspace.rename->text, ImGui::GetContentRegionAvail().x - 4);
    if (state == ui::TextFieldState::Cancelled)
        f.slot = act::CancelRename {};
    else if (state == ui::TextFieldState::Done)
        f.slot = act::CommitRename { line.id, std::string(core::trim_unicode_white(f.workspace.rename->text)) };
    ImGui::Dummy(vec(0, 2));
    float bottom = ImGui::GetCursorScreenPos().y;
    // This row does not pass through draw_row, so the guides beside it have to be carried past it
    // here.
    for (auto& guide : f.open_guides)
        guide.bottom = bottom;
}

// The root is a folder but has an icon of its own. An empty folder looks closed even when it is
// not collapsed, as there is nothing below it to show.
std::string_view row_icon(const BinderLine& line, bool collapsed)
{
    if (!line.folder || line.depth == 0)
        return "notes";
    return collapsed || line.empty_folder ? "folder" : "folderOpen";
}

void paint_row(RowsFrame& f, const BinderLine& line, ui::Rect r, bool collapsed, bool highlighted, bool hovered)
{
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    // The highlight wins where a row is both current and under the pointer.
    if (highlighted || hovered)
        draw.AddRectFilled(vec(r.min_x, r.min_y), vec(r.max_x, r.max_y), highlighted ? f.p[Role::AccentSoft] : f.p[Role::Subtle], 5);
    ui::Color32 color = highlighted ? f.p[Role::Accent] : f.p[Role::Text];
    ui::Color32 icon_color = highlighted ? f.p[Role::Accent] : f.p[Role::Muted];
    ui::TextFace face = line.depth == 0 ? ui::FACE_LABEL_BOLD : ui::FACE_LABEL;
    float mid = (r.min_y + r.max_y) / 2;
    float x = r.min_x + 5;
    // The arrow takes 15 pixels, so a folder's icon and title start further right than a
    // document's at the same depth.
    if (line.folder) {
        auto sign = ui::label_galley(f.shell, collapsed ? "▸" : "▾", face, f.p[Role::Muted]);
        ui::paint_galley(f.shell, sign, x + 6 - sign.width / 2, mid - sign.height / 2);
        x += 15;
    }
    ui::paint_icon(f.shell, row_icon(line, collapsed), { x, mid - 7.5f, x + 15, mid + 7.5f }, icon_color);
    float start = x + 23;
    // Deep nesting can use up the whole width; the floor of 10 keeps the share worked out below
    // positive.
    float room = std::max(r.max_x - start - 6, 10.0f);
    std::string title = line.title.empty() ? "Untitled" : line.title;
    auto text = ui::label_galley(f.shell, title, face, color);
    if (text.width > room) {
        auto chars = static_cast<float>(document::char_count(title));
        // Cuts by the average width of a character: a title of 20 characters that is 200 wide, in
        // a room of 150, keeps 0.75 * 20 = 15. Below three, 2 is used.
        auto keep = static_cast<std::size_t>(std::floor(room / text.width * chars));
        text = ui::label_galley(f.shell, truncate_with_ellipsis(title, keep < 3 ? 2 : keep), face, color);
    }
    ui::paint_galley(f.shell, text, start, mid - text.height / 2);
}

// A row out of the tree area's view is neither laid out nor painted: it takes its space, and the
// guide beside it runs on. One the pointer holds or whose menu is open is drawn all the same.
bool row_out_of_view(const RowsFrame& f, float top)
{
    // There is one row of slack on each side: with a view from 100 to 500, a row is drawn if its
    // top lies between 36 and 532.
    if (top + ROW_HEIGHT >= f.visible.min_y - ROW_HEIGHT && top <= f.visible.max_y + ROW_HEIGHT)
        return false;
    // This must run inside the row's id scope, or the id would not match the button that draw_row
    // makes. A held button that is not submitted loses its active state in ImGui, and an open menu
    // would no longer be drawn.
    ImGuiID id = ImGui::GetID("binder-row");
    return ImGui::GetActiveID() != id && !ImGui::IsPopupOpen("binder-item-menu");
}

void draw_row(RowsFrame& f, const BinderLine& line, bool collapsed, bool deeper)
{
    // The first row of a deeper level gets 3 extra pixels, the same 3 by which a guide starts
    // below its folder's row.
    if (deeper)
        ImGui::Dummy(vec(0, 3));
    ImGui::Dummy(vec(0, 2));
    ImVec2 pos = ImGui::GetCursorScreenPos();
    float width = ImGui::GetContentRegionAvail().x;
    ui::IdScope id_scope(line.id.c_str());
    if (row_out_of_view(f, pos.y)) {
        // Takes the same space as the button would, so nothing shifts as rows scroll in and out of
        // view. The guides go on as well, because an open folder above the view may have children
        // inside it.
        ImGui::Dummy(vec(width, ROW_HEIGHT));
        for (auto& guide : f.open_guides)
            guide.bottom = pos.y + ROW_HEIGHT;
        if (line.folder && !collapsed && !line.empty_folder)
            f.open_guides.push_back({ line.depth, pos.y + ROW_HEIGHT + 3, pos.y + ROW_HEIGHT + 3 });
        return;
    }
    bool clicked = ImGui::InvisibleButton("binder-row", vec(width, ROW_HEIGHT));
    // ImGui's item queries refer to the last item submitted, so the row's are made before the
    // popup adds items of its own.
    bool hovered = ImGui::IsItemHovered();
    bool root = line.depth == 0;
    // IsMouseDragging waits until the pointer has passed ImGui's drag threshold, so a slight
    // tremor during a click starts no drag. No drag starts while a title is being edited.
    if (!root && !f.workspace.rename && ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left))
        f.workspace.binder_drag = line.id;
    bool double_clicked = hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
    if (ImGui::IsItemClicked(ImGuiMouseButton_Right))
        ImGui::OpenPopup("binder-item-menu");
    // The constraint applies to the next window begun. Set while the popup is closed, it would
    // fall on some other window.
    if (ImGui::IsPopupOpen("binder-item-menu"))
        ImGui::SetNextWindowSizeConstraints(vec(MENU_MIN_WIDTH, 0), vec(FLT_MAX, FLT_MAX));
    if (ImGui::BeginPopup("binder-item-menu")) {
        item_menu(f, line);
        ImGui::EndPopup();
    }
    // The button spans the full width, but the painted row, which is also the drop target, starts
    // at its indent.
    ui::Rect r { pos.x + static_cast<float>(line.depth) * INDENT, pos.y, pos.x + width, pos.y + ROW_HEIGHT };
    f.drawn.push_back({ &line, r });
    for (auto& guide : f.open_guides)
        guide.bottom = r.max_y;
    auto current = binder_current_item(f.workspace);
    paint_row(f, line, r, collapsed, current == line.id, hovered);
    // Added after the loop above, so a folder's own row does not stretch its guide. Until a row
    // follows, top and bottom are equal.
    if (line.folder && !collapsed && !line.empty_folder)
        f.open_guides.push_back({ line.depth, r.max_y + 3, r.max_y + 3 });
    if (clicked)
        f.slot = line.folder ? BinderAction(act::ToggleFolder { line.id }) : BinderAction(act::OpenDocument { line.id });
    if (clicked && double_clicked && !root)
        f.slot = act::StartRename { line.id, line.title };
}

void draw_guides(RowsFrame& f, float left)
{
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    auto paint = [&](const Guide& g) {
        float x = left + static_cast<float>(g.depth) * INDENT + 9.5f;
        // A guide with no row below its folder has no length and is left out.
        if (g.bottom > g.top)
            draw.AddLine(vec(x, g.top), vec(x, g.bottom), f.p[Role::Border], 1);
    };
    // Guides still open here belong to folders that reach down to the last row, so both lists have
    // to be painted.
    std::ranges::for_each(f.finished_guides, paint);
    std::ranges::for_each(f.open_guides, paint);
}

void paint_drop_indicator(const ui::Palette& p, DropPlacement placement, ui::Rect r)
{
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    if (placement == DropPlacement::Before || placement == DropPlacement::After) {
        // The line is moved one pixel inwards, so its width of 2 stays within the row.
        float y = placement == DropPlacement::Before ? r.min_y + 1 : r.max_y - 1;
        draw.AddLine(vec(r.min_x, y), vec(r.max_x, y), p[Role::Accent], 2);
        return;
    }
    draw.AddRectFilled(vec(r.min_x, r.min_y), vec(r.max_x, r.max_y), ui::scale_color(p[Role::AccentSoft], 0.5f), 5);
    // Dashes of 4 with gaps of 3, the last one cut at the edge: on a width of 100 it starts at 98
    // and ends at 100.
    for (float x = r.min_x; x < r.max_x; x += 7) {
        draw.AddLine(vec(x, r.min_y), vec(std::min(x + 4, r.max_x), r.min_y), p[Role::Accent], 1);
        draw.AddLine(vec(x, r.max_y), vec(std::min(x + 4, r.max_x), r.max_y), p[Role::Accent], 1);
    }
    for (float y = r.min_y; y < r.max_y; y += 7) {
        draw.AddLine(vec(r.min_x, y), vec(r.min_x, std::min(y + 4, r.max_y)), p[Role::Accent], 1);
        draw.AddLine(vec(r.max_x, y), vec(r.max_x, std::min(y + 4, r.max_y)), p[Role::Accent], 1);
    }
}

void running_drag(RowsFrame& f, const ui::FrameInput& input, ui::Rect visible, const std::vector<BinderLine>& lines)
{
    const std::string dragged = *f.workspace.binder_drag;
    ui::PointerState pointer = ui::escape_and_pointer_state(input);
    const DrawnRow* hovered = nullptr;
    // Rows stand 2 pixels apart, or 5 where the level gets deeper. Reaching 5 above each row
    // covers that gap, so the target does not flicker between rows; the first match in drawing
    // order wins.
    if (pointer.pointer && pointer.pointer->x >= visible.min_x && pointer.pointer->x <= visible.max_x)
        for (const auto& row : f.drawn)
            if (row.rect.min_y - 5 <= pointer.pointer->y && pointer.pointer->y < row.rect.max_y) {
                hovered = &row;
                break;
            }
    std::optional<BinderDrop> drop;
    DropPlacement placement = DropPlacement::Inside;
    if (hovered) {
        placement = drop_placement(hovered->line->depth == 0, hovered->line->folder, pointer.pointer->y, hovered->rect.min_y, hovered->rect.max_y);
        // An empty result means the drop would change nothing or is not allowed: no indicator
        // appears, and letting go just ends the drag.
        drop = resolve_binder_drop(f.project, dragged, hovered->line->id, placement, f.workspace.sort_by_title);
    }
    // Escape is tested before the release, so a frame with both cancels the drag.
    if (pointer.escape) {
        f.workspace.binder_drag.reset();
        return;
    }
    if (pointer.released) {
        // The move only goes into the slot, because the rows and the project are still being read.
        if (drop)
            f.slot = act::DropMove { drop->index, dragged, drop->folder_id };
        f.workspace.binder_drag.reset();
        return;
    }
    if (drop)
        paint_drop_indicator(f.p, placement, hovered->rect);
    if (pointer.pointer) {
        // Within 24 pixels of the upper or lower edge the tree scrolls by 6 a frame, held between
        // 0 and the maximum. This acts on the current ImGui window, so it has to run before the
        // tree's child window ends.
        if (pointer.pointer->y < visible.min_y + 24)
            ImGui::SetScrollY(std::max(0.0f, ImGui::GetScrollY() - 6));
        else if (pointer.pointer->y > visible.max_y - 24)
            ImGui::SetScrollY(std::min(ImGui::GetScrollMaxY(), ImGui::GetScrollY() + 6));
        auto line = std::ranges::find(lines, dragged, &BinderLine::id);
        std::string title = line == lines.end() || line->title.empty() ? "Untitled" : line->title;
        paint_drag_label(f.shell, f.p, *pointer.pointer, title);
    }
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    // Asks for another frame, so the tree keeps scrolling while the pointer rests near an edge.
    f.shell.request_repaint();
}

void blank_area(RowsFrame& f)
{
    ImVec2 avail = ImGui::GetContentRegionAvail();
    // Fills what the rows leave free, and adds at least 40 pixels below a long list, so there is
    // still a place to right-click. ImGui does not accept a button of zero size, hence the minimum
    // width.
    ImGui::InvisibleButton("binder-blank", vec(std::max(avail.x, 1.0f), std::max(avail.y, 40.0f)));
    if (ImGui::IsItemClicked(ImGuiMouseButton_Right))
        ImGui::OpenPopup("binder-new-menu");
    if (ImGui::IsPopupOpen("binder-new-menu"))
        ImGui::SetNextWindowSizeConstraints(vec(MENU_MIN_WIDTH, 0), vec(FLT_MAX, FLT_MAX));
    if (ImGui::BeginPopup("binder-new-menu")) {
        // Without a target, add_binder_item appends to the root, whatever is selected.
        if (ImGui::MenuItem("New document"))
            f.slot = act::AddItem { std::nullopt, false };
        if (ImGui::MenuItem("New folder"))
            f.slot = act::AddItem { std::nullopt, true };
        ImGui::EndPopup();
    }
}

void draw_rows(RowsFrame& f, const ui::FrameInput& input, const std::vector<BinderLine>& lines, ui::Rect visible)
{
    ui::StyleVars vars;
    // With no spacing from ImGui, the gaps between rows are just the ones draw_row and rename_row
    // add, which the guides and the drop test count on.
    vars.push(ImGuiStyleVar_ItemSpacing, vec(0, 0));
    float left = ImGui::GetCursorScreenPos().x;
    // The depth of the collapsed folder being skipped. Parents come before their contents, so the
    // deeper lines that follow belong to it: after a collapsed folder at depth 1, lines at 2 and 3
    // are passed over until one at 1 or 0 comes.
    std::optional<std::size_t> hiding;
    std::optional<std::size_t> last_depth;
    for (const auto& line : lines) {
        if (hiding && line.depth > *hiding)
            continue;
        hiding.reset();
        bool collapsed = line.folder && f.workspace.collapsed.contains(line.id);
        if (collapsed)
            hiding = line.depth;
        // Ends the guides of folders the list has left: with guides open at 0, 1 and 2, a line at
        // depth 1 finishes those at 2 and 1 and leaves the root's.
        while (!f.open_guides.empty() && f.open_guides.back().depth >= line.depth) {
            f.finished_guides.push_back(f.open_guides.back());
            f.open_guides.pop_back();
        }
        if (f.workspace.rename && f.workspace.rename->item_id == line.id) {
            rename_row(f, line);
            continue;
        }
        // The first line has none before it and so does not count as deeper.
        draw_row(f, line, collapsed, last_depth && line.depth > *last_depth);
        last_depth = line.depth;
    }
    // The order matters: guides know their length only after the last row, the drag needs the
    // rectangles of the rows drawn, and the blank area takes the space that is left.
    draw_guides(f, left);
    if (f.workspace.binder_drag)
        running_drag(f, input, visible, lines);
    blank_area(f);
}

void heading(Workspace& workspace, ui::Shell& shell, const ui::Palette& p, const core::Project& project, ui::CollapseButton collapse)
{
    ImVec2 pos = ImGui::GetCursorScreenPos();
    float width = ImGui::GetContentRegionAvail().x;
    auto title = ui::spaced_label_galley(shell, "Manuscript", ui::FACE_LABEL_BOLD, p[Role::Text], 0.2f);
    ui::paint_galley(shell, title, pos.x + 5, pos.y + (24 - title.height) / 2);
    // The right edge moves left as things are placed, so the count sits beside the collapse button
    // or, without it, takes its place.
    float right = pos.x + width - 5;
    if (collapse == ui::CollapseButton::Shown) {
        ImGui::SetCursorScreenPos(vec(right - 24, pos.y));
        if (ui::rounded_choice_button(shell, p, "chevronLeft", "Collapse binder", ui::Selected::No, 24, 24, 16, p[Role::Muted]).clicked) {
            workspace.binder_open = false;
            workspace.view_changed = true;
        }
        right -= 24;
    }
    auto count = ui::label_galley(shell, document_count_label(project), ui::FACE_CAPTION, p[Role::Muted]);
    ui::paint_galley(shell, count, right - 8 - count.width, pos.y + (24 - count.height) / 2);
    // The heading is 24 high whatever was drawn in it. The empty item after the cursor move makes
    // ImGui count the new position as part of the window.
    ImGui::SetCursorScreenPos(vec(pos.x, pos.y + 24));
    ImGui::Dummy(vec(width, 0));
}

void delete_key(Workspace& workspace, ui::FrameInput& input, const std::vector<BinderLine>& lines, std::optional<BinderAction>& slot)
{
    // The area was stored when the tree was last drawn, so it counts only if that was in the
    // previous frame or this one: stored in frame 9, it holds in frame 10 but not in 11. After a
    // pause in drawing, the binder gives up the keyboard.
    bool counts = workspace.binder_area && workspace.binder_area->second + 1 >= input.frame;
    ui::DeleteKeyAndPress keys = ui::delete_key_and_press_pos(input);
    if (!counts) {
        workspace.binder_focused = false;
    } else if (auto press = press_position(input)) {
        // A press inside the tree area takes the keyboard and one outside gives it up; without a
        // press the state stays as it was.
        const ui::Rect& r = workspace.binder_area->first;
        workspace.binder_focused = press->x >= r.min_x && press->x <= r.max_x && press->y >= r.min_y && press->y <= r.max_y;
    }
    if (!keys.delete_pressed)
        return;
    // The key is consumed only when a request results; otherwise it stays in the input.
    if (auto request = binder_delete_request(workspace, lines)) {
        (void)ui::consume_delete_key(input);
        slot = std::move(*request);
    }
}

void sort_and_add(Workspace& workspace, ui::Shell& shell, const ui::Palette& p, const std::string& target_title, const std::string& target,
    std::optional<BinderAction>& slot)
{
    ImGui::Dummy(vec(0, 16));
    ImVec2 pos = ImGui::GetCursorScreenPos();
    float width = ImGui::GetContentRegionAvail().x;
    ImGui::SetCursorScreenPos(vec(pos.x + 5, pos.y));
    ui::text_label(shell, "Right-click to add, rename, move or delete.", ui::FACE_CAPTION, p[Role::Muted], width - 5);
    ImGui::Dummy(vec(0, 10));
    ImVec2 line = ImGui::GetCursorScreenPos();
    ImGui::GetWindowDrawList()->AddLine(vec(line.x, line.y + 0.5f), vec(line.x + width, line.y + 0.5f), p[Role::Border], 1);
    ImGui::Dummy(vec(width, 1));
    ImGui::Dummy(vec(0, 12));
    ImGui::SetCursorScreenPos(vec(line.x + 3, ImGui::GetCursorScreenPos().y));
    static const ui::Choice sorts[] = { { "manual", "Manuscript order" }, { "title", "Title A–Z (view only)" } };
    std::string current = workspace.sort_by_title ? "title" : "manual";
    // The dropdown writes the choice into `current`. ToggleSort flips the order rather than
    // setting it, so choosing the order already in force must send nothing.
    if (ui::choice_dropdown(shell, p, "binder-sort", current, sorts, width - 3, 26, ui::FACE_CAPTION) && (current == "title") != workspace.sort_by_title)
        slot = act::ToggleSort {};
    ImGui::Dummy(vec(0, 16));
    ImGui::SetCursorScreenPos(vec(line.x + 3, ImGui::GetCursorScreenPos().y));
    ui::text_label(shell, "Add inside " + truncate_with_ellipsis(target_title, 30), ui::FACE_CAPTION, p[Role::Muted]);
    ImGui::Dummy(vec(0, 8));
    ImGui::SetCursorScreenPos(vec(line.x + 3, ImGui::GetCursorScreenPos().y));
    // The two buttons share the width less 3 at the left and 4 between them: 207 gives 100 each.
    float button = (width - 7) / 2;
    auto add_button = [&](const char* label, const char* hover, bool folder) {
        ImVec2 at = ImGui::GetCursorScreenPos();
        // Both buttons use the id "add", so the label has to keep them apart.
        ui::IdScope id_scope(label);
        bool clicked = ImGui::InvisibleButton("add", vec(button, 31));
        bool hovered = ImGui::IsItemHovered();
        ImDrawList& draw = *ImGui::GetWindowDrawList();
        draw.AddRectFilled(at, vec(at.x + button, at.y + 31), hovered ? p[Role::Subtle] : p[Role::Surface], 6);
        draw.AddRect(at, vec(at.x + button, at.y + 31), p[Role::Border], 6, 0, 1);
        auto text = ui::label_galley(shell, label, ui::FACE_CAPTION, p[Role::Text]);
        // Centres the icon, the gap and the text as one group: in a button of 100 with a text of
        // 42, it starts (100 - 14 - 4 - 42) / 2 = 20 in.
        float x = at.x + (button - 14 - 4 - text.width) / 2;
        ui::paint_icon(shell, "plus", { x, at.y + 8.5f, x + 14, at.y + 22.5f }, p[Role::Text]);
        ui::paint_galley(shell, text, x + 18, at.y + (31 - text.height) / 2);
        if (hovered)
            ui::tooltip(shell, ui::item_rect(), hover);
        // The target travels with the action, so the item goes into the folder named in the line
        // above the buttons.
        if (clicked)
            slot = act::AddItem { target, folder };
    };
    add_button("Document", "Add empty document", false);
    ImGui::SameLine(0, 4);
    add_button("Folder", "Add folder", true);
}

}

// The store must hold a project. The reference leads into the workspace's cache and is good only
// until the rows are next rebuilt.
const BinderRows& current_binder_rows(Workspace& workspace, const store::LibraryStore& store)
{
    const core::Project& project = *store.project;
    auto& rows = workspace.binder_rows;
    // The change count covers edits, while the project's id and the order are compared on their
    // own, since either can differ at the same count.
    if (!rows || rows->change_count != store.change_count || rows->project_id != project.id || rows->sort_by_title != workspace.sort_by_title) {
        auto lines = binder_lines(project, workspace.sort_by_title);
        auto folders = binder_folder_list(lines);
        rows = BinderRows { store.change_count, project.id, workspace.sort_by_title, std::move(lines), std::move(folders) };
    }
    return *rows;
}

void draw_binder_panel(Workspace& workspace, ui::Shell& shell, ui::FrameInput& input, store::LibraryStore& store, const ui::Palette& p,
    ui::CollapseButton collapse)
{
    if (!store.project)
        return;
    std::optional<BinderAction> slot;
    {
        // The references taken in this block point into the project and the cached rows. A command
        // may change both, so the block ends before the action is applied.
        const core::Project& project = *store.project;
        ui::StyleVars vars;
        vars.push(ImGuiStyleVar_ItemSpacing, vec(0, 0));
        heading(workspace, shell, p, project, collapse);
        ImGui::Dummy(vec(0, 15));
        const BinderRows& rows = current_binder_rows(workspace, store);
        const std::vector<BinderLine>& lines = rows.lines;
        const std::vector<FolderEntry>& folders = rows.folders;
        const std::string target = binder_add_target(project, workspace.selected_item);
        // The folder list includes the root under its shown label; the project's own title is used
        // only if the target is missing from the list.
        auto named = std::ranges::find(folders, target, &FolderEntry::id);
        const std::string target_title = named != folders.end() ? named->title : project.tree.title;
        // Runs before the tree is drawn, so it tests presses against the area stored last time,
        // and a row's action later in the frame replaces its request.
        delete_key(workspace, input, lines, slot);
        ImVec2 avail = ImGui::GetContentRegionAvail();
        // Keeps 186 pixels for the controls below but gives the tree at least 80: a height of 600
        // leaves it 414, and one of 200 gives it 80.
        ImGui::BeginChild("binder-tree", vec(avail.x, std::max(avail.y - 186, 80.0f)));
        // Read inside the child window, this is the part of the tree on screen, not its scrolled
        // contents.
        ImVec2 min = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
        ui::Rect visible { min.x, min.y, min.x + size.x, min.y + size.y };
        RowsFrame frame { workspace, input, shell, p, project, folders, slot, visible, {}, {}, {} };
        draw_rows(frame, input, lines, visible);
        ImGui::EndChild();
        // Stored with the frame number for delete_key to test in the next frame.
        workspace.binder_area = std::pair { visible, input.frame };
        sort_and_add(workspace, shell, p, target_title, target, slot);
    }
    if (slot)
        apply_binder_action(workspace, store, *slot);
}

// Draws a narrow strip with an arrow and a label turned on its side, and returns whether it was
// clicked; what a click does is left to the caller.
bool draw_collapsed_rail(ui::Shell& shell, ui::Rect rail, ui::Color32 hover, ui::Color32 icon, std::string_view label, std::string_view hover_text)
{
    ImGui::SetCursorScreenPos(vec(rail.min_x, rail.min_y));
    bool clicked = ImGui::InvisibleButton("rail", vec(rail.max_x - rail.min_x, rail.max_y - rail.min_y));
    bool hovered = ImGui::IsItemHovered();
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    float cx = (rail.min_x + rail.max_x) / 2;
    // The hover square is 28 wide, centred and near the top, though the whole rail takes the
    // click.
    ui::Rect square { cx - 14, rail.min_y + 14, cx + 14, rail.min_y + 42 };
    if (hovered)
        draw.AddRectFilled(vec(square.min_x, square.min_y), vec(square.max_x, square.max_y), hover, 6);
    ui::paint_icon(shell, "chevronRight", { square.min_x + 6, square.min_y + 6, square.max_x - 6, square.max_y - 6 }, icon);
    auto text = ui::spaced_label_galley(shell, label, ui::FACE_SMALL, icon, 1.5f);
    // Turning maps a point dx right of and dy below the anchor to dy left of and dx below it.
    // Starting half the text height right of the centre therefore centres the label: a height of
    // 12 runs from cx + 6 to cx - 6.
    float ax = cx + text.height / 2, ay = square.max_y + 16;
    // Marks where the label's vertices begin. Anything else drawn between here and the loop below
    // would be turned with them.
    int first = draw.VtxBuffer.Size;
    ui::draw_galley(draw, ax, ay, text, shell.fonts(), shell.atlas(), shell.glyph_texture());
    // A quarter turn clockwise about the anchor, so the label reads from top to bottom.
    for (int i = first; i < draw.VtxBuffer.Size; ++i) {
        ImVec2& v = draw.VtxBuffer[i].pos;
        v = vec(ax - (v.y - ay), ay + (v.x - ax));
    }
    if (hovered)
        ui::tooltip(shell, square, hover_text, ui::TooltipSide::Beside);
    return clicked;
}

}
