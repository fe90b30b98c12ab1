/*
 * Draws the research question box with its ask button and, once an index exists, a collapsible
 * grid of scope fields, then sends the question at most once per frame. Enter is consumed before
 * the text field is drawn, a click is gathered while the row is drawn, and the request goes out
 * after the scope section, so scope edits of the same frame are included. Small text helpers
 * enforce the length limits, both during an edit and on text set from outside. The values live in
 * the caller's panel state, which the next frame reads again.
 */
#include "assistpanels/research_form.hpp"

#include "core/text_offsets.hpp"
#include "core/validate.hpp"
#include "assistpanels/continuity_widgets.hpp"
#include "assist/meaning_search.hpp"
#include "assist/research_panel.hpp"
#include "assistpanels/research_widgets.hpp"
#include "ui/font_families.hpp"
#include "ui/gui_scope.hpp"
#include "ui/icons.hpp"
#include "ui/label.hpp"
#include "ui/sections.hpp"
#include "ui/text_field.hpp"
#include "ui/tooltip.hpp"
#include "ui/widgets.hpp"
#include "ui/window_shell.hpp"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace mirefold::assistpanels {

namespace {

using Role = ui::PaletteRole;

constexpr float ASK_HEIGHT = 34;
// The part of the button that is not text: the label starts 35 points in, and 14 more are left
// after it, as many as before the icon.
constexpr float ASK_EXTRA = 49;
constexpr float FIELD_GAP = 8;
constexpr float CONTROL_HEIGHT = 30;
constexpr float CHECKBOX_DROP = 19;

std::vector<ui::Choice> as_choices(const std::vector<research::ScopeChoice>& choices)
{
    std::vector<ui::Choice> out;
    out.reserve(choices.size());
    for (const research::ScopeChoice& choice : choices)
        out.push_back({ choice.value, choice.label });
    return out;
}

// A single-line field as wide as given. Digit fields refuse a character past their limit where it
// is typed rather than cutting it from the end.
bool number_text_field(ui::Shell& shell, std::string_view id, std::string& text, float width, std::size_t max_chars, FieldChars taken)
{
    ImGui::SetNextItemWidth(width);
    std::string label = fmt::format("##{}", id);
    ui::TextFieldOptions options;
    bool changed = false;
    if (taken == FieldChars::Digits) {
        options.rules.digits_only = true;
        options.rules.max_chars = max_chars;
        // The field edits a filtered copy, and the stored text is replaced only after a change.
        // Drawing alone therefore leaves the stored value as it was, even when the filter shows
        // less of it.
        std::string shown = limit_field_text(text, max_chars, FieldChars::Digits);
        if (ui::text_field(shell, label.c_str(), shown, options).changed) {
            text = std::move(shown);
            changed = true;
        }
    } else {
        // Runs on the edited text, before the result is stored. Cutting the end can leave the
        // caret past the last byte, so it is pulled back to the new size.
        options.refit = [max_chars](std::string_view, std::string& edited, std::size_t caret) {
            edited = limit_field_text(edited, max_chars, FieldChars::Any);
            return std::min(caret, edited.size());
        };
        changed = ui::text_field(shell, label.c_str(), text, options).changed;
        // Catches text that was too long without being edited here. Comparing sizes is enough,
        // because in this mode the helper keeps a prefix: equal length means equal text.
        if (std::string kept = limit_field_text(text, max_chars, FieldChars::Any); kept.size() != text.size()) {
            text = std::move(kept);
            changed = true;
        }
    }
    log_drawn(id, ui::item_rect(), 0, DrawnAs::Text);
    return changed;
}

void question_field(ui::Shell& shell, const ui::Palette& p, research::ResearchPanelState& panel, float width, float height)
{
    // Kept from before the field moves the cursor, since the hint is painted over the field
    // afterwards.
    ImVec2 pos = ImGui::GetCursorScreenPos();
    ui::StyleColors colors;
    // Zero is a fully transparent colour, so the background of the surrounding box shows through
    // the field in each of its states.
    colors.push(ImGuiCol_FrameBg, 0).push(ImGuiCol_FrameBgHovered, 0).push(ImGuiCol_FrameBgActive, 0).push(ImGuiCol_Text, p[Role::Text]);
    std::string label = fmt::format("##{}", QUESTION_FIELD_ID);
    ui::TextFieldOptions options;
    options.rules.multiline = true;
    options.width = width;
    options.height = height;
    // The text before the edit is the question as the last frame left it: the edit is fitted into
    // the units that are left, so that the end of a long paste is what is dropped.
    options.refit = [](std::string_view before, std::string& edited, std::size_t caret) {
        if (core::within_utf16_length(edited, assist::QUESTION_UNIT_LIMIT))
            return caret;
        // Reached only when the edit is over the limit. The caret has to come from the fitted
        // text, since the one passed in may lie behind the dropped part.
        QuestionEdit kept = fit_question_edit(before, edited);
        edited = std::move(kept.text);
        return kept.caret;
    };
    (void)ui::text_field(shell, label.c_str(), panel.question, options);
    // A question set from outside the field keeps the same bound.
    if (!core::within_utf16_length(panel.question, assist::QUESTION_UNIT_LIMIT))
        panel.question = limit_question(panel.question);
    bool active = ImGui::IsItemActive();
    if (ImGui::IsItemHovered())
        ui::tooltip(shell, ui::item_rect(), "Research question");
    ui::Rect rect = ui::item_rect();
    log_drawn(QUESTION_FIELD_ID, rect, 0, DrawnAs::Text);
    // The hint disappears as soon as the field is active, even while it is still empty.
    if (panel.question.empty() && !active) {
        ImVec2 padding = ImGui::GetStyle().FramePadding;
        ui::Galley hint = ui::label_galley(shell, QUESTION_HINT, ui::FACE_DIALOG_TEXT, p[Role::Muted]);
        ui::paint_galley(shell, hint, pos.x + padding.x, pos.y + padding.y);
        log_drawn(QUESTION_HINT, { pos.x, pos.y, pos.x + hint.width, pos.y + hint.height }, p[Role::Muted], DrawnAs::Text);
    }
}

// Gives the keys back to the question field drawn earlier in the frame, as a click into it does,
// so that the next frame's typing goes into it: a click on "Ask" took them away.
void return_keys_to_field(ImGuiID field_id)
{
    ImGuiContext& g = *ImGui::GetCurrentContext();
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // SetActiveID clears the claimed key masks, so they can only be filled after it. The current
    // window is recorded as the owner, so this must run while the window holding the field is
    // current.
    ImGui::SetActiveID(field_id, window);
    ImGui::SetFocusID(field_id, window);
    // The keys a multi-line field claims while it has them.
    g.ActiveIdUsingNavDirMask |= (1 << ImGuiDir_Left) | (1 << ImGuiDir_Right) | (1 << ImGuiDir_Up) | (1 << ImGuiDir_Down);
    g.ActiveIdUsingNavInputMask |= (1 << ImGuiNavInput_Cancel);
    g.ActiveIdUsingKeyInputMask |= (ImU64(1) << ImGuiKey_Home) | (ImU64(1) << ImGuiKey_End) | (ImU64(1) << ImGuiKey_PageUp)
        | (ImU64(1) << ImGuiKey_PageDown);
}

// The ring lies wholly outside the frame grown by RING_GAP, its inner edge rounded by RING_RADIUS.
// The stroke is laid on its middle line by hand: the GUI library's outline moves its rectangle in by
// half a point for crisp one-point lines, which would pull the ring off the frame's edge.
void focus_ring(ImDrawList& draw, ui::Rect frame, ui::Color32 color)
{
    // The middle line lies 1.5 + 3 / 2 = 3 points outside the frame, so the stroke covers 1.5 to
    // 4.5 points. Its corner radius is 14 + 1.5 = 15.5, which leaves the inner edge at 14.
    constexpr float RING_GAP = 1.5f, RING_WIDTH = 3, RING_RADIUS = 14;
    constexpr float MIDDLE = RING_GAP + RING_WIDTH / 2;
    draw.PathRect(ImVec2(frame.min_x - MIDDLE, frame.min_y - MIDDLE), ImVec2(frame.max_x + MIDDLE, frame.max_y + MIDDLE), RING_RADIUS + RING_WIDTH / 2);
    draw.PathStroke(color, ImDrawFlags_Closed, RING_WIDTH);
}

void chevron_up(ImDrawList& draw, ImVec2 centre, ui::Color32 color)
{
    // Screen y grows downward, so the middle point, 2 above the centre, is the tip of an arrow 7
    // wide and 3.5 high.
    ImVec2 points[] = { ImVec2(centre.x - 3.5f, centre.y + 1.5f), ImVec2(centre.x, centre.y - 2), ImVec2(centre.x + 3.5f, centre.y + 1.5f) };
    draw.AddPolyline(points, 3, color, ImDrawFlags_None, 1.65f);
}

// The header of the scope section; true when clicked.
bool scope_header(ui::Shell& shell, const ui::Palette& p, bool open)
{
    constexpr float HEIGHT = 26, TEXT_LEFT = 8, CHEVRON = 15, CHEVRON_GAP = 6;
    float text_w = ui::text_width(shell, SCOPE_AND_ANALYSIS, ui::FACE_LABEL);
    ImVec2 pos = ImGui::GetCursorScreenPos();
    // The 37 is the left margin 8, the gap 6, the chevron 15 and a right margin of 8. The button
    // call stands first in the condition so that the item is submitted, and the layout holds, in a
    // disabled area too.
    bool clicked = ImGui::InvisibleButton("##scope-header", ImVec2(text_w + 37, HEIGHT)) && ui::area_enabled();
    bool hovered = ImGui::IsItemHovered() && ui::area_enabled();
    ui::Rect rect = ui::item_rect();
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    ui::Color32 ink = hovered ? p[Role::Accent] : p[Role::Muted];
    if (hovered) {
        draw.AddRectFilled(pos, ImVec2(rect.max_x, rect.max_y), p[Role::Subtle], 6);
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    }
    ui::Galley galley = ui::label_galley(shell, SCOPE_AND_ANALYSIS, ui::FACE_LABEL, ink);
    ui::paint_galley(shell, galley, pos.x + TEXT_LEFT, pos.y + (HEIGHT - galley.height) / 2);
    float box_x = pos.x + TEXT_LEFT + galley.width + CHEVRON_GAP, box_y = pos.y + (HEIGHT - CHEVRON) / 2;
    if (open)
        chevron_up(draw, ImVec2(box_x + CHEVRON / 2, box_y + CHEVRON / 2), ink);
    else
        ui::paint_icon(shell, "chevron", { box_x, box_y, box_x + CHEVRON, box_y + CHEVRON }, ink);
    log_drawn(SCOPE_AND_ANALYSIS, rect, ink, DrawnAs::Button);
    return clicked;
}

// The drop-down lists, built afresh by scope_section on each draw and only read by the fields.
struct ScopeChoices {
    std::vector<ui::Choice> scopes, analyses, sources, entities, depths;
};

std::string_view field_caption(ScopeField field)
{
    switch (field) {
    case ScopeField::Scope: return "Research scope";
    case ScopeField::Analysis: return "Analysis";
    case ScopeField::SearchIn: return "Search in";
    case ScopeField::WordOrPhrase: return "Word or phrase";
    // This caption contains the page count, so draw_research_scope formats it itself.
    case ScopeField::ScopePage: return "";
    case ScopeField::FirstPassage: return "First passage (optional)";
    case ScopeField::LastPassage: return "Last passage (optional)";
    case ScopeField::EchoWindow: return "Echo window (words)";
    case ScopeField::MatchCase: return "Match case";
    case ScopeField::StartingEntity: return "Relationship starting entity";
    case ScopeField::RelationshipDepth: return "Relationship depth";
    case ScopeField::IncludeSharedTags: return "Include shared tags";
    }
    return "";
}

// Runs `on_change` after the drop-down has written the new value, and only when it reports a
// change. The default is an empty function, which tests as false and is skipped.
void choice_field(ui::Shell& shell, const ui::Palette& p, std::string_view caption, std::string_view id, std::string& value,
    const std::vector<ui::Choice>& choices, float width, const std::function<void()>& on_change = {})
{
    small_hint_label(shell, p, caption);
    if (ui::choice_dropdown(shell, p, id, value, choices, width, CONTROL_HEIGHT, ui::FACE_LABEL) && on_change)
        on_change();
}

void draw_research_scope(ui::Shell& shell, const ui::Palette& p, research::ResearchScope& scope, ScopeField field, const ScopeChoices& choices,
    std::uint64_t page_count, float width, bool captioned_row)
{
    std::string_view caption = field_caption(field);
    switch (field) {
    case ScopeField::Scope: {
        // The drop-down writes into a copy, so the scope still holds its old id when select_scope
        // is called to switch it. The lambda captures the copy by reference and therefore sees the
        // new choice.
        std::string chosen = scope.scope_id;
        choice_field(shell, p, caption, "research-scope", chosen, choices.scopes, width, [&] { research::select_scope(scope, chosen); });
        break;
    }
    case ScopeField::Analysis:
        choice_field(shell, p, caption, "research-mode", scope.mode, choices.analyses, width);
        break;
    case ScopeField::SearchIn: {
        // Unset source kinds are shown as the all-sources choice, but stay unset until a choice is
        // made.
        std::string chosen(scope.kinds.value_or(std::string(research::ALL_SOURCES)));
        choice_field(shell, p, caption, "research-kinds", chosen, choices.sources, width, [&] { scope.kinds = chosen; });
        break;
    }
    case ScopeField::WordOrPhrase:
        small_hint_label(shell, p, caption);
        number_text_field(shell, "research-term", scope.term, width, TERM_CHAR_LIMIT, FieldChars::Any);
        break;
    case ScopeField::ScopePage:
        small_hint_label(shell, p, fmt::format("Scope page (optional, {} available)", page_count));
        number_text_field(shell, "research-page", scope.page, width, PASSAGE_DIGIT_LIMIT, FieldChars::Digits);
        break;
    case ScopeField::FirstPassage:
        small_hint_label(shell, p, caption);
        number_text_field(shell, "research-block-from", scope.block_from, width, PASSAGE_DIGIT_LIMIT, FieldChars::Digits);
        break;
    case ScopeField::LastPassage:
        small_hint_label(shell, p, caption);
        number_text_field(shell, "research-block-to", scope.block_to, width, PASSAGE_DIGIT_LIMIT, FieldChars::Digits);
        break;
    case ScopeField::EchoWindow:
        small_hint_label(shell, p, caption);
        number_text_field(shell, "research-proximity", scope.proximity, width, ECHO_DIGIT_LIMIT, FieldChars::Digits);
        break;
    case ScopeField::MatchCase:
    case ScopeField::IncludeSharedTags: {
        // Down to the top of the controls under the captions, the column's spacing included.
        if (captioned_row) {
            ImVec2 at = ImGui::GetCursorScreenPos();
            ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + CHECKBOX_DROP));
        }
        // Both checkboxes share this branch and differ only in the flag they edit through the
        // reference.
        bool& flag = field == ScopeField::MatchCase ? scope.case_sensitive : scope.include_tags;
        panel_checkbox(shell, p, caption, flag);
        break;
    }
    case ScopeField::StartingEntity:
        choice_field(shell, p, caption, "research-entity", scope.entity_id, choices.entities, width);
        break;
    case ScopeField::RelationshipDepth:
        choice_field(shell, p, caption, "research-depth", scope.depth, choices.depths, width);
        break;
    }
}

