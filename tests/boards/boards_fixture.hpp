/*
 * Gives board tests a project to fill and a command queue to run. The add helpers send their
 * commands straight to the store and return the new id, while code under test fills the queue,
 * which apply then runs, leaving any error in the state.
 */
#pragma once

#include "../store/session_fixture.hpp"

#include "boards/state.hpp"
#include "core/ids.hpp"
#include "workspace/save.hpp"

#include <string>

namespace mirefold::test {

// A real store with one open project, the planning space's state, and the frame's queue applied
// as the shell applies it.
class BoardsSession : public SessionTest {
protected:
    const core::Project& project() const { return *store.project; }
    const std::string& root_id() const { return store.project->wb_folder_tree.id; }

    void apply(boards::CommandQueue& queue)
    {
        workspace::apply_queued_commands(state.error, store, std::move(queue));
        // A moved-from queue has no promised content, so it is emptied explicitly before the next
        // use.
        queue.clear();
    }

    // An empty parent means the root folder. The id is copied first because the caller needs it to
    // find the board later.
    std::string add_board(const std::string& title, const std::string& parent = {})
    {
        auto board = core::new_whiteboard(title);
        std::string id = board.id;
        EXPECT_TRUE(store::apply_project_command(store, core::CreateBoard { parent.empty() ? root_id() : parent, std::nullopt, board }));
        return id;
    }

    std::string add_folder(const std::string& title, const std::string& parent = {})
    {
        auto folder = core::new_board_folder(title);
        std::string id = folder.id;
        EXPECT_TRUE(store::apply_project_command(store,
            core::InsertItem { parent.empty() ? root_id() : parent, std::nullopt, core::BoardNode(folder) }));
        return id;
    }

    std::string add_card(const std::string& board_id, const std::string& title, double x, double y)
    {
        auto card = core::new_card("note", title, std::nullopt, x, y);
        std::string id = card.id;
        EXPECT_TRUE(store::apply_project_command(store, core::AddCard { board_id, card }));
        return id;
    }

    // Without a label the edge gets an empty string, which is not the same as nullopt.
    void connect(const std::string& board_id, const std::string& from, const std::string& to, std::string label = {})
    {
        EXPECT_TRUE(store::apply_project_command(store, core::AddEdge { board_id, from, to, label }));
    }

    // The id must belong to an existing board, as the lookup result is dereferenced unchecked.
    const core::Whiteboard& board(const std::string& id) const { return *boards::find_board(project(), id); }

    const core::Card& card(const std::string& board_id, const std::string& card_id) const
    {
        for (const auto& c : board(board_id).nodes)
            if (c.id == card_id)
                return c;
        ADD_FAILURE() << "no card " << card_id;
        // Static, so that the returned reference stays valid after the failure is recorded.
        static core::Card none;
        return none;
    }

    boards::BoardsState state = boards::new_boards_state();
    boards::CommandQueue queue;
};

}
