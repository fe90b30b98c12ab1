/*
 * Exercises the lookups over the manuscript tree, the board folder tree and the flat lists inside
 * them, on the shared sample project or small trees built on the spot. The node finders return
 * pointers into the structure they were given, or a null pointer, and two tests write through such
 * a pointer and read the change back from the structure. The position functions give an index in
 * one list, or nothing.
 */
#include "core/tree.hpp"
#include "core/validate.hpp"
#include "sample_project.hpp"

#include <gtest/gtest.h>

namespace mirefold::core {
namespace {

TEST(FindFileNode, SearchesFilesDepthFirst)
{
    Project p = testing::sample_project();
    // A copy, so the pointers found below lead into this node and the renaming leaves the project
    // alone.
    ManuscriptNode part = p.tree.children[0];
    EXPECT_EQ(find_file_node("part1", part), nullptr);
    ASSERT_NE(find_file_node("file1", part), nullptr);
    EXPECT_EQ(find_file_node("file1", part)->title, "Chapter One");
    EXPECT_EQ(find_file_node("FILE1", part), nullptr);
    ManuscriptNode file = testing::first_file(p);
    EXPECT_NE(find_file_node("file1", file), nullptr);
    EXPECT_EQ(find_file_node("x", ManuscriptNode { Folder {} }), nullptr);
    find_file_node_mut("file1", part)->title = "Renamed";
    EXPECT_EQ(std::get<File>(std::get<Folder>(part).children[0]).title, "Renamed");
}

TEST(FindBoardFolder, TestsTheFolderBeforeItsChildren)
{
    Project p = testing::sample_project();
    BoardNode plans = p.wb_folder_tree.children[0];
    EXPECT_EQ(find_board_folder("wbf1", plans), &std::get<BoardFolder>(plans));
    EXPECT_EQ(find_board_folder("ref1", plans), nullptr);
}

TEST(FindBoardRefOfWhiteboard, ReportsTheHoldingFolder)
{
    BoardFolder root { "root", "Boards", {} };
    root.children.push_back(BoardRef { "r0", "w0" });
    BoardFolder outer { "outer", "Outer", {} };
    BoardFolder inner { "inner", "Inner", {} };
    // Two references to one board: the search reports the first, r1. The folders are filled from
    // the inside out because each push_back stores a copy.
    inner.children.push_back(BoardRef { "r1", "w1" });
    inner.children.push_back(BoardRef { "r2", "w1" });
    outer.children.push_back(inner);
    root.children.push_back(outer);

    auto search = [&](std::string_view wb) -> std::optional<BoardRefPlace> {
        // Each child of the root is searched with the root named as its holder, which is how r0 is
        // reported under it.
        for (auto const& child : root.children)
            if (auto found = find_board_ref_of_whiteboard(wb, root, child))
                return found;
        return std::nullopt;
    };
    EXPECT_EQ(search("w0"), (BoardRefPlace { "r0", "root" }));
    EXPECT_EQ(search("w1"), (BoardRefPlace { "r1", "inner" }));
    EXPECT_EQ(search("r0"), std::nullopt);
}

TEST(Positions, GiveTheIndexInTheListSearched)
{
    Project p = testing::sample_project();
    std::get<Folder>(p.tree.children[0]).children.push_back(Folder { "sub", "Sub", testing::T0, testing::T0, {}, std::nullopt });
    auto const& children = std::get<Folder>(p.tree.children[0]).children;
    EXPECT_EQ(position_tree_node(children, "file1"), 0u);
    EXPECT_EQ(position_tree_node(children, "sub"), 1u);
    // The file lies one level down, and only the list given is searched.
    EXPECT_EQ(position_tree_node(p.tree.children, "file1"), std::nullopt);
    EXPECT_EQ(position_board_node(std::get<BoardFolder>(p.wb_folder_tree.children[0]).children, "ref1"), 0u);
    EXPECT_EQ(position_board_node(p.wb_folder_tree.children, "wbf1"), 0u);
    EXPECT_EQ(position_block(testing::first_file(p).blocks, "b2"), 1u);
    EXPECT_EQ(position_block({}, "b2"), std::nullopt);
    EXPECT_NE(find_snapshot(testing::first_file(p).versions, "s1"), nullptr);
    EXPECT_EQ(find_snapshot(testing::first_file(p).versions, "S1"), nullptr);
    find_card(p.whiteboards[0].nodes, "c2")->title = "Quay";
    EXPECT_EQ(p.whiteboards[0].nodes[1].title, "Quay");
}

TEST(AnyLinkWithPairKey, MatchesEitherDirection)
{
    Project p = testing::sample_project();
    EXPECT_TRUE(any_link_with_pair_key(p.links, "file:file1|node:c1"));
    // The endpoints are given against the order of the key, which puts the file first.
    EXPECT_TRUE(any_link_with_pair_key(p.links, endpoint_pair_key(Endpoint { "node", "c1" }, Endpoint { "file", "file1" })));
    EXPECT_FALSE(any_link_with_pair_key(p.links, "file:file1|node:c2"));
    EXPECT_FALSE(any_link_with_pair_key({}, "file:file1|node:c1"));
}

}
}
