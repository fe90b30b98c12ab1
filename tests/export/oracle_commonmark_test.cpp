#include "export/text.hpp"

#include "build_helpers.hpp"
#include "process_helpers.hpp"

#include <gtest/gtest.h>

#include <filesystem>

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

TEST(OracleCommonMark, RendersTheDocumentStructure)
{
    auto node_bin = find_program("node");
    std::string script = std::string(MIREFOLD_FIXTURES_DIR) + "/export/commonmark_outline.js";
    std::filesystem::path module = std::filesystem::path(MIREFOLD_FIXTURES_DIR) / "../../node_modules/commonmark";
    if (!node_bin || !std::filesystem::exists(module))
        GTEST_SKIP() << "node or the commonmark package is not installed (scripts/setup installs both)";
    std::string markdown = export_markdown(markdown_fixture());
    ProcessResult result = run_process({ *node_bin, script }, markdown);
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

}
}
