/*
 * Selection and view changes act on the state at once, while changes to the project go out as
 * queued commands. The two meet in board creation: until the queue is applied, the selected id
 * names a board the project does not hold yet. Running ensure_board_selected in that gap would
 * move the selection to the first board.
 */
#include "boards/state.hpp"

#include "core/ids.hpp"
#include "workspace/tree_walks.hpp"

#include <algorithm>

namespace mirefold::boards {

BoardsState new_boards_state()
{
    return {};
}

bool popover_open(const BoardsState& state)
{
    return !std::holds_alternative<std::monostate>(state.popover);
}

const core::Whiteboard* find_board(const core::Project& project, const std::string& board_id)
{
    auto found = std::ranges::find(project.whiteboards, board_id, &core::Whiteboard::id);
    return found == project.whiteboards.end() ? nullptr : &*found;
}

void select_board(BoardsState& state, const core::Project& project, const std::string& board_id)
{
    if (!find_board(project, board_id))
        return;
    // Runs even for the board already selected, so asking for it again also drops its card
    // selection and closes the popover.
    state.selected_board = board_id;
    state.selected_cards.clear();
    state.popover = std::monostate {};
}

void ensure_board_selected(BoardsState& state, const core::Project& project)
{
    auto ids = workspace::ordered_board_ids(project);
    if (state.selected_board && std::ranges::find(ids, *state.selected_board) != ids.end())
        return;
    state.selected_board = ids.empty() ? std::nullopt : std::optional<std::string>(ids.front());
}

BoardView board_view(const BoardsState& state, const std::string& board_id)
{
    // Looks up without inserting, so drawing a board that was never panned or zoomed leaves no
    // entry behind.
    auto found = state.board_views.find(board_id);
    return found == state.board_views.end() ? BoardView {} : found->second;
}

void create_board(BoardsState& state, CommandQueue& queue, const std::string& parent_id)
{
    auto board = core::new_whiteboard("New board");
    // The id is copied here because the board itself is moved into the command below.
    state.selected_board = board.id;
    state.rename = std::pair { board.id, std::string("New board") };
    queue.push_back({ core::CreateBoard { parent_id, std::nullopt, std::move(board) }, std::nullopt });
}

void remove_id_from_list(std::vector<std::string>& ids, const std::string& id)
{
    std::erase(ids, id);
}

void retain_existing_card_ids(std::vector<std::string>& ids, const std::vector<core::Card>& cards)
{
    std::erase_if(ids, [&](const std::string& id) { return std::ranges::find(cards, id, &core::Card::id) == cards.end(); });
}

}
