#pragma once

// What the planning space keeps between frames: each board's pan and zoom, drags and resizes, menus and the
// board clipboard.

#include "boards/surface_press.hpp"
#include "core/model.hpp"
#include "ui/input.hpp"
#include "workspace/save.hpp"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace mirefold::boards {

using workspace::QueuedCommand;
// The commands one frame of the planning space queues; applied after its panels are drawn.
using CommandQueue = std::vector<QueuedCommand>;

inline constexpr float MIN_ZOOM = 0.3f;
inline constexpr float MAX_ZOOM = 2.0f;

// Pan and zoom of one board's canvas: board point b shows at canvas corner + pan + zoom × b.
struct BoardView {
    ui::Point pan { 30, 30 };
    float zoom = 1.0f;

    bool operator==(const BoardView&) const = default;
};

struct CardDrag {
    std::vector<std::string> ids;
    ui::Point offset;
};

struct CardResize {
    std::string card_id;
    ui::Point delta;
};

struct BoardClipboard {
    std::vector<core::Card> cards;
    std::vector<core::Edge> edges;
    std::vector<core::Link> links;
};

struct BackgroundMenu {
    ui::Point anchor;
    ui::Point board_point;
    bool just_opened = true;
};

struct CardMenu {
    std::string card_id;
    ui::Point anchor;
    bool just_opened = true;
};

using Popover = std::variant<std::monostate, BackgroundMenu, CardMenu>;

// The planning space's state for the whole run of the program; opening another project keeps it.
struct BoardsState {
    std::optional<std::string> selected_board;
    std::map<std::string, BoardView> board_views;
    std::vector<std::string> selected_cards;
    std::optional<CardDrag> card_drag;
    std::optional<CardResize> card_resize;
    // The row being renamed in the library, and the text typed so far.
    std::optional<std::pair<std::string, std::string>> rename;
    std::set<std::string> collapsed_folders;
    std::optional<BoardClipboard> clipboard;
    Popover popover;
    std::string edge_target;
    std::string edge_label;
    std::optional<std::string> focus_title;
    std::optional<std::string> focus_card;
    std::optional<std::string> error;
    bool rail_collapsed = false;
    bool snapping_off = false;
    bool pan_mode = false;
    SurfacePress surface_press;
};

BoardsState new_boards_state();

bool popover_open(const BoardsState& state);

const core::Whiteboard* find_board(const core::Project& project, const std::string& board_id);

// Opens a board asked for from outside the planning space; an id the project does not hold
// changes nothing.
void select_board(BoardsState& state, const core::Project& project, const std::string& board_id);

// Keeps the selected board one of the project's: the first in tree order when it is not (none
// when the project has no board). The card selection and popover are left for the canvas.
void ensure_board_selected(BoardsState& state, const core::Project& project);

// The view a board is drawn with: its remembered one, else the default.
BoardView board_view(const BoardsState& state, const std::string& board_id);

// The "Create a board" button of the empty area and "New board" of the library: the board is
// selected and its title opened for renaming before the command that makes it is applied.
void create_board(BoardsState& state, CommandQueue& queue, const std::string& parent_id);

// Removes every entry equal to the id, keeping the order of the rest.
void remove_id_from_list(std::vector<std::string>& ids, const std::string& id);

// Keeps only the ids of cards of the list, in their order.
void retain_existing_card_ids(std::vector<std::string>& ids, const std::vector<core::Card>& cards);

}
