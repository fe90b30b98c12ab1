/*
 * Holds the rules for showing, placing, selecting, moving, copying and editing the cards of a
 * board. Functions read the board as const and never alter it: a change to a card or connection is
 * pushed to the command queue, while selection, popover, drag, resize, clipboard and the
 * connection form are changed directly in the boards state. A drag or resize has a start function
 * that records it in the state and an end function that clears it and queues the result. Screen
 * distances are divided by the zoom to become board units before they reach a command.
 */
#include "boards/cards.hpp"

#include "boards/view.hpp"
#include "core/chars.hpp"
#include "core/ids.hpp"
#include "workspace/display.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <fmt/format.h>

namespace mirefold::boards {

namespace {

using Role = ui::PaletteRole;

struct TypedKind {
    std::string_view type;
    CardKind kind;
};

// Matched by exact, case-sensitive text. A type added here should also be added to
// card_type_choices, which keeps its own list.
constexpr std::array<TypedKind, 6> KINDS { {
    { "note", { "Note", "sticky", Role::Amber } },
    { "character", { "Character", "person", Role::Violet } },
    { "location", { "Location", "pin", Role::Green } },
    { "timeline", { "Timeline", "clock", Role::Blue } },
    { "lore", { "Lore", "book", Role::Copper } },
    { "image", { "Image", "image", Role::Rose } },
} };
// The "card" type has no entry in the table; it gets this kind through the same fallback as an
// unknown type.
constexpr CardKind GENERIC_KIND { "Card", "card", Role::Slate };

// An update that sets nothing yet: the fields left empty keep the card's values.
core::UpdateCard card_update(const std::string& card_id)
{
    core::UpdateCard update;
    update.card_id = card_id;
    return update;
}

core::UpdateCard position_update(const std::string& card_id, double x, double y)
{
    auto update = card_update(card_id);
    update.x = x;
    update.y = y;
    return update;
}

// Edits that come in a stream, such as typing, moving and nudging, pass a merge key; single
// choices such as a type change or a finished resize pass none.
void queue_update(CommandQueue& queue, core::UpdateCard update, std::optional<std::string> merge_key = std::nullopt)
{
    queue.push_back({ std::move(update), std::move(merge_key) });
}

bool is_selected(const BoardsState& state, const std::string& id)
{
    return std::ranges::find(state.selected_cards, id) != state.selected_cards.end();
}

}

CardKind card_kind(std::string_view type)
{
    for (const auto& entry : KINDS)
        if (entry.type == type)
            return entry.kind;
    return GENERIC_KIND;
}

std::vector<ui::Choice> card_type_choices()
{
    std::vector<ui::Choice> choices;
    for (std::string_view type : { "note", "character", "location", "timeline", "lore", "image", "card" })
        choices.push_back({ std::string(type), std::string(type) });
    return choices;
}

// At zoom 1 the radius is 8; at 0.1 it rounds to 1 and is raised to 2, and at 3 it would be 24 and
// is held at 16.
int card_corner_radius(float zoom)
{
    return std::clamp(static_cast<int>(std::round(8.0f * zoom)), 2, 16);
}

bool card_in_edit_mode(const std::vector<std::string>& selected, const std::string& card_id, float zoom, bool pan_mode)
{
    return selected.size() == 1 && selected.front() == card_id && zoom >= EDIT_MIN_ZOOM && !pan_mode;
}

bool card_details_shown(float zoom)
{
    return zoom >= DETAIL_MIN_ZOOM;
}

std::string card_display_content(std::string_view content)
{
    return workspace::truncate_with_ellipsis(content, CARD_TEXT_MAX_CHARS);
}

double round_unit(double value)
{
    return std::round(value);
}

// Halves go away from zero: 49 gives 40, 50 gives 60 and -50 gives -60.
double snap(double value)
{
    return std::round(value / SNAP_STEP) * SNAP_STEP;
}

// With cards at (100, 100) and (140, 140) and snapping on, the point (93, 108) snaps to (100,
// 100), meets both cards in turn and ends at (180, 180).
ui::Point new_card_position(const std::vector<core::Card>& cards, ui::Point board_point, bool snapping)
{
    double x = round_unit(board_point.x), y = round_unit(board_point.y);
    if (snapping) {
        x = snap(x);
        y = snap(y);
    }
    // x and y are captured by reference, so each call tests the position as moved so far.
    // Positions less than one unit apart on both axes count as the same place; overlap elsewhere
    // is allowed.
    auto occupied = [&] {
        return std::ranges::any_of(cards, [&](const core::Card& card) { return std::abs(card.x - x) < 1 && std::abs(card.y - y) < 1; });
    };
    // Each step leaves the card it met; a board holds finitely many cards, so the walk ends.
    while (occupied()) {
        // A step of 40 is two grid steps, so a snapped position stays on the grid.
        x += 40;
        y += 40;
    }
    return { static_cast<float>(x), static_cast<float>(y) };
}

// Undoes pan and zoom for the middle of the canvas, then steps back by 120 and 80 board units to
// get the card's top-left corner. A 1000 by 600 canvas at zoom 2 without pan gives (130, 70).
ui::Point add_button_point(const BoardView& view, ui::Point canvas_size)
{
    return { (canvas_size.x / 2 - view.pan.x) / view.zoom - 120, (canvas_size.y / 2 - view.pan.y) / view.zoom - 80 };
}

void add_card_at(BoardsState& state, CommandQueue& queue, const core::Whiteboard& board, ui::Point board_point)
{
    ui::Point at = new_card_position(board.nodes, board_point, !state.snapping_off);
    auto card = core::new_card("note", "New card", std::nullopt, at.x, at.y);
    // The id has to be copied into the state before the card is moved into the command below.
    state.selected_cards = { card.id };
    state.focus_title = card.id;
    queue.push_back({ core::AddCard { board.id, std::move(card) }, std::nullopt });
}

void click_card(BoardsState& state, const std::string& card_id, bool toggle)
{
    if (!toggle)
        state.selected_cards = { card_id };
    else if (is_selected(state, card_id))
        remove_id_from_list(state.selected_cards, card_id);
    else
        state.selected_cards.push_back(card_id);
    state.popover = std::monostate {};
}

// Besides opening the menu, this empties the connection form, so a target or label entered for one
// card does not carry over to the next.
void open_card_menu(BoardsState& state, const std::string& card_id, ui::Point anchor)
{
    if (!is_selected(state, card_id))
        state.selected_cards = { card_id };
    state.popover = CardMenu { card_id, anchor, true };
    state.edge_target.clear();
    state.edge_label.clear();
}

void open_background_menu(BoardsState& state, const BoardView& view, ui::Point canvas_min, ui::Point pointer)
{
    // Both the screen point and the matching board point are stored when the menu opens, so the
    // board point stays that of the click even if the pointer moves on.
    state.popover = BackgroundMenu { pointer, screen_to_board(view, canvas_min, pointer), true };
}

void start_card_drag(BoardsState& state, const std::string& card_id)
{
    if (!is_selected(state, card_id))
        state.selected_cards = { card_id };
    // The drag takes its own copy of the ids, so a later change to the selection does not change
    // which cards move.
    state.card_drag = CardDrag { state.selected_cards, {} };
}

void end_card_drag(BoardsState& state, CommandQueue& queue, const core::Whiteboard& board, float zoom)
{
    // Taking the drag out of the state first means it ends on every path, including the early
    // return for a tiny movement.
    auto drag = std::exchange(state.card_drag, std::nullopt);
    if (!drag)
        return;
    // The offset is in screen points: 30 points at zoom 1.5 are 20 board units. The zoom must not
    // be zero.
    double dx = drag->offset.x / zoom, dy = drag->offset.y / zoom;
    if (std::sqrt(dx * dx + dy * dy) <= 0.5)
        return;
    // All cards of one drag share a key built from their ids in drag order, such as "move:a,b",
    // which ties their separate updates together.
    std::string key = "move:";
    for (std::size_t i = 0; i < drag->ids.size(); ++i)
        key += (i ? "," : "") + drag->ids[i];
    // Going through the board's cards leaves out dragged ids that are no longer on it.
    for (const auto& card : board.nodes) {
        if (std::ranges::find(drag->ids, card.id) == drag->ids.end())
            continue;
        double x = card.x + dx, y = card.y + dy;
        // Snapping applies to each card's final position, not to the offset: a card at 13 moved by
        // 20 reaches 33 and lands on 40.
        if (!state.snapping_off) {
            x = snap(x);
            y = snap(y);
        }
        queue_update(queue, position_update(card.id, round_unit(x), round_unit(y)), key);
    }
}

void start_card_resize(BoardsState& state, const std::string& card_id)
{
    state.card_resize = CardResize { card_id, {} };
}

void end_card_resize(BoardsState& state, CommandQueue& queue, const core::Whiteboard& board, float zoom)
{
    auto resize = std::exchange(state.card_resize, std::nullopt);
    if (!resize)
        return;
    // The card may have left the board during the resize; then nothing is queued, and the resize
    // has already been cleared.
    auto card = std::ranges::find(board.nodes, resize->card_id, &core::Card::id);
    if (card == board.nodes.end())
        return;
    // Worked in the toolkit's 32-bit points, as the card was drawn while resized.
    float w = std::max(static_cast<float>(card->w) + resize->delta.x / zoom, static_cast<float>(MIN_CARD_W));
    float h = std::max(static_cast<float>(card->h) + resize->delta.y / zoom, static_cast<float>(MIN_CARD_H));
    double nw = w, nh = h;
    if (!state.snapping_off) {
        nw = snap(nw);
        nh = snap(nh);
    }
    auto update = card_update(card->id);
    update.w = round_unit(nw);
    update.h = round_unit(nh);
    queue_update(queue, std::move(update));
}

// The vector is in board units and is not divided by the zoom, so one key press moves a card
// equally far at any zoom. All nudge updates share one merge key, whichever cards they move.
void nudge_cards(const BoardsState& state, CommandQueue& queue, const core::Whiteboard& board, ui::Point nudge)
{
    if ((nudge.x == 0 && nudge.y == 0) || board.nodes.empty())
        return;
    for (const auto& card : board.nodes)
        if (is_selected(state, card.id))
            queue_update(queue, position_update(card.id, card.x + nudge.x, card.y + nudge.y), "nudge");
}

// The state is const here: the four requests are only returned, and take effect when the caller
// passes them to apply_card_requests.
CardRequests key_requests(const BoardsState& state, CommandQueue& queue, const core::Whiteboard& board, const BoardKeyInput& keys)
{
    CardRequests requests;
    requests.select_all = keys.select_all && !board.nodes.empty();
    requests.copy = keys.copy && !state.selected_cards.empty();
    requests.paste = keys.paste && state.clipboard.has_value();
    requests.remove = keys.remove && !state.selected_cards.empty();
    nudge_cards(state, queue, board, keys.nudge);
    return requests;
}

// The order matters when several requests come together: selecting all comes first so copy and
// remove see the full selection, copy precedes paste so the fresh clipboard is pasted, and remove
// comes last so the cards are copied before they go.
void apply_card_requests(BoardsState& state, CommandQueue& queue, const core::Whiteboard& board, const CardRequests& requests)
{
    if (requests.select_all) {
        state.selected_cards.clear();
        for (const auto& card : board.nodes)
            state.selected_cards.push_back(card.id);
    }
    if (requests.copy)
        copy_cards_to_clipboard(state, board);
    if (requests.paste)
        paste_clipboard(state, queue, board.id);
    if (requests.remove)
        delete_selected_cards(state, queue, board.id);
}

void copy_cards_to_clipboard(BoardsState& state, const core::Whiteboard& board)
{
    // Built in a local first, so an empty selection leaves the earlier clipboard as it was.
    BoardClipboard clipboard;
    for (const auto& card : board.nodes)
        if (is_selected(state, card.id))
            clipboard.cards.push_back(card);
    if (clipboard.cards.empty())
        return;
    for (const auto& edge : board.edges)
        if (is_selected(state, edge.from) && is_selected(state, edge.to))
            clipboard.edges.push_back(edge);
    state.clipboard = std::move(clipboard);
}

void paste_clipboard(const BoardsState& state, CommandQueue& queue, const std::string& board_id)
{
    if (!state.clipboard)
        return;
    // The clipboard's contents are copied into the command, not moved, so the same cards can be
    // pasted again.
    queue.push_back({ core::PasteCards { board_id, state.clipboard->cards, state.clipboard->edges, state.clipboard->links }, std::nullopt });
}

void delete_selected_cards(BoardsState& state, CommandQueue& queue, const std::string& board_id)
{
    if (state.selected_cards.empty())
        return;
    // The exchange hands the ids to the command and empties the selection in one step, so no
    // deleted id stays selected.
    queue.push_back({ core::DeleteCards { board_id, std::exchange(state.selected_cards, {}) }, std::nullopt });
}

void queue_title_change(CommandQueue& queue, const std::string& card_id, std::string title)
{
    auto update = card_update(card_id);
    update.title = std::move(title);
    // The card id is part of the key, so title edits of different cards have different keys, and
    // the prefix sets them apart from content edits.
    queue_update(queue, std::move(update), "card-title:" + card_id);
}

void queue_content_change(CommandQueue& queue, const std::string& card_id, std::string content)
{
    auto update = card_update(card_id);
    update.content = std::move(content);
    queue_update(queue, std::move(update), "card-content:" + card_id);
}

void queue_type_change(CommandQueue& queue, const std::string& card_id, std::string type)
{
    auto update = card_update(card_id);
    update.type = std::move(type);
    queue_update(queue, std::move(update));
}

// The text "a", an empty line and "b" gives three tags, the middle one empty. Empty text gives one
// empty tag, not an empty list, and a final newline adds an empty tag at the end.
std::vector<std::string> split_tags(std::string_view text)
{
    std::vector<std::string> tags;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find('\n', start);
        tags.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return tags;
        start = end + 1;
    }
}

