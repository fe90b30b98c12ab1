#pragma once

// The cards of a board: how each type shows, when a card is edited in place, and the limits on its texts.

#include "boards/board_input.hpp"
#include "boards/state.hpp"
#include "core/model.hpp"
#include "ui/controls.hpp"
#include "ui/input.hpp"
#include "ui/palette.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::boards {

inline constexpr double SNAP_STEP = 20.0;
inline constexpr std::size_t CARD_TEXT_MAX_CHARS = 2000;
inline constexpr std::size_t CARD_TITLE_MAX_CHARS = 1000;
// The hints of an empty card's title and content fields.
inline constexpr const char* CARD_TITLE_HINT = "Card title";
inline constexpr const char* CARD_CONTENT_HINT = "Write a note\xE2\x80\xA6";
inline constexpr float DETAIL_MIN_ZOOM = 0.35f;
inline constexpr float EDIT_MIN_ZOOM = 0.6f;

// How a card of one type shows: found by the exact type text; any other type is the generic card.
struct CardKind {
    std::string_view label;
    std::string_view icon;
    ui::PaletteRole role;

    bool operator==(const CardKind&) const = default;
};
CardKind card_kind(std::string_view type);

// The card types the card editor offers, in order.
std::vector<ui::Choice> card_type_choices();

int card_corner_radius(float zoom);

// Whether the card's title and content show as fields: it alone is selected, the view is close
// enough and the hand tool is off.
bool card_in_edit_mode(const std::vector<std::string>& selected, const std::string& card_id, float zoom, bool pan_mode);
// Whether the card shows more than its frame (icon, texts, handle).
bool card_details_shown(float zoom);
// The content as read-only text shows: at most 2,000 characters, the last "…" when cut.
std::string card_display_content(std::string_view content);

// Half away from zero, and to the 20-unit grid.
double round_unit(double value);
double snap(double value);

// Where a new card asked for at the board point lands: rounded, snapped when snapping is on, and
// moved by (40, 40) for as long as it would sit on a card already there.
ui::Point new_card_position(const std::vector<core::Card>& cards, ui::Point board_point, bool snapping);
// The add-card button's point: a new card centred in the canvas.
ui::Point add_button_point(const BoardView& view, ui::Point canvas_size);
// Makes the card, selects it alone with its title to be focused, and queues it.
void add_card_at(BoardsState& state, CommandQueue& queue, const core::Whiteboard& board, ui::Point board_point);

// A primary click on a card: Shift or Command toggles it in the selection, a plain click selects it
// alone; the popover closes in every case.
void click_card(BoardsState& state, const std::string& card_id, bool toggle);
// A secondary click: a selected card keeps the selection; opens the card popover.
void open_card_menu(BoardsState& state, const std::string& card_id, ui::Point anchor);
void open_background_menu(BoardsState& state, const BoardView& view, ui::Point canvas_min, ui::Point pointer);

// A drag starting on a card: the whole selection moves when the card is in it, else the card alone.
void start_card_drag(BoardsState& state, const std::string& card_id);
// Ends the drag: the cards dragged more than half a unit get their new positions.
void end_card_drag(BoardsState& state, CommandQueue& queue, const core::Whiteboard& board, float zoom);
void start_card_resize(BoardsState& state, const std::string& card_id);
// Ends the resize: the new size, at least the smallest card, snapped when snapping is on.
void end_card_resize(BoardsState& state, CommandQueue& queue, const core::Whiteboard& board, float zoom);
// The arrow keys: the selected cards move by the vector exactly, without snapping.
void nudge_cards(const BoardsState& state, CommandQueue& queue, const core::Whiteboard& board, ui::Point nudge);

// The four card actions that the keys, the toolbar and the menus share.
struct CardRequests {
    bool select_all = false;
    bool copy = false;
    bool paste = false;
    bool remove = false;
};
// The board shortcuts of a frame, kept to what can act on this board and selection; the nudge is
// queued at once.
CardRequests key_requests(const BoardsState& state, CommandQueue& queue, const core::Whiteboard& board, const BoardKeyInput& keys);
void apply_card_requests(BoardsState& state, CommandQueue& queue, const core::Whiteboard& board, const CardRequests& requests);

// The selected cards in board order with the connections among them; nothing changes when no
// card is selected.
void copy_cards_to_clipboard(BoardsState& state, const core::Whiteboard& board);
void paste_clipboard(const BoardsState& state, CommandQueue& queue, const std::string& board_id);
void delete_selected_cards(BoardsState& state, CommandQueue& queue, const std::string& board_id);

// Inline edits of a card.
void queue_title_change(CommandQueue& queue, const std::string& card_id, std::string title);
void queue_content_change(CommandQueue& queue, const std::string& card_id, std::string content);

// The card editor.
void queue_type_change(CommandQueue& queue, const std::string& card_id, std::string type);
// One tag a line, every piece kept as typed (empty ones too).
std::vector<std::string> split_tags(std::string_view text);
std::string joined_tags(const std::vector<std::string>& tags);
void queue_tags_change(CommandQueue& queue, const std::string& card_id, std::string_view text);
// The connection targets: every other card, labelled by its title or "Untitled card".
std::vector<ui::Choice> collect_other_ids(const std::vector<core::Card>& cards, const std::string& card_id);
bool can_connect(const core::Whiteboard& board, const std::string& card_id, const std::string& target);
// "Connect cards": queues the connection with the trimmed label and empties the form.
void connect_cards(BoardsState& state, CommandQueue& queue, const core::Whiteboard& board, const std::string& card_id);
enum class GeometryField { X = 0, Y = 1, Width = 2, Height = 3 };
void queue_geometry_change(CommandQueue& queue, const std::string& card_id, GeometryField field, double value);
// "Delete card" of the card editor: that card alone goes, the rest of the selection stays.
void delete_one_card(BoardsState& state, CommandQueue& queue, const std::string& board_id, const std::string& card_id);
void queue_remove_edge(CommandQueue& queue, const std::string& edge_id);

// The text of a connection's row in the card editor and in the connection list.
std::string card_title_on_board(const core::Whiteboard& board, const std::string& card_id);
std::string card_connection_text(const core::Whiteboard& board, const core::Edge& edge, const std::string& card_id);
std::string connection_list_text(const core::Whiteboard& board, const core::Edge& edge);

// "1 card · 0 connections".
std::string board_counts_text(const core::Whiteboard& board);

}
