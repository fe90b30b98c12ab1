/*
 * Checks which nodes may stand inside which, and the functions that bring content in line with
 * those rules: filling in required children, finding the wrappers a node needs, combining marks
 * and joining texts. A ContentState records how far a parent's content has got; advance_content
 * moves it on by one child kind, and content_complete and plan_wrapper_kinds answer questions
 * about it.
 */
#include "export/document.hpp"

#include "build_helpers.hpp"

#include <gtest/gtest.h>

namespace mirefold::exporter {
namespace {

using namespace testing;

std::vector<NodeKind> kinds_of(const std::vector<ExportNode>& nodes)
{
    std::vector<NodeKind> kinds;
    for (const ExportNode& n : nodes)
        kinds.push_back(n.kind);
    return kinds;
}

TEST(ExportSchema, FillingEmptyContainersGivesTheirFirstRequiredChildren)
{
    auto doc = make_filled_node(NodeKind::Doc, {}, {});
    ASSERT_TRUE(doc);
    ASSERT_EQ(kinds_of(doc->children), std::vector { NodeKind::Paragraph });
    EXPECT_TRUE(doc->children[0].children.empty());

    // Filling goes down several levels: the list gets an item, and that item gets a paragraph. It
    // ends at a kind that may be empty, such as a paragraph or, below, a table row.
    auto list = make_filled_node(NodeKind::OrderedList, {}, {});
    ASSERT_TRUE(list);
    ASSERT_EQ(kinds_of(list->children), std::vector { NodeKind::ListItem });
    EXPECT_EQ(kinds_of(list->children[0].children), std::vector { NodeKind::Paragraph });

    auto table = make_filled_node(NodeKind::Table, {}, {});
    ASSERT_TRUE(table);
    ASSERT_EQ(kinds_of(table->children), std::vector { NodeKind::TableRow });
    EXPECT_TRUE(table->children[0].children.empty());

    auto cell = make_filled_node(NodeKind::TableCell, {}, {});
    ASSERT_TRUE(cell);
    EXPECT_EQ(kinds_of(cell->children), std::vector { NodeKind::Paragraph });
}

TEST(ExportSchema, FilledNodeGetsAParagraphBeforeAListInAnItem)
{
    // An item has to begin with a paragraph, so one is put in front of the list.
    auto li = make_filled_node(NodeKind::ListItem, {}, { node(NodeKind::BulletList, { item({ para("x") }) }) });
    ASSERT_TRUE(li);
    EXPECT_EQ(kinds_of(li->children), (std::vector { NodeKind::Paragraph, NodeKind::BulletList }));
    // No added child can make a paragraph valid inside a paragraph, so there is no node to return.
    EXPECT_FALSE(make_filled_node(NodeKind::Paragraph, {}, { para("no") }));
}

TEST(ExportSchema, WrapperRoutes)
{
    // A route names the wrappers from the outside in, leaving out both ends: text in a table needs
    // a row, a cell and a paragraph. An empty route means the node fits directly, which differs
    // from having no route at all, as for a hard break in a code block.
    struct Case {
        NodeKind from;
        NodeKind wanted;
        std::vector<NodeKind> route;
    } cases[] = {
        { NodeKind::Doc, NodeKind::Text, { NodeKind::Paragraph } },
        { NodeKind::Doc, NodeKind::ListItem, { NodeKind::OrderedList } },
        { NodeKind::Doc, NodeKind::TableRow, { NodeKind::Table } },
        { NodeKind::Doc, NodeKind::TableCell, { NodeKind::Table, NodeKind::TableRow } },
        { NodeKind::OrderedList, NodeKind::Paragraph, { NodeKind::ListItem } },
        { NodeKind::Table, NodeKind::Text, { NodeKind::TableRow, NodeKind::TableCell, NodeKind::Paragraph } },
        { NodeKind::Paragraph, NodeKind::Text, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.wanted));
        auto route = plan_wrapper_kinds(initial_content_state(c.from), c.wanted);
        ASSERT_TRUE(route);
        EXPECT_EQ(*route, c.route);
    }
    EXPECT_FALSE(plan_wrapper_kinds(initial_content_state(NodeKind::CodeBlock), NodeKind::HardBreak));
}

TEST(ExportSchema, ContentCompleteness)
{
    EXPECT_FALSE(content_complete(initial_content_state(NodeKind::Doc)));
    EXPECT_TRUE(content_complete(initial_content_state(NodeKind::Paragraph)));
    ContentState item = advance_content(initial_content_state(NodeKind::ListItem), NodeKind::Paragraph);
    EXPECT_TRUE(content_complete(item));
    // A table is refused as an item's first child but accepted once a paragraph has come before
    // it.
    EXPECT_TRUE(advance_content(initial_content_state(NodeKind::ListItem), NodeKind::Table).failed);
    EXPECT_FALSE(advance_content(item, NodeKind::Table).failed);
}

TEST(ExportSchema, MarkSets)
{
    auto kinds = [](const std::vector<Mark>& set) {
        std::vector<MarkKind> out;
        for (const Mark& m : set)
            out.push_back(m.kind);
        return out;
    };
    // Sub and Sup exclude each other, and the mark added last wins.
    EXPECT_EQ(kinds(add_mark_to_set(mark(MarkKind::Sub), { mark(MarkKind::Sup) })), std::vector { MarkKind::Sub });
    // A mark goes to its kind's fixed place, not to the end: Em lands between Link and Strong.
    EXPECT_EQ(kinds(add_mark_to_set(mark(MarkKind::Em), { link("a"), mark(MarkKind::Strong) })),
        (std::vector { MarkKind::Link, MarkKind::Em, MarkKind::Strong }));
    // A second link takes the place of the first, even with another address, so a set holds one
    // link at most.
    auto replaced = add_mark_to_set(link("b"), { link("a"), mark(MarkKind::Code) });
    ASSERT_EQ(kinds(replaced), (std::vector { MarkKind::Link, MarkKind::Code }));
    EXPECT_EQ(replaced[0].href, "b");
    std::vector<Mark> strong { mark(MarkKind::Strong) };
    EXPECT_EQ(kinds(add_mark_to_set(mark(MarkKind::Strong), strong)), std::vector { MarkKind::Strong });
    EXPECT_EQ(kinds(add_mark_to_set(mark(MarkKind::Link), { mark(MarkKind::Underline) })),
        (std::vector { MarkKind::Link, MarkKind::Underline }));
}

TEST(ExportSchema, JoiningTextsNeedsEqualMarks)
{
    // The addresses match but only one link has a title, so the marks differ and the texts stay
    // apart.
    auto joined = join_text_nodes({ text("a", { link("x", "t") }), text("b", { link("x") }) });
    EXPECT_EQ(joined.size(), 2u);
    // The empty text merges into "b", and the note reference stays a node of its own between "b"
    // and "c", which leaves three.
    joined = join_text_nodes({ text("", { mark(MarkKind::Em) }), text("b", { mark(MarkKind::Em) }), note_ref("n"),
        text("c") });
    ASSERT_EQ(joined.size(), 3u);
    EXPECT_EQ(joined[0].text, "b");
}

}
}
