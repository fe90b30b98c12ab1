/*
 * Checks the workspace's text orderings, its ellipsis cut, the walks over the binder and board
 * trees, and the list of page choices, all by direct calls without a window or a store. The binder
 * trees are built in memory by two small helpers that use a node's title as its id, so expected
 * rows can be written as short names. Most tests run a table of cases inside a trace that names
 * the failing one. Each test builds its own data, so none depends on another having run.
 */
#include "core/ids.hpp"
#include "core/model.hpp"
#include "core/tree.hpp"
#include "workspace/display.hpp"
#include "workspace/orderings.hpp"
#include "workspace/tree_walks.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <variant>

using namespace mirefold;
using namespace mirefold::workspace;

namespace {

// The second argument is the id, so titles must differ within one tree or a lookup by id could not
// tell two nodes apart.
core::ManuscriptNode file(const std::string& title)
{
    return core::ManuscriptNode(core::new_file_node(title, title));
}

core::ManuscriptNode folder(const std::string& title, std::vector<core::ManuscriptNode> children)
{
    auto node = core::new_folder_node(title, title);
    node.children = std::move(children);
    return core::ManuscriptNode(std::move(node));
}

// Repeated titles are welcome here: only the title is passed on, and the result is read back as
// titles in their original case.
std::vector<std::string> titles_in_title_order(std::vector<std::string> titles)
{
    std::vector<core::ManuscriptNode> nodes;
    for (const auto& title : titles)
        nodes.push_back(core::ManuscriptNode(core::new_file_node(title)));
    // A stable sort leaves titles that compare equal in their input order. An unstable one could
    // return "Alpha", "alpha" either way round, and the tie cases would prove nothing.
    std::ranges::stable_sort(nodes, compare_items_by_text);
    std::vector<std::string> sorted;
    for (const auto& node : nodes)
        sorted.push_back(std::get<core::File>(node).title);
    return sorted;
}

}

TEST(Truncate, CountsCodePointsAndEndsInOneEllipsis)
{
    // Five characters of four UTF-8 bytes each, 20 bytes in all, so a limit counted in bytes would
    // already cut this text at 5.
    const std::string emoji5 = "\U0001F600\U0001F601\U0001F602\U0001F603\U0001F604";
    struct Case {
        std::string text;
        // The ellipsis counts towards the limit: "Chapter one" has 11 code points, fits whole at
        // 11, and at 10 keeps nine of them plus "…". At 0 a text that isn't empty still gives "…",
        // while an empty text stays empty.
        std::size_t max_chars;
        std::string expected;
    } cases[] = {
        { "Chapter one", 11, "Chapter one" },
        { "Chapter one", 10, "Chapter o\u2026" },
        { "ab", 1, "\u2026" },
        { "ab", 0, "\u2026" },
        { "", 0, "" },
        { "", 5, "" },
        { emoji5, 5, emoji5 },
        { emoji5, 3, "\U0001F600\U0001F601\u2026" },
        { "\u00e9t\u00e9 long", 3, "\u00e9t\u2026" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " / " + std::to_string(c.max_chars));
        EXPECT_EQ(truncate_with_ellipsis(c.text, c.max_chars), c.expected);
    }
}

TEST(Orderings, TitleOrderLowerCasesFullyAndKeepsTiesInPlace)
{
    struct Case {
        std::vector<std::string> titles;
        // Lower-cased text is compared without regard to numbers or language: "Chapter 10"
        // precedes "Chapter 2" because '1' is below '2', and "été" follows "zoo" because its first
        // byte, 0xC3, is above 'z'. In the second sigma case the capitals end in U+03C2 once
        // lower-cased, just below the U+03C3 of the other title, so they move to the front.
        std::vector<std::string> expected;
    } cases[] = {
        { { "beta", "Alpha", "alpha" }, { "Alpha", "alpha", "beta" } },
        { { "Zebra", "apple" }, { "apple", "Zebra" } },
        { { "alpha", "ALPHA" }, { "alpha", "ALPHA" } },
        { { "Abc", "ab" }, { "ab", "Abc" } },
        { { "\u00c9t\u00e9", "zoo", "apple" }, { "apple", "zoo", "\u00c9t\u00e9" } },
        { { "Chapter 2", "Chapter 10" }, { "Chapter 10", "Chapter 2" } },
        // Capital sigma lower-cases to the final form at a word's end, so the two titles tie.
        { { "\u039f\u0394\u039f\u03a3", "\u03bf\u03b4\u03bf\u03c2" }, { "\u039f\u0394\u039f\u03a3", "\u03bf\u03b4\u03bf\u03c2" } },
        { { "\u03bf\u03b4\u03bf\u03c3", "\u039f\u0394\u039f\u03a3" }, { "\u039f\u0394\u039f\u03a3", "\u03bf\u03b4\u03bf\u03c3" } },
        { {}, {} },
        { { "only" }, { "only" } },
    };
    for (const auto& c : cases) {
        // Calling front() on an empty vector is undefined, so the case without titles gets a fixed
        // label.
        SCOPED_TRACE(c.titles.empty() ? std::string("(empty)") : c.titles.front());
        EXPECT_EQ(titles_in_title_order(c.titles), c.expected);
    }
}

