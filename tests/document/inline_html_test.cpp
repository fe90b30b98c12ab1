/*
 * Checks the conversion between inline HTML and a TextUnit in both directions. Markup is parsed as
 * a fragment and read into one text plus a list of styled runs, and the writer turns that unit
 * back into HTML with a fixed nesting, so the tests can compare text, run count and written
 * string. Links and note markers are also checked run by run, and written HTML goes through the
 * sanitiser and the reader once more.
 */
#include "document/inline_html.hpp"

#include "core/html.hpp"
#include "core/sanitize.hpp"

#include <gtest/gtest.h>

using namespace mirefold;
using namespace mirefold::document;

namespace {

// Goes through the fragment parser, so a test sees the tree the parser builds, which can differ
// from the nesting in the string.
TextUnit read(std::string_view html)
{
    return inline_nodes_to_unit(core::parse_html_fragment(html));
}

}

// Reading inline HTML and writing it back: the text, what the runs become, and the written form.
TEST(InlineHtml, ReadAndWrite)
{
    struct Case {
        const char* name;
        const char* html;
        const char* text;
        // Counts runs after neighbours of equal style have merged: "abc" from three unknown
        // elements is one run.
        std::size_t runs;
        // Null skips the written form; the nested link row needs this because its outcome depends
        // on how the parser nests links.
        const char* written;
    };
    // In the first row "a" is bold and "b" bold italic. Since em is written outside strong, strong
    // closes after "a" and opens again inside em. In the last row the literal is split before "e"
    // because a hex escape would otherwise swallow that letter as another digit.
    const Case cases[] = {
        { "bold around italic: em outside strong", "<b>a<i>b</i></b>", "ab", 2, "<strong>a</strong><em><strong>b</strong></em>" },
        { "both marks on one run", "<strong><em>x</em></strong>", "x", 1, "<em><strong>x</strong></em>" },
        { "refused scheme keeps text, unlinked", "<a href=\"ftp://h/x\">t</a>", "t", 1, "t" },
        { "empty title stays an empty title", "<a href=\"https://h.example\" title=\"\">t</a>", "t", 1,
            "<a href=\"https://h.example\" title=\"\">t</a>" },
        { "no title attribute, none written", "<a href=\"https://h.example\">t</a>", "t", 1, "<a href=\"https://h.example\">t</a>" },
        { "note anchor is one marker whatever it holds", "a<sup data-note-id=\"n_1\">xyz</sup>", "a\xE2\x80\xA0", 2,
            "a<sup data-note-id=\"n_1\">\xE2\x80\xA0</sup>" },
        { "an id no note can have is no anchor: a superscript of its text", "a<sup data-note-id=\"not]-1\">1</sup>", "a1", 2,
            "a<sup>1</sup>" },
        { "an empty id is no anchor either", "a<sup data-note-id=\"\">2</sup>", "a2", 2, "a<sup>2</sup>" },
        { "nor a quote in the id", "<sup data-note-id=\"n&quot;1\">xyz</sup>", "xyz", 1, "<sup>xyz</sup>" },
        { "sup inside sub gives superscript only", "<sub><sup>x</sup></sub>", "x", 1, "<sup>x</sup>" },
        { "two breaks, two line feeds", "a<br><br>b", "a\n\nb", 1, "a<br><br>b" },
        { "trailing break", "a<br>", "a\n", 1, "a<br>" },
        { "escaping of text", "&lt;&amp;\xC2\xA0\"", "<&\xC2\xA0\"", 1, "&lt;&amp;&nbsp;\"" },
        { "quote in an href", "<a href=\"https://h.example/?q=&quot;\">t</a>", "t", 1, "<a href=\"https://h.example/?q=&quot;\">t</a>" },
        { "unknown inline elements vanish", "<span>a</span><mark>b</mark><font>c</font>", "abc", 1, "abc" },
        { "nested links: the inner wins, the outer resumes", "<a href=\"https://o.example\">a<a href=\"https://i.example\">b</a>c</a>",
            "abc", 3, nullptr },
        { "bold then bold italic reopens strong", "<b>a</b><b><i>b</i></b>", "ab", 2, "<strong>a</strong><em><strong>b</strong></em>" },
        { "a link change closes and reopens marks", "<b><a href=\"https://a.example\">x</a><a href=\"https://b.example\">y</a></b>", "xy", 2,
            "<a href=\"https://a.example\"><strong>x</strong></a><a href=\"https://b.example\"><strong>y</strong></a>" },
        { "characters above U+FFFF and combining marks", "<i>\xF0\x9F\x98\x80</i>e\xCC\x81", "\xF0\x9F\x98\x80" "e\xCC\x81", 2,
            "<em>\xF0\x9F\x98\x80</em>e\xCC\x81" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        TextUnit unit = read(c.html);
        EXPECT_EQ(unit.text, c.text);
        EXPECT_EQ(unit.runs.size(), c.runs);
        if (c.written) {
            EXPECT_EQ(inline_runs_to_html(unit), c.written);
        }
    }
}

TEST(InlineHtml, NestedLinksReadAsTheirOwnTargets)
{
    // The parser closes an open link when another begins, so the outer one resumes only in the
    // parse that keeps nesting; either way each stretch carries the link around it.
    TextUnit unit = read("<a href=\"https://o.example\">a<b><a href=\"https://i.example\">b</a></b></a>");
    // Fatal, because front() and back() on an empty list are undefined.
    ASSERT_FALSE(unit.runs.empty());
    EXPECT_EQ(unit.runs.front().style.link->href, "https://o.example");
    EXPECT_EQ(unit.runs.back().style.link->href, "https://i.example");
}

TEST(InlineHtml, NoteMarkersStayApartAndKeepTheirIds)
{
    // The two markers are adjacent and both become the same dagger, so only the rule that markers
    // never merge keeps the ids apart. The digits inside are dropped.
    TextUnit unit = read("<sup data-note-id=\"a\">1</sup><sup data-note-id=\"b\">2</sup>");
    ASSERT_EQ(unit.runs.size(), 2u);
    EXPECT_EQ(*unit.runs[0].style.note_id, "a");
    EXPECT_EQ(*unit.runs[1].style.note_id, "b");
    EXPECT_EQ(inline_runs_to_html(unit), "<sup data-note-id=\"a\">\xE2\x80\xA0</sup><sup data-note-id=\"b\">\xE2\x80\xA0</sup>");
}

// The writer escapes a marker's id as an attribute value, whatever the id holds.
TEST(InlineHtml, NoteIdIsEscapedWhereItIsWritten)
{
    // Built by hand because the reader takes an id with a quote for no anchor, so read() could not
    // produce this unit.
    TextStyle marker;
    marker.note_id = "n\"1&";
    TextUnit unit = new_text_unit(std::string(NOTE_MARKER), marker);
    EXPECT_EQ(inline_runs_to_html(unit), "<sup data-note-id=\"n&quot;1&amp;\">\xE2\x80\xA0</sup>");
}

// What the writer produces reads back to the same unit, and sanitising keeps it as written.
TEST(InlineHtml, WrittenFormReadsBackAndSanitisesToItself)
{
    // Each sample must already be in the writer's own form, with em outside strong and a dagger in
    // the marker, or the first comparison fails.
    const char* samples[] = {
        "<em>a<strong>b</strong></em>c<a href=\"mailto:x@y.example\"><u>d</u></a><s>e</s><sub>f</sub><sup>g</sup><code>h</code>",
        "x<sup data-note-id=\"n1\">\xE2\x80\xA0</sup>y<br>z",
    };
    for (const char* html : samples) {
        SCOPED_TRACE(html);
        TextUnit unit = read(html);
        std::string written = inline_runs_to_html(unit);
        EXPECT_EQ(written, html);
        EXPECT_EQ(core::sanitize_block_html(written), written);
        // The second sample holds a note marker, so this needs a unit equality that lets a marker
        // equal itself, which same_style does not.
        EXPECT_EQ(read(written), unit);
    }
}

TEST(InlineHtml, EmptyUnitWritesNothing)
{
    EXPECT_EQ(inline_runs_to_html(TextUnit {}), "");
}