// Reverses split_tags for a non-empty list whose tags contain no newline.
std::string joined_tags(const std::vector<std::string>& tags)
{
    std::string text;
    for (std::size_t i = 0; i < tags.size(); ++i)
        text += (i ? "\n" : "") + tags[i];
    return text;
}

void queue_tags_change(CommandQueue& queue, const std::string& card_id, std::string_view text)
{
    auto update = card_update(card_id);
    update.tags = split_tags(text);
    queue_update(queue, std::move(update), "card-tags:" + card_id);
}

std::vector<ui::Choice> collect_other_ids(const std::vector<core::Card>& cards, const std::string& card_id)
{
    std::vector<ui::Choice> choices;
    for (const auto& card : cards)
        if (card.id != card_id)
            choices.push_back({ card.id, card.title.empty() ? "Untitled card" : card.title });
    return choices;
}

// The target must be another card that is still on this board, since the form may hold an id
// chosen before the card was removed.
bool can_connect(const core::Whiteboard& board, const std::string& card_id, const std::string& target)
{
    return target != card_id && std::ranges::find(board.nodes, target, &core::Card::id) != board.nodes.end();
}

void connect_cards(BoardsState& state, CommandQueue& queue, const core::Whiteboard& board, const std::string& card_id)
{
    // A refused target returns before the form is cleared, so what was entered stays.
    if (!can_connect(board, card_id, state.edge_target))
        return;
    // A label of white space alone trims to nothing and is queued as no label.
    std::string label(core::trim_unicode_white(state.edge_label));
    queue.push_back({ core::AddEdge { board.id, card_id, state.edge_target, label.empty() ? std::nullopt : std::optional(label) },
        std::nullopt });
    state.edge_target.clear();
    state.edge_label.clear();
}

