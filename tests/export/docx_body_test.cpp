/*
 * Pins the exact WordprocessingML written for small node trees. A test builds a tree with the
 * shared helpers, turns it into a string through body_xml and compares the whole string or a
 * telling fragment, so attribute order and self-closing tags count as part of the result. Tests
 * that need more than the XML pass in a DocxRunWriter, which collects link targets and note texts,
 * or a DocxList vector, which receives the list instances in the order they are met. Row span
 * expansion, escaping and the title paragraph are also called directly, without a document around
 * them.
 */
#include "export/docx.hpp"

#include "build_helpers.hpp"

#include <gtest/gtest.h>

namespace mirefold::exporter {
namespace {

using namespace testing;

TEST(DocxBody, PlainParagraph)
{
    // Even without a style the paragraph carries 160 twentieths of a point (8 pt) after it and an
    // empty indent element. Tests below that look for a bare paragraph rely on this default.
    EXPECT_EQ(body_xml(doc({ para({ text("Hi") }) })),
        "<w:p><w:pPr><w:spacing w:after=\"160\"/><w:ind/></w:pPr>" + plain_run("Hi") + "</w:p>");
}

TEST(DocxBody, ParagraphProperties)
{
    // Points become twentieths and line height becomes 240ths of a line: 12 gives after=240 and
    // 1.5 gives line=360. The zero before and indent values are still written out, and justify
    // turns into Word's value "both".
    core::Typography justified { "justify", 1.5, 0, 12, 0 };
    // Fractional input: 3.25 * 20 = 65, 0.5 * 20 = 10 and 1.15 * 240 = 276. The first-line indent
    // of 1.99 gives 39.8 and is cut to 39, not rounded to 40.
    core::Typography odd { "right", 1.15, 0.5, 3.25, 1.99 };
    NodeAttributes styled;
    styled.style = justified;
    NodeAttributes oddly;
    oddly.style = odd;
    NodeAttributes h2;
    h2.level = 2;
    struct Case {
        const char* name;
        ExportNode body;
        std::string expected;
    } const cases[] = {
        { "styled", doc({ node(NodeKind::Paragraph, { text("x") }, styled) }),
            "<w:spacing w:after=\"240\" w:before=\"0\" w:line=\"360\"/><w:ind w:firstLine=\"0\"/><w:jc w:val=\"both\"/>" },
        { "fractions", doc({ node(NodeKind::Paragraph, { text("x") }, oddly) }),
            "<w:spacing w:after=\"65\" w:before=\"10\" w:line=\"276\"/><w:ind w:firstLine=\"39\"/><w:jc w:val=\"right\"/>" },
        { "heading", doc({ node(NodeKind::Heading, { text("x") }, h2) }), "<w:pPr><w:pStyle w:val=\"Heading2\"/>" },
        { "quote", doc({ node(NodeKind::Blockquote, { para({ text("x") }) }) }), "<w:ind w:left=\"360\"/>" },
        { "code", doc({ node(NodeKind::CodeBlock, { text("x") }) }),
            "<w:pPr><w:pStyle w:val=\"Code\"/><w:spacing w:after=\"160\"/><w:ind/></w:pPr><w:r><w:rPr><w:rFonts "
            "w:ascii=\"Consolas\" w:cs=\"Consolas\" w:eastAsia=\"Consolas\" w:hAnsi=\"Consolas\"/><w:b w:val=\"false\"/>" },
        { "rule", doc({ node(NodeKind::HorizontalRule) }),
            "<w:p><w:pPr><w:pBdr><w:bottom w:val=\"single\" w:color=\"808080\" w:sz=\"6\"/></w:pBdr></w:pPr></w:p>" },
    };
    // Fragments are searched for instead of whole documents, so a case pins just the properties it
    // names. The full XML is printed on failure.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(contains(body_xml(c.body), c.expected)) << body_xml(c.body);
    }
}

TEST(DocxBody, FractionalSpacingUsesShortestDecimal)
{
    NodeAttributes a;
    // Spacing, unlike the first-line indent, keeps its fraction: 0.015 * 20 gives 0.3 and 0.01 *
    // 20 gives 0.2. The text must be the short decimal, with no trailing binary rounding digits
    // such as 0.30000000000000004.
    a.style = core::Typography { "", 1, 0.01, 0.015, 0 };
    auto xml = body_xml(doc({ node(NodeKind::Paragraph, {}, a) }));
    EXPECT_TRUE(contains(xml, "<w:spacing w:after=\"0.3\" w:before=\"0.2\" w:line=\"240\"/>")) << xml;
}

TEST(DocxBody, ListItemsAreNumberedAndLaterParagraphsIndented)
{
    // Two paragraphs in one item: the first takes the number, while the second must not get one of
    // its own or Word would count it as a new item. It is indented by 720 instead, so that it
    // lines up under the first.
    auto item = node(NodeKind::ListItem, { para({ text("one") }), para({ text("more") }) });
    std::vector<DocxList> lists;
    auto xml = body_xml(doc({ node(NodeKind::OrderedList, { item }) }), {}, nullptr, &lists);
    // The first list of a document gets numId 2, because numbering.xml already defines number 1
    // before any list is registered. The entry at index i of the vector therefore belongs to numId
    // i + 2.
    EXPECT_TRUE(contains(xml,
        "<w:pPr><w:pStyle w:val=\"ListParagraph\"/><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"2\"/></w:numPr>"
        "<w:spacing w:after=\"160\"/><w:ind/></w:pPr>"))
        << xml;
    EXPECT_TRUE(contains(xml, "<w:pPr><w:spacing w:after=\"160\"/><w:ind w:left=\"720\"/></w:pPr>")) << xml;
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].start, 1);
    EXPECT_TRUE(lists[0].ordered);
}