void scope_section(ui::Shell& shell, const ui::Palette& p, research::ResearchPanelState& panel, assist::MeaningSearchHandle* meaning)
{
    // The index must exist; research_question_form returns before this call when there is none.
    const research::ResearchSnapshot& snapshot = panel.index->snapshot;
    // The page count and the field list are settled before any field is drawn. Choosing another
    // scope or analysis therefore changes the visible fields on the next frame, and the rows being
    // laid out stay stable.
    research::ScopePages pages = research::scope_page_count(snapshot, panel.scope.scope_id);
    std::vector<ScopeField> fields = shown_scope_fields(panel.scope.mode, pages.is_file);
    // Whether a meaning search handle exists decides which analyses are offered.
    ScopeChoices choices { as_choices(research::scope_choices(snapshot)), as_choices(research::analysis_choices(meaning != nullptr)),
        as_choices(research::search_source_choices()), as_choices(research::entity_choices(snapshot)), as_choices(research::depth_choices()) };
    framed_box({ p[Role::Subtle], p[Role::Border], 10, 16, 16, 14, 14 }, [&] {
        float avail = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
        // Two equal columns with a gap of 16, rounded down to whole points: a width of 401 gives
        // (401 - 16) / 2 = 192.5, so 192, and the second column runs from 208 to 400.
        float column = std::floor((avail - 16) / 2);
        ui::StyleVars vars;
        vars.push(ImGuiStyleVar_ItemSpacing, ImVec2(16, 12));
        for (std::size_t at = 0; at < fields.size(); at += 2) {
            // An odd number of fields leaves one in the last row; the minimum keeps the span
            // inside the vector.
            std::span<const ScopeField> row(fields.data() + at, std::min<std::size_t>(2, fields.size() - at));
            bool captioned = row_has_caption(row);
            ImVec2 start = ImGui::GetCursorScreenPos();
            float bottom = start.y;
            for (std::size_t i = 0; i < row.size(); ++i) {
                float x = start.x + static_cast<float>(i) * (column + 16);
                ImGui::SetCursorScreenPos(ImVec2(x, start.y));
                {
                    // The group turns caption and control into one item. The braces must close it
                    // before the bottom edge is read, or that reading would cover only the last
                    // widget in the cell.
                    ui::GroupScope group;
                    RightEdge edge(x + column);
                    ui::StyleVars inner;
                    inner.push(ImGuiStyleVar_ItemSpacing, ImVec2(16, 4));
                    ui::IdScope id_scope(static_cast<int>(row[i]));
                    draw_research_scope(shell, p, panel.scope, row[i], choices, pages.pages, column, captioned);
                }
                bottom = std::max(bottom, ImGui::GetItemRectMax().y);
            }
            // The cells were placed by hand, so the cursor returns to the row's start and one
            // dummy reserves the height of the tallest cell. The next row then begins below it.
            ImGui::SetCursorScreenPos(start);
            ImGui::Dummy(ImVec2(avail, bottom - start.y));
        }
    });
}

}