// Only width and height have a lower limit; positions pass unchanged, and nothing is snapped or
// rounded here.
void queue_geometry_change(CommandQueue& queue, const std::string& card_id, GeometryField field, double value)
{
    auto update = card_update(card_id);
    switch (field) {
    case GeometryField::X: update.x = value; break;
    case GeometryField::Y: update.y = value; break;
    case GeometryField::Width: update.w = std::max(value, MIN_CARD_W); break;
    case GeometryField::Height: update.h = std::max(value, MIN_CARD_H); break;
    }
    // The field's number is part of the key, so edits of width, as in "card-geometry:c1:2", stay
    // apart from edits of the same card's height.
    queue_update(queue, std::move(update), fmt::format("card-geometry:{}:{}", card_id, static_cast<int>(field)));
}

void delete_one_card(BoardsState& state, CommandQueue& queue, const std::string& board_id, const std::string& card_id)
{
    queue.push_back({ core::DeleteCards { board_id, { card_id } }, std::nullopt });
    // Without this the selection would keep the id of a card queued for deletion.
    remove_id_from_list(state.selected_cards, card_id);
}

void queue_remove_edge(CommandQueue& queue, const std::string& edge_id)
{
    queue.push_back({ core::DeleteItem { edge_id }, std::nullopt });
}

