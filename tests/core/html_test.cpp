#include "core/html.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace mirefold::core {

// Readable failure output: the serialised form, with foreign elements marked.
void PrintTo(const HtmlNode& node, std::ostream* os)
{
    if (const auto* e = node.element()) {
        *os << "<" << (e->html_namespace ? "" : "foreign:") << e->name;
        for (const auto& a : e->attributes)
            *os << " " << a.name << "=\"" << a.value << "\"";
        *os << ">";
        for (const auto& c : e->children)
            PrintTo(c, os);
        *os << "</" << e->name << ">";
    } else if (const auto* t = node.text())
        *os << "{" << t->text << "}";
    else
        *os << "<!--" << std::get<HtmlComment>(node).text << "-->";
}

namespace {

HtmlNode el(std::string name, std::vector<HtmlAttribute> attrs = {}, HtmlNodes children = {}, bool html = true)
{
    return HtmlElement{std::move(name), std::move(attrs), std::move(children), html};
}
HtmlNode txt(std::string t) { return HtmlText{std::move(t)}; }

TEST(HtmlParse, BuildsNodeLists)
{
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
        SCOPED_TRACE(c.html);
        EXPECT_EQ(parse_html_fragment(c.html), c.expected);
    }
}

TEST(HtmlParse, ForeignContentNamesAndAttributes)
{
    auto nodes = parse_html_fragment("<svg viewbox=\"0 0 1 1\"><foreignobject><p>x</p></foreignobject>"
                                     "<clippath xlink:href=\"#a\" xmlns:xlink=\"u\" xmlns=\"v\"/>"
                                     "<FooBar/><![CDATA[q<]]></svg><math definitionurl=d><mi>y</mi></math>");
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
    EXPECT_EQ(parse_html_fragment_in_context("noscript", "<b>x</b>"), (HtmlNodes{txt("<b>x</b>")}));
}

TEST(HtmlParse, InputThatTripsTheParserBecomesText)
{
    const char* html = "<math><head><mi><table></table></i></math>\r\n";
    EXPECT_EQ(parse_html_fragment(html), (HtmlNodes{txt("<math><head><mi><table></table></i></math>\n")}));
    EXPECT_EQ(parse_html_fragment("<p>after</p>"), (HtmlNodes{el("p", {}, {txt("after")})}));
}

TEST(HtmlParse, ParsesOnManyThreadsAtOnce)
{
    // The abort guard is per thread: one thread's failed parse must not disturb another's.
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                bool tripping = (i + t) % 2 == 0;
                auto nodes = parse_html_fragment(tripping ? "<math><head><mi><table></table></i></math>" : "<p>x</p>");
                bool as_expected = tripping ? nodes.size() == 1 && nodes[0].text() : nodes.size() == 1 && nodes[0].element();
                if (!as_expected)
                    ++wrong;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}

TEST(HtmlParseDeathTest, AbortOutsideTheParserStillEndsTheProcess)
{
    EXPECT_DEATH(
        {
            parse_html_fragment("<math><head><mi><table></table></i></math>");
            std::abort();
        },
        "");
}

TEST(HtmlParse, ContextElement)
{
    EXPECT_EQ(parse_html_fragment_in_context("p", "<tr><td>1</td></tr>"), (HtmlNodes{txt("1")}));
    EXPECT_EQ(parse_html_fragment_in_context("pre", "<b>x</b>"), (HtmlNodes{el("b", {}, {txt("x")})}));
    EXPECT_EQ(parse_html_fragment_in_context("DIV", "<b>x</b>"), (HtmlNodes{el("b", {}, {txt("x")})}));
    EXPECT_EQ(parse_html_fragment_in_context("not-a-tag", "<b>x</b>"), (HtmlNodes{el("b", {}, {txt("x")})}));
}

TEST(HtmlParse, TableFragment)
{
    EXPECT_EQ(parse_table_fragment("<tr><td>1</td></tr>"),
        (HtmlNodes{el("tbody", {}, {el("tr", {}, {el("td", {}, {txt("1")})})})}));
    EXPECT_TRUE(parse_table_fragment("x<tr><td>1</td></tr>").empty());
    EXPECT_TRUE(parse_table_fragment("").empty());
}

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
    EXPECT_EQ(depth_of(nodes), MAX_PARSE_DEPTH + 1);
    std::string out = serialize_html_nodes(nodes);
    EXPECT_EQ(out.find('x'), std::string::npos);
}

TEST(HtmlSerialize, EscapesAndVoidElements)
{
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
        HtmlElement b{"b", {}, std::move(level), true};
        level = HtmlNodes{};
        level.push_back(std::move(b));
    }
    std::string out = serialize_html_nodes(level);
    EXPECT_EQ(out.size(), 200000u * 7 + 1);
    while (!level.empty() && level.front().element()) {
        HtmlNodes next = std::move(level.front().element()->children);
        level = std::move(next);
    }
}

}
}
