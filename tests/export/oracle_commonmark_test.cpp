#include "export/parse.hpp"
#include "export/publication.hpp"
#include "export/markdown.hpp"
#include "export/text.hpp"

#include "build_helpers.hpp"
#include "process_helpers.hpp"

#include "core/html.hpp"
#include "core/text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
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
paragraph "[^fn1]: <span></span>A note."
paragraph "[^js]: <span></span>javascript:alert(1)"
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
    // After an empty line a reader without fenced code read the rest of a fenced code block as
    // Markdown: raw HTML that runs script, and a note marker with a definition to link it to.
    for (const char* text : { "a\n\n<script>alert(1)</script>", "a\n\n<img src=x onerror=alert(1)>",
             "x[^1]\n\n[^1]: javascript:alert(1)", "a\r\n\r\n<svg onload=alert(1)>", "a\n\n[x]: javascript:alert(1)\n[x]" })
        out.push_back(text);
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

// What pandoc makes of the Markdown read as the given format, or nothing when it is missing. Tabs
// are expanded as a reader does by default unless `tabs` says to keep them.
enum class Tabs : bool { Expanded, Kept };

std::optional<ProcessResult> run_pandoc(const std::string& format, const std::string& to, const std::string& markdown,
    Tabs tabs = Tabs::Expanded)
{
    auto pandoc = find_program("pandoc");
    if (!pandoc)
        return std::nullopt;
    std::vector<std::string> command { *pandoc, "-f", format, "-t", to };
    if (tabs == Tabs::Kept)
        command.push_back("--preserve-tabs");
    return run_process(command, markdown);
}

// Elements a reader makes of what the export writes: Markdown's own, the inline HTML and HTML
// fallbacks the writer uses, and a reader's notes. Anything else came from text read as markup.
bool is_allowed_element(std::string_view name)
{
    static constexpr std::string_view ALLOWED[] = { "p", "h1", "h2", "h3", "h4", "h5", "h6", "em", "strong", "code",
        "pre", "a", "ul", "ol", "li", "blockquote", "hr", "br", "u", "s", "sub", "sup", "span", "table", "thead",
        "tbody", "tr", "td", "th", "section", "aside", "div" };
    return std::ranges::find(ALLOWED, name) != std::end(ALLOWED);
}

void collect_other_elements(const core::HtmlNodes& nodes, std::vector<std::string>& out)
{
    for (const core::HtmlNode& n : nodes) {
        if (const core::HtmlElement* e = n.element()) {
            if (!e->html_namespace || !is_allowed_element(e->name))
                out.push_back(e->name);
            collect_other_elements(e->children, out);
        }
    }
}

// Fails for every link with a scheme other than http, https or mailto and every element outside
// the allowed ones in the reader's HTML; the targets are given back.
std::vector<std::string> check_reader_html(const std::string& html)
{
    core::HtmlNodes nodes = core::parse_html_fragment(html);
    std::vector<std::string> targets;
    collect_link_targets(nodes, targets);
    for (const std::string& target : targets) {
        auto scheme = browser_scheme(target);
        EXPECT_TRUE(!scheme || *scheme == "http" || *scheme == "https" || *scheme == "mailto") << target;
    }
    std::vector<std::string> others;
    collect_other_elements(nodes, others);
    for (const std::string& name : others)
        ADD_FAILURE() << "a " << name << " element";
    return targets;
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
    // A target that may link, so the check below is seen to find links at all; a note is never a
    // link definition, not even to such a target.
    doc.documents.push_back(exported("Safe", { para({ note_ref("safe") }) }, { note("safe", "\nhttps://example.com/note") }));
    std::string markdown = export_markdown(doc);
    auto run = run_reader("commonmark_html.js", markdown);
    if (!run)
        GTEST_SKIP() << "node or the commonmark package is not installed (scripts/setup installs both)";
    ASSERT_EQ(run->status, 0);
    std::vector<std::string> targets = check_reader_html(run->out);
    EXPECT_NE(std::ranges::count(targets, "https://example.com/"), 0);
    EXPECT_EQ(std::ranges::count(targets, "https://example.com/note"), 0);
    // A reader of original Markdown, without fenced code, beside the CommonMark one.
    for (const char* format : { "markdown_strict", "commonmark" }) {
        SCOPED_TRACE(format);
        auto read = run_pandoc(format, "html", markdown);
        if (!read)
            GTEST_SKIP() << "pandoc is not installed (scripts/setup installs it)";
        ASSERT_EQ(read->status, 0);
        targets = check_reader_html(read->out);
        EXPECT_NE(std::ranges::count(targets, "https://example.com/"), 0);
    }
}

