#include "app/app_state.hpp"
#include "app/projects_page.hpp"

#include <gtest/gtest.h>

using namespace mirefold;
using namespace mirefold::app;

TEST(BoardsState, OpeningAnotherProjectKeepsViewsFoldersAndTheClipboard)
{
    AppState state;
    state.boards.board_views["plot"] = boards::BoardView { { 12, 40 }, 1.5f };
    state.boards.collapsed_folders.insert("acts");
    state.boards.clipboard = boards::BoardClipboard { { core::new_card("note", "Kept", "c", 0, 0) }, {}, {} };
    state.boards.snapping_off = true;
    reset_project_views(state);
    EXPECT_EQ(state.boards.board_views.at("plot").zoom, 1.5f);
    EXPECT_TRUE(state.boards.collapsed_folders.contains("acts"));
    ASSERT_TRUE(state.boards.clipboard);
    EXPECT_EQ(state.boards.clipboard->cards.at(0).title, "Kept");
    EXPECT_TRUE(state.boards.snapping_off);
}