// The order also decides which fields share a row, because scope_section takes them two at a time.
// Without "search" and a file scope there are nine, so the shared-tags checkbox stands alone; with
// "search" there are ten, and it sits beside the relationship depth.
std::vector<ScopeField> shown_scope_fields(std::string_view mode, bool file_scope)
{
    std::vector<ScopeField> fields { ScopeField::Scope, ScopeField::Analysis };
    if (mode == "search")
        fields.push_back(ScopeField::SearchIn);
    fields.push_back(ScopeField::WordOrPhrase);
    fields.push_back(ScopeField::ScopePage);
    if (file_scope) {
        fields.push_back(ScopeField::FirstPassage);
        fields.push_back(ScopeField::LastPassage);
    }
    for (ScopeField field : { ScopeField::EchoWindow, ScopeField::MatchCase, ScopeField::StartingEntity, ScopeField::RelationshipDepth,
             ScopeField::IncludeSharedTags })
        fields.push_back(field);
    return fields;
}

bool row_has_caption(std::span<const ScopeField> row)
{
    return std::ranges::any_of(row, [](ScopeField field) { return field != ScopeField::MatchCase && field != ScopeField::IncludeSharedTags; });
}

std::string limit_question(std::string_view text)
{
    return cut_to_utf16_units(text, assist::QUESTION_UNIT_LIMIT);
}

