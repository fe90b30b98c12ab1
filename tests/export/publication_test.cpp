/*
 * Compares the HTML built for a publication with expected text, in the flowing layout and in the
 * layout of virtual pages. Two tests pin the complete output, put together from HEAD_START, the
 * title and base_style, so a change to the shared styles shows up in both. The others search for
 * the fragments that matter to them: running headers and footers, note numbers, escaping and page
 * placement.
 */
#include "export/publication.hpp"

#include "build_helpers.hpp"

#include <gtest/gtest.h>

namespace mirefold::exporter {
namespace {

using namespace testing;

// Stops inside the open title element; each expected page goes on with its own escaped title and
// the closing tag.
const std::string HEAD_START = "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><meta http-equiv=\"Content-"
                               "Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; base-uri "
                               "'none'; form-action 'none'\"><title>";

// The style element is left open because rules that depend on the layout follow. The width is
// 44rem for flowing text and the page width, such as 816px, for virtual pages.
std::string base_style(const std::string& width)
{
    return "<style>body{max-width:" + width
        + ";margin:3rem auto;padding:0 1.5rem;font:12pt/1.6 Georgia,serif;color:#111}pre{white-space:pre-wrap;"
          "overflow-wrap:anywhere}table{border-collapse:collapse;width:100%;table-layout:fixed}td,th{border:1px "
          "solid #888;padding:6px;vertical-align:top}blockquote{border-left:3px solid #aaa;padding-left:1rem}"
          "section+section{break-before:page}a{overflow-wrap:anywhere}@media print{body{margin:0;max-width:none}"
          "h1,h2,h3{break-after:avoid}}@page{margin:22mm}";
}

// The author is fixed; the tests vary just the running texts and whether the first page shows
// them.
core::PublicationLayout layout_with(std::string header, std::string footer, bool suppress_first)
{
    core::PublicationLayout l;
    l.author = "Ann";
    l.header = std::move(header);
    l.footer = std::move(footer);
    l.suppress_first = suppress_first;
    return l;
}

TEST(PublicationHtml, FlowingPageIsPinned)
{
    ExportDocument doc;
    doc.title = "Tom & \"Jerry\"";
    ExportedDocument d = exported("One <1>", { para({ text("x"), note_ref("fn1") }) }, { note("fn1", "a & b") });
    d.section = "Part";
    d.layout = layout_with("{project}", "Page {page}", true);
    doc.documents.push_back(d);
    doc.documents.push_back(exported("Two", {}));
    auto html = build_publication_html(doc, false, "a4");
    ASSERT_TRUE(html) << html.error();
    // The same title is escaped in two ways: as HTML in the title element, and as a CSS string in
    // the page rule, where the quotes get backslashes and the ampersand stays as it is. The {page}
    // field splits the footer into strings around counter(page), which leaves an empty string at
    // the end. Suppressing the first page adds a :first rule with no content. The second document
    // has no layout and so gets no page rule.
    std::string expected = HEAD_START + "Tom &amp; &quot;Jerry&quot;</title>" + base_style("44rem")
        + "@page section0{@top-center{content:\"Tom & \\\"Jerry\\\"\"}@bottom-center{content:\"Page \" counter(page) "
          "\"\"}} .publication-0{page:section0}\n@page section0:first{@top-center{content:none}@bottom-center{"
          "content:none}}</style></head><body><section class=\"publication-0\"><h1>One &lt;1&gt;</h1><p>x<sup "
          "data-note-id=\"fn1\" title=\"Publication note\"><a href=\"#note-fn1\">1</a></sup></p><aside aria-label="
          "\"Publication notes\"><h2>Notes</h2><ol><li id=\"note-fn1\">a &amp; b</li></ol></aside></section>\n"
          "<section class=\"publication-1\"><h1>Two</h1></section></body></html>";
    EXPECT_EQ(*html, expected);
}

TEST(PublicationHtml, UnknownPresetFailsInEveryLayout)
{
    ExportDocument empty;
    // The preset name is checked in the flowing layout too, although its expected page contains no
    // preset size. "A4" fails because names are matched by exact case.
    for (bool pages : { false, true }) {
        auto html = build_publication_html(empty, pages, "A4");
        ASSERT_FALSE(html);
        EXPECT_EQ(html.error(), "Unknown page preset");
    }
    auto html = build_publication_html(empty, true, "letter");
    ASSERT_TRUE(html);
    // A known preset with no documents is not an error; the result is a page with an empty body.
    EXPECT_NE(html->find("<body></body>"), std::string::npos);
}

TEST(PublicationHtml, VirtualPagesArePinned)
{
    ExportDocument doc;
    doc.title = "P";
    // The document has no layout of its own, so the publication's layout applies to it.
    doc.publication = layout_with("{section} \u2014 {author}", "<{page}>", true);
    ExportedDocument d = exported("T", { para("hello") });
    d.section = "S";
    doc.documents.push_back(d);
    auto html = build_publication_html(doc, true, "letter");
    ASSERT_TRUE(html) << html.error();
    std::string style = ".virtual-page{box-sizing:border-box;width:816px;min-height:1056px;padding:83px;position:"
                        "relative;break-before:page;border:1px solid #ddd;margin:20px auto}.virtual-page header{"
                        "position:absolute;top:30px;left:83px}.virtual-page footer{position:absolute;bottom:30px;"
                        "left:83px}.virtual-page p{margin:0 0 12pt}.page-document-title{position:absolute;top:50px;"
                        "left:83px;font-size:16px;line-height:1.2;margin:0}.virtual-page[data-overflow]{min-height:"
                        "1056px}@media print{body{padding:0}.virtual-page{margin:0;border:0}section>h1{break-after:"
                        "page}}@page{size:letter;margin:0}";
    // Page 1 is suppressed, so the header and footer elements are present but empty, and neither
    // running text appears. The chapter title stands inside the first virtual page, not before it.
    std::string expected = HEAD_START + "P</title>" + base_style("816px") + style
        + "</style></head><body><section class=\"publication-0\"><article class=\"virtual-page\" data-page=\"1\">"
          "<header></header><h1 class=\"page-document-title\">T</h1><p>hello</p><footer></footer></article>"
          "</section></body></html>";
    EXPECT_EQ(*html, expected);
}

TEST(PublicationHtml, RunningTextOnLaterVirtualPages)
{
    ExportDocument doc;
    doc.title = "P";
    // 40000 characters are about 534 lines, far more than one page holds, so there is a second
    // page on which the running texts must appear.
    ExportedDocument d = exported("T", { para(std::string(40000, 'w')) });
    d.layout = layout_with("H", "<{page}>", true);
    doc.documents.push_back(d);
    auto html = build_publication_html(doc, true, "a4");
    ASSERT_TRUE(html);
    EXPECT_NE(html->find("data-page=\"1\"><header></header>"), std::string::npos);
    EXPECT_NE(html->find("data-page=\"2\"><header>H</header>"), std::string::npos);
    EXPECT_NE(html->find("<footer>&lt;2&gt;</footer>"), std::string::npos);
    // 1122 stays just below the 1122.52 pixels of a printed A4 sheet; 1123 would not fit on it.
    EXPECT_NE(html->find("min-height:1122px"), std::string::npos);
}

TEST(PublicationHtml, NotesNumberedPerDocument)
{
    std::vector<core::HtmlNode> nodes { html::element("p", {},
        { html::element("sup", { { "data-note-id", "b" } }, { html::text("\u2020") }),
            html::element("sup", { { "data-note-id", "zz" } }), html::element("sup", { { "data-note-id", "b" } }) }) };
    // The nodes are changed in place. The number is the note's place in the list, not the order of
    // references: "b" is second, so both of its references get 2. An id that is not in the list
    // gets 0, and the dagger already in the first reference is replaced.
    number_note_references(nodes, { note("a", ""), note("b", "") });
    EXPECT_EQ(html::serialize(nodes), "<p><sup data-note-id=\"b\"><a href=\"#note-b\">2</a></sup><sup data-note-id=\"zz\">"
                                      "<a href=\"#note-zz\">0</a></sup><sup data-note-id=\"b\"><a href=\"#note-b\">2</a>"
                                      "</sup></p>");
}

// Attribute values are quoted and escaped by the serializer; what matters is the markup around them.
std::string without_attribute_values(const std::string& html)
{
    // For example, <a href="#x">t becomes <a href=>t. A quote opens a value only directly after an
    // equals sign, so CSS strings, which follow a colon, stay in the result and are searched as
    // well. This relies on the serializer escaping quotes inside values, since a raw one would end
    // the value too early.
    std::string out;
    bool quoted = false;
    for (std::size_t i = 0; i < html.size(); ++i) {
        if (!quoted && html[i] == '"' && i > 0 && html[i - 1] == '=') {
            quoted = true;
        } else if (quoted && html[i] == '"') {
            quoted = false;
        } else if (!quoted) {
            out += html[i];
        }
    }
    return out;
}

TEST(PublicationHtml, StoredValuesAreEscapedWhereTheyGo)
{
    // Each stored text tries to close the place it is written to: the title element, the heading,
    // a note's id, the note's list item and the style sheet.
    ExportDocument doc;
    doc.title = "</title><script>alert(1)</script>";
    ExportedDocument d = exported("<img src=x onerror=alert(1)>", { para({ note_ref("\"><script>") }) },
        { note("\"><script>x</script>", "</li><script>") });
    d.layout = layout_with("</style><script>", "\n", false);
    doc.documents.push_back(d);
    for (bool pages : { false, true }) {
        auto html = build_publication_html(doc, pages, "a4");
        ASSERT_TRUE(html);
        std::string markup = without_attribute_values(*html);
        EXPECT_EQ(markup.find("<script"), std::string::npos) << markup;
        EXPECT_EQ(markup.find("<img"), std::string::npos);
        // The first closing style tag must be the real one before the end of the head. If the
        // header text reached the style sheet unescaped, an earlier match would be found.
        EXPECT_EQ(html->find("</style><"), html->find("</style></head>"));
    }
    auto flowing = build_publication_html(doc, false, "a4");
    // In CSS, \3c and \3e stand for the angle brackets and \a for a line feed. The space after
    // each code ends the escape, so that following letters are not read as more hex digits.
    EXPECT_NE(flowing->find("content:\"\\3c /style\\3e \\3c script\\3e \""), std::string::npos);
    EXPECT_NE(flowing->find("content:\"\\a \""), std::string::npos);
    EXPECT_NE(flowing->find("<li id=\"note-&quot;&gt;&lt;script&gt;x&lt;/script&gt;\">"), std::string::npos);
}

TEST(PublicationHtml, VirtualNotesGetAPageOfTheirOwn)
{
    ExportDocument doc;
    doc.title = "P";
    ExportedDocument d = exported("T", { para({ text("x"), note_ref("n1") }) }, { note("n1", "a \"b\" <c>") });
    // Nothing is suppressed here, so page 1 shows its number, while the empty header text still
    // leaves an empty header element.
    d.layout = layout_with("", "{page}", false);
    doc.documents.push_back(d);
    auto html = build_publication_html(doc, true, "a4");
    ASSERT_TRUE(html);
    // The notes follow on a new page that continues the numbering and carries its own header and
    // footer. The reference on page 1 links to the note's id there. Quotes in the note's text stay
    // as they are, because only angle brackets and ampersands need escaping outside attributes.
    EXPECT_NE(html->find("<a href=\"#note-n1\">1</a></sup></p><footer>1</footer></article><article "
                         "class=\"virtual-page\" data-page=\"2\"><header></header><aside aria-label=\"Publication "
                         "notes\"><h2>Notes</h2><ol><li id=\"note-n1\">a \"b\" &lt;c&gt;</li></ol></aside><footer>2"
                         "</footer></article></section>"),
        std::string::npos)
        << *html;
}

}
}
