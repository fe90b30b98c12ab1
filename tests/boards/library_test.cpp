/*
 * Checks the boards library without drawing it: the rows built from a project's folder tree, and
 * what clicks, renames, creation and deletion do to them. The row functions take the project or
 * finished rows and are compared directly. Actions change the fixture's state at once, such as the
 * selection or the open rename, but put project changes in its queue, so a test calls apply before
 * it reads the project again. Rows are picked by index, which ties each test to the order in which
 * it adds its boards and folders.
 */
#include "boards_fixture.hpp"

#include "boards/library.hpp"

#include <gtest/gtest.h>

namespace mirefold::test {
namespace {

using namespace boards;

class BoardsLibrary : public BoardsSession { };

// Writes each row as its title behind one dot per level of depth, so that a single comparison
// covers order and nesting: a board two folders deep reads "...Deep", the root plain "Boards".
std::vector<std::string> titles(const std::vector<BoardRow>& rows)
{
    std::vector<std::string> out;
    for (const auto& row : rows)
        out.push_back(std::string(row.depth, '.') + row.title);
    return out;
}

TEST_F(BoardsLibrary, AProjectWithoutBoardsListsOnlyTheRoot)
{
    auto rows = board_rows(project());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].title, "Boards");
    EXPECT_TRUE(rows[0].empty);
    // The root keeps its own icon although it is empty, where an empty folder gets "folder".
    EXPECT_EQ(row_icon(rows[0], {}), "library");
}

TEST_F(BoardsLibrary, RowsFollowTheTreeThenUnlistedBoardsAndHideBelowCollapsedFolders)
{
    std::string acts = add_folder("Acts");
    std::string inner = add_folder("Inner", acts);
    add_board("Deep", inner);
    add_board("Act board", acts);
    std::string empty = add_folder("Empty");
    add_board("Top");
    // This is a copy, so the loose board and the dangling reference below never reach the store.
    auto with_loose = project();
    with_loose.whiteboards.push_back(core::new_whiteboard("Loose"));
    // A reference to a board that is gone gives no row.
    std::get<core::BoardFolder>(with_loose.wb_folder_tree.children[0]).children.push_back(core::BoardRef { "ref", "missing" });

    // "Loose" stands in no folder, so it comes last, at the depth of the root's own children.
    auto rows = board_rows(with_loose);
    EXPECT_EQ(titles(rows), (std::vector<std::string> { "Boards", ".Acts", "..Inner", "...Deep", "..Act board", ".Empty", ".Top", ".Loose" }));
    EXPECT_EQ(row_icon(rows[1], {}), "folderOpen");
    EXPECT_EQ(row_icon(rows[5], {}), "folder") << "an empty folder";
    EXPECT_EQ(row_icon(rows[1], { acts }), "folder") << "a collapsed folder";

    // With both collapsed, "Inner" is hidden by its parent; once "Acts" is expanded, "Inner" shows
    // again and only "Deep" stays hidden.
    std::set<std::string> collapsed { inner, acts };
    EXPECT_EQ(titles(visible_board_rows(rows, collapsed)), (std::vector<std::string> { "Boards", ".Acts", ".Empty", ".Top", ".Loose" }));
    collapsed.erase(acts);
    EXPECT_EQ(titles(visible_board_rows(rows, collapsed)),
        (std::vector<std::string> { "Boards", ".Acts", "..Inner", "..Act board", ".Empty", ".Top", ".Loose" }))
        << "expanding keeps the sub-folder's own collapsed state";
    EXPECT_EQ(titles(visible_board_rows(rows, { rows[0].id })).size(), rows.size()) << "the root cannot be collapsed";
    (void)empty;
}