// An empty result can mean either a card without a title or an id that is not on the board.
std::string card_title_on_board(const core::Whiteboard& board, const std::string& card_id)
{
    auto card = std::ranges::find(board.nodes, card_id, &core::Card::id);
    return card == board.nodes.end() ? std::string() : card->title;
}

// Names the end that is not card_id, whichever way the connection was drawn, and adds the label
// only when there is one.
std::string card_connection_text(const core::Whiteboard& board, const core::Edge& edge, const std::string& card_id)
{
    std::string text = card_title_on_board(board, edge.from == card_id ? edge.to : edge.from);
    if (!edge.label.empty())
        text += " \u00b7 " + edge.label;
    return text;
}

std::string connection_list_text(const core::Whiteboard& board, const core::Edge& edge)
{
    std::string text = fmt::format("{} \u2194 {}", card_title_on_board(board, edge.from), card_title_on_board(board, edge.to));
    if (!edge.label.empty())
        text += " \u00b7 " + edge.label;
    return text;
}

// Only exactly one takes the singular, so an empty board reads "0 cards · 0 connections".
std::string board_counts_text(const core::Whiteboard& board)
{
    std::size_t n = board.nodes.size(), m = board.edges.size();
    return fmt::format("{} {} \u00b7 {} {}", n, n == 1 ? "card" : "cards", m, m == 1 ? "connection" : "connections");
}

}