TEST(DocxBody, ItemValuesRestartNumbering)
{
    // Builds an item with an optional explicit number and one paragraph, then appends further
    // blocks such as a nested list after that paragraph.
    auto item = [](std::optional<std::int64_t> value, std::initializer_list<ExportNode> more = {}) {
        NodeAttributes a;
        a.value = value;
        auto n = node(NodeKind::ListItem, { para({ text("i") }) }, a);
        n.children.insert(n.children.end(), more.begin(), more.end());
        return n;
    };
    auto nested = node(NodeKind::BulletList, { item(std::nullopt) });
    std::vector<DocxList> lists;
    // Traced through: 5 opens the first instance at 5, the nested bullet list registers next at
    // depth 1, and the item without a value simply runs on as 6. The value 10 breaks the sequence
    // and opens a third instance, and 11 is what that instance would count to anyway. Registration
    // follows reading order, which is why the bullet list sits between the two ordered instances.
    auto xml = body_xml(
        doc({ node(NodeKind::OrderedList, { item(5, { nested }), item(std::nullopt), item(10), item(11) }) }), {},
        nullptr, &lists);
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(lists[0].start, 5);
    EXPECT_EQ(lists[0].depth, 0u);
    EXPECT_FALSE(lists[1].ordered);
    EXPECT_EQ(lists[1].depth, 1u);
    EXPECT_EQ(lists[2].start, 10);
    EXPECT_TRUE(lists[2].ordered);
    // The fourth item (11) continues the instance that 10 started.
    EXPECT_EQ(xml.find("<w:numId w:val=\"5\"/>"), std::string::npos);
}

TEST(DocxBody, LineFeedsBecomeBreaksBetweenRuns)
{
    // A marked run spells out the switched-off toggles with val="false" instead of omitting them,
    // so a paragraph style cannot turn them on. The break run between the two halves carries no
    // properties, while the text on both sides repeats the full set.
    auto bold = "<w:r><w:rPr><w:b/><w:bCs/><w:i w:val=\"false\"/><w:iCs w:val=\"false\"/><w:strike w:val=\"false\"/>"
                "</w:rPr><w:t xml:space=\"preserve\">";
    EXPECT_TRUE(contains(body_xml(doc({ para({ text("a\nb", { mark(MarkKind::Strong) }) }) })),
        std::string(bold) + "a</w:t></w:r><w:r><w:br/></w:r>" + bold + "b</w:t></w:r>"));
    // A trailing line feed still yields an empty run after the break: splitting "a\n" gives two
    // pieces, "a" and "".
    EXPECT_TRUE(
        contains(body_xml(doc({ para({ text("a\n") }) })), plain_run("a") + "<w:r><w:br/></w:r>" + plain_run("")));
}

