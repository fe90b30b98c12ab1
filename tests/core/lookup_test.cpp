/*
 * Exercises the searches over the manuscript and board trees, the collecting of ids from a
 * subtree, and the small helpers that commands use to insert, remap and resolve their targets.
 * Most tests use the fixture's sample project and look things up by its short ids. Searches hand
 * back pointers into that project, so it has to stay alive and unmoved while they are used.
 */
#include "commands_fixture.hpp"

#include "core/lookup.hpp"

using namespace mirefold::core;
using namespace mirefold::core::command_testing;

TEST(Lookup, FolderSearches)
{
    Project p = sample_project();
    // Comparing addresses shows that the result is the node inside `p` and not a copy. The folder
    // search includes the node it starts from.
    EXPECT_EQ(find_folder_node(p.tree, "root"), &p.tree);
    EXPECT_EQ(find_folder_node(p.tree, "part"), &part_folder(p));
    // This id belongs to a file, and a search for folders does not return it.
    EXPECT_EQ(find_folder_node(p.tree, "ch1"), nullptr);
    // In contrast to the folder search, this one looks strictly below its starting node, so the
    // root is not found.
    EXPECT_EQ(find_node_below(p.tree, "root"), nullptr);
    ASSERT_NE(find_node_below(p.tree, "ch2"), nullptr);
    EXPECT_EQ(std::get<File>(*find_node_below(p.tree, "ch2")).title, "Chapter two");
    EXPECT_EQ(find_file_from_root(p, "part"), nullptr);
    EXPECT_EQ(find_file_from_root(p, "intro")->title, "Intro");
}

TEST(Lookup, BoardSearches)
{
    Project p = sample_project();
    EXPECT_EQ(find_board_folder_from_root(p, "broot"), &p.wb_folder_tree);
    EXPECT_EQ(find_board_folder_from_root(p, "bf")->title, "Drafts");
    // `r1` is in the tree but is a reference, not a folder; the node search below does find it.
    EXPECT_EQ(find_board_folder_from_root(p, "r1"), nullptr);
    EXPECT_EQ(find_board_node(p.wb_folder_tree, "broot"), nullptr);
    EXPECT_TRUE(std::holds_alternative<BoardRef>(*find_board_node(p.wb_folder_tree, "r1")));
    EXPECT_EQ(find_whiteboard(p.whiteboards, "w2")->title, "World");
    // The pair holds the id of the reference and the id of the folder around it, here `r1` inside
    // `bf`.
    EXPECT_EQ(board_ref_of_whiteboard(p, "w1"), (BoardRefPlace { "r1", "bf" }));
    EXPECT_EQ(board_ref_of_whiteboard(p, "w2"), (BoardRefPlace { "r2", "broot" }));
    // A card's id is not a whiteboard's, so there is no place to report.
    EXPECT_EQ(board_ref_of_whiteboard(p, "k1"), std::nullopt);
}

TEST(Lookup, CollectSubtreeIdsRepeatsSnapshotCopies)
{
    File f = file("f", "F", { block("b", "x") });
    Snapshot s;
    s.id = "s";
    s.created = T0;
    s.blocks = { block("b", "y") };
    s.notes = std::vector<Note> { note("sn", "n") };
    f.versions.push_back(s);
    f.notes = std::vector<Note> { note("n", "n") };
    std::vector<std::string> ids;
    collect_subtree_ids(ManuscriptNode { folder("d", "D", { f }) }, ids);
    // The order is the file, its notes, its blocks, then the snapshot followed by its own notes
    // and blocks. `b` appears twice because the snapshot's copy keeps the id of the live block,
    // and repeats are not removed.
    EXPECT_EQ(ids, (std::vector<std::string> { "d", "f", "n", "b", "s", "sn", "b" }));
}

