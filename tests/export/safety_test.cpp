/*
 * Sends each line of a fixture file through the exporters as title, block content and note, and
 * inspects what comes out. The HTML is parsed again and its tree walked, so the checks see
 * elements and attributes rather than raw text. The Markdown is scanned as text, after
 * outside_code has dropped the indented code lines in which markup is only shown. Block content
 * takes two routes into the export tree, and both end up in the same ExportDocument.
 */
#include "export/parse.hpp"
#include "export/publication.hpp"
#include "export/markdown.hpp"
#include "export/text.hpp"

#include "build_helpers.hpp"

#include "core/block_html.hpp"
#include "core/sanitize.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace mirefold::exporter {
namespace {

using namespace testing;

// One vector per line; empty lines are skipped.
std::vector<std::string> vectors()
{
    std::ifstream in(std::string(MIREFOLD_FIXTURES_DIR) + "/html/xss_vectors.txt");
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty())
            out.push_back(line);
    }
    return out;
}

std::string lower(std::string text)
{
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which bytes above 127 can be where char is signed.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Compares the scheme after dropping leading blanks and lowering case, so " JavaScript:x" is
// caught as "javascript:". A value of blanks alone becomes empty and matches none of the schemes.
bool unsafe_target(std::string_view value)
{
    std::string v = lower(std::string(value));
    std::size_t first = v.find_first_not_of(" \t\n\r\f");
    v = first == std::string::npos ? "" : v.substr(first);
    for (const char* scheme : { "javascript:", "vbscript:", "data:", "file:" }) {
        if (v.starts_with(scheme))
            return true;
    }
    return false;
}

// Reads the output back with the HTML parser and looks at what a browser would build.
void expect_inert_nodes(const std::vector<core::HtmlNode>& nodes, const std::string& html)
{
    for (const core::HtmlNode& node : nodes) {
        const core::HtmlElement* e = node.element();
        // Nodes that are not elements have no name or attributes to check.
        if (!e)
            continue;
        for (const char* name : { "script", "iframe", "img", "object", "embed", "svg", "math", "form", "base", "link" })
            EXPECT_NE(e->name, name) << html;
        for (const core::HtmlAttribute& a : e->attributes) {
            EXPECT_FALSE(a.name.starts_with("on")) << a.name << " in " << html;
            if (a.name == "href" || a.name == "src" || a.name == "action") {
                EXPECT_FALSE(unsafe_target(a.value)) << a.value;
            }
        }
        if (e->name == "meta") {
            // A meta element without http-equiv passes, and one that has it must name exactly
            // Content-Security-Policy. The first lookup guards the dereference in the second.
            EXPECT_FALSE(core::find_attribute_value(*e, "http-equiv") && *core::find_attribute_value(*e, "http-equiv") != "Content-Security-Policy");
        }
        // The whole html string is passed down so that a failure deep in the tree still prints the
        // full output.
        expect_inert_nodes(e->children, html);
    }
}

void expect_inert_html(const std::string& html)
{
    expect_inert_nodes(core::parse_html_fragment(html), html);
}

// The Markdown outside code, where text is written as it is and shown as code: code lines are
// indented by four spaces or more after any quotation markers (the other lines the writer indents
// that far, under a padded list marker, are escaped as much as any others).
std::string outside_code(const std::string& md)
{
    std::string out;
    std::size_t at = 0;
    // The bound includes md.size(), so an empty last line after a final line feed is visited too;
    // the break below ends the loop.
    while (at <= md.size()) {
        std::size_t end = md.find('\n', at);
        std::string line = md.substr(at, end == std::string::npos ? std::string::npos : end - at);
        std::size_t content = 0;
        // Each "> " moves the content start by two, so "> >     x" is measured from column 4 and
        // counts as code.
        while (line.compare(content, 2, "> ") == 0)
            content += 2;
        if (line.compare(content, 4, "    ") != 0)
            out += line + "\n";
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return out;
}

void expect_inert_markdown(const std::string& all)
{
    std::string md = outside_code(all);
    for (std::size_t at = md.find('<'); at != std::string::npos; at = md.find('<', at + 1)) {
        // A bracket after a backslash is literal text in Markdown and opens no tag.
        if (at > 0 && md[at - 1] == '\\')
            continue;
        // Eight characters are enough for the longest prefix compared, which has seven.
        std::string tag = lower(md.substr(at, 8));
        EXPECT_FALSE(tag.starts_with("<script") || tag.starts_with("<img") || tag.starts_with("<iframe")) << md;
    }
    // Link targets are written as "](<target>)", so the target lies between the three opening
    // characters and the next ">)".
    for (std::size_t at = md.find("](<"); at != std::string::npos; at = md.find("](<", at + 3)) {
        std::size_t end = md.find(">)", at);
        // A missing end must stop this function, or the length computed below would make no sense.
        ASSERT_NE(end, std::string::npos);
        std::string target = md.substr(at + 3, end - at - 3);
        EXPECT_TRUE(core::safe_link_href(target)) << target;
    }
}

TEST(ExportSafety, NoActiveContentReachesAnyFormat)
{
    for (const std::string& vector : vectors()) {
        SCOPED_TRACE(vector);
        ExportDocument doc;
        doc.title = vector;
        // The parent tag matters because the same markup parses differently inside a table, a list
        // or preformatted text. Six tags and two routes give twelve documents for each vector.
        for (const char* tag : { "p", "div", "ul", "table", "pre", "blockquote" }) {
            // Once through the sanitiser as stored blocks are, once read raw.
            doc.documents.push_back(exported(vector, {}));
            doc.documents.back().body = convert_file_blocks({ core::Block { "b", tag, vector, std::nullopt } });
            doc.documents.push_back(exported(vector, {}));
            doc.documents.back().body = parse_export_document(
                { html::element(tag, {}, core::parse_html_fragment_in_context(tag, vector)) });
        }
        // Uses the vector both as note id and as note text, so it reaches the reference label as
        // well as the body.
        doc.documents.back().notes.push_back(note(vector, vector));
        // Both settings of the pages flag are run, since each yields its own HTML.
        for (bool pages : { false, true }) {
            auto html = build_publication_html(doc, pages, "a4");
            ASSERT_TRUE(html);
            expect_inert_html(*html);
        }
        expect_inert_markdown(export_markdown(doc));
    }
}

}
}