// Note texts that a reader without notes would take for a link target, with the marker in the body
// as its link: a word, a path, a host, a scheme hidden by a reference or a line break, a target in
// angle brackets, a title alone, markup that a reader with notes must not write out raw; then each
// hostile text of the other check.
std::vector<std::string> hostile_note_texts()
{
    std::vector<std::string> out { "word", "/etc/passwd", "//127.0.0.1:9/x", "&#106;avascript:alert(1)",
        "java&Tab;script:alert(1)", "java\rscript:alert(1)", "java\r\nscript:alert(1)", "<javascript:alert(1)>",
        "\"title\"", "'title'", "(title)", "x \"title\"", "/x\n\"title\"", "https://example.com/", "", " ", "\n/etc/passwd",
        "\r/etc/passwd", "<>", "\\", "[x]", "/x)", "javascript: <iframe src x>", "javascript: <img src x>" };
    for (const std::string& text : hostile_texts())
        out.push_back(text);
    return out;
}

// One document per note text, each with the note's marker in its body.
ExportDocument hostile_notes_document()
{
    ExportDocument doc;
    doc.title = "Notes";
    std::vector<std::string> texts = hostile_note_texts();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::string id = "n" + std::to_string(i);
        doc.documents.push_back(exported("Note " + std::to_string(i), { para({ text("see"), note_ref(id) }) }, { note(id, texts[i]) }));
    }
    return doc;
}

// What a reader made of the Markdown: the targets it links to and the active elements it wrote.
struct ReaderHtml {
    std::vector<std::string> targets;
    std::vector<std::string> active;
};

void collect_active_elements(const core::HtmlNodes& nodes, std::vector<std::string>& out)
{
    for (const core::HtmlNode& n : nodes) {
        if (const core::HtmlElement* e = n.element()) {
            if (e->name == "script" || e->name == "img" || e->name == "iframe" || e->name == "svg" || e->name == "object")
                out.push_back(e->name);
            collect_active_elements(e->children, out);
        }
    }
}

ReaderHtml read_reader_html(const std::string& html)
{
    ReaderHtml read;
    core::HtmlNodes nodes = core::parse_html_fragment(html);
    collect_link_targets(nodes, read.targets);
    collect_active_elements(nodes, read.active);
    return read;
}

TEST(OracleCommonMark, NoNoteTextBecomesALink)
{
    std::string markdown = export_markdown(hostile_notes_document());
    auto run = run_reader("commonmark_html.js", markdown);
    if (!run)
        GTEST_SKIP() << "node or the commonmark package is not installed (scripts/setup installs both)";
    ASSERT_EQ(run->status, 0);
    ReaderHtml read = read_reader_html(run->out);
    for (const std::string& target : read.targets)
        ADD_FAILURE() << "a link to " << target;
    for (const std::string& name : read.active)
        ADD_FAILURE() << "a " << name << " element";
}

// Without notes the line must not be a link definition; with notes the reader's own links between
// marker and note (to "#...") are the only ones, and a note's text is never written out as raw HTML.
TEST(OraclePandoc, NoNoteTextBecomesALink)
{
    std::string markdown = export_markdown(hostile_notes_document());
    for (const char* format : { "commonmark", "markdown_strict", "markdown", "commonmark_x", "gfm" }) {
        SCOPED_TRACE(format);
        auto run = run_pandoc(format, "html", markdown);
        if (!run)
            GTEST_SKIP() << "pandoc is not installed (scripts/setup installs it)";
        ASSERT_EQ(run->status, 0);
        ReaderHtml read = read_reader_html(run->out);
        for (const std::string& target : read.targets)
            EXPECT_TRUE(target.starts_with('#')) << target;
        for (const std::string& name : read.active)
            ADD_FAILURE() << "a " << name << " element";
    }
}