TEST(Lookup, CollectBoardSubtreeIds)
{
    Project p = sample_project();
    std::vector<std::string> ids;
    std::vector<std::string> boards;
    collect_board_subtree_ids(p.wb_folder_tree.children[0], p.whiteboards, ids, boards);
    // A reference brings in its board: after `r1` come the board's own id and then the ids of what
    // lies on it. Board ids go to the second list as well.
    EXPECT_EQ(ids, (std::vector<std::string> { "bf", "r1", "w1", "k1", "k2", "k3", "e1" }));
    EXPECT_EQ(boards, (std::vector<std::string> { "w1" }));

    ids.clear();
    boards.clear();
    // A reference to a board that does not exist still yields its own id and adds nothing else.
    collect_board_subtree_ids(BoardNode { board_ref("r9", "missing") }, p.whiteboards, ids, boards);
    EXPECT_EQ(ids, (std::vector<std::string> { "r9" }));
    EXPECT_TRUE(boards.empty());
}

TEST(CommandTargets, InsertAtPosition)
{
    // An empty `expected` stands for a refused index, since a successful insertion leaves three
    // children. An index equal to the size is valid and appends, as does an absent one; 3 and -1
    // are out of range for two children.
    struct Case {
        std::optional<std::int64_t> index;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        { std::nullopt, { "a", "b", "n" } },
        { 0, { "n", "a", "b" } },
        { 1, { "a", "n", "b" } },
        { 2, { "a", "b", "n" } },
        { 3, {} },
        { -1, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index ? std::to_string(*c.index) : "absent");
        std::vector<BoardNode> children = { board_ref("a", "x"), board_ref("b", "y") };
        auto status = insert_board_node(children, c.index, board_ref("n", "z"));
        std::vector<std::string> ids;
        for (const BoardNode& n : children)
            ids.push_back(std::get<BoardRef>(n).id);
        if (c.expected.empty()) {
            ASSERT_FALSE(status);
            EXPECT_EQ(status.error(), "invalid insertion position");
            // A refused insertion must leave the list untouched.
            EXPECT_EQ(ids, (std::vector<std::string> { "a", "b" }));
        } else {
            ASSERT_TRUE(status);
            EXPECT_EQ(ids, c.expected);
        }
    }
}

TEST(CommandTargets, RemapAndMarkers)
{
    IdRemap map { { "a", "x" } };
    EXPECT_EQ(remap_id(map, "a"), "x");
    EXPECT_EQ(remap_id(map, "b"), "b");
    EXPECT_EQ(remap_clipboard_endpoint({ "a" }, map, "a").value(), "x");
    // `remap_id` would return "b" unchanged, but an endpoint has to be in the selection first, so
    // this fails instead of passing the old id through.
    EXPECT_EQ(remap_clipboard_endpoint({ "a" }, map, "b").error(), "clipboard endpoint outside selection");

    std::string marker = "<sup data-note-id=\"pending-publication-note\">†</sup>";
    std::vector<Block> blocks = { block("1", "plain"), block("2", marker + marker), block("3", "pending-publication-note"), block("4", marker) };
    // The result holds block positions, not a number of markers: two markers in one block give one
    // entry, and the bare id without its tag gives none.
    EXPECT_EQ(count_insertion_markers(blocks), (std::vector<std::size_t> { 1, 3 }));
    EXPECT_EQ(fill_insertion_marker("a" + marker + "b" + marker, "N1"),
        "a<sup data-note-id=\"N1\">†</sup>b<sup data-note-id=\"N1\">†</sup>");
}

TEST(CommandTargets, ResolveTargets)
{
    const Project project = sample_project();
    auto index = validate_project(project);
    ASSERT_TRUE(index);
    // An empty list of kinds accepts an entity of any kind; a list without the entity's kind gives
    // the same error as an unknown id.
    EXPECT_EQ(resolve_command_target(*index, "k1", {}).value().entity_kind, EntityKind::Card);
    EXPECT_EQ(resolve_command_target(*index, "k1", { EntityKind::Note }).error(), "missing or incorrectly typed command target k1");
    EXPECT_EQ(resolve_command_target(*index, "K1", {}).error(), "missing or incorrectly typed command target K1");
    // Roots have an error of their own, while a whiteboard is reported as wrongly typed because
    // the item is its reference, `r1`.
    EXPECT_EQ(resolve_item_target(*index, "root").error(), "cannot move, clone or delete a root");
    EXPECT_EQ(resolve_item_target(*index, "w1").error(), "missing or incorrectly typed command target w1");
    EXPECT_EQ(resolve_item_target(*index, "r1").value().parent_id, std::optional<std::string>("bf"));
}