QuestionEdit fit_question_edit(std::string_view before, std::string_view after)
{
    // UTF-8 continuation bytes have the form 10xxxxxx; a cut in front of one would split a
    // character.
    auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    // The edit is found by comparing both texts: the common start and the common end are kept, and
    // what lies between them in `after` is the insertion. From "abcd" to "abXYcd", head and tail
    // are both 2 and the insertion is "XY". If the limit were 5 units, one would be left, giving
    // "abXcd" with the caret at 3.
    std::size_t shorter = std::min(before.size(), after.size());
    std::size_t head = 0;
    while (head < shorter && before[head] == after[head])
        ++head;
    // Different characters can share their first byte. Replacing é (C3 A9) by è (C3 A8) matches
    // one byte, and this steps back to 0 so that the whole character counts as inserted.
    while (head > 0 && head < after.size() && continuation(after[head]))
        --head;
    std::size_t tail = 0;
    // The bound keeps the tail from reusing bytes of the head. From "aa" to "aaa" the head is 2
    // and the tail must stay 0; a tail of 2 would make the inserted length below wrap around.
    while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    // A matching end may begin inside a character, so it shrinks until it starts on a whole one.
    while (tail > 0 && continuation(after[after.size() - tail]))
        --tail;
    std::string_view kept_head = after.substr(0, head), kept_tail = after.substr(after.size() - tail);
    std::size_t used = core::utf16_length(kept_head) + core::utf16_length(kept_tail);
    // Head and tail are separate pieces of `before`, so this happens only when that text was
    // already over the limit. It also keeps the unsigned subtraction below from wrapping.
    if (used > assist::QUESTION_UNIT_LIMIT) {
        std::string cut = limit_question(after);
        return { cut, cut.size() };
    }
    std::string inserted = cut_to_utf16_units(after.substr(head, after.size() - head - tail), assist::QUESTION_UNIT_LIMIT - used);
    std::string text = std::string(kept_head) + inserted + std::string(kept_tail);
    // The caret is a byte offset, placed just behind the part of the insertion that fitted.
    return { std::move(text), head + inserted.size() };
}

