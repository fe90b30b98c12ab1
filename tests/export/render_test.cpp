/*
 * Builds small export trees by hand, renders them to HTML nodes and compares the serialized string
 * with an exact expected one. Both html_of overloads end in html::serialize, so escaping,
 * attribute order and void elements are checked together with the choice of element. The remaining
 * checks call the style and number formatters directly, since their output ends up inside style
 * attributes.
 */
#include "export/render.hpp"

#include "build_helpers.hpp"

#include <gtest/gtest.h>

namespace mirefold::exporter {
namespace {

using namespace testing;

// Takes the sibling list through render_export_nodes, the path on which neighbouring nodes can
// share mark elements.
std::string html_of(const std::vector<ExportNode>& nodes)
{
    return html::serialize(render_export_nodes(nodes));
}

// Renders one node with its own marks and wraps the result in a one-element list for the
// serializer.
std::string html_of(const ExportNode& n)
{
    return html::serialize({ render_node_with_marks(n) });
}

TEST(ExportRender, ElementsOfEachKind)
{
    ExportNode ol = node(NodeKind::OrderedList, { item({ para("a") }) });
    ol.children[0].value = 1;
    ExportNode zero = ol;
    // A start of 0 has to be told apart from an unset one: ol above prints no start attribute,
    // while this copy prints start="0".
    zero.start = 0;
    ExportNode cell = node(NodeKind::TableCell, { para("c") });
    cell.colspan = 2;
    ExportNode header = node(NodeKind::TableHeader, { para("h") });
    header.rowspan = -3;
    struct Case {
        ExportNode n;
        const char* html;
    } cases[] = {
        { para("p"), "<p>p</p>" },
        { heading(2, "h"), "<h2>h</h2>" },
        { node(NodeKind::CodeBlock), "<pre><code></code></pre>" },
        { node(NodeKind::Table), "<table><tbody></tbody></table>" },
        { note_ref("n1"), "<sup data-note-id=\"n1\" title=\"Publication note\">\u2020</sup>" },
        { ol, "<ol><li value=\"1\"><p>a</p></li></ol>" },
        { zero, "<ol start=\"0\"><li value=\"1\"><p>a</p></li></ol>" },
        { cell, "<td colspan=\"2\"><p>c</p></td>" },
        { header, "<th rowspan=\"-3\"><p>h</p></th>" },
        { node(NodeKind::Blockquote, { node(NodeKind::HorizontalRule), para({ make_node(NodeKind::HardBreak) }) }),
            "<blockquote><hr><p><br></p></blockquote>" },
        { node(NodeKind::Doc, { para("<&>") }), "<div><p>&lt;&amp;&gt;</p></div>" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(html_of(c.n), c.html);
    }
}

TEST(ExportRender, TypographyStyle)
{
    // The values follow the order of the printed properties: alignment, line height, space above,
    // space below, indent. Zero lengths are still written out.
    EXPECT_EQ(typography_style(core::Typography { "left", 1.5, 0, 12, 0 }),
        "text-align: left; line-height: 1.5; margin-top: 0pt; margin-bottom: 12pt; text-indent: 0pt;");
    EXPECT_EQ(format_css_number(2.0), "2");
    // Negative zero loses its sign.
    EXPECT_EQ(format_css_number(-0.0), "0");
    EXPECT_EQ(format_css_number(1.15), "1.15");
    // Small values must stay in plain decimal notation, without an exponent.
    EXPECT_EQ(format_css_number(0.0000001), "0.0000001");
    // The semicolon and colon become \3b and \3a, each closed by a space, so the alignment text
    // cannot start a second declaration. The first 30 characters end just after the r of "color:
    // red".
    EXPECT_EQ(typography_style(core::Typography { "left;color:red", 1, 0, 0, 0 }).substr(0, 30),
        "text-align: left\\3b color\\3a r");
}

TEST(ExportRender, MarksShareLeadingElements)
{
    // A and B both begin with Strong, so one strong element stays open across them and Em opens
    // inside it for B alone.
    std::vector<ExportNode> nodes { text("A", { mark(MarkKind::Strong) }),
        text("B", { mark(MarkKind::Strong), mark(MarkKind::Em) }), text("C") };
    EXPECT_EQ(html_of(nodes), "<strong>A<em>B</em></strong>C");
    // Links join only when their attributes agree: x and y stay two anchors, while the equal pair
    // below becomes one.
    EXPECT_EQ(html_of({ text("a", { link("x") }), text("b", { link("y") }) }), "<a href=\"x\">a</a><a href=\"y\">b</a>");
    EXPECT_EQ(html_of({ text("a", { link("x", "t") }), text("b", { link("x", "t") }) }),
        "<a href=\"x\" title=\"t\">ab</a>");
    EXPECT_EQ(html_of({ text("a", { mark(MarkKind::Em) }), text("-"), text("b", { mark(MarkKind::Em) }) }),
        "<em>a</em>-<em>b</em>");
    // An empty title is still a title and prints title="", unlike a link built without one.
    EXPECT_EQ(html_of(text("x", { link("\"q\"&", ""), mark(MarkKind::Sup) })),
        "<a href=\"&quot;q&quot;&amp;\" title=\"\"><sup>x</sup></a>");
    ExportNode marked_break = make_node(NodeKind::HardBreak);
    marked_break.marks = { mark(MarkKind::Em) };
    EXPECT_EQ(html_of(marked_break), "<em><br></em>");
}

}
}
