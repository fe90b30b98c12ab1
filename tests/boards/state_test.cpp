/*
 * Checks how the boards state follows the project: which board ends up selected when none is
 * chosen or the chosen one is gone, what selecting and creating a board change, and how two list
 * helpers drop card ids. The fixture cases share one state and one project; a case arranges
 * boards, runs a state function against the project and compares the state afterwards. Creation
 * passes through the queue, so the project is unchanged until the queue is applied, while the
 * deletions go straight to the store.
 */
#include "boards_fixture.hpp"

#include "boards/state.hpp"

#include <gtest/gtest.h>

namespace mirefold::test {
namespace {

using namespace boards;

class PlanningSpace : public BoardsSession { };

TEST_F(PlanningSpace, SelectionFollowsTreeOrderThenUnlistedBoards)
{
    ensure_board_selected(state, project());
    EXPECT_EQ(state.selected_board, std::nullopt) << "a project without boards selects nothing";

    // Top is created before Inner, yet Inner is expected below, so the place in the folder tree
    // decides and not the order of creation.
    std::string folder = add_folder("Acts");
    std::string top = add_board("Top");
    std::string inner = add_board("Inner", folder);
    // A board no reference names: appended straight to the list, as an imported project may hold.
    auto project_copy = project();
    auto loose = core::new_whiteboard("Loose");
    // Put at the front of the list so that taking the first listed board would give Loose;
    // expecting Inner shows that the tree is searched first.
    project_copy.whiteboards.insert(project_copy.whiteboards.begin(), loose);
    ensure_board_selected(state, project_copy);
    EXPECT_EQ(state.selected_board, inner) << "the folder's board comes first in tree order";

    state.selected_board = loose.id;
    state.selected_cards = { "c1" };
    state.popover = BackgroundMenu {};
    ensure_board_selected(state, project_copy);
    EXPECT_EQ(state.selected_board, loose.id) << "a board no reference names is still reachable";
    EXPECT_EQ(state.selected_cards, std::vector<std::string> { "c1" });
    EXPECT_TRUE(popover_open(state)) << "a valid selection keeps the card selection and popover";
    (void)top;
}

TEST_F(PlanningSpace, SelectBoardIgnoresUnknownIdsAndResetsTheSelectionOtherwise)
{
    std::string id = add_board("Plot");
    state.selected_cards = { "c1" };
    state.popover = BackgroundMenu {};
    select_board(state, project(), "missing");
    // Adding a board does not select it, so the selection is still empty here, and the unknown id
    // must leave it so.
    EXPECT_EQ(state.selected_board, std::nullopt);
    EXPECT_EQ(state.selected_cards.size(), 1u) << "an unknown id changes nothing, not even the card selection";
    select_board(state, project(), id);
    EXPECT_EQ(state.selected_board, id);
    EXPECT_TRUE(state.selected_cards.empty());
    EXPECT_FALSE(popover_open(state));
}

TEST_F(PlanningSpace, CreatingABoardSelectsItAndOpensItsRenameBeforeItExists)
{
    create_board(state, queue, root_id());
    ASSERT_TRUE(state.selected_board);
    // The id is settled before the queue runs. The queued command has to carry this same id, or
    // the lookup after apply would find no board and the selection and rename would point at
    // nothing.
    std::string id = *state.selected_board;
    EXPECT_EQ(state.rename, (std::pair<std::string, std::string> { id, "New board" }));
    apply(queue);
    ASSERT_EQ(state.error, std::nullopt);
    ASSERT_NE(find_board(project(), id), nullptr);
    EXPECT_EQ(find_board(project(), id)->title, "New board");
    ASSERT_EQ(project().wb_folder_tree.children.size(), 1u);
    EXPECT_EQ(std::get<core::BoardRef>(project().wb_folder_tree.children.back()).wb_id, id) << "appended to the root";
}

TEST_F(PlanningSpace, DeletingTheSelectedBoardSelectsTheFirstLeftThenNothing)
{
    std::string first = add_board("First");
    std::string second = add_board("Second");
    // Selecting the second board makes its deletion leave a stale id in the state, which
    // ensure_board_selected then has to replace.
    state.selected_board = second;
    ASSERT_TRUE(store::apply_project_command(store, core::DeleteItem { second }));
    ensure_board_selected(state, project());
    EXPECT_EQ(state.selected_board, first);
    ASSERT_TRUE(store::apply_project_command(store, core::DeleteItem { first }));
    ensure_board_selected(state, project());
    EXPECT_EQ(state.selected_board, std::nullopt);
}

TEST(BoardLists, RemoveAndRetainKeepTheOrderOfTheRest)
{
    std::vector<std::string> ids { "a", "b", "a", "c" };
    // Both copies of "a" go, not just the first.
    remove_id_from_list(ids, "a");
    EXPECT_EQ(ids, (std::vector<std::string> { "b", "c" }));
    std::vector<core::Card> cards { core::new_card("note", "", "c", 0, 0), core::new_card("note", "", "x", 0, 0) };
    // No card has the id "gone" or "b", so those two drop out and "c" and "x" keep their order.
    ids = { "c", "gone", "b", "x" };
    retain_existing_card_ids(ids, cards);
    EXPECT_EQ(ids, (std::vector<std::string> { "c", "x" }));
    retain_existing_card_ids(ids, {});
    EXPECT_TRUE(ids.empty());
}

}
}