// Refused characters are skipped without counting toward the limit: "1a2b3" as digits with a limit
// of 2 gives "12".
std::string limit_field_text(std::string_view text, std::size_t max_chars, FieldChars taken)
{
    std::string kept;
    std::size_t chars = 0;
    for (std::size_t at = 0; at < text.size() && chars < max_chars;) {
        auto lead = static_cast<unsigned char>(text[at]);
        // The lead byte gives the length of the character: 110xxxxx starts two bytes, 1110xxxx
        // three, and anything else from 0x80 up is taken as four.
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 4;
        // A character broken off at the end of the text is taken as the bytes that remain.
        length = std::min(length, text.size() - at);
        if (taken == FieldChars::Any || (lead >= '0' && lead <= '9')) {
            kept.append(text.substr(at, length));
            ++chars;
        }
        at += length;
    }
    return kept;
}

ui::Color32 ask_button_fill(const ui::Palette& p, bool hovered, bool enabled)
{
    // The disabled case is tested first because the caller passes hovering even for a disabled
    // button.
    ui::Color32 accent = p[Role::Accent];
    if (!enabled)
        return ui::scale_color(accent, 0.5f);
    if (!hovered)
        return accent;
    return ui::mix_color(accent, ui::rgba(255, 255, 255), 0.92f);
}

