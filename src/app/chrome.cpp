/*
 * Supplies the window chrome's building blocks: drag handles, window buttons, the space switch,
 * the wordmark and text buttons. While the chrome draws, handles and the widgets lying over them
 * are gathered in one `DragAreas`; `uncovered_drag_areas` then subtracts the second from the
 * first, so it has to run after the last widget was added. The buttons share one pattern: an
 * invisible ImGui button takes the input, and the visible shape and text are painted over its
 * rectangle. Text goes through `text_galley`, whose colour is fixed at layout, so a change of
 * colour means laying the text out again.
 */
#include "app/chrome.hpp"

#include "ui/font_families.hpp"
#include "ui/glyph_atlas.hpp"
#include "ui/gui_scope.hpp"
#include "ui/icons.hpp"
#include "ui/sections.hpp"
#include "ui/tooltip.hpp"
#include "ui/widgets.hpp"
#include "workspace/save.hpp"

#include <algorithm>
#include <imgui.h>

namespace mirefold::app {

namespace {

using Role = ui::PaletteRole;
// Fixed colours, the same in every palette.
constexpr ui::Color32 CLOSE_HOVER = ui::rgba(0xc4, 0x2b, 0x1c);
constexpr ui::Color32 WHITE = ui::rgba(0xff, 0xff, 0xff);

// The comparisons are strict, so rectangles that merely share an edge do not overlap and `cut`
// leaves them whole.
bool overlaps(const ui::Rect& a, const ui::Rect& b)
{
    return a.min_x < b.max_x && b.min_x < a.max_x && a.min_y < b.max_y && b.min_y < a.max_y;
}

// The rectangle less the hole: up to four pieces, above, below, left and right of it.
void cut(const ui::Rect& r, const ui::Rect& hole, std::vector<ui::Rect>& out)
{
    if (!overlaps(r, hole)) {
        out.push_back(r);
        return;
    }
    // The side pieces are limited to the rows the hole shares with the rectangle, so they do not
    // overlap the pieces above and below. Cutting 40, 10 to 60, 30 out of 0, 0 to 100, 40 gives 0,
    // 0 to 100, 10 above, 0, 30 to 100, 40 below, 0, 10 to 40, 30 at the left and 60, 10 to 100,
    // 30 at the right. A hole that reaches past an edge yields no piece on that side.
    float top = std::max(r.min_y, hole.min_y), bottom = std::min(r.max_y, hole.max_y);
    if (hole.min_y > r.min_y)
        out.push_back({ r.min_x, r.min_y, r.max_x, hole.min_y });
    if (hole.max_y < r.max_y)
        out.push_back({ r.min_x, hole.max_y, r.max_x, r.max_y });
    if (hole.min_x > r.min_x)
        out.push_back({ r.min_x, top, hole.min_x, bottom });
    if (hole.max_x < r.max_x)
        out.push_back({ hole.max_x, top, r.max_x, bottom });
}

// The right and bottom edges are outside, so a point on the border of two adjoining rectangles
// belongs to one of them.
bool contains(const ui::Rect& r, ImVec2 p)
{
    return p.x >= r.min_x && p.x < r.max_x && p.y >= r.min_y && p.y < r.max_y;
}

enum class WindowIcon : std::uint8_t { Close, Maximize, Restore, Minimize };

// The 11-point window icons, drawn as their outline shapes in one-point strokes. The GUI library
// moves lines half a pixel onto pixel centres; taking that half back places each stroke where the
// icon's own coordinates put it, straddling pixel edges as a vector rasteriser would draw it.
void paint_window_icon(ImDrawList& list, WindowIcon icon, ImVec2 centre, ui::Color32 color)
{
    // The first 5.5 goes from the centre to the icon's corner, the further 0.5 undoes the
    // library's shift. With the centre at 23 the origin is 17, icon coordinate 1.5 is passed as
    // 18.5, and the library draws it at 19, which is 17.5 plus 1.5.
    ImVec2 o(centre.x - 5.5f - 0.5f, centre.y - 5.5f - 0.5f);
    auto at = [&](float x, float y) { return ImVec2(o.x + x, o.y + y); };
    switch (icon) {
    case WindowIcon::Close:
        list.AddLine(at(1.5f, 1.5f), at(9.5f, 9.5f), color);
        list.AddLine(at(9.5f, 1.5f), at(1.5f, 9.5f), color);
        break;
    case WindowIcon::Maximize: list.AddRect(at(1.5f, 1.5f), at(9.5f, 9.5f), color); break;
    // The front square is drawn whole; of the one behind it, four lines trace just the parts that
    // show above and to the right.
    case WindowIcon::Restore:
        list.AddRect(at(1.5f, 3.5f), at(7.5f, 9.5f), color);
        list.AddLine(at(3.5f, 3.5f), at(3.5f, 1.5f), color);
        list.AddLine(at(3.5f, 1.5f), at(9.5f, 1.5f), color);
        list.AddLine(at(9.5f, 1.5f), at(9.5f, 7.5f), color);
        list.AddLine(at(9.5f, 7.5f), at(7.5f, 7.5f), color);
        break;
    case WindowIcon::Minimize: list.AddLine(at(1.0f, 5.5f), at(10.0f, 5.5f), color); break;
    }
}

struct WindowButton {
    WindowIcon icon;
    const char* label;
};

// Draws one window button at `pos` and tells whether it was clicked; acting on the click is left
// to the caller. The label serves as both the ImGui id and the hover text.
bool window_button(ui::Shell& shell, const Palette& p, const WindowButton& button, ImVec2 pos, float height)
{
    ImGui::SetCursorScreenPos(pos);
    bool clicked = ImGui::InvisibleButton(button.label, ImVec2(WINDOW_BUTTON_WIDTH, height));
    bool hovered = ImGui::IsItemHovered();
    bool close = button.icon == WindowIcon::Close;
    // Closing the window must not take a first click just to fold away an open dropdown list.
    if (close)
        ui::let_presses_through_dropdowns(ui::item_rect());
    ImDrawList& list = *ImGui::GetWindowDrawList();
    if (hovered)
        list.AddRectFilled(pos, ImVec2(pos.x + WINDOW_BUTTON_WIDTH, pos.y + height), close ? CLOSE_HOVER : p[Role::Subtle]);
    ImVec2 centre(pos.x + WINDOW_BUTTON_WIDTH / 2, pos.y + height / 2);
    paint_window_icon(list, button.icon, centre, hovered && close ? WHITE : p[Role::Text]);
    if (hovered)
        ui::tooltip(shell, ui::item_rect(), button.label);
    return clicked;
}

// Scales the three colour channels and keeps the alpha, so the colour darkens without becoming
// more transparent. Fractions are cut off: 0xff at 0.7 becomes 178.
ui::Color32 dimmed(ui::Color32 color, float factor)
{
    auto channel = [&](int shift) { return static_cast<ui::Color32>(((color >> shift) & 0xff) * factor) << shift; };
    return channel(0) | channel(8) | channel(16) | (color & 0xff000000u);
}

}

// Each widget is cut from the pieces the earlier ones left, so the result holds no point of any
// widget whatever their order. Without widgets the areas come back unchanged.
std::vector<ui::Rect> uncovered_drag_areas(const DragAreas& drag)
{
    std::vector<ui::Rect> pieces = drag.areas;
    for (const auto& hole : drag.widgets) {
        std::vector<ui::Rect> next;
        for (const auto& piece : pieces)
            cut(piece, hole, next);
        pieces = std::move(next);
    }
    return pieces;
}

// To be called each frame, since the handle lasts as long as the `DragAreas` it is added to.
// Widgets drawn on it later must add their own rectangles to `widgets`, or pressing them counts as
// pressing the handle.
void window_drag_area(DragAreas& drag, ui::Shell& shell, ui::Rect rect)
{
    drag.areas.push_back(rect);
    // The double click is judged against last frame's widgets, which are where the pointer saw them.
    if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) && contains(rect, ImGui::GetIO().MousePos)
        && !ImGui::IsAnyItemHovered())
        shell.set_maximized(!shell.maximized());
}

