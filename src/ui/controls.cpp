#include "ui/controls.hpp"

#include "ui/chrome_metrics.hpp"
#include "ui/formats.hpp"
#include "ui/gui_fonts.hpp"
#include "ui/gui_scope.hpp"
#include "ui/icons.hpp"
#include "ui/label.hpp"
#include "ui/text_field.hpp"
#include "document/text_unit.hpp"
#include "ui/tooltip.hpp"
#include "ui/widgets.hpp"
#include "ui/window_shell.hpp"

#include <algorithm>
#include <cmath>
#include <imgui.h>
#include <imgui_internal.h>

namespace mirefold::ui {

using document::char_count;
using document::char_to_byte_offset;

namespace {

using Role = PaletteRole;

Response click_area(const char* id, ImVec2 size)
{
    Response r;
    r.clicked = ImGui::InvisibleButton(id, size);
    r.hovered = ImGui::IsItemHovered();
    r.rect = item_rect();
    return r;
}

// Shorter forms of a path label, most telling first: the folders give way before the item's own
// name (the last piece): "A / B / C / Name" to "A / … / C / Name", "A / … / Name", then "Kind · … / Name"
// when the first piece opens with a kind, else "… / Name".
std::vector<std::string> path_label_forms(std::string_view label)
{
    constexpr std::string_view SEP = " / ";
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        std::size_t at = label.find(SEP, start);
        parts.push_back(label.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            break;
        start = at + SEP.size();
    }
    std::vector<std::string> forms;
    if (parts.size() < 2)
        return forms;
    std::string_view name = parts.back();
    for (std::size_t from = 2; from < parts.size(); ++from) {
        std::string form = std::string(parts.front()) + " / \u2026";
        for (std::size_t i = from; i < parts.size(); ++i)
            form += std::string(SEP) + std::string(parts[i]);
        forms.push_back(std::move(form));
    }
    // A kind ("Document", "Passage 3") tells rows with the same name apart, so it stays.
    std::size_t kind = parts.front().find(" \u00b7 ");
    std::string_view head = kind == std::string_view::npos ? std::string_view() : parts.front().substr(0, kind + std::string_view(" \u00b7 ").size());
    forms.push_back(std::string(head) + "\u2026 / " + std::string(name));
    return forms;
}

// A row's label that fits WIDTH: the label itself, else its first shorter path form that fits,
// else the shortest form cut at its end in proportion to the room.
std::string fitted_row_label(Shell& shell, std::string_view label, TextFace face, float width)
{
    auto measure = [&](std::string_view text) { return label_galley(shell, text, face, 0).width; };
    if (measure(label) <= width)
        return std::string(label);
    std::vector<std::string> forms = path_label_forms(label);
    for (auto const& form : forms)
        if (measure(form) <= width)
            return form;
    std::string shortest = forms.empty() ? std::string(label) : forms.back();
    float full = measure(shortest);
    auto keep = static_cast<std::size_t>(std::floor(static_cast<double>(char_count(shortest)) * std::max(width, 0.0f) / full));
    return truncate_with_ellipsis(shortest, std::max<std::size_t>(keep, 3));
}

void fill_rounded(Rect r, Color32 color, float radius)
{
    ImGui::GetWindowDrawList()->AddRectFilled(vec(r.min_x, r.min_y), vec(r.max_x, r.max_y), color, radius);
}

// The common body of the pane toolbar's view switch and the command bar's tool tabs.
Response tab_button(Shell& shell, std::optional<std::string_view> icon, std::string_view label, bool selected, const Palette& p,
    TextFace face, bool tool_tab)
{
    float label_w = label.empty() ? 0.0f : text_width(shell, label, face);
    float width = tool_tab ? tool_tab_button_width(label_w, !label.empty()) : view_mode_button_width(label_w, icon.has_value());
    IdScope id_scope(label);
    Response r = click_area("##tab", vec(width, CHROME.command_row_height));
    if (selected)
        fill_rounded(r.rect, p[Role::AccentSoft], 6);
    else if (r.hovered)
        fill_rounded(r.rect, p[Role::Subtle], 6);
    Color32 fg = tool_tab ? (selected || r.hovered ? p[Role::Accent] : p[Role::Muted])
                          : (selected ? p[Role::Accent] : r.hovered ? p[Role::Text] : p[Role::Muted]);
    float mid = (r.rect.min_y + r.rect.max_y) / 2;
    float icon_size = tool_tab ? 18.0f : 15.0f;
    float icon_left = tool_tab ? 9.0f : 10.0f;
    if (icon)
        paint_icon(shell, *icon, { r.rect.min_x + icon_left, mid - icon_size / 2, r.rect.min_x + icon_left + icon_size, mid + icon_size / 2 }, fg);
    if (!label.empty()) {
        float label_left = tool_tab ? 33.0f : (icon ? 31.0f : 10.0f);
        Galley galley = label_galley(shell, label, face, fg);
        paint_galley(shell, galley, r.rect.min_x + label_left, mid - galley.height / 2);
    }
    return r;
}

// A single-line field holding at most `max_chars` characters.
bool capped_input(Shell& shell, const char* id, std::string& text, std::size_t max_chars, bool select_all_on_focus = false)
{
    TextFieldOptions options;
    options.rules.max_chars = max_chars;
    options.auto_select_all = select_all_on_focus;
    bool changed = text_field(shell, id, text, options).changed;
    // A text set from outside the field keeps the same bound.
    if (char_count(text) > max_chars) {
        text.resize(char_to_byte_offset(text, max_chars));
        changed = true;
    }
    return changed;
}

}

void draw_title_with_subtitle(Shell& shell, const Palette& p, std::string_view title, std::string_view second_line, float width)
{
    GroupScope block;
    StyleVars vars;
    vars.push(ImGuiStyleVar_ItemSpacing, vec(ImGui::GetStyle().ItemSpacing.x, 2));
    auto line = [&](std::string_view text, float size, Color32 color, float line_height) {
        Galley galley = label_galley(shell, text, { FAMILY_PROPORTIONAL, size }, color, width, line_height);
        ImVec2 at = ImGui::GetCursorScreenPos();
        paint_galley(shell, galley, at.x, at.y);
        ImGui::Dummy(vec(width, galley.height));
    };
    line(title, 13, p[Role::Text], 20.0f);
    if (!second_line.empty())
        line(second_line, 11, p[Role::Muted], 17.0f);
}

bool settings_toggle_row(Shell& shell, const Palette& p, bool& flag, std::string_view title, std::string_view description)
{
    ImGui::Dummy(vec(0, 7));
    float avail = ImGui::GetContentRegionAvail().x;
    bool changed = false;
    {
        GroupScope row;
        ImVec2 start = ImGui::GetCursorScreenPos();
        draw_title_with_subtitle(shell, p, title, description, avail - 56);
        ImVec2 text_end = ImGui::GetItemRectMax();
        IdScope id_scope(title);
        // The title and the description flip the switch too, as a checkbox's label does.
        ImGui::SetCursorScreenPos(start);
        if (ImGui::InvisibleButton("##label", vec(avail - 56, std::max(text_end.y - start.y, 1.0f)))) {
            flag = !flag;
            changed = true;
        }
        ImGui::SameLine(0, 0);
        ImGui::SetCursorScreenPos(vec(start.x + avail - SWITCH_WIDTH, start.y));
        Response r = toggle_switch(shell, p, flag);
        if (r.hovered)
            tooltip(shell, r.rect, title);
        changed = changed || r.changed;
    }
    ImGui::Dummy(vec(0, 7));
    return changed;
}

float view_mode_button_width(float label_width, bool has_icon)
{
    return label_width + 20 + (has_icon ? 21.0f : 0.0f);
}

float tool_tab_button_width(float label_width, bool has_label)
{
    return has_label ? label_width + 42 : 36.0f;
}

Response view_mode_button(Shell& shell, const Palette& p, std::optional<std::string_view> icon, std::string_view label, bool selected,
    TextFace face)
{
    return tab_button(shell, icon, label, selected, p, face, false);
}

Response tool_tab_button(Shell& shell, const Palette& p, std::string_view icon, std::string_view label, bool selected)
{
    return tab_button(shell, icon, label, selected, p, FACE_SMALL, true);
}

std::vector<Rect> subtract_rects(Rect area, std::span<const Rect> holes)
{
    std::vector<Rect> pieces { area };
    for (auto const& hole : holes) {
        std::vector<Rect> next;
        for (auto const& r : pieces) {
            Rect cut { std::max(r.min_x, hole.min_x), std::max(r.min_y, hole.min_y), std::min(r.max_x, hole.max_x), std::min(r.max_y, hole.max_y) };
            if (cut.min_x >= cut.max_x || cut.min_y >= cut.max_y) {
                next.push_back(r);
                continue;
            }
            // Above and below the hole at full width, then left and right of it at its height.
            auto keep = [&](Rect piece) {
                if (piece.min_x < piece.max_x && piece.min_y < piece.max_y)
                    next.push_back(piece);
            };
            keep({ r.min_x, r.min_y, r.max_x, cut.min_y });
            keep({ r.min_x, cut.max_y, r.max_x, r.max_y });
            keep({ r.min_x, cut.min_y, cut.min_x, cut.max_y });
            keep({ cut.max_x, cut.min_y, r.max_x, cut.max_y });
        }
        pieces = std::move(next);
    }
    return pieces;
}

namespace {

// The drag pieces queued in this frame, each with the window it was drawn in.
struct QueuedDrag {
    Rect piece;
    ImGuiID window = 0;
};
struct DragQueue {
    const ImGuiContext* context = nullptr;
    int frame = -1;
    std::vector<QueuedDrag> pieces;
};
DragQueue g_drag_queue;

// The queue of the current frame: pieces left by an earlier frame or another GUI context (one
// that never handed them over) are dropped.
std::vector<QueuedDrag>& frame_drag_queue()
{
    const ImGuiContext* context = ImGui::GetCurrentContext();
    int frame = ImGui::GetFrameCount();
    if (g_drag_queue.context != context || g_drag_queue.frame != frame)
        g_drag_queue = { context, frame, {} };
    return g_drag_queue.pieces;
}

bool window_takes_pointer(const ImGuiWindow& window)
{
    return window.Active && !window.Hidden && !(window.Flags & (ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_NoInputs));
}

// The rectangles of the windows that stand in front of the window WINDOW belongs to and take the
// pointer there: the GUI library draws its windows back to front in the order it keeps them.
std::vector<Rect> windows_in_front(ImGuiID window_id)
{
    std::vector<Rect> covers;
    ImGuiWindow* window = ImGui::FindWindowByID(window_id);
    if (!window)
        return covers;
    ImGuiContext& g = *ImGui::GetCurrentContext();
    ImGuiWindow* root = window->RootWindow;
    bool in_front = false;
    for (ImGuiWindow* other : g.Windows) {
        if (other == root) {
            in_front = true;
            continue;
        }
        if (in_front && window_takes_pointer(*other))
            covers.push_back({ other->Pos.x, other->Pos.y, other->Pos.x + other->Size.x, other->Pos.y + other->Size.y });
    }
    return covers;
}

}

void queue_drag_pieces(std::span<const Rect> pieces)
{
    ImGuiWindow* window = ImGui::GetCurrentWindowRead();
    std::vector<QueuedDrag>& queue = frame_drag_queue();
    for (auto const& piece : pieces)
        queue.push_back({ piece, window ? window->ID : 0 });
}

void window_drag_area(Shell& shell, Rect rect, std::string_view salt, std::span<const Rect> widgets)
{
    // The window system moves the window while a press in a drag area is held; it needs the areas
    // before the press, so they are handed over every frame.
    std::vector<Rect> pieces = subtract_rects(rect, widgets);
    queue_drag_pieces(pieces);
    IdScope id_scope(salt);
    ImVec2 m = ImGui::GetIO().MousePos;
    bool over = std::any_of(pieces.begin(), pieces.end(), [&](const Rect& r) { return m.x >= r.min_x && m.x < r.max_x && m.y >= r.min_y && m.y < r.max_y; });
    // The hovered window is the front one under the pointer, so a double click on a window in
    // front of the area is that window's.
    if (over && ImGui::IsWindowHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
        shell.set_maximized(!shell.maximized());
}

void hand_over_drag_areas(Shell& shell)
{
    std::vector<QueuedDrag> queued = std::move(frame_drag_queue());
    g_drag_queue.pieces.clear();
    std::vector<Rect> areas;
    std::optional<ImGuiID> covered_for;
    std::vector<Rect> covers;
    for (auto const& q : queued) {
        if (covered_for != q.window) {
            covers = windows_in_front(q.window);
            covered_for = q.window;
        }
        for (auto const& piece : subtract_rects(q.piece, covers))
            areas.push_back(piece);
    }
    shell.set_drag_areas(std::move(areas));
}

TextFieldState full_width_text_field(Shell& shell, std::string& text, float width)
{
    ImGuiID id = ImGui::GetID("##rename");
    bool had_focus = ImGui::GetActiveID() == id;
    bool lost_now = !had_focus && ImGui::GetCurrentContext()->ActiveIdPreviousFrame == id;
    // Focus asked for now arrives with the next frame; until then the field counts as editing.
    bool asked = !had_focus && !lost_now;
    if (asked)
        ImGui::SetKeyboardFocusHere();
    // The text edit lets go of its focus on Escape itself, so the key is read before it.
    bool escape = had_focus && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
    StyleVars vars;
    vars.push(ImGuiStyleVar_FramePadding, vec(6, 4));
    ImGui::SetNextItemWidth(width);
    // Taking focus selects the whole text, so the old name is typed over.
    (void)capped_input(shell, "##rename", text, TEXT_FIELD_MAX_CHARS, true);
    if (escape)
        return TextFieldState::Cancelled;
    if (ImGui::GetActiveID() != id && !asked)
        return TextFieldState::Done;
    return TextFieldState::Editing;
}

bool single_line_field(Shell& shell, std::string_view id, std::string& text, const TextFieldLook& look)
{
    GuiTextScope face(look.face);
    StyleVars vars;
    vars.push(ImGuiStyleVar_FramePadding, vec(look.margin_x, std::max(look.margin_y, (look.height - ImGui::GetFontSize()) / 2)));
    ImGui::SetNextItemWidth(look.width);
    IdScope id_scope(id);
    bool changed = capped_input(shell, "##field", text, TEXT_FIELD_MAX_CHARS);
    return changed;
}

Response undo_project_button(Shell& shell, const Palette& p, bool enabled, float width, float height, float icon_size)
{
    EnabledArea area(enabled);
    return rounded_choice_button(shell, p, "undo", UNDO_HOVER, Selected::No, width, height, icon_size, p[Role::Text]);
}

Response redo_project_button(Shell& shell, const Palette& p, bool enabled, float width, float height, float icon_size)
{
    EnabledArea area(enabled);
    return rounded_choice_button(shell, p, "redo", REDO_HOVER, Selected::No, width, height, icon_size, p[Role::Text]);
}

bool can_create_project(std::string_view name)
{
    return name.find_first_not_of(" \t\r\n\f\v") != std::string_view::npos;
}

Response close_tools_button(Shell& shell, const Palette& p)
{
    return rounded_choice_button(shell, p, "close", "Close project tools", Selected::No, 38, 32, 18, p[Role::Text]);
}

void dropdown_choice_list(Shell& shell, std::span<const Choice> options, std::string& current, bool& changed)
{
    // The rows read in their own size, whatever the button's label is drawn in.
    GuiTextScope face(FACE_ROW_TEXT);
    float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    ImGui::SetNextWindowSizeConstraints(vec(width, 0), vec(FLT_MAX, 320));
    // The rows and no more: a whole number of points apart as the GUI library places them, none under the last.
    float rows = static_cast<float>(std::max<std::size_t>(options.size(), 1) - 1) * std::floor(ImGui::GetTextLineHeightWithSpacing()) + ImGui::GetTextLineHeight();
    ImGui::BeginChild("##choices", vec(width, std::min(std::ceil(rows), 320.0f)));
    for (auto const& option : options) {
        IdScope id_scope(option.value.c_str());
        // The row's id is the value's (pushed above), so a shortened label keeps it. Labels are a
        // writer's titles (documents, cards), in any script: the text engine lays them out.
        TextFace face = current_gui_face();
        Galley shown = label_galley(shell, fitted_row_label(shell, option.label, face, ImGui::GetContentRegionAvail().x), face,
            ImGui::GetColorU32(ImGuiCol_Text));
        if (galley_selectable(shell, "row", shown, option.value == current)) {
            current = option.value;
            changed = true;
            ImGui::CloseCurrentPopup();
        }
    }
    ImGui::EndChild();
}

}