TEST_F(BoardsLibrary, ClicksSelectBoardsAndFoldFolders)
{
    std::string folder = add_folder("Acts");
    std::string one = add_board("One");
    std::string two = add_board("Two");
    // The indices below are 0 for the root, 1 for "Acts", 2 for "One" and 3 for "Two".
    auto rows = board_rows(project());
    state.selected_board = one;
    state.selected_cards = { "c" };
    state.popover = BackgroundMenu {};
    click_board_row(state, rows[2]);
    EXPECT_EQ(state.selected_cards.size(), 1u) << "the board already shown keeps its selection";
    EXPECT_TRUE(popover_open(state));
    click_board_row(state, rows[3]);
    EXPECT_EQ(state.selected_board, two);
    EXPECT_TRUE(state.selected_cards.empty());
    EXPECT_FALSE(popover_open(state));
    click_board_row(state, rows[1]);
    EXPECT_TRUE(state.collapsed_folders.contains(folder));
    click_board_row(state, rows[1]);
    EXPECT_FALSE(state.collapsed_folders.contains(folder));
    // A click on the root adds nothing to the collapsed set.
    click_board_row(state, rows[0]);
    EXPECT_TRUE(state.collapsed_folders.empty());
}

TEST_F(BoardsLibrary, RenameCommitsTheTrimmedTitleAndEscapeOrBlankCommitsNothing)
{
    std::string id = add_board("");
    auto rows = board_rows(project());
    EXPECT_EQ(row_title(rows[1]), "Untitled board");
    start_rename(state, rows[1]);
    EXPECT_EQ(state.rename->second, "") << "the field starts from the stored title";

    struct Case {
        const char* typed;
        ui::TextFieldState outcome;
        const char* stored;
    } cases[] = {
        { "  Plot  ", ui::TextFieldState::Done, "Plot" },
        { "Other", ui::TextFieldState::Cancelled, "Plot" },
        { "   ", ui::TextFieldState::Done, "Plot" },
    };
    // The cases share one board and depend on their order: the first stores "Plot", which the
    // other two must leave in place.
    for (const auto& c : cases) {
        state.rename = std::pair { id, std::string(c.typed) };
        finish_rename(state, queue, ui::TextFieldState::Editing);
        EXPECT_TRUE(state.rename.has_value()) << "still editing";
        finish_rename(state, queue, c.outcome);
        EXPECT_FALSE(state.rename.has_value());
        apply(queue);
        EXPECT_EQ(board(id).title, c.stored) << c.typed;
    }
}

TEST_F(BoardsLibrary, FoldersAndBoardsInsideThemAreMadeDeletedAndRestored)
{
    create_board_folder(state, queue, root_id());
    // The new folder's id is known from the open rename before the queued command is applied.
    std::string folder = state.rename->first;
    EXPECT_EQ(state.rename->second, "New folder");
    EXPECT_EQ(state.selected_board, std::nullopt) << "a new folder leaves the selection alone";
    apply(queue);
    create_board(state, queue, folder);
    std::string inside = *state.selected_board;
    apply(queue);
    ASSERT_EQ(state.error, std::nullopt);
    auto rows = board_rows(project());
    EXPECT_EQ(titles(rows), (std::vector<std::string> { "Boards", ".New folder", "..New board" }));
    EXPECT_EQ(rows[2].board_id, inside);

    std::string before = stored_bytes();
    delete_board_row(queue, rows[1]);
    delete_board_row(queue, rows[0]);
    // Both deletes were asked for, the folder's and the root's, and just one command is queued.
    EXPECT_EQ(queue.size(), 1u) << "the root has no delete";
    apply(queue);
    EXPECT_TRUE(project().whiteboards.empty()) << "the folder takes its boards with it";
    // One undo step brings back the folder together with the board inside it.
    ASSERT_TRUE(store::undo_or_redo(store, store::HistoryStep::Undo));
    EXPECT_EQ(titles(board_rows(project())), titles(rows));
}

TEST(BoardsLibraryLayout, IndentsAndShortenedTitles)
{
    EXPECT_EQ(row_indent(0), 0);
    EXPECT_EQ(row_indent(1), 12);
    // The values fit 12 points for the first level and 14 for each further one: 12 + 2 * 14 = 40.
    EXPECT_EQ(row_indent(3), 40);
    EXPECT_EQ(row_title_chars(10, 50, 100), 10u) << "a title that fits";
    // 40 characters in 400 points take 10 each, so 100 points hold 10; in the next case they take
    // 100 each and not even one would fit.
    EXPECT_EQ(row_title_chars(40, 400, 100), 10u);
    EXPECT_EQ(row_title_chars(40, 4000, 10), 2u) << "never fewer than two characters";
}

}
}