float draw_window_controls(ui::Shell& shell, const Palette& p, DragAreas& drag, float right, float top, float height)
{
    // Read once, so the icon shown and the action taken on a click agree within the frame.
    bool maximized = shell.maximized();
    WindowButton buttons[] = { { WindowIcon::Close, "Close" },
        maximized ? WindowButton { WindowIcon::Restore, "Restore" } : WindowButton { WindowIcon::Maximize, "Maximize" },
        { WindowIcon::Minimize, "Minimize" } };
    ui::StyleVars vars;
    vars.push(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    // `x` walks left by one button width before each is drawn. From a right edge of 1440 the
    // buttons start at 1394, 1348 and 1302, and 1302 is returned as the limit for whatever stands
    // beside them.
    float x = right;
    for (const auto& button : buttons) {
        x -= WINDOW_BUTTON_WIDTH;
        ui::IdScope id_scope(button.label);
        bool clicked = window_button(shell, p, button, ImVec2(x, top), height);
        drag.widgets.push_back(ui::item_rect());
        if (!clicked)
            continue;
        // A request, as the window manager's close is: the frame's close rule may keep the window.
        if (button.icon == WindowIcon::Close)
            shell.request_close();
        else if (button.icon == WindowIcon::Minimize)
            shell.minimize();
        else
            shell.set_maximized(!maximized);
    }
    return x;
}

// Lays the text out as a single section covering all its bytes. The section's end is taken from
// the job's own copy of the text, which must therefore be set first.
ui::Galley text_galley(ui::Shell& shell, std::string_view text, ui::TextFace face, ui::Color32 color)
{
    ui::LayoutJob job;
    job.text = std::string(text);
    ui::LayoutSection section;
    section.byte_end = job.text.size();
    section.format.family = std::string(face.family);
    section.format.size = face.size;
    section.format.color = color;
    job.sections.push_back(section);
    return ui::layout_text(shell.fonts(), std::move(job));
}

// The save comes before the switch, while the Write space is still the active one, and it also
// runs when the chosen space is already showing. Without an open workspace just the flag changes.
void switch_space(AppState& state, Space space)
{
    if (state.store && state.views.workspace)
        workspace::save_workspace(*state.views.workspace, *state.store);
    state.boards_space = space == Space::Boards;
}

ui::Rect space_switch_buttons(AppState& state, ui::Shell& shell, DragAreas& drag, float side_margin)
{
    const Palette& p = state.palette;
    struct Segment {
        const char* label;
        Space space;
    };
    const Segment segments[] = { { "Write", Space::Write }, { "Boards", Space::Boards } };
    ImVec2 origin = ImGui::GetCursorScreenPos();
    // Laid out once merely for their widths, because the background behind both segments has to be
    // painted first. The visible labels are laid out again below, when hover and selection have
    // decided the colour.
    ui::Galley labels[2] = { text_galley(shell, segments[0].label, ui::FACE_LABEL, p[Role::Text]),
        text_galley(shell, segments[1].label, ui::FACE_LABEL, p[Role::Text]) };
    float widths[2];
    // Margin, 18 for the icon, 6 of gap, the label, margin: a margin of 10 and a label 40 wide
    // make 84.
    for (int i = 0; i < 2; ++i)
        widths[i] = side_margin + 18 + 6 + labels[i].width + side_margin;
    // The 6 is three gaps of 2: before the first segment, between the two and after the second.
    float total = widths[0] + widths[1] + 6;
    ImDrawList& list = *ImGui::GetWindowDrawList();
    list.AddRectFilled(origin, ImVec2(origin.x + total, origin.y + 30), p[Role::Subtle], 7);
    float x = origin.x + 2;
    for (int i = 0; i < 2; ++i) {
        ImVec2 pos(x, origin.y + 2);
        ImGui::SetCursorScreenPos(pos);
        ui::IdScope id_scope("mode");
        // Both segments use the same button name; the index keeps their ids apart.
        ui::IdScope inner_id_scope(i);
        bool clicked = ImGui::InvisibleButton("segment", ImVec2(widths[i], 26));
        bool boards = segments[i].space == Space::Boards;
        bool active = state.boards_space == boards;
        ui::Color32 color = active ? p[Role::Accent] : ImGui::IsItemHovered() ? p[Role::Text] : p[Role::Muted];
        if (active)
            list.AddRectFilled(pos, ImVec2(pos.x + widths[i], pos.y + 26), p[Role::AccentSoft], 5);
        float icon_x = pos.x + side_margin;
        ui::paint_icon(shell, boards ? "boards" : "write", { icon_x, pos.y + 4, icon_x + 18, pos.y + 22 }, color);
        auto label = text_galley(shell, segments[i].label, ui::FACE_LABEL, color);
        paint_galley(shell, label, icon_x + 24, pos.y + (26 - label.height) / 2);
        if (clicked)
            switch_space(state, segments[i].space);
        x += widths[i] + 2;
    }
    // The segments moved the cursor about, so it returns to the start and one dummy item claims
    // the whole switch for the surrounding layout.
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy(ImVec2(total, 30));
    ui::Rect rect { origin.x, origin.y, origin.x + total, origin.y + 30 };
    // Takes the whole switch out of the drag areas, gaps included, so a press on it does not move
    // the window.
    drag.widgets.push_back(rect);
    return rect;
}

// Two galleys set side by side, since each has one face; the second starts at the first's measured
// width. Nothing is added to the drag areas, so the wordmark stays part of any handle beneath it
// unless the caller adds the returned rectangle.
ui::Rect draw_wordmark(ui::Shell& shell, const Palette& p, float size)
{
    // Set a little tight: half a point less after every letter, the join of the two faces too.
    constexpr float LETTER_SPACING = -0.5f;
    auto head = ui::spaced_label_galley(shell, "Mir", { ui::FAMILY_SERIF_BOLD, size }, p[Role::Text], LETTER_SPACING);
    auto tail = ui::spaced_label_galley(shell, "efold", { ui::FAMILY_SERIF, size }, p[Role::Text], LETTER_SPACING);
    ImVec2 pos = ImGui::GetCursorScreenPos();
    paint_galley(shell, head, pos.x, pos.y);
    paint_galley(shell, tail, pos.x + head.width, pos.y);
    float width = head.width + tail.width, height = std::max(head.height, tail.height);
    ImGui::Dummy(ImVec2(width, height));
    return { pos.x, pos.y, pos.x + width, pos.y + height };
}

bool framed_text_button(ui::Shell& shell, const Palette& p, const char* id, std::string_view label, float min_height, bool enabled,
    ui::Color32 text_color)
{
    // A `text_color` of 0 stands for the palette's text colour, so fully transparent black cannot
    // be asked for.
    auto galley = text_galley(shell, label, ui::FACE_BODY, text_color ? text_color : p[Role::Text]);
    // The padding is 14 at each side and at least 6 above and below; a taller `min_height` adds
    // room around the centred label.
    ImVec2 size(galley.width + 28, std::max(min_height, galley.height + 12));
    ImVec2 pos = ImGui::GetCursorScreenPos();
    // A disabled button keeps its place and its look, dimmed, and takes no input.
    ImGui::BeginDisabled(!enabled);
    bool clicked = ImGui::InvisibleButton(id, size) && enabled;
    ImGui::EndDisabled();
    bool hovered = enabled && ImGui::IsItemHovered();
    ImDrawList& list = *ImGui::GetWindowDrawList();
    list.AddRectFilled(pos, ImVec2(pos.x + size.x, pos.y + size.y), hovered ? p[Role::Subtle] : p[Role::Surface], 6);
    list.AddRect(pos, ImVec2(pos.x + size.x, pos.y + size.y), p[Role::Border], 6);
    // Laid out afresh because the galley carries its colour. Text and face are unchanged, so the
    // size computed above still fits.
    if (!enabled)
        galley = text_galley(shell, label, ui::FACE_BODY, dimmed(text_color ? text_color : p[Role::Text], 0.7f));
    paint_galley(shell, galley, pos.x + 14, pos.y + (size.y - galley.height) / 2);
    return clicked;
}

// Has a fixed height of 40 and looks the same whether hovered or not.
bool danger_text_button(ui::Shell& shell, const Palette& p, const char* id, std::string_view label)
{
    auto galley = text_galley(shell, label, ui::FACE_BODY, WHITE);
    ImVec2 size(galley.width + 28, 40);
    ImVec2 pos = ImGui::GetCursorScreenPos();
    bool clicked = ImGui::InvisibleButton(id, size);
    ImGui::GetWindowDrawList()->AddRectFilled(pos, ImVec2(pos.x + size.x, pos.y + size.y), p[Role::Danger], 6);
    paint_galley(shell, galley, pos.x + 14, pos.y + (size.y - galley.height) / 2);
    return clicked;
}

void open_settings_dialog(AppState& state)
{
    state.dialog = dialog::SettingsPage {};
}

}