ui::Rect ask_button_size(ui::Shell& shell)
{
    // The rectangle starts at the origin, so its max_x and max_y serve as width and height.
    return { 0, 0, ui::text_width(shell, "Ask", ui::FACE_BODY_BOLD) + ASK_EXTRA, ASK_HEIGHT };
}

ui::Response ask_research_button(ui::Shell& shell, const ui::Palette& p)
{
    // The icon ends at 14 + 15 = 29, which leaves 6 points before the label.
    constexpr float ICON_LEFT = 14, ICON = 15, TEXT_LEFT = 35, RADIUS = 8;
    ui::Rect size = ask_button_size(shell);
    bool enabled = ui::area_enabled();
    ui::Response r;
    // The item is submitted whether or not the area is enabled, so the button keeps its place;
    // only the click is suppressed.
    r.clicked = ImGui::InvisibleButton("##ask", ImVec2(size.max_x, size.max_y)) && enabled;
    r.hovered = ImGui::IsItemHovered();
    r.rect = ui::item_rect();
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    ui::Color32 fill = ask_button_fill(p, r.hovered, enabled);
    draw.AddRectFilled(ImVec2(r.rect.min_x, r.rect.min_y), ImVec2(r.rect.max_x, r.rect.max_y), fill, RADIUS);
    float middle = (r.rect.min_y + r.rect.max_y) / 2;
    ui::paint_icon(shell, "search", { r.rect.min_x + ICON_LEFT, middle - ICON / 2, r.rect.min_x + ICON_LEFT + ICON, middle + ICON / 2 }, p[Role::Paper]);
    ui::Galley text = ui::label_galley(shell, "Ask", ui::FACE_BODY_BOLD, p[Role::Paper]);
    ui::paint_galley(shell, text, r.rect.min_x + TEXT_LEFT, middle - text.height / 2);
    if (r.hovered && enabled) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        ui::tooltip(shell, r.rect, "Ask local research");
    }
    log_drawn("Ask", r.rect, fill, DrawnAs::Button);
    return r;
}

