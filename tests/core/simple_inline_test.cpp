/*
 * Holds the reader to the full HTML parser: whatever the reader accepts must give the very tree
 * that parse_html_fragment builds, and the listed inputs it is not meant to read must be refused.
 * One helper drives the reader to its end and turns its pieces into a tree, or into nothing on
 * refusal. The tests compare that result over short cases, long runs and deep nesting. The last
 * test leaves the reader aside and checks the character predicate against the parser alone.
 */
#include "core/simple_inline.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/html.hpp"
#include "core/utf8.hpp"

namespace mirefold::core {
namespace {

// The tree the reader's pieces describe, with adjacent text merged as the parser's conversion does;
// nothing when the reader refuses the input.
std::optional<HtmlNodes> tree_of_pieces(std::string_view html)
{
    SimpleInlineReader reader(html);
    InlinePiece piece;
    HtmlNodes root;
    // The list that receives the next node is the last one here. The pointers stay good because a
    // list gains nodes only while it is last, so no list is reallocated while one of its elements
    // is still open.
    std::vector<HtmlNodes*> open{&root};
    while (reader.next(piece)) {
        HtmlNodes& here = *open.back();
        if (piece.kind == InlinePiece::Kind::Text) {
            // Should "x &amp; y" come in several pieces, it still has to end as one node, or the
            // comparison with the parser's tree would fail.
            if (!here.empty() && here.back().text())
                here.back().text()->text += piece.text;
            else
                here.push_back(HtmlText{std::string(piece.text)});
        } else if (piece.kind == InlinePiece::Kind::Start) {
            HtmlElement element;
            element.name = piece.text;
            for (const InlineAttribute& a : piece.attributes)
                element.attributes.push_back({std::string(a.name), std::string(a.value)});
            here.push_back(std::move(element));
            // The helper counts on getting no End piece for a br; opening it would put the "break"
            // of "line<br>break" inside it.
            if (piece.text != "br")
                open.push_back(&here.back().element()->children);
        } else {
            open.pop_back();
        }
    }
    // The loop ends both at the end of the input and on refusal, and only this call tells them
    // apart; a tree built up to the refusal is dropped.
    if (reader.failed())
        return std::nullopt;
    return root;
}

TEST(SimpleInlineReader, ReadsWhatTheParserBuilds)
{
    const std::string cases[] = {
        "",
        "plain words",
        "<em>one</em>",
        "a <em>b <strong>c</strong> d</em> e",
        "<b>1<i>2<u>3<s>4<code>5<sub>6<sup>7<span>8<del>9<strike>0</strike></del></span></sup></sub></code></s></u></i></b>",
        "<b><b><b><b>four deep</b></b></b></b> and after",
        "<em><em>twice</em></em>",
        "x &amp; y &lt;z&gt; &quot;q&quot; &apos;s&nbsp;n",
        "&#65;&#x42;&#X43;&#0068;&#233;&#x1F600;&#9;&#10;",
        "caf\xC3\xA9 \xE2\x80\x94 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80",
        "\xEF\xBB\xBF" "after a byte order mark",
        "line<br>break<br/>and<br />more<br>",
        "<a href=\"https://example.test/a?b=1\" title='The \"title' >link</a>",
        "<a href=\"x\" title=\"t\">a</a><a href=\"y\">b</a>",
        "<a href=plain>unquoted</a>",
        "<span class=\"c\" hidden>flag</span>",
        "<sup data-note-id=\"n1\">\xE2\x80\xA0</sup>",
        "text<sup data-note-id=\"n2\"><em>inner</em></sup>tail",
        "<em></em><strong> </strong>",
        "  leading and trailing  \t\n",
        "> greater than is text",
        "<a href=\"v\ttab\nline\">white space in a value</a>",
        "<span title=\"caf\xC3\xA9\">non-ASCII value</span>",
    };
    for (const std::string& html : cases) {
        const std::optional<HtmlNodes> read = tree_of_pieces(html);
        ASSERT_TRUE(read) << html;
        EXPECT_EQ(*read, parse_html_fragment(html)) << html;
    }
}

TEST(SimpleInlineReader, RefusesWhatItDoesNotReadExactly)
{
    // Strings rather than char pointers, so that the case with a zero byte keeps its full length:
    // 3 + 1 + 4 = 8 bytes.
    const std::string cases[] = {
        // Misnested, unclosed, stray or upper-case tags.
        "<b>1<i>2</b>3</i>",
        "<em>open",
        "close</em>",
        "<EM>upper</EM>",
        "<em>a</em >",
        "<a href=\"1\">outer <a href=\"2\">inner</a></a>",
        "</br>",
        "<em/>self-closed",
        // Elements outside the list, comments and markup-like text.
        "<p>para</p>",
        "<div>block</div>",
        "<img src=\"x\">",
        "a <!-- note --> b",
        "a < b",
        "<3",
        // References the parser reads in other ways.
        "&copy;",
        "&amp",
        "&#65",
        "&#0;",
        "&#x80;",
        "&#xD800;",
        "&#x110000;",
        "&#13;",
        "&#xFFFE;",
        "&#00000065;",
        "& loose",
        // Characters the parser replaces or rewrites.
        "cr\r\nlf",
        std::string("nul\0byte", 8),
        "bell\x07",
        "del\x7F",
        "c1\xC2\x85",
        "bad \xFF byte",
        "replacement \xEF\xBF\xBD",
        "noncharacter \xEF\xB7\x90",
        // Attributes it does not take.
        "<span CLASS=\"x\">upper</span>",
        "<span a=\"1\" a=\"2\">twice</span>",
        "<span a=\"x&amp;y\">reference</span>",
        "<span a=\"\r\">cr</span>",
        "<span a=\"1\"b='2'>values touching</span>",
        "<a href=x/y>slash</a>",
        "<span a=\"1\"",
        "<span",
    };
    for (const std::string& html : cases)
        EXPECT_FALSE(tree_of_pieces(html)) << html;
}

// Runs of plain text are taken several bytes at a time: whatever ends or spoils a run is seen at
// every place it can fall within those bytes.
TEST(SimpleInlineReader, ALongRunEndsAtWhatItMustStopForWhereverThatFalls)
{
    // The offsets 0 to 19 put the stopping byte at every place of a step up to 20 bytes wide, and
    // the 20 letters after it keep it out of the short tail of the input.
    for (std::size_t at = 0; at < 20; ++at) {
        const std::string before(at, 'a');
        const std::string after(20, 'b');
        for (const std::string_view spoiler : {"\x01", "\x7F", "\r", "\xFF", "\xC2\x85"})
            EXPECT_FALSE(tree_of_pieces(before + std::string(spoiler) + after)) << at << " " << spoiler;
        // The last form has a double quote inside a single-quoted value: only the quote that
        // opened the value may end it.
        for (const std::string& taken : {before + "<em>x</em>" + after, before + "&amp;" + after,
                 before + "\t\n" + after, before + "caf\xC3\xA9" + after,
                 "<span title=\"" + before + "\">x</span>" + after, "<span title='" + before + "\"'>x</span>"}) {
            const std::optional<HtmlNodes> read = tree_of_pieces(taken);
            ASSERT_TRUE(read) << taken;
            EXPECT_EQ(*read, parse_html_fragment(taken)) << taken;
        }
    }
}

TEST(SimpleInlineReader, NestingDeeperThanItsLimitIsRefused)
{
    std::string deep;
    for (int i = 0; i < 33; ++i)
        deep += "<span>";
    deep += "x";
    for (int i = 0; i < 33; ++i)
        deep += "</span>";
    EXPECT_FALSE(tree_of_pieces(deep));
    // Takes the first "<span>" (6 characters) and the last "</span>" (7) off the 430, which leaves
    // 417: 32 levels around the x, the deepest nesting that is still read.
    const std::string kept = deep.substr(6, deep.size() - 13);
    ASSERT_TRUE(tree_of_pieces(kept));
    EXPECT_EQ(*tree_of_pieces(kept), parse_html_fragment(kept));
}

TEST(SimpleInlineReader, KeptCharactersComeBackFromTheParserUnchanged)
{
    std::vector<char32_t> points;
    // All the one-byte and two-byte characters but zero, then edges of the longer ranges: either
    // side of the surrogates, noncharacters and their neighbours, and the ends of planes.
    for (char32_t c = 1; c < 0x800; ++c)
        points.push_back(c);
    for (char32_t c : {0xD7FFU, 0xE000U, 0xFDCFU, 0xFDD0U, 0xFDEFU, 0xFDF0U, 0xFEFFU, 0xFFFCU, 0xFFFDU, 0xFFFEU, 0xFFFFU,
                       0x10000U, 0x1FFFEU, 0x1FFFFU, 0x10FFFDU, 0x10FFFFU})
        points.push_back(c);
    for (char32_t c : points) {
        std::string text = "a";
        append_utf8(text, c);
        // These two open markup or a reference, so they are left out whatever the predicate says
        // of them.
        if (c == '<' || c == '&' || !is_kept_html_char(c))
            continue;
        const HtmlNodes nodes = parse_html_fragment(text);
        ASSERT_EQ(nodes.size(), 1U) << static_cast<std::uint32_t>(c);
        ASSERT_TRUE(nodes[0].text()) << static_cast<std::uint32_t>(c);
        EXPECT_EQ(nodes[0].text()->text, text) << static_cast<std::uint32_t>(c);
    }
}

}
}