TEST(DocxBody, MarksBecomeRunProperties)
{
    // The marks are given in a different order from the expected elements, because the run
    // property order is fixed by the writer and not by the input. Bold is not among the marks and
    // is written as false, while underline and vertAlign appear just when their mark is present,
    // as the bold run in the line feed test shows.
    auto xml = body_xml(doc({ para({ text("x",
        { mark(MarkKind::Em), mark(MarkKind::Code), mark(MarkKind::Underline), mark(MarkKind::Strike),
            mark(MarkKind::Sup) }) }) }));
    EXPECT_TRUE(contains(xml,
        "<w:rPr><w:rFonts w:ascii=\"Consolas\" w:cs=\"Consolas\" w:eastAsia=\"Consolas\" w:hAnsi=\"Consolas\"/>"
        "<w:b w:val=\"false\"/><w:bCs w:val=\"false\"/><w:i/><w:iCs/><w:strike/><w:u w:val=\"single\"/>"
        "<w:vertAlign w:val=\"superscript\"/></w:rPr>"))
        << xml;
}

TEST(DocxBody, LinksSplitTheirFragmentIntoAnAnchor)
{
    // The href is split at '#' only if both sides have text and the fragment is at most 255
    // characters long. "#top" has nothing in front, "notes.html#" has nothing behind, and a
    // fragment of 256 is one too long, so these stay whole in the target and get no anchor.
    struct Case {
        std::string href;
        std::string target;
        std::string anchor_attribute;
    } const cases[] = {
        { "notes.html#part", "notes.html", " w:anchor=\"part\"" },
        { "#top", "#top", "" },
        { "notes.html#", "notes.html#", "" },
        { "https://example.org/a?b=1&c=2", "https://example.org/a?b=1&c=2", "" },
        { "a#" + std::string(256, 'x'), "a#" + std::string(256, 'x'), "" },
        { "a#" + std::string(255, 'x'), "a", " w:anchor=\"" + std::string(255, 'x') + "\"" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.href);
        // Link numbers count up inside the writer, so each case needs a fresh one to begin at
        // link1.
        DocxRunWriter writer;
        auto xml = body_xml(doc({ para({ text("go", { link(c.href) }), text("again", { link(c.href) }) }) }), {},
            &writer);
        // Two neighbouring texts with the same href stay two hyperlink elements, and the second
        // registers its own id with the same target. Targets are not shared between links.
        EXPECT_TRUE(contains(xml, "<w:hyperlink w:history=\"1\"" + c.anchor_attribute + " r:id=\"rIdlink1\">"
                + plain_run("go") + "</w:hyperlink><w:hyperlink"))
            << xml;
        EXPECT_EQ(writer.link_ids, (std::vector<std::string> { "link1", "link2" }));
        EXPECT_EQ(writer.link_targets, (std::vector<std::string> { c.target, c.target }));
    }
}

TEST(DocxBody, NotesAreNumberedInReferenceOrder)
{
    // The notes are stored footnote first but referenced endnote first, so numbering by storage
    // order would show up. Footnotes and endnotes count separately, and both begin at 1.
    std::vector<core::Note> notes { { "fn", "footnote", "First\nSecond" }, { "en", "endnote", "End" } };
    DocxRunWriter writer;
    auto xml = body_xml(doc({ para({ note_ref("en"), text("x"), note_ref("fn"), note_ref("fn") }) }), notes, &writer);
    EXPECT_TRUE(contains(xml, "<w:r><w:rPr><w:rStyle w:val=\"EndnoteReference\"/></w:rPr><w:endnoteReference w:id=\"1\"/></w:r>"));
    // Referring twice to the same footnote produces ids 1 and 2, each with its own copy of the
    // text in the writer. The line feed in the note splits it into two entries, one per paragraph.
    EXPECT_TRUE(contains(xml, "<w:footnoteReference w:id=\"1\"/></w:r><w:r><w:rPr><w:rStyle w:val=\"FootnoteReference\"/></w:rPr><w:footnoteReference w:id=\"2\"/>"));
    ASSERT_EQ(writer.footnotes.size(), 2u);
    EXPECT_EQ(writer.footnotes[1], (std::vector<std::string> { "First", "Second" }));
    EXPECT_EQ(writer.endnotes.size(), 1u);
}