void research_question_form(ui::Shell& shell, const ui::Palette& p, research::ResearchPanelState& panel, assist::MeaningSearchHandle* meaning,
    ui::FrameInput* input)
{
    // Must stay the same label as in question_field. The id is computed before the field is drawn
    // because both the Enter handling and the border colour need to know whether it is focused.
    std::string label = fmt::format("##{}", QUESTION_FIELD_ID);
    ImGuiID field_id = ImGui::GetID(label.c_str());
    bool focused = ImGui::GetActiveID() == field_id;
    // Taken before the field is drawn, so that asking never puts a line break into the question.
    bool ask = focused && input && consume_enter_key(*input);
    ui::Rect ask_size = ask_button_size(shell);
    // Room for two lines of text: with 16-point lines and 4 points of padding it is 2 * 16 + 2 * 4
    // = 40. The row takes the taller of field and button and centres the other, here lowering the
    // 34-point button by 3.
    float field_height = 2 * ImGui::GetTextLineHeight() + 2 * ImGui::GetStyle().FramePadding.y;
    ui::Rect frame = framed_box({ p[Role::Background], focused ? p[Role::Accent] : p[Role::Border], 12, 14, 8, 8, 8 }, [&] {
        float avail = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
        float row_height = std::max(field_height, ask_size.max_y);
        ImVec2 start = ImGui::GetCursorScreenPos();
        ImGui::SetCursorScreenPos(ImVec2(start.x, start.y + (row_height - field_height) / 2));
        question_field(shell, p, panel, std::max(avail - ask_size.max_x - FIELD_GAP, 1.0f), field_height);
        ImGui::SetCursorScreenPos(ImVec2(start.x + avail - ask_size.max_x, start.y + (row_height - ask_size.max_y) / 2));
        if (ask_research_button(shell, p).clicked)
            ask = true;
        // Field and button were placed by hand, so the dummy tells the box how much room the row
        // takes.
        ImGui::SetCursorScreenPos(start);
        ImGui::Dummy(ImVec2(avail, row_height));
    });
    // Drawn after the box because it needs the rectangle the box ended up with.
    if (focused)
        focus_ring(*ImGui::GetWindowDrawList(), frame, p[Role::AccentSoft]);
    if (!panel.index)
        return;
    ui::StyleVars vars;
    vars.push(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 6));
    // The header is handled first, so a click opens or closes the section within the same frame.
    if (scope_header(shell, p, panel.scope_open))
        panel.scope_open = !panel.scope_open;
    if (panel.scope_open)
        scope_section(shell, p, panel, meaning);
    if (!ask)
        return;
    // The call gets the whole panel and may replace its question, so a copy is kept both as the
    // argument and for the comparison below. An unchanged question leaves the focus as it is.
    std::string asked = panel.question;
    assist::ask_research_question(panel, asked, research::research_scope_arguments(panel.scope), meaning);
    // The field keeps the focus for the next question, or gets it back after a click on "Ask" took
    // it away.
    if (panel.question == asked)
        return;
    // Typing continues in the field only if it was the last one to have the keyboard and the
    // question is now empty. A field that is still active needs nothing, and a disabled area is
    // not given the keys.
    if (ui::last_keyboard_field() == field_id && panel.question.empty()) {
        if (ImGui::GetActiveID() != field_id && ui::area_enabled())
            return_keys_to_field(field_id);
    } else if (ImGui::GetActiveID() == field_id) {
        // Reached, for example, when the question now holds other text that is not empty: the
        // field is released instead of staying in the middle of an edit.
        ImGui::ClearActiveID();
    }
}

}