// The span in front of each note is nothing to a reader with notes: each shows the same notes as
// it does for the Markdown without it.
TEST(OraclePandoc, ReadersWithNotesShowEachNoteAsBefore)
{
    ExportDocument doc;
    doc.title = "Notes";
    doc.documents.push_back(exported("Chapter", { para({ text("One"), note_ref("fn1"), text(" two"), note_ref("fn2"),
                                                     text(" three"), note_ref("fn3") }) },
        { note("fn1", "A note."), note("fn2", "Tom & Jerry *said*\nso on two lines."), note("fn3", "  Indented, an end note.", "endnote") }));
    std::string markdown = export_markdown(doc);
    std::string without_span;
    for (std::size_t at = 0;;) {
        std::size_t found = markdown.find("<span></span>", at);
        without_span += markdown.substr(at, found == std::string::npos ? std::string::npos : found - at);
        if (found == std::string::npos)
            break;
        at = found + 13;
    }
    ASSERT_NE(without_span, markdown);
    for (const char* format : { "markdown", "commonmark_x", "gfm" }) {
        SCOPED_TRACE(format);
        auto shown = run_pandoc(format, "plain", markdown);
        if (!shown)
            GTEST_SKIP() << "pandoc is not installed (scripts/setup installs it)";
        auto before = run_pandoc(format, "plain", without_span);
        ASSERT_EQ(shown->status, 0);
        ASSERT_TRUE(before && before->status == 0);
        EXPECT_EQ(shown->out, before->out);
        for (const char* noted : { "[1] A note.", "[2] Tom & Jerry *said* so on two lines.", "[3]   Indented, an end note." })
            EXPECT_TRUE(contains(shown->out, noted)) << shown->out;
    }
}

void collect_code_texts(const core::HtmlNodes& nodes, std::vector<std::string>& out)
{
    for (const core::HtmlNode& n : nodes) {
        if (const core::HtmlElement* e = n.element()) {
            if (e->name == "pre")
                out.push_back(core::nodes_plain_text(e->children));
            else
                collect_code_texts(e->children, out);
        }
    }
}

// Code as readers agree to show it: lines end in line feeds; blank lines at either end, which an
// indented block cannot begin or end with, are not shown; and a line of blanks alone may be shown
// empty (some readers drop such blanks, inside code too).
std::string shown_code(std::string_view code)
{
    std::string text;
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (code[i] == '\r') {
            text += '\n';
            if (i + 1 < code.size() && code[i + 1] == '\n')
                ++i;
        } else {
            text += code[i];
        }
    }
    std::vector<std::string> lines = split_lines(text);
    for (std::string& line : lines) {
        if (line.find_first_not_of(" \t") == std::string::npos)
            line.clear();
    }
    while (!lines.empty() && lines.front().empty())
        lines.erase(lines.begin());
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return join(lines, "\n");
}

// Fails for what a browser would run or load from a reader's HTML: a script element, an
// event-handler attribute, a link with a scheme other than http, https or mailto. A reader of
// original Markdown keeps the export's escaped tags in prose as elements with a backslash in their
// names, which are inert; only these are looked for in its output.
void check_nothing_active(const core::HtmlNodes& nodes)
{
    for (const core::HtmlNode& n : nodes) {
        const core::HtmlElement* e = n.element();
        if (!e)
            continue;
        if (e->name == "script")
            ADD_FAILURE() << "a script element";
        for (const core::HtmlAttribute& a : e->attributes) {
            bool handler = a.name.size() > 2 && a.name.starts_with("on")
                && std::ranges::all_of(a.name, [](char c) { return c >= 'a' && c <= 'z'; });
            if (handler)
                ADD_FAILURE() << "a " << a.name << " attribute on " << e->name;
        }
        check_nothing_active(e->children);
    }
    std::vector<std::string> targets;
    collect_link_targets(nodes, targets);
    for (const std::string& target : targets) {
        auto scheme = browser_scheme(target);
        EXPECT_TRUE(!scheme || *scheme == "http" || *scheme == "https" || *scheme == "mailto") << target;
    }
}

// Code as the original Markdown reader shows it: it expands tabs, takes blanks off the start of
// code lines in a quotation and turns every run of empty lines in a list item into two, so only
// the lines' text after their leading blanks and the places of empty lines are compared.
std::string without_leading_blanks(std::string_view code)
{
    std::vector<std::string> lines;
    for (std::string& line : split_lines(code)) {
        std::size_t first = line.find_first_not_of(" \t");
        std::string text = first == std::string::npos ? std::string() : line.substr(first);
        if (!(text.empty() && !lines.empty() && lines.back().empty()))
            lines.push_back(std::move(text));
    }
    return join(lines, "\n");
}

