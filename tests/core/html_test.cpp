/*
 * Pins down how HTML fragments are parsed into node lists, written back as text and escaped.
 * Expected trees are built by hand with el and txt and compared as whole lists, and PrintTo makes
 * a mismatch readable. Fragments that would trip the parser library are expected back as one text
 * node, or as an empty list from parse_table_fragment. Very long runs are too big to spell out, so
 * they are parsed in two forms that must give equal nodes. One test changes what new parse arena
 * blocks hold and restores that through a scope guard.
 */
#include "core/html.hpp"

#include "core/html_detail.hpp"
#include "core/sanitize.hpp"

#include "dev_run.hpp"
#include "generated_input.hpp"
#include "test_files.hpp"
#include "work_growth.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <thread>

namespace mirefold::core {

// Readable failure output: the serialised form, with foreign elements marked.
void PrintTo(const HtmlNode& node, std::ostream* os)
{
    // element() and text() give null for the other kinds, so once both have failed the node can
    // only be a comment and std::get does not throw.
    if (const auto* e = node.element()) {
        *os << "<" << (e->html_namespace ? "" : "foreign:") << e->name;
        // Values are printed raw, without escaping: the output is meant for reading a failure, not
        // for parsing again.
        for (const auto& a : e->attributes)
            *os << " " << a.name << "=\"" << a.value << "\"";
        *os << ">";
        // Recurses once per level, and writes an end tag even for br, unlike serialize_html_nodes.
        for (const auto& c : e->children)
            PrintTo(c, os);
        *os << "</" << e->name << ">";
    } else if (const auto* t = node.text())
        *os << "{" << t->text << "}";
    else
        *os << "<!--" << std::get<HtmlComment>(node).text << "-->";
}

namespace {

// The last argument is the html_namespace flag. It defaults to true, so an expected svg or math
// element has to pass false, after spelling out its attributes and children.
HtmlNode el(std::string name, std::vector<HtmlAttribute> attrs = {}, HtmlNodes children = {}, bool html = true)
{
    return HtmlElement{std::move(name), std::move(attrs), std::move(children), html};
}
HtmlNode txt(std::string t) { return HtmlText{std::move(t)}; }

TEST(HtmlParse, BuildsNodeLists)
{
    // The inputs are parsed without a context element, which is why a bare row keeps its tr and td
    // here, while the "p" context in the ContextElement test reduces the same row to its text.
    struct Case {
        const char* html;
        HtmlNodes expected;
    } cases[] = {
        {"", {}},
        {"Plain words", {txt("Plain words")}},
        {"a &amp; b &lt; c", {txt("a & b < c")}},
        {"<p>One<br>two</p>", {el("p", {}, {txt("One"), el("br"), txt("two")})}},
        {"<!-- note -->x", {HtmlComment{" note "}, txt("x")}},
        {"<tr><td>1</td></tr>", {el("tr", {}, {el("td", {}, {txt("1")})})}},
        // Duplicate attributes: the first wins; names come lower-cased.
        {"<a HREF=1 href=2 title=t>x</a>", {el("a", {{"href", "1"}, {"title", "t"}}, {txt("x")})}},
        // CR LF and lone CR become LF, in text and in attribute values.
        {"a\r\nb\rc<i title=\"x\r\ny\"></i>", {txt("a\nb\nc"), el("i", {{"title", "x\ny"}})}},
        // Template contents come out as the template's children.
        {"<template><b>in</b></template>out", {el("template", {}, {el("b", {}, {txt("in")})}), txt("out")}},
        // Processing instructions and CDATA outside foreign content are bogus comments.
        {"<?php x ?>k<![CDATA[z]]>", {HtmlComment{"?php x ?"}, txt("k"), HtmlComment{"[CDATA[z]]"}}},
        {"<x-Widget>w</x-Widget>", {el("x-widget", {}, {txt("w")})}},
    };
    for (const auto& c : cases) {
        // The trace names the input in a failure, since the cases share one EXPECT line and the
        // loop goes on after a mismatch.
        SCOPED_TRACE(c.html);
        EXPECT_EQ(parse_html_fragment(c.html), c.expected);
    }
}

TEST(HtmlParse, ForeignContentNamesAndAttributes)
{
    // The trailing slash really closes clippath and FooBar because they are foreign elements; on
    // an HTML element it would be ignored and what follows would nest inside.
    auto nodes = parse_html_fragment("<svg viewbox=\"0 0 1 1\"><foreignobject><p>x</p></foreignobject>"
                                     "<clippath xlink:href=\"#a\" xmlns:xlink=\"u\" xmlns=\"v\"/>"
                                     "<FooBar/><![CDATA[q<]]></svg><math definitionurl=d><mi>y</mi></math>");
    // Known SVG and MathML names regain their mixed case (viewbox becomes viewBox), while an
    // unknown one stays lower-cased (FooBar becomes foobar). The p inside foreignObject is an HTML
    // element again, so it alone keeps the default flag. CDATA in svg is plain text, giving "q<".
    HtmlNodes expected = {
        el("svg", {{"viewBox", "0 0 1 1"}},
            {el("foreignObject", {}, {el("p", {}, {txt("x")})}, false),
                el("clipPath", {{"xlink:href", "#a"}, {"xmlns:xlink", "u"}, {"xmlns", "v"}}, {}, false),
                el("foobar", {}, {}, false), txt("q<")},
            false),
        el("math", {{"definitionURL", "d"}}, {el("mi", {}, {txt("y")}, false)}, false),
    };
    EXPECT_EQ(nodes, expected);
}

TEST(HtmlParse, NoscriptContentIsRawText)
{
    // Raw text means that references stay undecoded: "&amp;" comes out as written. The end tag
    // matches in any case and with a space before its ">", but "</noscriptx>" does not match, and
    // an element without an end tag takes everything up to the end of the input.
    struct Case {
        const char* html;
        HtmlNodes expected;
    } cases[] = {
        {"<noscript><b>x</b> &amp;</noscript>y", {el("noscript", {}, {txt("<b>x</b> &amp;")}), txt("y")}},
        // The classic mutation: the title's "</noscript>" really ends the element.
        {"<noscript><p title=\"</noscript><img src=x onerror=alert(1)>\"></noscript>",
            {el("noscript", {}, {txt("<p title=\"")}), el("img", {{"src", "x"}, {"onerror", "alert(1)"}}),
                txt("\">")}},
        {"<NOSCRIPT>a</NoScript >b<noscript>c", {el("noscript", {}, {txt("a")}), txt("b"), el("noscript", {}, {txt("c")})}},
        {"<noscript>a</noscriptx></noscript>", {el("noscript", {}, {txt("a</noscriptx>")})}},
        // Inside raw text and in foreign content, "noscript" is no element that switches modes.
        {"<textarea><noscript></textarea><b>x</b>", {el("textarea", {}, {txt("<noscript>")}), el("b", {}, {txt("x")})}},
        {"<svg><noscript>&lt;x</noscript></svg>", {el("svg", {}, {el("noscript", {}, {txt("<x")}, false)}, false)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(parse_html_fragment(c.html), c.expected);
    }
    // A noscript context element switches to raw text by itself, without a start tag in the
    // fragment.
    EXPECT_EQ(parse_html_fragment_in_context("noscript", "<b>x</b>"), (HtmlNodes{txt("<b>x</b>")}));
}

TEST(HtmlParse, InputThatTripsTheParserBecomesText)
{
    const char* html = "<math><head><mi><table></table></i></math>\r\n";
    // The refused fragment comes back as one text node with its source, in which only the line
    // ending has changed: CR LF became LF, as in parsed text.
    EXPECT_EQ(parse_html_fragment(html), (HtmlNodes{txt("<math><head><mi><table></table></i></math>\n")}));
    // A refusal leaves nothing behind, so the next fragment on the same thread parses as usual.
    EXPECT_EQ(parse_html_fragment("<p>after</p>"), (HtmlNodes{el("p", {}, {txt("after")})}));
    // Each of these reaches one of the parser library's assertions, which end the process.
    for (const char* tripping : {
             // A foreign element named like a mode-deciding HTML one, then a reset of the mode.
             "<math><head><mi><table></table></math>",
             "<math><head><annotation-xml encoding=\"text/html\"><select></select></math>",
             "<svg><head><desc><template></template></svg>",
             "<SVG><Head><foreignObject><TABLE></TABLE></svg>",
             // Character data after a CDATA section at an integration point, in a table mode.
             "<table><svg><foreignobject><![CDATA[q]]>y</table>",
             "<table><math><mi><![CDATA[ ]]>&amp;</table>",
             "<tr><svg><title><![CDATA[q]]>y",
             "<colgroup><svg><desc><![CDATA[q]]>y",
         }) {
        // The entry points refuse the same inputs but report it differently: the two HTML ones
        // return the source as text, while the table one returns an empty list, which is also its
        // answer to empty input.
        SCOPED_TRACE(tripping);
        EXPECT_EQ(parse_html_fragment(tripping), (HtmlNodes{txt(tripping)}));
        EXPECT_EQ(parse_html_fragment_in_context("div", tripping), (HtmlNodes{txt(tripping)}));
        EXPECT_TRUE(parse_table_fragment(tripping).empty());
    }
    // The table mode can come from the context alone, and the table wrapper gives one too.
    const char* cdata = "<svg><foreignobject><![CDATA[q]]>y";
    EXPECT_EQ(parse_html_fragment_in_context("table", cdata), (HtmlNodes{txt(cdata)}));
    EXPECT_EQ(parse_html_fragment_in_context("tbody", cdata), (HtmlNodes{txt(cdata)}));
    EXPECT_TRUE(parse_table_fragment(cdata).empty());
}

// True if a top-level node is an element or a comment. A refused fragment is a single text node
// and an empty result has no nodes, so both give false.
bool holds_markup(const HtmlNodes& nodes)
{
    for (const auto& node : nodes)
        if (!node.text())
            return true;
    return false;
}

TEST(HtmlParse, NearMissesOfTheTrippingShapesReachTheParser)
{
    // The same kinds of tags as the refused shapes, in orders that cannot reach the assertions.
    for (const char* html : {
             "<table><tr><td>1</td></tr></table>",
             "<p>x<![CDATA[y]]>z</p>",
             "<svg><![CDATA[x]]>y</svg><p>z</p>",
             "<svg><desc>d</desc></svg><table><tr><td>1</td></tr></table>",
             "<math><mi>x</mi></math><table><caption>c</caption></table>",
             "<table><tr><td><svg><title>t</title></svg></td></tr></table>",
             "<svg><foreignobject><table><tr><td>x</td></tr></table></foreignobject></svg>",
             "<select><option>a</select><math><mi>x</mi></math>",
             "<head><table></table><svg></svg>",
             "<template><tr><td>x</td></tr></template><svg><desc>d</desc></svg>",
         }) {
        // The check is loose on purpose: the exact tree does not matter here, only that the
        // fragment was not turned into text by a refusal that reaches too far.
        SCOPED_TRACE(html);
        EXPECT_TRUE(holds_markup(parse_html_fragment(html)));
    }
    // A table context is no reason to refuse by itself: this fragment has svg with an integration
    // point, but no CDATA section before the text.
    EXPECT_TRUE(holds_markup(parse_html_fragment_in_context("table", "<tr><td><svg><desc>d</desc></svg></td></tr>")));
}

TEST(HtmlParse, LeavesTheAbortSignalAlone)
{
    // A parse must not install a handler: one that jumps out of the library leaves it and the C
    // library in an unknown state, and a later abort could then fail to end the process.
    struct sigaction before {};
    // A null new action makes sigaction only report the current one, so reading it changes
    // nothing.
    sigaction(SIGABRT, nullptr, &before);
    (void)parse_html_fragment("<math><head><mi><table></table></i></math>");
    (void)parse_html_fragment("<p>x</p>");
    // Read again after one refused and one ordinary parse, so both ways through the parser are
    // covered.
    struct sigaction after {};
    sigaction(SIGABRT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST(HtmlParse, ParsesOnManyThreadsAtOnce)
{
    // One thread's refused fragment must not disturb another thread's parse.
    std::vector<std::thread> threads;
    // The workers only count mismatches, in an atomic because they share it; the assertion is left
    // to the main thread.
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // Adding t puts neighbouring threads out of step: in round 0, threads 0 and 2 take
                // the refused fragment while 1 and 3 take the ordinary one, and in round 1 they
                // swap.
                bool tripping = (i + t) % 2 == 0;
                auto nodes = parse_html_fragment(tripping ? "<math><head><mi><table></table></i></math>" : "<p>x</p>");
                // Both inputs give exactly one node, so its kind tells them apart. The size is
                // tested first because nodes[0] must exist.
                bool as_expected = tripping ? nodes.size() == 1 && nodes[0].text() : nodes.size() == 1 && nodes[0].element();
                if (!as_expected)
                    ++wrong;
            }
        });
    // Joining makes the count final before it is read, and a std::thread destroyed while still
    // joinable would end the process.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}

TEST(HtmlParseDeathTest, AbortOutsideTheParserStillEndsTheProcess)
{
    // The statement runs in a child process, which has to die for the test to pass; the empty
    // pattern accepts whatever it prints. The refused parse comes first, so that a handler left
    // behind by it would show here. GoogleTest runs suites named DeathTest before the others,
    // which means before the tests that start threads.
    EXPECT_DEATH(
        {
            parse_html_fragment("<math><head><mi><table></table></i></math>");
            std::abort();
        },
        "");
}

TEST(HtmlParse, ContextElement)
{
    // Inside a paragraph the parser ignores row and cell tags, so only the cell's text is left.
    EXPECT_EQ(parse_html_fragment_in_context("p", "<tr><td>1</td></tr>"), (HtmlNodes{txt("1")}));
    EXPECT_EQ(parse_html_fragment_in_context("pre", "<b>x</b>"), (HtmlNodes{el("b", {}, {txt("x")})}));
    // Context names match in any case, and a name that is no known tag still gives an ordinary
    // parse.
    EXPECT_EQ(parse_html_fragment_in_context("DIV", "<b>x</b>"), (HtmlNodes{el("b", {}, {txt("x")})}));
    EXPECT_EQ(parse_html_fragment_in_context("not-a-tag", "<b>x</b>"), (HtmlNodes{el("b", {}, {txt("x")})}));
}

TEST(HtmlParse, TableFragment)
{
    // The result is the content of a table, so a bare row gains the tbody that HTML implies around
    // it.
    EXPECT_EQ(parse_table_fragment("<tr><td>1</td></tr>"),
        (HtmlNodes{el("tbody", {}, {el("tr", {}, {el("td", {}, {txt("1")})})})}));
    // Text that does not belong in a table empties the whole result; the row after it is not
    // returned alone.
    EXPECT_TRUE(parse_table_fragment("x<tr><td>1</td></tr>").empty());
    EXPECT_TRUE(parse_table_fragment("").empty());
}

// Counts elements down the last child of each level, so "<div><div>x</div></div>" gives 2. It
// loops instead of recursing and stops at an empty level or at one that ends in text or a comment.
// Siblings before the last are not looked at.
std::size_t depth_of(const HtmlNodes& nodes)
{
    std::size_t depth = 0;
    const HtmlNodes* level = &nodes;
    while (!level->empty()) {
        const HtmlElement* e = level->back().element();
        if (!e)
            break;
        ++depth;
        level = &e->children;
    }
    return depth;
}

TEST(HtmlParse, DeepNestingIsCutAtTheDepthLimit)
{
    std::string html;
    for (int i = 0; i < 100000; ++i)
        html += "<span>";
    html += "x";
    auto nodes = parse_html_fragment(html);
    // The count includes the outermost span, which is the one above MAX_PARSE_DEPTH.
    EXPECT_EQ(depth_of(nodes), MAX_PARSE_DEPTH + 1);
    std::string out = serialize_html_nodes(nodes);
    // The text below the cut is dropped, not moved up. No span tag contains an x, so a hit could
    // only be that text.
    EXPECT_EQ(out.find('x'), std::string::npos);
}

using testing::repeated;

// The same fragment with each plain block tag written with a space before its ">": the tokenizer
// reads the same tags, but runs of tags written so are never shortened before the parse.
std::string spelled_apart(const std::string& html)
{
    // Copies byte by byte until a "<" starts one of the three block names, then writes the tag
    // with the extra space and jumps to its ">". "<div>" becomes "<div >" and "</BlockQuote>"
    // becomes "</BlockQuote >".
    std::string out;
    for (std::size_t pos = 0; pos < html.size(); ++pos) {
        out += html[pos];
        if (html[pos] != '<')
            continue;
        std::size_t name = pos + 1 < html.size() && html[pos + 1] == '/' ? pos + 2 : pos + 1;
        std::size_t end = html.find('>', name);
        if (end == std::string::npos)
            continue;
        // Everything up to the ">" is compared, so a tag with attributes does not match and stays
        // as it is. The lower-cased copy serves only the comparison; the output keeps the source's
        // case.
        std::string lower = html.substr(name, end - name);
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == "div" || lower == "blockquote" || lower == "section") {
            // The copied piece starts just after the "<", so it includes the slash of an end tag.
            out += html.substr(pos + 1, end - pos - 1) + " >";
            pos = end;
        }
    }
    return out;
}

TEST(HtmlParse, ShortenedDeepRunsParseAsTheWholeFragment)
{
    const std::size_t n = 1500;
    const std::string open = repeated("<div>", n);
    const std::string close = repeated("</div>", n);
    std::string alternating_open;
    std::string alternating_close;
    // Start tags are appended while end tags go in at the front, so they mirror each other: the
    // BlockQuote opened at i = 0 is closed last.
    for (std::size_t i = 0; i < n; ++i) {
        alternating_open += i % 2 ? "<div>" : "<BlockQuote>";
        alternating_close.insert(0, i % 2 ? "</div>" : "</blockquote>");
    }
    // The end tags are often too few or too many, to check where later content lands. With n - 10
    // of them, 1490 of the 1500 divs close and "mid" sits inside the 10 left open; of the next 20
    // end tags, 10 close those and 10 match nothing, so "tail" is at the top.
    const std::string cases[] = {
        open + "x",
        open + "x" + close + "after",
        open + close + "after",
        "<div>pre" + open + "x" + close + "</div>after",
        open + "x" + repeated("</div>", 300) + "after",
        open + "x" + repeated("</div>", 300),
        open + "x" + repeated("</div>", n - 10) + "mid" + repeated("</div>", 20) + "tail",
        open + "x" + repeated("</div>", 100) + "</blockquote>" + close + "after",
        alternating_open + "deep" + alternating_close + "after",
        repeated("<div>", 1100) + "a" + repeated("</div>", 1100) + "mid" + repeated("<section>", 1200) + "b"
            + repeated("</section>", 1200) + "end",
        open + "a &amp; b\r\nc\xC2\xA0" + close + "after",
        open + "x" + close + "after" + repeated("<div>", 10),
        open + "x" + close + "<body class=a><html lang=b>after",
        // Parser state from before the run: formatting elements, tables, lists, links, templates.
        "<p><b>bold<i>it</p>" + open + "x" + close + "<div></b>after</div>z",
        "<b>" + repeated("<span>", 600) + "<section>" + open + "x" + repeated("</div>", 1000) + "</b>text"
            + repeated("</div>", 500) + "t",
        "<table>" + open + "x" + close + "after</table>t",
        "<table><tr>" + open + "x" + close + "after<td>c</td></tr></table>",
        "<ul><li>" + open + "x" + repeated("</div>", 700) + "<li>two" + repeated("</div>", 5) + "</ul>z",
        "<a href=\"http://x.example\">" + open + "x" + repeated("</div>", 700) + "<a href=\"http://y.example\">y</a>"
            + close + "z",
        "<template>" + open + "x" + close + "in</template>out",
        "<p>para<button>" + open + "x" + close + "after</button>tail</p>",
        "<pre>" + open + "\nx" + close + "\nafter</pre>",
        // Tags that do not nest.
        "<select>" + open + "x" + close + "after",
        "<noscript></noscript>" + open + "x" + close + "after",
    };
    for (const auto& html : cases) {
        // The inputs run to thousands of characters, so the trace shows only the start.
        SCOPED_TRACE(html.substr(0, 60));
        std::string whole = spelled_apart(html);
        // If nothing had been respelled, both sides would parse the same string and the
        // comparisons below would prove nothing.
        ASSERT_NE(whole, html);
        EXPECT_EQ(parse_html_fragment(html), parse_html_fragment(whole));
        EXPECT_EQ(parse_table_fragment(html), parse_table_fragment(whole));
    }
    // Runs that are no markup come out whole. (Inside svg the parser matches end tags by their
    // source text, so there the spelled-apart form is no equal.)
    const std::string run = open + "x" + close;
    // The comment and the textarea are never closed, so each takes in the whole run and the text
    // after it.
    EXPECT_EQ(parse_html_fragment("<!--" + run + "after"), (HtmlNodes{HtmlComment{run + "after"}}));
    EXPECT_EQ(parse_html_fragment("<textarea>" + run + "after"),
        (HtmlNodes{el("textarea", {}, {txt(run + "after")})}));
    EXPECT_EQ(parse_html_fragment("<a title=\"" + run + "\">after"),
        (HtmlNodes{el("a", {{"title", run}}, {txt("after")})}));
    // Built from the inside out: one div here and MAX_PARSE_DEPTH - 1 more from the loop, which
    // with the svg around them makes the depth that the tree keeps. The x lies deeper and is
    // missing from the expected nodes, while "after" follows the closed run and stays.
    HtmlNode chain = el("div", {}, {}, false);
    for (std::size_t i = 1; i < MAX_PARSE_DEPTH; ++i)
        chain = el("div", {}, {chain}, false);
    EXPECT_EQ(parse_html_fragment("<svg>" + run + "after</svg>z"),
        (HtmlNodes{el("svg", {}, {chain, txt("after")}, false), txt("z")}));
}

// A run of inline start tags left open to the end of the fragment is parsed only as deep as the
// tree keeps. A comment at the end keeps the whole run in the parse and lands below the kept depth,
// so it leaves the nodes as they are.
TEST(HtmlParse, UnclosedInlineRunsParseAsTheWholeFragment)
{
    // Some cases make the tags hard to delimit: the title "a>b" has a ">" inside its quotes, and
    // the "<" in "1 < 2" and "<3" starts no tag. The slash in "<em/>" is ignored, so those
    // elements stay open too. The last two end inside a tag, which then takes in the comment
    // appended below.
    const std::string cases[] = {
        "x" + repeated("<b>y", 3000),
        repeated("<i>", 3000),
        "<p>para" + repeated("<b title=\"a>b\" class='c' id=d data-x>t", 3000),
        repeated("<span>x", 1500) + repeated("<em/>e", 1500),
        repeated("<strong>1 < 2 &amp; <3", 3000),
        "<p><b>bold<i>it</p>" + repeated("<b>x", 3000),
        "<table>" + repeated("<b>x", 3000),
        "<table><tr><td>" + repeated("<u>x", 3000),
        "<ul><li>a<li>" + repeated("<code>x", 3000),
        "<svg>" + repeated("<b>x", 3000),
        "<math><mi>" + repeated("<sub>x", 3000),
        "<a href=\"http://x.example\">" + repeated("<s>x", 3000),
        repeated("<b>x", 3000) + "<b title=\"unfinished",
        repeated("<b>x", 3000) + "<b title=\"a\"",
    };
    for (const auto& html : cases) {
        SCOPED_TRACE(html.substr(0, 60));
        EXPECT_EQ(parse_html_fragment(html), parse_html_fragment(html + "<!---->"));
        // A context element is one more starting state for the same run, so it is held to the same
        // equality.
        EXPECT_EQ(parse_html_fragment_in_context("p", html), parse_html_fragment_in_context("p", html + "<!---->"));
    }
}

// Thousands of elements left open made the parser look through all of them at each later tag and
// text; past a thousand open elements it no longer sees more, whatever end tags follow.
TEST(HtmlParse, OpenRunsFollowedByMoreTagsAreReadInLinearTime)
{
    for (const auto& shape : mirefold::testing::open_run_shapes()) {
        SCOPED_TRACE(shape.name);
        // The lambda returns void so that ASSERT_FALSE can leave it before front() is called on an
        // empty list. The node must equal "x" exactly, so a fragment handed back whole as text
        // would fail instead of passing as quick work.
        auto work = [](const std::string& html) {
            HtmlNodes nodes = parse_html_fragment(html);
            ASSERT_FALSE(nodes.empty());
            EXPECT_EQ(nodes.front(), txt("x"));
            EXPECT_TRUE(sanitize_block_html(html).starts_with("x"));
        };
        // The bound is on how the work grows with the input, so it does not rest on a fixed amount
        // of work.
        EXPECT_LT(mirefold::testing::sixteenfold_growth_from(mirefold::testing::SMALL_TAG_COUNT, shape.make, work),
            mirefold::testing::LINEAR_GROWTH_BOUND);
    }
}

// What end tags close after a run deeper than the parser is shown stays closed as in the whole
// fragment: each pair differs only below the depth the tree keeps.
TEST(HtmlParse, EndTagsAfterFlattenedRunsCloseWhatTheyClosed)
{
    // Closes all but 10 of the n runs, adds the text between, closes the rest and adds "end". With
    // n = 3000 or n = 1000 alike, "between" follows inside 10 open runs, so the pairs must agree.
    // n must be at least 10, or n - 10 wraps around.
    auto closing = [](std::string_view open, std::string_view close, std::size_t n, std::string_view between) {
        return repeated(open, n) + "x" + repeated(close, n - 10) + std::string(between) + repeated(close, 10) + "end";
    };
    const std::pair<std::string, std::string> cases[] = {
        {closing("<b>", "</b>", 3000, "y"), closing("<b>", "</b>", 1000, "y")},
        {closing("<font>", "</font>", 3000, "y<i>z</i>"), closing("<font>", "</font>", 1000, "y<i>z</i>")},
        {closing("<b><i>x</i>", "</b>", 3000, "y"), closing("<b><i>x</i>", "</b>", 1000, "y")},
        {closing("<span class=a>", "</span>", 3000, "<br>y"), closing("<span class=a>", "</span>", 1000, "<br>y")},
        {closing("<div><b>", "</b></div>", 3000, "y"), closing("<div><b>", "</b></div>", 1000, "y")},
        {"<p>" + closing("<em>", "</em>", 3000, "</p>y"), "<p>" + closing("<em>", "</em>", 1000, "</p>y")},
    };
    for (const auto& [deep, shallow] : cases) {
        SCOPED_TRACE(shallow.substr(0, 40));
        EXPECT_EQ(parse_html_fragment(deep), parse_html_fragment(shallow));
        EXPECT_EQ(sanitize_block_html(deep), sanitize_block_html(shallow));
    }
    // Markup that only looks like tags is never shortened.
    const std::string run = repeated("<b>", 3000);
    // Here the run is the content of a comment, a textarea or an attribute value, and all 3000
    // tags must survive in it.
    EXPECT_EQ(parse_html_fragment("<!--" + run + "-->y"), (HtmlNodes{HtmlComment{run}, txt("y")}));
    EXPECT_EQ(parse_html_fragment("<textarea>" + run + "</textarea>y"),
        (HtmlNodes{el("textarea", {}, {txt(run)}), txt("y")}));
    EXPECT_EQ(parse_html_fragment("<a title=\"" + run + "\">y</a>"), (HtmlNodes{el("a", {{"title", run}}, {txt("y")})}));
}

// The parser leaves the fragment's quirks mode unset and reads it, so memory that held a 1 before
// made a table leave an open paragraph open.
TEST(HtmlParse, ResultDoesNotDependOnWhatParserMemoryHeld)
{
    const std::string cases[] = {
        "<p>a<table><tr><td>b</td></tr></table>",
        "<table>",
        "<p>a<table>b",
        "<p><b>a<table><td>c</td></table>d</b>",
        "<ul><li><p>x<table><tr><th>h</th></tr></table></li></ul>",
        "<p>a" + repeated("<span>s", 2000) + "<table><tr><td>b</td></tr></table>",
    };
    // Sets the fill on construction and clears it on destruction, so it cannot outlast a case and
    // reach the next one or another test.
    struct Poisoned {
        Poisoned() { detail::fill_new_parse_arena_blocks(1); }
        ~Poisoned() { detail::fill_new_parse_arena_blocks(std::nullopt); }
    };
    for (const auto& html : cases) {
        SCOPED_TRACE(html.substr(0, 60));
        // Both reference results are taken before the guard exists, while the fill is still off;
        // after it, they would be compared with themselves.
        const HtmlNodes fresh = parse_html_fragment(html);
        const std::string clean = sanitize_block_html(html);
        Poisoned poisoned;
        EXPECT_EQ(parse_html_fragment(html), fresh);
        EXPECT_EQ(sanitize_block_html(html), clean);
    }
    // The comparisons above would also hold if both results were wrong in the same way, so this
    // fixes the tree itself: the table ends the paragraph and becomes its sibling.
    EXPECT_EQ(parse_html_fragment("<p>a<table></table>"), (HtmlNodes{el("p", {}, {txt("a")}), el("table", {}, {})}));
}

TEST(HtmlParse, DeepDivNestingIsCutAtTheDepthLimit)
{
    // The 100000 end tags also count for the divs below the cut: they close every level, so
    // "after" is a second top-level node and not part of the truncated chain.
    auto nodes = parse_html_fragment(repeated("<div>", 100000) + "x" + repeated("</div>", 100000) + "after");
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(depth_of({nodes[0]}), MAX_PARSE_DEPTH + 1);
    EXPECT_EQ(nodes[1], txt("after"));
}

// Every string under "html" (blocks) or "content" (cards) of a project's JSON.
void collect_project_html(const nlohmann::json& value, std::vector<std::string>& out)
{
    // Results are added to out, so several documents can be gathered in one list. A "content"
    // member that is no string is searched like any other member, and strings without one of the
    // two keys are passed over.
    if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            if ((key == "html" || key == "content") && member.is_string())
                out.push_back(member.get<std::string>());
            else
                collect_project_html(member, out);
        }
    } else if (value.is_array()) {
        for (const auto& member : value)
            collect_project_html(member, out);
    }
}

TEST(HtmlParse, ProjectHtmlReachesTheParser)
{
    std::vector<std::string> fragments;
    for (const char* fixture : {"/import/v2-novel.json", "/import/v3-project.json", "/export/small_project.json"})
        collect_project_html(nlohmann::json::parse(testing::read_text(MIREFOLD_FIXTURES_DIR + std::string(fixture))),
            fragments);
    // The process id keeps test processes that run at the same time from sharing one file.
    auto path = std::filesystem::temp_directory_path() / ("mirefold-html-gen-" + std::to_string(::getpid()) + ".json");
    ASSERT_EQ(testing::run_dev("gen-project --words 40000 --seed 11 '" + path.string() + "'").status, 0);
    collect_project_html(nlohmann::json::parse(testing::read_text(path.string())), fragments);
    std::filesystem::remove(path);
    std::size_t with_markup = 0;
    for (const auto& html : fragments) {
        // Keeps fragments whose first "<" is directly followed by a letter. A fragment such as "a
        // < b" may rightly parse to text alone, so it cannot be checked for markup. The cast is
        // needed because isalpha is undefined for negative char values.
        auto lt = html.find('<');
        if (lt == std::string::npos || lt + 1 == html.size() || !std::isalpha(static_cast<unsigned char>(html[lt + 1])))
            continue;
        ++with_markup;
        SCOPED_TRACE(html);
        EXPECT_TRUE(holds_markup(parse_html_fragment(html)));
        // Fragments made of table parts must also pass the table entry point, where an empty list
        // would mean that the rows were lost.
        if (html.starts_with("<tbody>") || html.starts_with("<thead>") || html.starts_with("<tr>")) {
            EXPECT_FALSE(parse_table_fragment(html).empty());
        }
    }
    // Without a minimum the test would pass even if the search found no markup at all.
    EXPECT_GT(with_markup, 100u);
}

TEST(HtmlSerialize, EscapesAndVoidElements)
{
    // Text and attributes escape differently: text escapes "<" and ">" but leaves quotes,
    // attribute values do the reverse, and both escape "&" and the no-break space. An HTML br
    // loses its children, while a foreign one is written with them and an end tag. Text in style,
    // and in script even inside svg, is written raw.
    struct Case {
        HtmlNodes nodes;
        const char* expected;
    } cases[] = {
        {{txt("a & b < c > d \" ' \xC2\xA0")}, "a &amp; b &lt; c &gt; d \" ' &nbsp;"},
        {{el("a", {{"title", "say \"<hi>\" & \xC2\xA0"}})}, "<a title=\"say &quot;<hi>&quot; &amp; &nbsp;\"></a>"},
        {{el("br", {}, {txt("lost")})}, "<br>"},
        {{el("br", {}, {txt("kept")}, false)}, "<br>kept</br>"},
        {{el("style", {}, {txt("a<b&c")})}, "<style>a<b&c</style>"},
        {{el("svg", {}, {el("script", {}, {txt("<&")}, false)}, false)}, "<svg><script><&</script></svg>"},
        {{el("p", {}, {el("i", {}, {txt("<&")})})}, "<p><i>&lt;&amp;</i></p>"},
        {{HtmlComment{" c "}}, "<!-- c -->"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(serialize_html_nodes(c.nodes), c.expected);
    }
}

TEST(HtmlSerialize, RoundTrips)
{
    // These inputs are already in the form the serialiser writes; upper-case tags or CR LF would
    // not come back unchanged.
    for (const char* html : {"a &amp; b &lt; c", "<p>One<br>two</p>", "<!-- note -->x", "a&nbsp;b",
             "<ol start=\"3\"><li>x</li></ol>"}) {
        SCOPED_TRACE(html);
        EXPECT_EQ(serialize_html_nodes(parse_html_fragment(html)), html);
    }
}

TEST(HtmlSerialize, HandBuiltDeepTreeDoesNotRecurse)
{
    // Built and torn down level by level: copies and the implicit destructor recurse per level.
    HtmlNodes level;
    level.push_back(txt("x"));
    for (int i = 0; i < 200000; ++i) {
        // Moving the list into the new element keeps each step at constant cost, where a copy
        // would walk the whole tree built so far.
        HtmlElement b{"b", {}, std::move(level), true};
        level = HtmlNodes{};
        // A braced list would copy the element, and with it every level below, so it is moved in
        // with push_back.
        level.push_back(std::move(b));
    }
    std::string out = serialize_html_nodes(level);
    // Each level writes "<b>" and "</b>", 7 characters, and the x adds 1, giving 1400001.
    EXPECT_EQ(out.size(), 200000u * 7 + 1);
    while (!level.empty() && level.front().element()) {
        // The children are moved out before their parent is destroyed, so each pass frees one
        // element whose child list is already empty. The loop ends at the innermost text node.
        HtmlNodes next = std::move(level.front().element()->children);
        level = std::move(next);
    }
}

TEST(EscapeHtmlSpecials, EscapesOnlyItsCharacters)
{
    // The controls case gives its length, 4, because the text starts with a NUL and would
    // otherwise be read as empty. Unlike the serialiser, this function leaves the no-break space
    // as it is; the two quote modes differ only in the quote marks.
    struct Case {
        const char* name;
        std::string text;
        std::string kept;
        std::string escaped;
    } const cases[] = {
        { "markup", "a<b & c>d", "a&lt;b &amp; c&gt;d", "a&lt;b &amp; c&gt;d" },
        { "a reference is escaped again", "&amp;", "&amp;amp;", "&amp;amp;" },
        { "quote marks", R"("it's")", R"("it's")", "&quot;it&#39;s&quot;" },
        { "controls unchanged", std::string("\0\t\n\x1f", 4), std::string("\0\t\n\x1f", 4), std::string("\0\t\n\x1f", 4) },
        { "no-break space and other UTF-8 stay characters", "a\xC2\xA0\xC3\xA9", "a\xC2\xA0\xC3\xA9", "a\xC2\xA0\xC3\xA9" },
        { "bytes that are not UTF-8 pass through", "\xFF<\xC2", "\xFF&lt;\xC2", "\xFF&lt;\xC2" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(escape_html_specials(c.text, HtmlQuotes::Kept), c.kept);
        EXPECT_EQ(escape_html_specials(c.text, HtmlQuotes::Escaped), c.escaped);
    }
}

}
}
