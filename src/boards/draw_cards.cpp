/*
 * Shows a single card in two matching ways: draw_card paints it, and for the card in edit mode
 * card_fields lays live text fields where the title and content would be painted. Both work from
 * the card's screen rectangle and scale their insets by the zoom, so the text stays in about the
 * same place when editing starts. The card itself is only read: edits are made on copies and go to
 * the queue.
 */
#include "boards/draw_common.hpp"
#include "boards/draw_parts.hpp"
#include "boards/view.hpp"
#include "ui/font_families.hpp"
#include "ui/gui_fonts.hpp"
#include "ui/gui_scope.hpp"
#include "ui/icons.hpp"
#include "ui/label.hpp"
#include "ui/text_field.hpp"
#include "document/text_unit.hpp"

#include <algorithm>
#include <cmath>
#include <imgui.h>
#include <optional>
#include <string>
#include <string_view>

namespace mirefold::boards {

namespace {

// A card's content, in its fields and drawn, at zoom 1.
constexpr ui::TextFace CARD_CONTENT_FACE { ui::FAMILY_PROPORTIONAL, 12 };
constexpr float CARD_CONTENT_LINE = 19.2f;

ImDrawFlags top_corners()
{
    return ImDrawFlags_RoundCornersTop;
}

struct CardFieldLook {
    ui::TextFace face;
    ui::Color32 text = 0;
    const char* hint = "";
    ui::Color32 hint_color = 0;
    // Rows of a multi-line field; the font's own height when absent.
    std::optional<float> line_height {};
};

// Text fields at the card's scale; the GUI library's own look beyond the face, size and colours.
bool card_input(ui::Shell& shell, const char* id, std::string& text, ui::Rect rect, TextLines lines, std::size_t max_chars, const ui::Palette& p,
    const CardFieldLook& look, bool select_all_on_focus = false)
{
    ImGui::SetCursorScreenPos(vec(rect.min_x, rect.min_y));
    ui::GuiTextScope face(look.face);
    ui::StyleColors colors;
    colors.push(ImGuiCol_FrameBg, p[Role::Surface]).push(ImGuiCol_Text, look.text).push(ImGuiCol_TextDisabled, look.hint_color);
    ui::StyleVars vars;
    vars.push(ImGuiStyleVar_FramePadding, vec(2, 2)).push(ImGuiStyleVar_FrameBorderSize, 0.0f);
    ImVec2 size(rect.max_x - rect.min_x, rect.max_y - rect.min_y);
    ui::TextFieldOptions options;
    options.hint = look.hint;
    options.auto_select_all = select_all_on_focus;
    options.line_height = look.line_height;
    // A limit of 0, as the content field passes, keeps the default of the field's rules.
    options.rules.max_chars = max_chars ? max_chars : options.rules.max_chars;
    if (lines == TextLines::Many) {
        options.rules.multiline = true;
        options.width = size.x;
        options.height = size.y;
    } else {
        ImGui::SetNextItemWidth(size.x);
    }
    bool changed = ui::text_field(shell, id, text, options).changed;
    // The cut is found by characters and then turned into bytes, so a character of several bytes
    // is not split.
    if (changed && max_chars && document::char_count(text) > max_chars)
        text.resize(document::char_to_byte_offset(text, max_chars));
    return changed;
}

// The title wrapped at the card's text width, keeping only the lines that fit in `room` (at least
// one), the last kept one ending in "…" when lines are dropped: a long title stays on its card
// instead of running over the cards and the button below it.
ui::Galley card_title_galley(ui::Shell& shell, const std::string& title, ui::TextFace face, ui::Color32 colour, float width, float room)
{
    ui::Galley whole = ui::label_galley(shell, title, face, colour, width);
    std::size_t kept = 0;
    // With rows ending at 18, 36 and 54 and a room of 40, two are kept. A room smaller than the
    // first row still keeps one, and a title without rows is returned as it is.
    while (kept < whole.rows.size() && whole.rows[kept].bottom() <= room)
        ++kept;
    kept = std::max<std::size_t>(kept, 1);
    if (kept >= whole.rows.size())
        return whole;
    // char_start counts characters while substr needs bytes. If the last kept row starts at
    // character 14, the first 14 characters stay untouched and what follows is shortened to one
    // line.
    std::size_t cut = document::char_to_byte_offset(title, whole.rows[kept - 1].char_start);
    std::string_view rest = std::string_view(title).substr(cut);
    // A line that ends at a line break fits whole; the "…" still has to show that more follows.
    std::size_t line_end = rest.find('\n');
    std::string last = line_end == std::string_view::npos ? ui::fit_with_ellipsis(shell, rest, face, width)
                                                          : ui::fit_with_ellipsis(shell, std::string(rest.substr(0, line_end)) + "\u2026", face, width);
    ui::Galley elided = ui::label_galley(shell, title.substr(0, cut) + last, face, colour, width);
    return elided.rows.size() <= kept ? elided : whole;
}

}

void card_fields(BoardsState& state, ui::Shell& shell, const core::Card& card, ui::Rect rect, float z, const ui::Palette& p, CommandQueue& queue)
{
    ui::Point o { rect.min_x + 15 * z, rect.min_y + 15 * z };
    float m = rect.max_x - 15 * z;
    // The field names below are the same for every card; the card's id as scope keeps ImGui from
    // taking one card's field for another's.
    ui::IdScope id_scope(card.id.c_str());
    std::string title = card.title;
    // The request stays until the field holds the focus, which the GUI library hands over a frame
    // later; taking it selects the whole title, so typing replaces "New card".
    bool focus = state.focus_title == card.id;
    // Focus goes to the next item made, so no other item may come between this call and the title
    // field.
    if (focus)
        ImGui::SetKeyboardFocusHere();
    CardFieldLook title_look { ui::FACE_TITLE_FIELD.scaled(z), p[Role::Text], CARD_TITLE_HINT, p[Role::Muted] };
    if (card_input(shell, "##card-title", title, { o.x, o.y + 32 * z, m, o.y + 51 * z }, TextLines::One, CARD_TITLE_MAX_CHARS, p, title_look,
            focus))
        queue_title_change(queue, card.id, std::move(title));
    // IsItemActive asks about the last item made, so this check must stay ahead of the body field.
    if (focus && ImGui::IsItemActive())
        state.focus_title.reset();
    std::string content = card.content;
    // The field ends 31 units above the card's edge, clear of the resize handle, which begins 27
    // above it. A short card still gets 20 units: from 0 to 110 at zoom 1 the body runs from 75 to
    // 95, not to 79.
    ui::Rect body { o.x, o.y + 60 * z, m, std::max(rect.max_y - 31 * z, o.y + 60 * z + 20) };
    CardFieldLook body_look { CARD_CONTENT_FACE.scaled(z), p[Role::Muted], CARD_CONTENT_HINT, ui::scale_color(p[Role::Muted], 0.7f),
        CARD_CONTENT_LINE * z };
    if (card_input(shell, "##card-body", content, body, TextLines::Many, 0, p, body_look))
        queue_content_change(queue, card.id, std::move(content));
}

void draw_card(const BoardsState& state, ui::Shell& shell, const core::Card& card, ui::Rect rect, ui::Rect canvas, float z,
    const ui::Palette& p, const std::vector<std::string>& selected_before, bool hovered)
{
    ImDrawList& list = *ImGui::GetWindowDrawList();
    bool selected = std::ranges::find(state.selected_cards, card.id) != state.selected_cards.end();
    // rect is a copy, so this lift of one unit is paint only and leaves the caller's places alone.
    if (hovered && !state.card_drag && !selected) {
        rect.min_y -= 1;
        rect.max_y -= 1;
    }
    CardKind kind = card_kind(card.type);
    ui::Color32 colour = p[kind.role];
    float r = static_cast<float>(card_corner_radius(z));
    list.AddRectFilled(vec(rect.min_x, rect.min_y + std::trunc(5 * z)), vec(rect.max_x, rect.max_y + std::trunc(5 * z)),
        p.dark ? ui::rgba(0, 0, 0, 48) : ui::rgba(0, 0, 0, 11), r);
    if (selected)
        list.AddRect(vec(rect.min_x - 2, rect.min_y - 2), vec(rect.max_x + 2, rect.max_y + 2), colour, std::min(r + 2, 255.0f), 0, 2);
    // Three stacked fills make the frame: border, coloured band, then the surface, set in by 1. At
    // zoom 1 the surface starts 3 units down and hides the rest of the 8 unit band, leaving a
    // strip of 3; at zoom 0.5 the strip is 2.
    list.AddRectFilled(vec(rect.min_x, rect.min_y), vec(rect.max_x, rect.max_y), p[Role::Border], r);
    list.AddRectFilled(vec(rect.min_x, rect.min_y), vec(rect.max_x, rect.min_y + std::max(8 * z, 4.0f)), colour, r, top_corners());
    list.AddRectFilled(vec(rect.min_x + 1, rect.min_y + std::max(3 * z, 2.0f)), vec(rect.max_x - 1, rect.max_y - 1), p[Role::Surface],
        std::max(r - 2, 0.0f));
    if (!card_details_shown(z))
        return;
    ui::Point o { rect.min_x + 15 * z, rect.min_y + 15 * z };
    float m = rect.max_x - 15 * z, width = m - o.x;
    ui::Rect icon { o.x, o.y + z, o.x + 13 * z, o.y + 14 * z };
    if (rect_contains(canvas, icon))
        ui::paint_icon(shell, kind.icon, icon, colour);
    ui::Galley label = ui::label_galley(shell, kind.label, { ui::FAMILY_UI_BOLD, 10 * z }, colour);
    // The label is centred 7.5 units below o.y, the middle of the icon, which spans 1 to 14.
    ui::paint_galley(shell, label, o.x + 19 * z, o.y + 7.5f * z - label.height / 2);
    list.AddLine(vec(o.x, o.y + 22.5f * z), vec(m, o.y + 22.5f * z), p[Role::Border]);
    // In edit mode the fields show the text, and painting it here as well would double it. The
    // selection from before the gestures is used so that this choice matches the one that made the
    // fields.
    if (!card_in_edit_mode(selected_before, card.id, z, state.pan_mode)) {
        ui::Galley title = card_title_galley(shell, card.title, ui::FACE_TITLE_FIELD.scaled(z), p[Role::Text], width,
            (rect.max_y - 13 * z) - (o.y + 32 * z));
        ui::paint_galley(shell, title, o.x, o.y + 32 * z);
        float start = o.y + 32 * z + title.height + 11 * z;
        float room = (rect.max_y - 13 * z) - start;
        if (room > 12 * z && !card.content.empty()) {
            ui::Galley content = ui::label_galley(shell, card_display_content(card.content), CARD_CONTENT_FACE.scaled(z), p[Role::Muted], width,
                CARD_CONTENT_LINE * z);
            // Only whole lines are shown: a room of 70 at zoom 1 holds 70 / 19.2 = 3.6, so three
            // lines and a clip 57.6 high. Between 12 and 19.2 the floor gives 0 and one line is
            // shown all the same.
            float lines = std::max(std::floor(room / (CARD_CONTENT_LINE * z)), 1.0f);
            list.PushClipRect(vec(o.x, start), vec(m, start + lines * CARD_CONTENT_LINE * z), true);
            ui::paint_galley(shell, content, o.x, start);
            list.PopClipRect();
        }
    }
    // hit_test reports no handle in pan mode, so none is painted.
    if (state.pan_mode)
        return;
    ui::Rect handle { rect.max_x - 27 * z, rect.max_y - 27 * z, rect.max_x - 5 * z, rect.max_y - 5 * z };
    list.AddRectFilled(vec(handle.min_x, handle.min_y), vec(handle.max_x, handle.max_y), p[Role::Subtle]);
    ui::Galley glyph = ui::label_galley(shell, "\u2198", { ui::FAMILY_PROPORTIONAL, 13 * z }, p[Role::Muted]);
    ui::paint_galley(shell, glyph, (handle.min_x + handle.max_x - glyph.width) / 2, (handle.min_y + handle.max_y - glyph.height) / 2);
}

}