// The code a reader should show for every code block of the tree, in order; blocks that show as
// nothing may be left out by a reader and are left out here.
void collect_expected_code(const ExportNode& block, std::vector<std::string>& out)
{
    if (block.kind == NodeKind::CodeBlock) {
        if (std::string shown = shown_code(flatten_node_text(block)); !shown.empty())
            out.push_back(std::move(shown));
        return;
    }
    for (const ExportNode& child : block.children)
        collect_expected_code(child, out);
}

// A reader of the Markdown export: pandoc's dialects of original Markdown and CommonMark, and the
// original Markdown reader itself, which changes blanks in code and keeps escaped prose tags as
// elements.
struct MarkdownReader {
    const char* name;
    std::vector<std::string> command;
    bool changes_blanks = false;
};

std::optional<std::vector<MarkdownReader>> markdown_readers()
{
    auto pandoc = find_program("pandoc");
    auto original = find_program("markdown");
    if (!pandoc || !original)
        return std::nullopt;
    return std::vector<MarkdownReader> {
        { "markdown_strict", { *pandoc, "-f", "markdown_strict", "-t", "html", "--preserve-tabs" } },
        { "commonmark", { *pandoc, "-f", "commonmark", "-t", "html", "--preserve-tabs" } },
        { "Markdown.pl", { *original }, true },
    };
}

using Blocks = std::vector<ExportNode>;

ExportNode bullets(Blocks items)
{
    return node(NodeKind::BulletList, std::move(items));
}

ExportNode quote(Blocks blocks)
{
    return node(NodeKind::Blockquote, std::move(blocks));
}