TEST(Orderings, NaturalOrderIsByteOrder)
{
    EXPECT_TRUE(natural_text_less("Zebra", "apple")) << "natural order has no case folding";
    // 'z' is 0x7A and "é" starts with 0xC3. Read as a signed char that byte would be negative and
    // sort first.
    EXPECT_TRUE(natural_text_less("z", "\u00e9")) << "bytes compare unsigned";
    // A strict order must answer false for equal texts, as the standard sort algorithms require.
    EXPECT_FALSE(natural_text_less("same", "same"));
}

TEST(TreeWalks, BinderInTitleOrderListsEachFolderBeforeItsSubtree)
{
    core::Folder root = core::new_folder_node("Manuscript", "root");
    root.children.push_back(file("c"));
    root.children.push_back(folder("B", { file("e"), file("d") }));
    root.children.push_back(file("a"));
    std::vector<BinderRow> rows;
    // Depth 0 goes to the root's children, and the root itself gets no row. Sorting happens level
    // by level: c, B, a becomes a, B, c, and e, d inside B becomes d, e right after B.
    flatten_binder_sorted(root, 0, rows);
    struct Row {
        std::string id;
        std::size_t depth;
        std::string parent;
    } expected[] = { { "a", 0, "root" }, { "B", 0, "root" }, { "d", 1, "B" }, { "e", 1, "B" }, { "c", 0, "root" } };
    // Stops here on a wrong count, since the loop indexes `expected` by the row number.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(core::node_id(*rows[i].node), expected[i].id);
        EXPECT_EQ(rows[i].depth, expected[i].depth);
        EXPECT_EQ(rows[i].parent_id, expected[i].parent);
    }
    EXPECT_EQ(core::node_id(root.children[0]), "c") << "the tree itself is never reordered";
}

TEST(TreeWalks, ParentFolderOfAnItem)
{
    core::Folder root = core::new_folder_node("Manuscript", "root");
    root.children.push_back(file("a"));
    root.children.push_back(folder("B", { file("x"), folder("C", { file("y"), file("z") }) }));
    struct Case {
        std::string id;
        // The place is the parent's id and the index among its children: "z" is the second child
        // of C, so { "C", 1 }. The root has no parent and gives nullopt, just as an unknown id
        // does.
        std::optional<ItemPlace> expected;
    } cases[] = {
        { "a", ItemPlace { "root", 0 } },
        { "B", ItemPlace { "root", 1 } },
        { "C", ItemPlace { "B", 1 } },
        { "z", ItemPlace { "C", 1 } },
        { "root", std::nullopt },
        { "missing", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(find_parent_folder_id(root, c.id), c.expected);
    }
}

TEST(TreeWalks, BoardTreeRowsAndBoardOrder)
{
    core::Project project;
    for (const char* id : { "w1", "w2", "w3", "w4" }) {
        core::Whiteboard board;
        board.id = id;
        board.title = std::string("Board ") + id;
        project.whiteboards.push_back(board);
    }
    core::BoardFolder empty { "f-empty", "Empty", {} };
    core::BoardFolder full { "f-full", "Full", { core::BoardNode(core::BoardRef { "r2", "w2" }) } };
    project.wb_folder_tree.id = "boards";
    project.wb_folder_tree.children = {
        core::BoardNode(core::BoardRef { "r3", "w3" }),
        core::BoardNode(std::move(empty)),
        core::BoardNode(std::move(full)),
        core::BoardNode(core::BoardRef { "r-gone", "deleted" }),
        core::BoardNode(core::BoardRef { "r3b", "w3" }),
    };
    std::vector<BoardTreeRow> rows;
    std::set<std::string> listed;
    // Starting at depth 1 puts the board inside "f-full" at 2. `listed` gathers the boards that
    // got a row, and being a set it holds w3 once despite its two rows.
    flatten_board_tree(project.wb_folder_tree, project, 1, rows, listed);
    // A reference's row carries the id of its board, not its own: "r3" shows as "w3". Folders have
    // no board id, and the last flag is false only for the folder that has something in it.
    std::vector<BoardTreeRow> expected = {
        { "w3", "Board w3", "w3", 1, true },
        { "f-empty", "Empty", std::nullopt, 1, true },
        { "f-full", "Full", std::nullopt, 1, false },
        { "w2", "Board w2", "w2", 2, true },
        { "w3", "Board w3", "w3", 1, true },
    };
    EXPECT_EQ(rows, expected) << "a reference to a deleted board gives no row; two references give two";
    EXPECT_EQ(listed, (std::set<std::string> { "w2", "w3" }));
    // Unlike the rows, this order names each id once, at its first reference, and keeps "deleted".
    // Boards without a reference, w1 and w4, follow in project order.
    EXPECT_EQ(ordered_board_ids(project), (std::vector<std::string> { "w3", "w2", "deleted", "w1", "w4" }));
}

TEST(PageJump, OneChoicePerPage)
{
    EXPECT_EQ(collect_page_numbers(3), (std::vector<PageChoice> { { "1", "Page 1 of 3" }, { "2", "Page 2 of 3" }, { "3", "Page 3 of 3" } }));
    // Zero pages give an empty list rather than a "Page 1 of 0".
    EXPECT_TRUE(collect_page_numbers(0).empty());
}
