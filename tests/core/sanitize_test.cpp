#include "core/sanitize.hpp"
#include "support/link_targets.hpp"

#include "core/block_html.hpp"
#include "generated_input.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <random>

namespace mirefold::core {
namespace {

TEST(Sanitize, ReducesToTheStoredVocabulary)
{
    struct Case {
        const char* html;
        const char* expected;
    } cases[] = {
        {"Just words", "Just words"},
        {"Tom & Jerry", "Tom &amp; Jerry"},
        {"a\xC2\xA0" "b", "a&nbsp;b"},
        {"one\r\ntwo", "one\ntwo"},
        {"<b>bold</b><script>run()</script>", "<b>bold</b>"},
        {"<font color='red'>red</font> text", "red text"},
        {"a<!-- c -->b", "ab"},
        {"<p>a<img src='x.png'>b</p>", "<p>ab</p>"},
        {"<p style=\"text-align: Center; line-height: 2.5; margin-bottom: 6pt !important\">x</p>",
            "<p style=\"text-align:center;line-height:2.5;margin-top:0pt;margin-bottom:6pt;text-indent:0pt\">x</p>"},
        {"<p style=\"color:red\">x</p>",
            "<p style=\"text-align:left;line-height:1.6;margin-top:0pt;margin-bottom:12pt;text-indent:0pt\">x</p>"},
        {"<H3 STYLE=\"line-height:0.5;margin-top:100pt;text-indent:72pt\">x</H3>",
            "<h3 style=\"text-align:left;line-height:1;margin-top:0pt;margin-bottom:12pt;text-indent:72pt\">x</h3>"},
        {"<div style=\"color:red\">x</div>", "<div>x</div>"},
        {"<table><tr><th rowspan=\"3\" colspan=\"12\">x</th><td colspan=0 rowspan=07>y</td></tr></table>",
            "<table><tbody><tr><th colspan=\"12\" rowspan=\"3\">x</th><td rowspan=\"07\">y</td></tr></tbody></table>"},
        {"<table><tr><td colspan=100>a</td><td colspan=\" 2\">b</td></tr></table>",
            "<table><tbody><tr><td>a</td><td>b</td></tr></tbody></table>"},
        {"<ol start=\"-3\"><li value=42>x</li></ol><ol start=\"+3\"></ol><ol start=1234567></ol>",
            "<ol start=\"-3\"><li value=\"42\">x</li></ol><ol></ol><ol></ol>"},
        {"<sup data-note-id=\"note_1\" class=\"c\">\xE2\x80\xA0</sup><sup data-note-id=\"a b\">x</sup>",
            "<sup data-note-id=\"note_1\">\xE2\x80\xA0</sup><sup>x</sup>"},
        {"<a title=\"T\" href=\"https://example.com/a?b=1&amp;c\">l</a>",
            "<a href=\"https://example.com/a?b=1&amp;c\" title=\"T\">l</a>"},
        {"<a href=\"ftp://x\" title=\"\">l</a><a href=\"ftp://x\" title=\"t\">m</a>", "<a>l</a><a title=\"t\">m</a>"},
        {"<svg><text>gone</text></svg><math><mi>gone</mi></math>kept", "kept"},
        // Input that the parser library asserts on is kept as escaped text.
        {"<math><head><mi><table></table></math>",
            "&lt;math&gt;&lt;head&gt;&lt;mi&gt;&lt;table&gt;&lt;/table&gt;&lt;/math&gt;"},
        {"<tr><svg><desc><![CDATA[q]]>y", "&lt;tr&gt;&lt;svg&gt;&lt;desc&gt;&lt;![CDATA[q]]&gt;y"},
        {"<section><caption>c</caption><del>d</del><ins>i</ins><mark>m</mark></section>", "cdim"},
        {"<noscript><b>x</b></noscript>", "&lt;b&gt;x&lt;/b&gt;"},
        {"<EM>e</EM><Strike>s</Strike>", "<em>e</em><strike>s</strike>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(sanitize_block_html(c.html), c.expected);
    }
}

TEST(Sanitize, DuplicateAttributeIsNotRetried)
{
    // The parser keeps the first of two same-named attributes; an invalid first is not replaced.
    EXPECT_EQ(sanitize_block_html("<a href=\"javascript:x\" href=\"https://ok.example\">l</a>"), "<a>l</a>");
}

TEST(Sanitize, DeepNestingIsCutAndStable)
{
    std::string html;
    for (int i = 0; i < 100000; ++i)
        html += "<span>";
    html += "deep";
    std::string clean = sanitize_block_html(html);
    std::string expected;
    for (std::size_t i = 0; i <= MAX_SANITIZE_DEPTH; ++i)
        expected += "<span>";
    for (std::size_t i = 0; i <= MAX_SANITIZE_DEPTH; ++i)
        expected += "</span>";
    EXPECT_EQ(clean, expected);
    EXPECT_EQ(sanitize_block_html(clean), clean);
}

using testing::repeated;

double thread_cpu_seconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

TEST(Sanitize, DeepDivNestingKeepsItsBytesAndTakesLittleTime)
{
    const std::string kept = repeated("<div>", MAX_SANITIZE_DEPTH + 1) + repeated("</div>", MAX_SANITIZE_DEPTH + 1);
    for (std::size_t levels : {600, 100000}) {
        SCOPED_TRACE(levels);
        // Processor time, not wall time, so a busy machine does not fail the bound. Each nested
        // start tag used to make the parser search all open elements: 100,000 levels took 23 s.
        double start = thread_cpu_seconds();
        EXPECT_EQ(sanitize_block_html(repeated("<div>", levels) + "x" + repeated("</div>", levels) + "after"),
            kept + "after");
        EXPECT_EQ(sanitize_block_html(repeated("<div>", levels) + "text"), kept);
        EXPECT_LT(thread_cpu_seconds() - start, 5.0);
    }
}

TEST(Sanitize, DeepBlockNestingSurvives)
{
    // gumbo's scope checks make nested block elements quadratic, so fewer levels keep this fast.
    std::string html;
    for (int i = 0; i < 20000; ++i)
        html += i % 2 ? "<div>" : "<blockquote>";
    html += "deep";
    std::string clean = sanitize_block_html(html);
    EXPECT_EQ(clean.find("deep"), std::string::npos);
    EXPECT_EQ(sanitize_block_html(clean), clean);
}

// Structures the parser repairs once unwrapping has exposed them.
TEST(Sanitize, IsIdempotentWhereUnwrappingMovesMarkup)
{
    for (const char* html : {"<p><marquee><div>x</div></marquee></p>", "<li><marquee><li>x</li></marquee></li>",
             "<a href='http://a.example'><marquee><a href='http://b.example'>x</a></marquee></a>",
             "<h1><marquee><h2>x</h2></marquee></h1>", "<table><caption>cap</caption><tr><td>1</td></tr></table>",
             "<table><tfoot><tr><td>1</td></tr></tfoot></table>", "<table><colgroup><col></colgroup><tr><td>1</td></tr></table>",
             "<p><object><p>x</p></object></p>", "<p><applet><p>y</p></applet>z</p>"}) {
        SCOPED_TRACE(html);
        std::string once = sanitize_block_html(html);
        EXPECT_EQ(sanitize_block_html(once), once);
    }
}

TEST(Sanitize, RandomMarkupIsIdempotent)
{
    const char* pieces[] = {"<p>", "</p>", "<div>", "<table>", "<tr>", "<td>", "</td>", "<caption>", "<li>", "<ul>",
        "<marquee>", "</marquee>", "<a href=http://x.example>", "</a>", "<b>", "</b>", "<i>", "<font>", "x", " ",
        "&amp;", "<svg>", "</svg>", "<math>", "<noscript>", "</noscript>", "<!--", "-->", "<select>", "<option>",
        "<h1>", "<h2>", "<pre>", "\n", "<br>", "<hr>", "<object>", "<template>", "</template>", "<style>", "</style>",
        "<tbody>", "<thead>", "<tfoot>", "<col>", "<textarea>", "<xmp>", "<sup data-note-id=n>", "</sup>", "<>"};
    std::mt19937 random(12345);
    for (int round = 0; round < 2000; ++round) {
        std::string html;
        int length = static_cast<int>(random() % 24);
        for (int i = 0; i < length; ++i)
            html += pieces[random() % std::size(pieces)];
        SCOPED_TRACE(html);
        std::string once = sanitize_block_html(html);
        ASSERT_EQ(sanitize_block_html(once), once);
    }
}

std::vector<std::string> read_vectors()
{
    std::ifstream in(MIREFOLD_FIXTURES_DIR "/html/xss_vectors.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

bool allowed_element(std::string_view name)
{
    static const std::vector<std::string_view> names = {"p", "h1", "h2", "h3", "h4", "h5", "h6", "sup", "td", "th",
        "ol", "li", "a", "ul", "blockquote", "pre", "div", "hr", "br", "table", "thead", "tbody", "tr", "b", "strong",
        "i", "em", "u", "s", "strike", "sub", "code", "span"};
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool allowed_attribute(std::string_view element, const HtmlAttribute& a)
{
    bool heading = element.size() == 2 && element[0] == 'h';
    if (a.name == "style")
        return (element == "p" || heading) && a.value.starts_with("text-align:")
            && a.value.find('(') == std::string::npos && a.value.find("url") == std::string::npos;
    if (a.name == "href")
        return element == "a" && safe_link_href(a.value).has_value();
    if (a.name == "title")
        return element == "a";
    if (a.name == "data-note-id")
        return element == "sup";
    if (a.name == "colspan" || a.name == "rowspan")
        return element == "td" || element == "th";
    if (a.name == "start")
        return element == "ol";
    if (a.name == "value")
        return element == "li";
    return false;
}

void expect_safe(const HtmlNodes& nodes)
{
    for (const auto& node : nodes) {
        ASSERT_EQ(std::get_if<HtmlComment>(&node), nullptr);
        const HtmlElement* e = node.element();
        if (!e)
            continue;
        EXPECT_TRUE(e->html_namespace) << e->name;
        EXPECT_TRUE(allowed_element(e->name)) << e->name;
        for (const auto& a : e->attributes) {
            EXPECT_TRUE(allowed_attribute(e->name, a)) << e->name << " " << a.name << "=" << a.value;
            std::string lower = a.value;
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            for (const char* scheme : {"javascript:", "data:", "file:", "vbscript:"})
                EXPECT_FALSE(lower.starts_with(scheme)) << a.value;
        }
        expect_safe(e->children);
    }
}

TEST(Sanitize, KnownAttackVectorsLeaveNothingActive)
{
    auto vectors = read_vectors();
    ASSERT_GE(vectors.size(), 60u);
    for (const auto& vector : vectors) {
        SCOPED_TRACE(vector);
        std::string clean = sanitize_block_html(vector);
        expect_safe(parse_html_fragment(clean));
        // The stored text parses back to exactly the tree it was written from.
        EXPECT_EQ(sanitize_block_html(clean), clean);
        // As an export would read it, in a block's own context.
        for (const char* context : {"p", "div", "pre", "table"})
            expect_safe(parse_html_fragment_in_context(context, clean));
    }
}

// An accepted href comes back as written, capitals and all.
void expect_link_check(const std::string& href, bool accepted)
{
    auto result = safe_link_href(href);
    EXPECT_EQ(result.has_value(), accepted);
    if (result) {
        EXPECT_EQ(*result, href);
    }
}

TEST(SafeLinkHref, AcceptsOnlyWebAndMailTargets)
{
    struct Case {
        const char* href;
        bool accepted;
    } cases[] = {
        {"https://example.com", true},
        {"HTTP://Example.COM/Path", true},
        {"http:\\\\host", false},
        {"mailto:", true},
        {"MailTo:a@b.example", true},
        {"http://user@host.example", true},
        {"", false},
        {"http:", false},
        {"https://", false},
        {"http://user@", false},
        {"http://user@/path", false},
        {"http:///path", false},
        {"https://a b", false},
        {"https://a\x7F", false},
        {"https://a\t", false},
        {"javascript:alert(1)", false},
        {"data:text/html,x", false},
        {"file:///etc/passwd", false},
        {"//example.com", false},
        {"/relative", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.href);
        expect_link_check(c.href, c.accepted);
    }
}

// Browsers end the authority at a backslash, the URI grammar does not, so a backslash there lets
// the two read different hosts ("example.com" or "evil.com" for the first case); behind the
// authority a backslash is the path's, the query's or the fragment's own, and both agree.
TEST(SafeLinkHref, RefusesABackslashInTheAuthorityOnly)
{
    struct Case {
        const char* href;
        bool accepted;
    } cases[] = {
        {"https://example.com\\@evil.com/x", false},
        {"HTTPS://Example.COM\\@Evil.COM/", false},
        {"https://example.com\\evil.com", false},
        {"https://example.com\\\\evil.com/", false},
        {"https://example.com\\", false},
        {"https://example.com\\path", false},
        {"https://ex\\ample.com/", false},
        {"https://user\\@example.com/", false},
        {"https://us\\er@example.com/", false},
        {"https://example.com:443\\@evil.com/", false},
        {"https://[::1]\\@evil.com/", false},
        {"https://example.com\\?q", false},
        {"http://example.com\\#top", false},
        {"https://example.com/a\\b", true},
        {"https://example.com/\\@evil.com/x", true},
        {"https://example.com/x?y=\\@evil.com", true},
        {"https://example.com?q=a\\b", true},
        {"https://example.com#a\\b", true},
        {"http://user@example.com:8080/\\", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.href);
        expect_link_check(c.href, c.accepted);
    }
}

// A scheme with something other than a host after it leaves the safety to each reader's own URL
// parser; the sanitiser drops such an href and keeps a real host's as written.
TEST(SafeLinkHref, AcceptsHttpOnlyWithAHost)
{
    auto cases = mirefold::test_support::link_target_cases();
    ASSERT_GT(cases.size(), 40u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.href);
        expect_link_check(c.href, c.accepted);
        std::string attribute;
        escape_html_attribute(c.href, attribute);
        std::string written = "<a href=\"" + attribute + "\">t</a>";
        EXPECT_EQ(sanitize_block_html(written), c.accepted ? written : "<a>t</a>");
    }
}

TEST(BlockStyle, FormatsNumbersShortestWithoutExponent)
{
    EXPECT_EQ(format_block_style({"center", 1.6, 0, 12, -0.0}),
        "text-align:center;line-height:1.6;margin-top:0pt;margin-bottom:12pt;text-indent:0pt");
    EXPECT_EQ(format_block_style({"left", 1e21, 0.1 + 0.2, 1e-7, 72}),
        "text-align:left;line-height:1000000000000000000000;margin-top:0.30000000000000004pt;"
        "margin-bottom:0.0000001pt;text-indent:72pt");
}

TEST(BlockStyle, ParsesDeclarations)
{
    Typography t = parse_style_declarations(" TEXT-ALIGN : justify ;text-align:bogus;margin-top:6pt;;x;"
                                            "line-height:2!important!important; text-indent:\xC2\xA0" "3pt\xC2\xA0");
    EXPECT_EQ(t, (Typography{"left", 2, 6, 12, 3}));
    EXPECT_EQ(parse_style_declarations("text-align:RIGHT;line-height:3.5"), (Typography{"right", 1.6, 0, 12, 0}));
}

Project project_with(std::string block_html, std::string card_content)
{
    Project p;
    File file;
    file.id = "f";
    file.blocks.push_back({"b1", "p", std::move(block_html), std::nullopt});
    Snapshot snap;
    snap.blocks.push_back({"b2", "p", "plain", std::nullopt});
    file.versions.push_back(snap);
    Folder inner;
    inner.id = "inner";
    inner.children.push_back(std::move(file));
    p.tree.children.push_back(std::move(inner));
    Whiteboard board;
    board.nodes.push_back(Card{"c", "note", "t", std::move(card_content), 0, 0, 1, 1, {}});
    p.whiteboards.push_back(board);
    return p;
}

TEST(SanitizeProject, ReplacesOnlyTextsThatChange)
{
    Project clean = project_with("words", "more words");
    Project copy = clean;
    EXPECT_FALSE(sanitize_project_html(copy));
    EXPECT_EQ(copy, clean);

    Project dirty = project_with("words", "A & B");
    EXPECT_TRUE(sanitize_project_html(dirty));
    EXPECT_EQ(dirty.whiteboards[0].nodes[0].content, "A &amp; B");
    EXPECT_EQ(std::get<File>(std::get<Folder>(dirty.tree.children[0]).children[0]).blocks[0].html, "words");
}

TEST(SanitizeTree, ReachesSnapshotsOfNestedFiles)
{
    Project p = project_with("ok", "ok");
    auto& file = std::get<File>(std::get<Folder>(p.tree.children[0]).children[0]);
    file.versions[0].blocks[0].html = "<script>x</script>y";
    bool changed = false;
    sanitize_tree_html(p.tree, changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(file.versions[0].blocks[0].html, "y");
    EXPECT_EQ(file.blocks[0].html, "ok");
    bool again = false;
    sanitize_tree_html(p.tree, again);
    EXPECT_FALSE(again);
}

}
}