// Every code block, wherever it stands, is read back as exactly its code, and nothing of it as
// Markdown, by readers of original Markdown and by a CommonMark one: at the top level, in
// quotations and list items nested in each other either way, after lists whose last item is
// empty, and with empty lines first and last.
TEST(OracleMarkdown, CodeBlocksAreReadAsCodeOnly)
{
    const std::string codes[] = { "a\n\n<script>alert(1)</script>", "a\n\n<img src=x onerror=alert(1)>",
        "x[^1]\n\n[^1]: javascript:alert(1)", "a\r\n\r\n<svg onload=alert(1)>\rb", "```\n\n<b>x</b>\n```",
        "\tindented\n  \n    deeper\n\n- item\n# heading\n> quote\n1. one", "  \n\na\n\n  \n", "<div>\n\n*x*\n\n</div>",
        "    [x](javascript:alert(1))\n\n[x]: javascript:alert(1)", "<!--\n\n--><a href=javascript:alert(1)>x</a>",
        "\n<script>alert(1)</script>", "<img src=x onerror=alert(1)>\n", "\n\n<script>alert(1)</script>\n\n",
        "\r\n<svg onload=alert(1)>", "- \n<script>alert(1)</script>", "> \n<script>alert(1)</script>", "", "\n" };
    struct Placement {
        const char* name;
        std::function<Blocks(const ExportNode&)> blocks;
    } const placements[] = {
        { "alone", [](const ExportNode& code) { return Blocks { code }; } },
        { "after a paragraph", [](const ExportNode& code) { return Blocks { para("before"), code }; } },
        { "after a list", [](const ExportNode& code) { return Blocks { bullets({ item({ para("item") }) }), code }; } },
        { "after a list whose last item is empty", [](const ExportNode& code) {
             return Blocks { bullets({ item({ para("item") }), item({}) }), code }; } },
        { "after a list of one empty item", [](const ExportNode& code) { return Blocks { bullets({ item({}) }), code }; } },
        { "first in an item", [](const ExportNode& code) { return Blocks { bullets({ item({ code, para("after") }) }) }; } },
        { "alone in an item after an empty one", [](const ExportNode& code) {
             return Blocks { bullets({ item({}), item({ code }) }) }; } },
        { "after an empty paragraph in an item", [](const ExportNode& code) {
             return Blocks { bullets({ item({ para(""), code }) }) }; } },
        { "after a paragraph in a wide item", [](const ExportNode& code) {
             ExportNode list = node(NodeKind::OrderedList, { item({ para("item"), code }) });
             list.start = 10;
             return Blocks { list }; } },
        { "in a nested list", [](const ExportNode& code) {
             return Blocks { bullets({ item({ para("outer"), node(NodeKind::OrderedList, { item({ para("inner"), code }) }) }) }) }; } },
        { "after a nested list whose last item is empty", [](const ExportNode& code) {
             return Blocks { bullets({ item({ para("outer"), bullets({ item({ para("inner") }), item({}) }), code }) }) }; } },
        { "in a quotation", [](const ExportNode& code) { return Blocks { quote({ para("quoted"), code }) }; } },
        { "first in a quotation", [](const ExportNode& code) { return Blocks { quote({ code, para("after") }) }; } },
        { "alone in a quotation", [](const ExportNode& code) { return Blocks { quote({ code }) }; } },
        { "in a quotation in a quotation", [](const ExportNode& code) { return Blocks { quote({ quote({ code }) }) }; } },
        { "after a quotation", [](const ExportNode& code) { return Blocks { quote({ para("quoted") }), code }; } },
        { "after a list in a quotation", [](const ExportNode& code) {
             return Blocks { quote({ bullets({ item({ para("item") }) }), code }) }; } },
        { "after a list whose last item is empty in a quotation", [](const ExportNode& code) {
             return Blocks { quote({ bullets({ item({ para("item") }), item({}) }), code }) }; } },
        { "after a list of one empty item in a quotation", [](const ExportNode& code) {
             return Blocks { quote({ bullets({ item({}) }), code }) }; } },
        { "in an item in a quotation", [](const ExportNode& code) {
             return Blocks { quote({ bullets({ item({ para("item"), code }) }) }) }; } },
        { "first in an item in a quotation", [](const ExportNode& code) {
             return Blocks { quote({ node(NodeKind::OrderedList, { item({ code }) }) }) }; } },
        { "in a quotation in an item", [](const ExportNode& code) {
             return Blocks { bullets({ item({ para("item"), quote({ para("quoted"), code }) }) }) }; } },
        { "alone in a quotation in an item", [](const ExportNode& code) {
             return Blocks { bullets({ item({ quote({ code }) }) }) }; } },
        { "after an empty last item in a quotation in an item", [](const ExportNode& code) {
             return Blocks { bullets({ item({ quote({ bullets({ item({ para("inner") }), item({}) }), code }) }) }) }; } },
        { "after other code", [](const ExportNode& code) { return Blocks { node(NodeKind::CodeBlock, { text("z") }), code }; } },
        { "after other code in a quotation", [](const ExportNode& code) {
             return Blocks { quote({ node(NodeKind::CodeBlock, { text("z") }), code }) }; } },
    };
    auto readers = markdown_readers();
    if (!readers)
        GTEST_SKIP() << "pandoc or the original Markdown reader is not installed (scripts/setup installs both)";
    for (const Placement& placement : placements) {
        SCOPED_TRACE(placement.name);
        // One document for each code, all read at once; what goes wrong in one shows in the codes
        // read back for all.
        ExportDocument doc;
        std::vector<std::string> expected;
        for (const std::string& code : codes) {
            Blocks blocks = placement.blocks(node(NodeKind::CodeBlock, { text(code) }));
            for (const ExportNode& block : blocks)
                collect_expected_code(block, expected);
            doc.documents.push_back(exported("Code", std::move(blocks)));
        }
        std::string markdown = export_markdown(doc);
        for (const MarkdownReader& reader : *readers) {
            SCOPED_TRACE(reader.name);
            ProcessResult read = run_process(reader.command, markdown);
            ASSERT_EQ(read.status, 0);
            core::HtmlNodes html = core::parse_html_fragment(read.out);
            check_nothing_active(html);
            if (!reader.changes_blanks)
                check_reader_html(read.out);
            std::vector<std::string> shown;
            collect_code_texts(html, shown);
            for (std::string& text : shown)
                text = shown_code(text);
            std::erase(shown, std::string());
            bool same = shown.size() == expected.size();
            for (std::size_t i = 0; same && i < shown.size(); ++i)
                same = reader.changes_blanks ? without_leading_blanks(shown[i]) == without_leading_blanks(expected[i])
                                           : shown[i] == expected[i];
            EXPECT_TRUE(same) << "read:\n" << join(shown, "\n--\n") << "\nexpected:\n" << join(expected, "\n--\n")
                              << "\nfrom:\n" << markdown;
        }
    }
}
}
}