// A reference whose note its document does not hold fails the whole conversion, wherever it
// stands; notes of other documents are not looked at.
TEST(DocxBody, AnchorOfAMissingNoteFailsTheConversion)
{
    // One valid note is present, so the failures below come from the missing id and not from an
    // empty note list.
    std::vector<core::Note> notes { { "fn", "footnote", "kept" } };
    const struct {
        const char* name;
        ExportNode body;
    } cases[] = {
        { "in a paragraph", doc({ para({ text("a"), note_ref("gone"), note_ref("fn") }) }) },
        { "after a kept one", doc({ para({ note_ref("fn") }), para({ note_ref("gone") }) }) },
        { "in a list", doc({ node(NodeKind::BulletList, { node(NodeKind::ListItem, { para({ note_ref("gone") }) }) }) }) },
        { "in a table", doc({ node(NodeKind::Table, { node(NodeKind::TableRow, { node(NodeKind::TableCell, { para({ note_ref("gone") }) }) }) }) }) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The helper returns a failed conversion as text with an "error: " prefix. Comparing the
        // whole string also shows that no partial XML comes back with it.
        EXPECT_EQ(body_xml(c.body, notes), "error: Missing publication note");
    }
    // Control case: with the same notes, a reference that resolves converts normally.
    EXPECT_TRUE(contains(body_xml(doc({ para({ note_ref("fn") }) }), notes), "<w:footnoteReference w:id=\"1\"/>"));
}

// Spans default to 1, so plain cells and spanning cells are built the same way. An empty content
// list is allowed and makes a cell without blocks.
ExportNode cell(std::initializer_list<ExportNode> content, std::int64_t colspan = 1, std::int64_t rowspan = 1)
{
    NodeAttributes a;
    a.colspan = colspan;
    a.rowspan = rowspan;
    return node(NodeKind::TableCell, content, a);
}

TEST(DocxBody, TableGridSharesTheWidth)
{
    auto row = [](int n) {
        auto r = node(NodeKind::TableRow);
        for (int i = 0; i < n; ++i)
            r.children.push_back(cell({ para({ text("c") }) }));
        return r;
    };
    // The shared width is 9026, an A4 page of 11906 less two margins of 1440. Two columns get 4513
    // each. Three get 9026 / 3 = 3008.67, rounded to 3009, so the columns may add up to slightly
    // more than the whole.
    auto two = body_xml(doc({ node(NodeKind::Table, { row(2) }) }));
    EXPECT_TRUE(contains(two, "<w:tblGrid><w:gridCol w:w=\"4513\"/><w:gridCol w:w=\"4513\"/></w:tblGrid>"));
    auto three = body_xml(doc({ node(NodeKind::Table, { row(3), row(1) }) }));
    EXPECT_TRUE(contains(three, "<w:tblGrid><w:gridCol w:w=\"3009\"/><w:gridCol w:w=\"3009\"/><w:gridCol w:w=\"3009\"/></w:tblGrid>"));
    // A row without cells gives zero columns, which must end in an empty grid and not in a
    // division by zero.
    auto empty = body_xml(doc({ node(NodeKind::Table, { node(NodeKind::TableRow) }) }));
    EXPECT_TRUE(contains(empty, "<w:tblGrid/></w:tbl>")) << empty;
}

TEST(DocxBody, RowSpansLeaveContinuationCells)
{
    core::Typography right { "right", 1, 0, 0, 0 };
    NodeAttributes styled;
    styled.style = right;
    auto spanning = cell({ node(NodeKind::Paragraph, { text("big") }, styled) }, 2, 2);
    // The second row holds one cell of its own, though the grid is three columns wide. The other
    // two columns are covered from above by the 2 by 2 cell.
    auto table = node(NodeKind::Table,
        { node(NodeKind::TableRow, { spanning, cell({ para({ text("c") }) }) }),
            node(NodeKind::TableRow, { cell({}) }) });
    auto xml = body_xml(doc({ table }));
    EXPECT_TRUE(contains(xml, "<w:tc><w:tcPr><w:gridSpan w:val=\"2\"/><w:vMerge w:val=\"restart\"/></w:tcPr>")) << xml;
    // Word has no row span count, so the covered place needs a real cell marked "continue" with
    // the same gridSpan as the one that restarts the merge. It has no text but keeps the right
    // alignment of the spanning paragraph. The row's own empty cell follows and still gets a
    // paragraph, since a table cell may not be without one.
    EXPECT_TRUE(contains(xml, "<w:tr><w:tc><w:tcPr><w:gridSpan w:val=\"2\"/><w:vMerge w:val=\"continue\"/></w:tcPr>"
                              "<w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr></w:p></w:tc>"
                              "<w:tc><w:tcPr><w:gridSpan w:val=\"1\"/></w:tcPr>"
                              "<w:p><w:r><w:t xml:space=\"preserve\"></w:t></w:r></w:p></w:tc></w:tr>"))
        << xml;
}

TEST(DocxBody, ExpandRowSpansAcrossThreeRows)
{
    auto make = [](std::int64_t span, std::int64_t rows) {
        DocxCell c;
        c.grid_span = span;
        c.row_span = rows;
        return c;
    };
    // The spanning cell stands in the second column, so the continuation cells must come after
    // each row's own cell and not at its front.
    std::vector<DocxRow> rows { { make(1, 1), make(1, 3) }, { make(1, 1) }, { make(1, 1) } };
    auto out = expand_row_spans(rows);
    ASSERT_EQ(out[1].size(), 2u);
    ASSERT_EQ(out[2].size(), 2u);
    EXPECT_EQ(out[1][1].merge, "continue");
    // The span left over shrinks on the way down: 3 in the first row, 2 in the second. The third
    // row still gets its continuation cell, with no content copied into it.
    EXPECT_EQ(out[1][1].row_span, 2);
    EXPECT_EQ(out[2][1].merge, "continue");
    EXPECT_TRUE(out[2][1].content.empty());
}

TEST(DocxBody, NestedTableCellEndsWithAParagraph)
{
    auto inner = node(NodeKind::Table, { node(NodeKind::TableRow, { cell({ para({ text("in") }) }) }) });
    auto outer = node(NodeKind::Table, { node(NodeKind::TableRow, { cell({ inner }), cell({ para({ text("x") }) }) }) });
    auto xml = body_xml(doc({ outer }));
    // The nested table shares out the width of its outer cell, 9026 / 2 = 4513, not that of the
    // page. The outer grid has two columns, so this one-column fragment can match just the inner
    // table.
    EXPECT_TRUE(contains(xml, "<w:tblGrid><w:gridCol w:w=\"4513\"/></w:tblGrid>")) << xml;
    // Word requires a cell to end with a paragraph, so an empty one is added after a nested table
    // that comes last.
    EXPECT_TRUE(contains(xml, "</w:tbl><w:p/></w:tc>")) << xml;
}

TEST(DocxBody, EscapeXml)
{
    EXPECT_EQ(escape_xml("a & b's <c>"), "a &amp; b&apos;s &lt;c&gt;");
    // The explicit length of 8 keeps the NUL from ending the string early. Form feed and NUL are
    // not allowed in XML 1.0 even in escaped form and are dropped, while tab, line feed and
    // carriage return pass through.
    EXPECT_EQ(escape_xml(std::string("\"x\"\f\0\t\n\r", 8)), "&quot;x&quot;\t\n\r");
    // U+FFFE and U+FFFF are dropped as XML does not allow them. Their neighbour U+FFFD, which
    // differs in the last byte alone, and ordinary two-byte text must survive.
    EXPECT_EQ(escape_xml("\xEF\xBF\xBE-\xEF\xBF\xBF-\xEF\xBF\xBD-\xC3\xA9"), "--\xEF\xBF\xBD-\xC3\xA9");
}

TEST(DocxBody, EmptyTitleStillGivesAHeading)
{
    DocxRunWriter writer;
    std::string out;
    // An empty title keeps its heading paragraph with one empty run, and the default spacing of
    // body paragraphs does not appear.
    write_docx_paragraph(writer, docx_title_paragraph(""), std::nullopt, out);
    EXPECT_EQ(out, "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t xml:space=\"preserve\"></w:t></w:r></w:p>");
}

}
}
