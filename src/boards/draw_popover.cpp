#include "boards/draw_common.hpp"
#include "boards/draw_parts.hpp"
#include "boards/view.hpp"
#include "ui/controls.hpp"
#include "ui/font_families.hpp"
#include "ui/gui_scope.hpp"
#include "ui/label.hpp"
#include "ui/text_field.hpp"
#include "ui/sections.hpp"
#include "document/text_unit.hpp"
#include "ui/widgets.hpp"
#include "ui/window_shell.hpp"
#include "workspace/display.hpp"

#include <cfloat>
#include <fmt/format.h>
#include <imgui.h>

namespace mirefold::boards {

namespace {

// A scroll bar of its own, for the card editor taller than the window's room.
constexpr ImGuiWindowFlags POPOVER_FLAGS = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse
    | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize;

struct BodyRequests {
    bool close = false;
    bool copy = false;
    std::optional<ui::Point> add_card;
};

void section_label(ui::Shell& shell, const ui::Palette& p, std::string_view text)
{
    ui::text_label(shell, text, ui::FACE_SMALL, p[Role::Muted]);
}

// A framed box for the editor's text inputs.
bool boxed_input(ui::Shell& shell, const char* id, std::string& text, TextLines lines, const ui::Palette& p)
{
    ui::StyleColors colors;
    colors.push(ImGuiCol_FrameBg, p[Role::Surface]).push(ImGuiCol_Border, p[Role::Border]).push(ImGuiCol_Text, p[Role::Text]);
    ui::StyleVars vars;
    vars.push(ImGuiStyleVar_FramePadding, vec(8, 7)).push(ImGuiStyleVar_FrameRounding, 5.0f).push(ImGuiStyleVar_FrameBorderSize, 1.0f);
    ui::TextFieldOptions options;
    if (lines == TextLines::Many) {
        options.rules.multiline = true;
        options.width = 270;
        options.height = 2 * ImGui::GetTextLineHeight() + 14;
        return ui::text_field(shell, id, text, options).changed;
    }
    ImGui::SetNextItemWidth(270);
    options.rules.max_chars = ui::TEXT_FIELD_MAX_CHARS;
    bool changed = ui::text_field(shell, id, text, options).changed;
    if (changed && document::char_count(text) > ui::TEXT_FIELD_MAX_CHARS)
        text.resize(document::char_to_byte_offset(text, ui::TEXT_FIELD_MAX_CHARS));
    return changed;
}

void geometry_fields(ui::Shell& shell, const ui::Palette& p, const core::Card& card, CommandQueue& queue)
{
    const std::pair<const char*, double> fields[] = { { "X", card.x }, { "Y", card.y }, { "Width", card.w }, { "Height", card.h } };
    for (int i = 0; i < 4; ++i) {
        if (i)
            ImGui::SameLine(0, 6);
        ui::GroupScope group;
        ui::text_label(shell, fields[i].first, ui::FACE_CAPTION, p[Role::Muted]);
        double value = fields[i].second;
        ImGui::SetNextItemWidth(63);
        ui::IdScope id_scope(i);
        if (ImGui::DragScalar("##geometry", ImGuiDataType_Double, &value, 1.0f, nullptr, nullptr, "%g"))
            queue_geometry_change(queue, card.id, static_cast<GeometryField>(i), value);
    }
}

void card_editor(BoardsState& state, ui::Shell& shell, const core::Card& card, const core::Whiteboard& board, const ui::Palette& p,
    CommandQueue& queue, BodyRequests& out)
{
    ui::StyleVars spacing;
    spacing.push(ImGuiStyleVar_ItemSpacing, vec(8, 6));
    ImVec2 top = ImGui::GetCursorScreenPos();
    ui::text_label(shell, card.title.empty() ? std::string("Card") : workspace::truncate_with_ellipsis(card.title, 30), ui::FACE_BODY_BOLD,
        p[Role::Text]);
    ImVec2 after = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(vec(top.x + 270 - 26, top.y));
    if (ui::rounded_choice_button(shell, p, "close", "Close card options", ui::Selected::No, 26, 26, 15, p[Role::Muted]).clicked)
        out.close = true;
    ImGui::SetCursorScreenPos(vec(after.x, std::max(after.y, top.y + 32)));

    section_label(shell, p, "Card type");
    auto types = card_type_choices();
    std::string type = std::ranges::any_of(types, [&](const ui::Choice& c) { return c.value == card.type; }) ? card.type : "note";
    if (ui::keyed_choice_dropdown(shell, p, { "card-type", card.id }, type, types, 270, 32, ui::FACE_LABEL))
        queue_type_change(queue, card.id, type);

    section_label(shell, p, "Card tags (one per line)");
    std::string tags = joined_tags(card.tags);
    if (boxed_input(shell, "##card-tags", tags, TextLines::Many, p))
        queue_tags_change(queue, card.id, tags);

    section_label(shell, p, "Connect visually to");
    std::vector<ui::Choice> targets { { "", "Choose another card" } };
    for (auto& choice : collect_other_ids(board.nodes, card.id))
        targets.push_back(std::move(choice));
    (void)ui::keyed_choice_dropdown(shell, p, { "edge-target", card.id }, state.edge_target, targets, 270, 32, ui::FACE_LABEL);
    section_label(shell, p, "Connection label");
    (void)boxed_input(shell, "##edge-label", state.edge_label, TextLines::One, p);
    {
        ui::EnabledArea enabled(can_connect(board, card.id, state.edge_target));
        if (ui::colored_text_button(shell, p, "Connect cards", 40).clicked)
            connect_cards(state, queue, board, card.id);
    }

    bool listed = false;
    for (const auto& edge : board.edges) {
        if (edge.from != card.id && edge.to != card.id)
            continue;
        if (!listed)
            section_label(shell, p, "Connections");
        listed = true;
        ui::IdScope id_scope(edge.id.c_str());
        ImVec2 row = ImGui::GetCursorScreenPos();
        ui::Galley text = ui::label_galley(shell, workspace::truncate_with_ellipsis(card_connection_text(board, edge, card.id), 34),
            ui::FACE_LABEL, p[Role::Text]);
        ui::paint_galley(shell, text, row.x, row.y + 12 - text.height / 2);
        ImGui::SetCursorScreenPos(vec(row.x + 270 - 24, row.y));
        std::string other = card_title_on_board(board, edge.from == card.id ? edge.to : edge.from);
        if (ui::rounded_choice_button(shell, p, "close", fmt::format("Remove connection to {}", other), ui::Selected::No, 24, 24, 13, p[Role::Muted]).clicked)
            queue_remove_edge(queue, edge.id);
    }

    (void)ui::collapsible_section(shell, p, { "card-geometry", card.id }, "Position & size", ui::StartsOpen::No,
        [&] { geometry_fields(shell, p, card, queue); });

    ImGui::Dummy(vec(0, 4));
    if (ui::colored_text_button(shell, p, "Copy", 40).clicked) {
        out.copy = true;
        out.close = true;
    }
    ImGui::SameLine(0, 8);
    if (ui::danger_button(shell, p, "Delete card").clicked) {
        delete_one_card(state, queue, board.id, card.id);
        out.close = true;
    }
}

bool menu_row(ui::Shell& shell, const ui::Palette& p, const char* label, bool enabled)
{
    ImVec2 at = ImGui::GetCursorScreenPos();
    ui::EnabledArea area(enabled);
    bool clicked = ImGui::InvisibleButton(label, vec(190, 30)) && enabled;
    bool hovered = enabled && ImGui::IsItemHovered();
    if (hovered)
        ImGui::GetWindowDrawList()->AddRectFilled(at, vec(at.x + 190, at.y + 30), p[Role::AccentSoft], 6);
    ui::Color32 colour = !enabled ? ui::scale_color(p[Role::Muted], 0.6f) : hovered ? p[Role::Accent] : p[Role::Text];
    ui::Galley text = ui::label_galley(shell, label, ui::FACE_LABEL, colour);
    ui::paint_galley(shell, text, at.x + 10, at.y + 15 - text.height / 2);
    return clicked;
}

void background_menu(BoardsState& state, ui::Shell& shell, const core::Whiteboard& board, const BackgroundMenu& menu, const ui::Palette& p,
    CommandQueue& queue, BodyRequests& out)
{
    ui::StyleVars spacing;
    spacing.push(ImGuiStyleVar_ItemSpacing, vec(0, 0));
    if (menu_row(shell, p, "Add card here", true)) {
        out.add_card = menu.board_point;
        out.close = true;
    }
    if (menu_row(shell, p, "Paste cards", state.clipboard.has_value())) {
        paste_clipboard(state, queue, board.id);
        out.close = true;
    }
    if (menu_row(shell, p, "Select all cards", !board.nodes.empty())) {
        apply_card_requests(state, queue, board, { .select_all = true });
        out.close = true;
    }
    bool any = !state.selected_cards.empty();
    if (menu_row(shell, p, "Copy cards", any)) {
        out.copy = true;
        out.close = true;
    }
    if (menu_row(shell, p, "Delete selected cards", any)) {
        delete_selected_cards(state, queue, board.id);
        out.close = true;
    }
}

}

std::optional<ui::Point> draw_board_popover(BoardsState& state, ui::Shell& shell, const core::Whiteboard& board, const ui::Palette& p,
    CommandQueue& queue)
{
    if (!popover_open(state))
        return std::nullopt;
    const core::Card* card = nullptr;
    ui::Point anchor;
    bool just_opened = false;
    if (auto* menu = std::get_if<CardMenu>(&state.popover)) {
        auto found = std::ranges::find(board.nodes, menu->card_id, &core::Card::id);
        if (found == board.nodes.end()) {
            state.popover = std::monostate {};
            return std::nullopt;
        }
        card = &*found;
        anchor = menu->anchor;
        just_opened = std::exchange(menu->just_opened, false);
    } else {
        auto& background = std::get<BackgroundMenu>(state.popover);
        anchor = background.anchor;
        just_opened = std::exchange(background.just_opened, false);
    }
    bool popup_at_start = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
    ImVec2 window = ImGui::GetMainViewport()->Size;
    ui::Point at = popover_position(card ? PopoverKind::Card : PopoverKind::Background, anchor, { window.x, window.y });
    ImGui::SetNextWindowPos(vec(at));
    ImGui::SetNextWindowSizeConstraints(vec(0, 0), vec(FLT_MAX, popover_max_height(at, { window.x, window.y })));
    // The window's own background stays clear: the shadow has to lie under the fill, so both are
    // painted here, over the size the popover had in the last frame.
    ui::StyleColors colors;
    colors.push(ImGuiCol_WindowBg, 0u);
    ui::StyleVars vars;
    float margin = card ? 14.0f : 6.0f;
    vars.push(ImGuiStyleVar_WindowPadding, vec(margin, margin)).push(ImGuiStyleVar_WindowBorderSize, 0.0f);
    BodyRequests out;
    bool hovered = false;
    {
        ui::WindowScope popover("board-popover", POPOVER_FLAGS);
        ui::floating_window_back(p, 8);
        if (just_opened) {
            ImGui::SetWindowFocus();
            // The window keeps its scroll from the popover opened before; a new one starts at its top.
            ImGui::SetScrollY(0);
            shell.request_repaint();
        }
        if (card)
            card_editor(state, shell, *card, board, p, queue, out);
        else
            background_menu(state, shell, board, std::get<BackgroundMenu>(state.popover), p, queue, out);
        hovered = ImGui::IsWindowHovered(ImGuiHoveredFlags_RootAndChildWindows | ImGuiHoveredFlags_AllowWhenBlockedByPopup
            | ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    }
    if (out.copy)
        copy_cards_to_clipboard(state, board);
    if (out.close)
        state.popover = std::monostate {};
    else if (!just_opened && !popup_at_start && !hovered && (ImGui::IsMouseClicked(ImGuiMouseButton_Left) || ImGui::IsMouseClicked(ImGuiMouseButton_Right)))
        state.popover = std::monostate {};
    return out.add_card;
}

}
