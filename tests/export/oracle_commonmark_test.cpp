#include "export/parse.hpp"
#include "export/publication.hpp"
#include "export/text.hpp"

#include "build_helpers.hpp"
#include "process_helpers.hpp"

#include "core/html.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

namespace mirefold::exporter {
namespace {

using namespace testing;

ExportDocument markdown_fixture()
{
    ExportNode broken = heading(2, "Two");
    broken.children.push_back(make_node(NodeKind::HardBreak));
    broken.children.push_back(text("Lines"));
    ExportNode numbered = node(NodeKind::OrderedList, { item({ para("three") }), item({ para("four") }) });
    numbered.start = 3;
    ExportNode nested = node(NodeKind::BulletList,
        { item({ para("outer"), node(NodeKind::BulletList, { item({ para("inner *not* emphasis") }) }) }) });
    ExportNode linked = para({ text("see "), text("site", { link("https://example.com/a b") }), note_ref("fn1") });
    ExportDocument doc;
    doc.title = "Markdown";
    doc.documents.push_back(exported("Chapter One",
        { heading(2, "Opening #1"), para("    Four spaces lead this line."), broken, numbered, nested,
            node(NodeKind::Blockquote, { para("Quoted"), para("More") }),
            node(NodeKind::CodeBlock, { text("if (a) {\n    b();\n}") }), linked,
            para({ text("  spaced", { mark(MarkKind::Em) }), text(" words") }),
            node(NodeKind::BulletList, { item({ para("one") }) }), node(NodeKind::BulletList, { item({ para("two") }) }) },
        { note("fn1", "A note."), note("js", "javascript:alert(1)") }));
    return doc;
}

// The reader's output for the Markdown, or nothing when node or the package is missing.
std::optional<ProcessResult> run_reader(const std::string& script_name, const std::string& markdown)
{
    auto node_bin = find_program("node");
    std::string script = std::string(MIREFOLD_FIXTURES_DIR) + "/export/" + script_name;
    std::filesystem::path module = std::filesystem::path(MIREFOLD_FIXTURES_DIR) / "../../node_modules/commonmark";
    if (!node_bin || !std::filesystem::exists(module))
        return std::nullopt;
    return run_process({ *node_bin, script }, markdown);
}

TEST(OracleCommonMark, RendersTheDocumentStructure)
{
    std::string markdown = export_markdown(markdown_fixture());
    auto run = run_reader("commonmark_outline.js", markdown);
    if (!run)
        GTEST_SKIP() << "node or the commonmark package is not installed (scripts/setup installs both)";
    const ProcessResult& result = *run;
    ASSERT_EQ(result.status, 0) << markdown;
    std::string expected = R"x(heading 1 "Chapter One"
heading 2 "Opening #1"
paragraph "    Four spaces lead this line."
html_block "<h2>Two<br>Lines</h2>"
list ordered 3
  item
    paragraph "three"
  item
    paragraph "four"
list bullet
  item
    paragraph "outer"
    list bullet
      item
        paragraph "inner *not* emphasis"
block_quote
  paragraph "Quoted"
  paragraph "More"
code_block "if (a) {\n    b();\n}\n"
paragraph "see site[^fn1]"
paragraph "  spaced words"
list bullet
  item
    paragraph "one"
html_block "<!-- -->"
list bullet
  item
    paragraph "two"
paragraph "[^fn1]: A note."
paragraph "[^js]: <!-- -->javascript:alert(1)"
link "https://example.com/a%20b"
)x";
    EXPECT_EQ(result.out, expected) << markdown;
}

// Texts that would run code or read local data if a reader made a link of them: each scheme with
// each lead-in a reader or a browser might skip, in each form that links in Markdown or HTML.
std::vector<std::string> hostile_texts()
{
    const std::string schemes[] = { "javascript:alert(1)", "JaVaScRiPt:alert(1)", "vbscript:msgbox(1)",
        "data:text/html,<script>alert(1)</script>", "file:///etc/passwd", "ftp://example.com/" };
    const std::string leads[] = { "", " ", "  ", "\t", "\n", "\r\n", "\r", " \n ", "\n\t", "\n\n", "\r\r", "\x0b", "\x0c",
        "\x01", "\u00a0", "\ufeff" };
    std::vector<std::string> out;
    for (const std::string& scheme : schemes) {
        std::string entity_first = "&#" + std::to_string(static_cast<int>(scheme[0])) + ";" + scheme.substr(1);
        std::string entity_colon = scheme;
        entity_colon.replace(scheme.find(':'), 1, "&colon;");
        const std::string forms[] = { scheme, "<" + scheme + ">", "[x](" + scheme + ")", "![x](" + scheme + ")",
            "[x]: " + scheme, "<a href=\"" + scheme + "\">x</a>", entity_first, entity_colon };
        for (const std::string& lead : leads) {
            for (const std::string& form : forms)
                out.push_back(lead + form);
        }
    }
    return out;
}

// Every block kind that carries text, each holding the text, with code inside containers and two
// code spans side by side; and blocks read from block HTML with links whose target and title are
// the text.
std::vector<ExportNode> hostile_blocks(const std::string& hostile, std::size_t index)
{
    ExportNode styled = para(hostile);
    styled.style = core::Typography { "center", 1.5, 0, 0, 0 };
    ExportNode table = node(NodeKind::Table,
        { node(NodeKind::TableRow, { node(NodeKind::TableCell, { para(hostile) }) }) });
    ExportNode code = node(NodeKind::CodeBlock, { text(hostile) });
    std::vector<ExportNode> blocks { heading(2, hostile), para(hostile),
        para({ text(hostile), note_ref("n" + std::to_string(index)), note_ref(hostile) }),
        para({ text(hostile, { link("https://example.com/") }) }), para({ text(hostile, { mark(MarkKind::Code) }) }),
        para({ text("x", { mark(MarkKind::Code) }), text("` " + hostile, { mark(MarkKind::Em), mark(MarkKind::Code) }) }),
        code, node(NodeKind::BulletList, { item({ para(hostile), code }) }), node(NodeKind::Blockquote, { para(hostile), code }),
        table, styled };
    std::string escaped = escape_for_html(hostile);
    std::string anchor = "<a href=\"" + escaped + "\" title=\"" + escaped + "\">" + escaped + "</a>";
    std::string spans = "<code>x</code><code><em>` " + escaped + "</em></code>";
    std::optional<core::Typography> centred = styled.style;
    for (const core::Block& block : { core::Block { "b", "p", anchor, std::nullopt }, core::Block { "c", "p", anchor, centred },
             core::Block { "d", "p", spans, std::nullopt } }) {
        for (ExportNode& read : convert_file_blocks({ block }).children)
            blocks.push_back(std::move(read));
    }
    return blocks;
}

void collect_link_targets(const core::HtmlNodes& nodes, std::vector<std::string>& out)
{
    for (const core::HtmlNode& n : nodes) {
        const core::HtmlElement* e = n.element();
        if (!e)
            continue;
        for (const core::HtmlAttribute& a : e->attributes) {
            if (a.name == "href" || a.name == "src" || a.name == "action" || a.name == "formaction")
                out.push_back(a.value);
        }
        collect_link_targets(e->children, out);
    }
}

// The scheme a browser reads from a target: it drops every tab and line break and the blanks and
// control characters in front before it looks for the colon.
std::optional<std::string> browser_scheme(std::string_view target)
{
    std::string cleaned;
    for (char c : target) {
        if (c != '\t' && c != '\n' && c != '\r')
            cleaned += c;
    }
    std::size_t first = 0;
    while (first < cleaned.size() && static_cast<unsigned char>(cleaned[first]) <= 0x20)
        ++first;
    std::string scheme;
    for (std::size_t i = first; i < cleaned.size(); ++i) {
        char c = cleaned[i];
        if (c == ':')
            return scheme.empty() ? std::nullopt : std::optional(scheme);
        bool letter = std::isalpha(static_cast<unsigned char>(c)) != 0;
        if (!(letter || (!scheme.empty() && (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'))))
            return std::nullopt;
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return std::nullopt;
}

TEST(OracleCommonMark, NoTextBecomesALinkWithAnotherScheme)
{
    ExportDocument doc;
    doc.title = "Links";
    std::vector<std::string> texts = hostile_texts();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        doc.documents.push_back(exported(texts[i], hostile_blocks(texts[i], i),
            { note("n" + std::to_string(i), texts[i]), note(texts[i], texts[i]) }));
    }
    // Targets that may link, so the check below is seen to find links at all.
    doc.documents.push_back(exported("Safe", { para({ note_ref("safe") }) }, { note("safe", "\nhttps://example.com/note") }));
    std::string markdown = export_markdown(doc);
    auto run = run_reader("commonmark_html.js", markdown);
    if (!run)
        GTEST_SKIP() << "node or the commonmark package is not installed (scripts/setup installs both)";
    ASSERT_EQ(run->status, 0);
    std::vector<std::string> targets;
    collect_link_targets(core::parse_html_fragment(run->out), targets);
    EXPECT_NE(std::ranges::count(targets, "https://example.com/"), 0);
    EXPECT_NE(std::ranges::count(targets, "https://example.com/note"), 0);
    for (const std::string& target : targets) {
        auto scheme = browser_scheme(target);
        EXPECT_TRUE(!scheme || *scheme == "http" || *scheme == "https" || *scheme == "mailto") << target;
    }
}

}
}
