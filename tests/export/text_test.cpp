/*
 * Pins the exact plain text and Markdown written for documents and for single blocks. Whole
 * documents go through export_plain_text and export_markdown, which add title, notes and spacing;
 * single blocks go through md and plain, which call one renderer with its Markdown flag on or off.
 * Many cases guard against text changing its meaning when the Markdown is read back: blanks
 * turning into code, lists merging, delimiters joining. Where Markdown syntax cannot hold a block,
 * the expected output is HTML.
 */
#include "export/markdown.hpp"
#include "export/text.hpp"

#include "build_helpers.hpp"

#include <gtest/gtest.h>

namespace mirefold::exporter {
namespace {

using namespace testing;

// Wraps a single document. The title "Project" appears in none of the expected strings: the output
// starts with the document's own title.
ExportDocument one(ExportedDocument d)
{
    ExportDocument doc;
    doc.title = "Project";
    doc.documents.push_back(std::move(d));
    return doc;
}

std::string md(const ExportNode& block)
{
    return render_block_text(block, true);
}

std::string plain(const ExportNode& block)
{
    return render_block_text(block, false);
}

TEST(TextExport, EmptyDocumentIsOneLineFeed)
{
    EXPECT_EQ(export_plain_text({}), "\n");
    EXPECT_EQ(export_markdown({}), "\n");
}

TEST(TextExport, DocumentFrames)
{
    ExportDocument doc = one(exported("Ch", { para("Hi") }));
    EXPECT_EQ(export_plain_text(doc), "Ch\n\nHi\n");
    // The Markdown frame ends in three line feeds when there are no notes, while plain text ends
    // in one.
    EXPECT_EQ(export_markdown(doc), "# Ch\n\nHi\n\n\n");
    doc.documents.push_back(exported("Ch", { para("Hi") }));
    // Plain text puts two line feeds between documents and Markdown one, each on top of what the
    // document before already ended with.
    EXPECT_EQ(export_plain_text(doc), "Ch\n\nHi\n\n\nCh\n\nHi\n");
    EXPECT_EQ(export_markdown(doc), "# Ch\n\nHi\n\n\n\n# Ch\n\nHi\n\n\n");
}

TEST(TextExport, NoteForms)
{
    // Nothing in the body refers to fn2, yet it is listed: notes are written from the document's
    // list, not from the references found.
    ExportDocument doc = one(exported("T", { para({ text("x"), note_ref("fn1") }) },
        { note("fn1", "first"), note("fn2", "second", "endnote") }));
    EXPECT_EQ(export_plain_text(doc), "T\n\nx[fn1]\n\nNotes\n[fn1] first\n[fn2] second\n");
    EXPECT_EQ(export_markdown(doc), "# T\n\nx[^fn1]\n\n[^fn1]: <span></span>first\n\n[^fn2]: <span></span>second\n");
    // Further lines of a note are indented by four spaces, which keeps them inside the note.
    doc = one(exported("T", {}, { note("n", "a\nb") }));
    EXPECT_EQ(export_markdown(doc), "# T\n\n\n\n[^n]: <span></span>a\n    b\n");
}

TEST(TextExport, MarkdownEscapes)
{
    // ASCII punctuation is escaped wherever it stands, even where Markdown would give it no
    // meaning; the non-ASCII quotes and dash below are left alone.
    EXPECT_EQ(escape_markdown("It's 5.0, ok!"), "It\\'s 5\\.0\\, ok\\!");
    EXPECT_EQ(escape_markdown("naïve — “quoted”"), "naïve — “quoted”");
    EXPECT_EQ(escape_markdown("<script>"), "\\<script\\>");
    EXPECT_EQ(export_markdown(one(exported("A*B", {}))), "# A\\*B\n\n\n\n\n");
}

TEST(TextExport, Links)
{
    ExportNode p = para({ text("site", { link("a b") }) });
    EXPECT_EQ(plain(p), "site (a b)");
    // The target stands in angle brackets with its blank percent-encoded, while plain text shows
    // it as stored.
    EXPECT_EQ(md(p), "[site](<a%20b>)");
    // Plain text leaves out the target when the link text already equals it.
    EXPECT_EQ(plain(para({ text("x.org", { link("x.org") }) })), "x.org");
    // Characters that could end or alter the bracketed target are encoded too. The wide space
    // U+3000 becomes its three UTF-8 bytes, %E3%80%80.
    EXPECT_EQ(md(para({ text("t", { link("a<b>\\c\u3000") }) })), "[t](<a%3Cb%3E%5Cc%E3%80%80>)");
}

TEST(TextExport, MarkOrder)
{
    EXPECT_EQ(md(para({ text("x", { mark(MarkKind::Em), mark(MarkKind::Strong) }) })), "***x***");
    // Delimiters inside a code span would show as text, so Strong is dropped and only the code
    // remains.
    EXPECT_EQ(md(para({ text("x", { mark(MarkKind::Strong), mark(MarkKind::Code) }) })), "`x`");
    // Underline has no Markdown form and is written as an HTML element, which can stand around the
    // code span.
    EXPECT_EQ(md(para({ text("x", { mark(MarkKind::Code), mark(MarkKind::Underline) }) })), "<u>`x`</u>");
    // The fence is one backtick longer than the run inside, so the text cannot close it.
    EXPECT_EQ(md(para({ text("a`b", { mark(MarkKind::Code) }) })), "``a`b``");
    // A backtick at the edge would join the fence, so a blank is put inside at both ends; a reader
    // strips one from each.
    EXPECT_EQ(md(para({ text("`x", { mark(MarkKind::Code) }) })), "`` `x ``");
    // Sub encloses the strike although it is listed second, while the HTML renderer puts the first
    // mark outermost.
    EXPECT_EQ(md(para({ text("x", { mark(MarkKind::Strike), mark(MarkKind::Sub) }) })), "<sub><s>x</s></sub>");
}

TEST(TextExport, EmphasisKeepsBlanksOutsideItsDelimiters)
{
    // Emphasis next to a blank would not open or close, so the blanks move outside the asterisks.
    // The first blank of the paragraph becomes &#32;, as bare ones at a line start would be lost.
    EXPECT_EQ(md(para({ text("  a b ", { mark(MarkKind::Em) }), text("c") })), "&#32; *a b* c");
    // With only a blank to mark, no delimiters are written at all.
    EXPECT_EQ(md(para({ text("x"), text(" ", { mark(MarkKind::Strong) }), text("y") })), "x y");
    // The line feed moves out as well and becomes a hard break, two blanks and a line feed, after
    // the closing asterisks.
    EXPECT_EQ(md(para({ text("x\n", { mark(MarkKind::Strong) }) })), "**x**  \n");
}

TEST(TextExport, NeighbouringListsStayApart)
{
    // Two bullet lists in a row would be read as one, so an empty comment separates them. The
    // paragraph does that job for the third list, and plain text needs no comment.
    ExportNode a = node(NodeKind::BulletList, { item({ para("a") }) });
    ExportNode doc = node(NodeKind::Doc, { a, a, para("p"), a });
    EXPECT_EQ(md(doc), "- a\n\n<!-- -->\n\n- a\n\np\n\n- a");
    EXPECT_EQ(plain(doc), "- a\n\n- a\n\np\n\n- a");
}

// Line endings a reader would act on inside code and inline HTML, and backticks of two code spans
// meeting, each of which let code text out to be read as Markdown.
TEST(TextExport, CodeAndInlineHtmlKeepTheirTextInside)
{
    // Each line ending turns into one blank: the two line feeds give two blanks, so no empty line
    // can end the paragraph in the middle of the span.
    EXPECT_EQ(md(para({ text("a\n\n<b:c>", { mark(MarkKind::Code) }) })), "`a  <b:c>`");
    // The carriage return and line feed pair counts as one ending, which gives " x ". Since that
    // begins and ends with a blank, one more is added on each side for the reader to strip.
    EXPECT_EQ(md(para({ text("\r\nx\r", { mark(MarkKind::Code) }) })), "`  x  `");
    // Without the comment the closing backtick of the first span would run into the opening fence
    // of the second.
    EXPECT_EQ(md(para({ text("x", { mark(MarkKind::Code) }), text("` <b:c>", { mark(MarkKind::Em), mark(MarkKind::Code) }) })),
        "`x`<!-- -->`` ` <b:c> ``");
    EXPECT_EQ(md(node(NodeKind::Blockquote, { node(NodeKind::CodeBlock, { text("a\rb\r\nc") }) })),
        "> \n> \n>     a\n>     b\n>     c");
    // The style forces this paragraph into HTML, where a bare pair of carriage returns would read
    // as an empty line and let the rest be taken as Markdown. They are written as &#13; instead.
    ExportNode centred = para("a\r\r[b](c)");
    centred.style = core::Typography { "center", 1, 0, 0, 0 };
    std::string html = md(centred);
    EXPECT_EQ(html.find('\r'), std::string::npos) << html;
    EXPECT_NE(html.find(">a&#13;&#13;[b](c)</p>"), std::string::npos) << html;
}

TEST(TextExport, CodeBlocks)
{
    // In indented code a row of backticks is ordinary text and needs no longer fence.
    EXPECT_EQ(md(node(NodeKind::CodeBlock, { text("a\n```\nb") })), "    a\n    ```\n    b");
    // Even empty code yields one indented line.
    EXPECT_EQ(md(node(NodeKind::CodeBlock)), "    ");
    EXPECT_EQ(plain(node(NodeKind::CodeBlock, { text("a*b") })), "a*b");
}

// Code is written indented, every line with four spaces, so that a reader without fenced code does
// not read its lines after an empty one as Markdown; where the indented lines would be taken into
// what comes before, an empty comment stands between, and list items that hold code have their
// marker padded to four columns. Two empty lines open a quotation before its code, one more follows a
// list whose last item is empty, and an item never begins with an empty line.
TEST(TextExport, IndentedCodeStaysApartFromWhatPrecedesIt)
{
    // The text has an empty line, a line of blanks, a tab and a final line ending, so it splits
    // into five lines, the last one empty. In lines below each has four spaces in front, and the
    // closing pair has become a line feed.
    ExportNode code = node(NodeKind::CodeBlock, { text("a\n\n  \n\t<b>x</b>\r\n") });
    const std::string lines = "    a\n    \n      \n    \t<b>x</b>\n    ";
    // Adds the prefix after each line feed but not before the first line, so the expected strings
    // write that first prefix themselves.
    auto indented = [](const std::string& text, std::string_view by) {
        std::string out;
        for (char c : text) {
            out += c;
            if (c == '\n')
                out += by;
        }
        return out;
    };
    ExportNode bullets = node(NodeKind::BulletList, { item({ para("p") }) });
    ExportNode numbered = node(NodeKind::OrderedList, { item({ para("p"), code }) });
    // Starting at 9 makes the marker grow within the list: "9." needs two blanks to reach four
    // columns and "10." needs one, so both items indent their content alike.
    numbered.start = 9;
    // This item has nothing before its code, so a comment has to take the marker's line.
    numbered.children.push_back(item({ code }));
    struct Case {
        const char* name;
        ExportNode block;
        std::string expected;
    } const cases[] = {
        { "after a paragraph", node(NodeKind::Doc, { para("p"), code }), "p\n\n" + lines },
        { "after a list", node(NodeKind::Doc, { bullets, node(NodeKind::Paragraph), code }), "- p\n\n\n\n<!-- -->\n\n" + lines },
        { "after code", node(NodeKind::Doc, { code, code }), lines + "\n\n<!-- -->\n\n" + lines },
        { "in a quotation", node(NodeKind::Blockquote, { code }), "> \n> \n> " + indented(lines, "> ") },
        { "after a list whose last item is empty", node(NodeKind::Doc, { node(NodeKind::BulletList, { item({ para("p") }), item({}) }), code }),
            "- p\n\n- \n\n\n\n<!-- -->\n\n" + lines },
        { "in a quotation first in an item", node(NodeKind::BulletList, { item({ node(NodeKind::Blockquote, { code }) }) }),
            "-   <!-- -->\n    \n    > \n    > \n    > " + indented(lines, "    > ") },
        { "after an empty paragraph in an item", node(NodeKind::BulletList, { item({ para(""), code }) }),
            "-   <!-- -->\n    \n    " + indented(lines, "    ") },
        { "first in an item", node(NodeKind::BulletList, { item({ code }) }),
            "-   <!-- -->\n    \n    " + indented(lines, "    ") },
        { "after a paragraph in an item", node(NodeKind::BulletList, { item({ para("p"), code }) }),
            "-   p\n    \n    " + indented(lines, "    ") },
        { "in a nested list", node(NodeKind::BulletList, { item({ para("p"), node(NodeKind::BulletList, { item({ code }) }) }) }),
            "-   p\n    \n    -   <!-- -->\n        \n        " + indented(lines, "        ") },
        { "in wide numbered items", numbered,
            "9.  p\n    \n    " + indented(lines, "    ") + "\n\n10. <!-- -->\n    \n    " + indented(lines, "    ") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(md(c.block), c.expected);
    }
    // Plain text keeps the carriage return and uses neither padding nor a comment; further lines
    // are indented by the two columns of "- ".
    EXPECT_EQ(plain(node(NodeKind::BulletList, { item({ code }) })), "- a\n  \n    \n  \t<b>x</b>\r\n  ");
}

// A reader ends a line at a carriage return as at a line feed, so a note's carriage returns become
// line feeds, each followed by the note's indentation.
TEST(TextExport, NoteLineEndsAreLineFeeds)
{
    // A pair counts as one line ending and two single carriage returns as two. In the third case
    // the line after the break begins with blanks, and the first of them becomes &#32; behind the
    // indentation.
    struct Case {
        const char* text;
        const char* expected;
    } const cases[] = {
        { "a\r\nb", "[^n]: <span></span>a\n    b" },
        { "a\rb\r\rc", "[^n]: <span></span>a\n    b\n    \n    c" },
        { "a\r  b\r", "[^n]: <span></span>a\n    &#32; b\n    " },
        { "\r\n\r", "[^n]: <span></span>\n    \n    " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string markdown = export_markdown(one(exported("T", {}, { note("n", c.text) })));
        EXPECT_EQ(markdown, std::string("# T\n\n\n\n") + c.expected + "\n");
        EXPECT_EQ(markdown.find('\r'), std::string::npos);
    }
}

TEST(TextExport, Lists)
{
    ExportNode list = node(NodeKind::OrderedList, { item({ para("a") }), item({ para("b") }) });
    list.start = 3;
    EXPECT_EQ(md(list), "3. a\n\n4. b");
    // A value that breaks the count cannot be expressed in Markdown, where a reader numbers on
    // from the first item, so the list falls back to HTML. Plain text simply prints the number.
    list.children[1].value = 10;
    EXPECT_EQ(plain(list), "3. a\n\n10. b");
    EXPECT_EQ(md(list), "<ol start=\"3\"><li><p>a</p></li><li value=\"10\"><p>b</p></li></ol>");
    ExportNode bullets = node(NodeKind::BulletList, { item({ para("p1"), para("p2") }) });
    // The second paragraph is indented by the width of the marker, two columns, to stay in the
    // item.
    EXPECT_EQ(md(bullets), "- p1\n  \n  p2");
    ExportNode negative = node(NodeKind::OrderedList, { item({ para("a") }) });
    // Markdown list numbers cannot be negative, so this list is written as HTML too.
    negative.start = -1;
    EXPECT_EQ(plain(negative), "-1. a");
    EXPECT_EQ(md(negative), "<ol start=\"-1\"><li><p>a</p></li></ol>");
}

TEST(TextExport, QuotesTablesAndStyledBlocks)
{
    ExportNode quote = node(NodeKind::Blockquote, { para("a"), para("b") });
    EXPECT_EQ(md(quote), "> a\n> \n> b");
    EXPECT_EQ(plain(quote), "> a\n> \n> b");
    // The prefix is added to each line the inner quotation produced, its blank separator line
    // included.
    EXPECT_EQ(md(node(NodeKind::Blockquote, { quote })), "> > a\n> > \n> > b");
    auto cell = [](const char* t) { return node(NodeKind::TableCell, { para(t) }); };
    ExportNode table = node(NodeKind::Table,
        { node(NodeKind::TableRow, { cell("a"), cell("b") }), node(NodeKind::TableRow, { cell("c"), cell("d") }) });
    // Plain text parts cells with tabs and rows with line feeds; Markdown below uses an HTML
    // table, which can hold block content such as paragraphs in its cells.
    EXPECT_EQ(plain(table), "a\tb\nc\td");
    EXPECT_EQ(md(table), "<table><tbody><tr><td><p>a</p></td><td><p>b</p></td></tr><tr><td><p>c</p></td><td><p>d</p>"
                         "</td></tr></tbody></table>");
    ExportNode centred = para("c");
    // Markdown has no syntax for alignment or spacing, so any block with a style like this is
    // expected as HTML with the style attribute in full.
    centred.style = core::Typography { "center", 1.5, 0, 12, 0 };
    EXPECT_EQ(md(centred), "<p style=\"text-align: center; line-height: 1.5; margin-top: 0pt; margin-bottom: 12pt; "
                           "text-indent: 0pt;\">c</p>");
    EXPECT_EQ(md(heading(3, "Intro")), "### Intro");
    EXPECT_EQ(plain(heading(3, "Intro")), "Intro");
    EXPECT_EQ(md(node(NodeKind::HorizontalRule)), "---");
}

TEST(TextExport, HeadingWithALineBreakStaysOneHeading)
{
    ExportNode h = heading(2, "One");
    h.children.push_back(make_node(NodeKind::HardBreak));
    h.children.push_back(text("Two"));
    // A heading marked with # ends at its line, so the text after the break would fall out of it;
    // the HTML form keeps both parts together.
    EXPECT_EQ(md(h), "<h2>One<br>Two</h2>");
    EXPECT_EQ(plain(h), "One\nTwo");
    // A document title is always a # line, and its line feed becomes a blank instead.
    EXPECT_EQ(export_markdown(one(exported("A\nB", {}))), "# A B\n\n\n\n\n");
}

TEST(TextExport, LeadingBlanksNeverMakeCode)
{
    // Four blanks would start a code block. Writing the first as &#32; leaves three, too few for
    // code, and still shows the same width.
    EXPECT_EQ(md(para("    not code")), "&#32;   not code");
    EXPECT_EQ(md(para("\tnot code")), "&#9;not code");
    EXPECT_EQ(md(node(NodeKind::BulletList, { item({ para("    x") }) })), "- &#32;   x");
    ExportNode code_in_table = node(NodeKind::Table,
        { node(NodeKind::TableRow, { node(NodeKind::TableCell, { node(NodeKind::CodeBlock, { text("a\n\n    b") }) }) }) });
    // The table is HTML, and an empty line inside it would end the HTML block, after which "    b"
    // would be read as code. So the result must contain no line feed.
    EXPECT_EQ(md(code_in_table).find('\n'), std::string::npos);
    // The note's own four blanks come after the continuation indent, so the first is written as
    // &#32; there too.
    EXPECT_EQ(export_markdown(one(exported("T", {}, { note("n", "a\n    b") }))), "# T\n\n\n\n[^n]: <span></span>a\n    &#32;   b\n");
}

TEST(TextExport, HostileNoteIdsAndTexts)
{
    // The id is escaped in the same way in the reference and in the definition, or the two would
    // no longer match and its bracket could close the label early.
    ExportDocument doc = one(exported("T", { para({ note_ref("x]<b>") }) }, { note("x]<b>", "javascript:alert(1)") }));
    std::string out = export_markdown(doc);
    EXPECT_EQ(out, "# T\n\n[^x\\]\\<b\\>]\n\n[^x\\]\\<b\\>]: <span></span>javascript\\:alert\\(1\\)\n");
}

// Whatever the text, the span goes first, so no line of a note reads as a link definition to a
// reader without notes; the text after it is written as before.
TEST(TextExport, EveryNoteIsKeptFromBeingALinkDefinition)
{
    // The cases vary the start of the text: schemes in mixed case, a path, a quoted title, leading
    // line endings and nothing at all. The span appears once, before the first line, even when
    // that line is empty.
    struct Case {
        const char* text;
        const char* expected;
    } const cases[] = {
        { "word", "[^n]: <span></span>word" },
        { "/etc/passwd", "[^n]: <span></span>\\/etc\\/passwd" },
        { "\"title\"", "[^n]: <span></span>\\\"title\\\"" },
        { "", "[^n]: <span></span>" },
        { "\njavascript:alert(1)", "[^n]: <span></span>\n    javascript\\:alert\\(1\\)" },
        { "\r\nJaVaScRiPt:x", "[^n]: <span></span>\n    JaVaScRiPt\\:x" },
        { " \tftp://host", "[^n]: <span></span>&#32;\tftp\\:\\/\\/host" },
        { "x-y.z:q", "[^n]: <span></span>x\\-y\\.z\\:q" },
        { "\nHTTPS://example.com", "[^n]: <span></span>\n    HTTPS\\:\\/\\/example\\.com" },
        { "mailto:a@b", "[^n]: <span></span>mailto\\:a\\@b" },
        { "1x:y", "[^n]: <span></span>1x\\:y" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(export_markdown(one(exported("T", {}, { note("n", c.text) }))), std::string("# T\n\n\n\n") + c.expected + "\n");
    }
}

TEST(TextExport, PlainFlattening)
{
    // Plain text drops the emphasis and writes the break as a line feed, while Markdown puts two
    // blanks before it. The note reference keeps its brackets in both, with a caret in Markdown.
    ExportNode p = para({ text("a"), make_node(NodeKind::HardBreak), note_ref("n1"), text("b", { mark(MarkKind::Em) }) });
    EXPECT_EQ(plain(p), "a\n[n1]b");
    EXPECT_EQ(md(p), "a  \n[^n1]*b*");
}

}
}
