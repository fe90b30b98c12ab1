/*
 * Checks how stored HTML blocks and raw HTML nodes become the export tree. Most tests turn the
 * tree back into HTML and compare strings: shape starts from blocks through convert_file_blocks,
 * shape_of_nodes from ready-made nodes through parse_export_document. The others look at the tree
 * itself or at the helpers for links and integers. A failing comparison can therefore come from
 * the parser or from the renderer.
 */
#include "export/parse.hpp"
#include "support/link_targets.hpp"

#include "export/render.hpp"

#include "core/html.hpp"

#include "build_helpers.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace mirefold::exporter {
namespace {

using namespace testing;

// The id is the same for every block, which is enough here because no test looks a block up by it.
core::Block block(std::string tag, std::string html)
{
    core::Block b;
    b.id = "b1";
    b.tag = std::move(tag);
    b.html = std::move(html);
    return b;
}

// The parsed body written back as HTML: a compact picture of the tree's shape.
std::string shape(const std::vector<core::Block>& blocks)
{
    // Rendering starts at the children of the Doc node, so expected strings begin with the block
    // tags themselves.
    return html::serialize(render_export_nodes(convert_file_blocks(blocks).children));
}

// Skips the reading of HTML text, so misplaced or nested elements reach the parser exactly as the
// test built them.
std::string shape_of_nodes(const std::vector<core::HtmlNode>& nodes)
{
    return html::serialize(render_export_nodes(parse_export_document(nodes).children));
}

TEST(ExportParse, BlocksBecomeSchemaNodes)
{
    // An unknown block tag falls back to a paragraph, and unsupported inline tags leave just their
    // text. A mark nested in itself is kept once, and of sup and sub the inner one wins. A list
    // placed directly in a list moves into the item before it. A carriage return with line feed
    // becomes one space in a paragraph but one newline in code. White space between list items is
    // dropped, while a space inside a mark is kept.
    struct Case {
        const char* tag;
        const char* html;
        const char* shape;
    } cases[] = {
        { "p", "Hello <em>there</em>", "<p>Hello <em>there</em></p>" },
        { "h3", "Title", "<h3>Title</h3>" },
        { "figure", "Odd tag", "<p>Odd tag</p>" },
        { "ol", "<li value=\"5\">five</li><li>six</li>", "<ol start=\"5\"><li value=\"5\"><p>five</p></li><li><p>six</p></li></ol>" },
        { "ul", "<li>a</li><ol><li>b</li></ol>", "<ul><li><p>a</p><ol><li><p>b</p></li></ol></li></ul>" },
        { "blockquote", "bare text", "<blockquote><p>bare text</p></blockquote>" },
        { "p", "a <span>b</span> <strike>c</strike> <del>d</del>", "<p>a b c d</p>" },
        { "p", "<em><em>x</em></em>", "<p><em>x</em></p>" },
        { "p", "<sup><sub>x</sub></sup>", "<p><sub>x</sub></p>" },
        { "p", "x<sup data-note-id=\"n1\">\u2020</sup>",
            "<p>x<sup data-note-id=\"n1\" title=\"Publication note\">\u2020</sup></p>" },
        { "p", "a<br>b", "<p>a<br>b</p>" },
        { "pre", "a<br>b", "<pre><code>a\nb</code></pre>" },
        { "div", "<br>", "<p><br></p>" },
        { "p", "a\r\nb  c", "<p>a b  c</p>" },
        { "pre", "a\r\nb\rc", "<pre><code>a\nb\nc</code></pre>" },
        { "ul", "<li>a</li>\n  <li>b</li>", "<ul><li><p>a</p></li><li><p>b</p></li></ul>" },
        { "p", "a<b> </b>b", "<p>a<strong> </strong>b</p>" },
        { "p", "x<script>alert(1)</script><style>p{}</style>", "<p>x</p>" },
        { "hr", "", "<hr>" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + ": " + c.html);
        EXPECT_EQ(shape({ block(c.tag, c.html) }), c.shape);
    }
}

TEST(ExportParse, EmptyFileIsOneEmptyParagraph)
{
    ExportNode doc = convert_file_blocks({});
    // Even without blocks the tree gets a child, so code that walks the result finds at least one
    // block.
    ASSERT_EQ(doc.children.size(), 1u);
    EXPECT_EQ(doc.children[0].kind, NodeKind::Paragraph);
    EXPECT_TRUE(doc.children[0].children.empty());
}

TEST(ExportParse, TypographySurvivesTheRoundTrip)
{
    core::Block styled = block("p", "x");
    styled.typography = core::Typography { "center", 1.5, 6, 12, 18 };
    ExportNode doc = convert_file_blocks({ styled, block("p", "y") });
    ASSERT_EQ(doc.children.size(), 2u);
    ASSERT_TRUE(doc.children[0].style);
    EXPECT_EQ(doc.children[0].style->align, "center");
    EXPECT_EQ(doc.children[0].style->line, 1.5);
    EXPECT_EQ(doc.children[0].style->indent, 18);
    // A block without typography keeps an unset style instead of one filled with defaults, so the
    // two cases stay distinguishable.
    EXPECT_FALSE(doc.children[1].style);
}

TEST(ExportParse, RepairsOutOfPlaceElements)
{
    using html::element;
    using html::text;
    // Missing parents are supplied: a cell directly in a table gets a row, and a lone item gets an
    // ordered list. Of two nested links the inner one is kept.
    EXPECT_EQ(shape_of_nodes({ element("table", {}, { element("td", {}, { text("c") }) }) }),
        "<table><tbody><tr><td><p>c</p></td></tr></tbody></table>");
    EXPECT_EQ(shape_of_nodes({ element("li", {}, { text("x") }) }), "<ol><li><p>x</p></li></ol>");
    EXPECT_EQ(shape_of_nodes({ element("p", {}, { element("a", { { "href", "https://x.example/" } }, { element("a", { { "href", "https://y.example/" } }, { text("t") }) }) }) }),
        "<p><a href=\"https://y.example/\">t</a></p>");
    EXPECT_EQ(shape_of_nodes({ element("table", {}, { element("tr", {}, { element("td", { { "colspan", "x" }, { "rowspan", "" } }, { text("c") }) }) }) }),
        "<table><tbody><tr><td colspan=\"0\"><p>c</p></td></tr></tbody></table>");
    // Text that is not a number reads as 0, and that 0 is written out, instead of the attribute
    // being dropped.
    EXPECT_EQ(shape_of_nodes({ element("ol", { { "start", "" } }, { element("li", { { "value", "q" } }, { text("a") }) }) }),
        "<ol start=\"0\"><li value=\"0\"><p>a</p></li></ol>");
}

TEST(ExportParse, UnsafeLinksLoseTheLinkButKeepTheText)
{
    using html::element;
    using html::text;
    // The second target has a leading space, mixed case and a tab inside the scheme. URL parsers
    // in browsers ignore all three, so a plain prefix comparison would miss it.
    for (const char* href : { "javascript:alert(1)", " JaVa\tScRiPt:alert(1)", "data:text/html,x", "file:///etc/passwd",
             "vbscript:x" }) {
        SCOPED_TRACE(href);
        EXPECT_EQ(shape_of_nodes({ element("p", {}, { element("a", { { "href", href } }, { text("t") }) }) }), "<p>t</p>");
    }
    for (const char* href : { "https://example.com/a", "mailto:a@b.c" }) {
        SCOPED_TRACE(href);
        EXPECT_TRUE(is_safe_link_target(href));
    }
}

// Every format (the DOCX relationships too) takes its links from the parsed tree, read raw or from
// a stored block, so a target without a host never reaches one.
TEST(ExportParse, WebLinksNeedAHost)
{
    using html::element;
    using html::text;
    auto cases = mirefold::test_support::link_target_cases();
    // Guards against a short or empty table, with which the loop below would pass while checking
    // little or nothing.
    ASSERT_GT(cases.size(), 40u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.href);
        EXPECT_EQ(is_safe_link_target(c.href), c.accepted);
        // The target is put in unescaped, so every accepted case must be one that the serializer
        // writes unchanged.
        std::string expected = c.accepted ? "<p><a href=\"" + c.href + "\">t</a></p>" : "<p>t</p>";
        EXPECT_EQ(shape_of_nodes({ element("p", {}, { element("a", { { "href", c.href } }, { text("t") }) }) }), expected);
        std::string attribute;
        // The block route goes through HTML text, where a quote in the target would end the
        // attribute early. Once parsed, the escaped form must lead to the same result as the raw
        // node.
        core::escape_html_attribute(c.href, attribute);
        EXPECT_EQ(shape({ block("p", "<a href=\"" + attribute + "\">t</a>") }), expected);
    }
}

TEST(ExportParse, IntegerAttributes)
{
    // Surrounding spaces and one sign are allowed; anything else that is not a digit makes the
    // whole value 0. Overflow also gives 0 and is not clamped: 9223372036854775808 is one above
    // the maximum, while the same digits with a minus sign are exactly the minimum.
    struct Case {
        const char* text;
        std::int64_t value;
    } cases[] = { { " 12 ", 12 }, { "+3", 3 }, { "-4", -4 }, { "", 0 }, { "-", 0 }, { "1x", 0 },
        { "9223372036854775807", INT64_MAX }, { "9223372036854775808", 0 }, { "-9223372036854775808", INT64_MIN } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_int_attribute(c.text), c.value);
    }
}

TEST(ExportParse, DeepNestingDoesNotOverflow)
{
    // The spans are never closed, so each one nests in the one before. Code that used a stack
    // frame per level, in parsing, conversion or destruction, could run out of stack at this
    // depth.
    std::string html;
    for (int i = 0; i < 100000; ++i)
        html += "<span>";
    html += "deep";
    ExportNode doc = convert_file_blocks({ block("p", html) });
    EXPECT_EQ(doc.children.size(), 1u);
}

}
}
