/*
 * Checks the conversion between stored HTML blocks and the editor's blocks in both directions, and
 * the measures that keep edited text within the store's length limit. A converted block carries
 * its stored form as its source, and as long as that is set, writing it back returns the stored
 * block. Tests about newly written HTML therefore reset the source first, as an edit would
 * require. The later tests compare pasted text and a cheap upper bound with the length limit,
 * which is counted in UTF-16 units of the stored HTML.
 */
#include "document/convert.hpp"

#include "core/html.hpp"
#include "core/text_offsets.hpp"
#include "core/validate.hpp"

#include "../core/work_growth.hpp"

#include <gtest/gtest.h>

using namespace mirefold;
using namespace mirefold::document;

namespace {

// The fixed id and the missing typography let a test build the same block twice and compare the
// two as a whole.
core::Block stored(std::string tag, std::string html)
{
    return core::Block { "b1", std::move(tag), std::move(html), std::nullopt };
}

}

// Which stored shapes the editor takes apart, and into how many units.
TEST(BlockConversion, KindsByShape)
{
    // A unit is one editable run of text: a list item, a paragraph of a quote or a paragraph in a
    // table cell. A header cell with one paragraph and a body cell with two make 3 units. A Kept
    // block has none, since its HTML is not taken apart.
    struct Case {
        const char* tag;
        const char* html;
        BlockKind kind;
        std::size_t units;
    };
    // The cases come in near pairs that differ in one detail. Tags are compared by case, so "H1"
    // is Kept. Blank space between items or quote paragraphs is ignored, while loose text makes
    // the block Kept. A colspan of 1 changes nothing and is accepted, a colspan of 2 is not, and
    // rows of unequal length keep a table from being converted.
    const Case cases[] = {
        { "p", "<p>a <b>b</b></p>", BlockKind::Kept, 0 },
        { "p", "a <b>b</b>", BlockKind::Text, 1 },
        { "h3", "", BlockKind::Text, 1 },
        { "H1", "a", BlockKind::Kept, 0 },
        { "ul", "<li><p>a</p></li>\n<li>b</li>", BlockKind::BulletList, 2 },
        { "ul", "<li><p>a</p><p>b</p></li>", BlockKind::Kept, 0 },
        { "ul", "<li>a<ul><li>b</li></ul></li>", BlockKind::Kept, 0 },
        { "ol", "", BlockKind::Kept, 0 },
        { "ol", "<li value=\"4\">a</li>", BlockKind::NumberedList, 1 },
        { "blockquote", "  ", BlockKind::Kept, 0 },
        { "blockquote", "<p>a</p>\n\n<p>b</p>", BlockKind::Quote, 2 },
        { "blockquote", "<p>a</p>text", BlockKind::Kept, 0 },
        { "pre", "x &lt; y", BlockKind::Code, 1 },
        { "pre", "<code>x</code>", BlockKind::Code, 1 },
        { "pre", "<code><b>x</b></code>", BlockKind::Kept, 0 },
        { "pre", "x<!-- c -->", BlockKind::Kept, 0 },
        { "hr", "anything", BlockKind::Rule, 0 },
        { "table", "<tbody><tr><td>a</td></tr></tbody><tfoot><tr><td>b</td></tr></tfoot>", BlockKind::Kept, 0 },
        { "table", "<tr><td colspan=\"2\">a</td></tr>", BlockKind::Kept, 0 },
        { "table", "<tr><td colspan=\"1\" rowspan=\"1\">a</td></tr>", BlockKind::Table, 1 },
        { "table", "<tr class=\"x\"><td>a</td></tr>", BlockKind::Kept, 0 },
        { "table", "<tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td><td>e</td></tr>", BlockKind::Kept, 0 },
        { "table", "<thead><tr><th>h</th></tr></thead><tbody><tr><td><p>a</p><p>b</p></td></tr></tbody>", BlockKind::Table, 3 },
        { "table", "<tr><td></td></tr>", BlockKind::Table, 1 },
        { "table", "", BlockKind::Kept, 0 },
        { "div", "a", BlockKind::Kept, 0 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + c.html);
        EditorBlock block = block_to_editor_block(stored(c.tag, c.html));
        EXPECT_EQ(block.kind, c.kind);
        EXPECT_EQ(block.units.size(), c.units);
        // The item values run parallel to the units for each kind here, not just for numbered
        // lists, so one index serves both.
        EXPECT_EQ(block.item_values.size(), c.units);
        EXPECT_EQ(block.table.has_value(), c.kind == BlockKind::Table);
        // The source is there for Kept blocks too, and the next check relies on it: a rule stored
        // with the text "anything" has no units, yet must come back with that text.
        ASSERT_TRUE(block.source.has_value());
        EXPECT_EQ(editor_block_to_block(block), stored(c.tag, c.html)) << "an unchanged block is its stored block";
    }
}

// A paragraph that leaves thousands of elements open before more tags took the parser a look
// through all of them at each tag, and the editor seconds to open the document.
TEST(BlockConversion, OpenRunsFollowedByMoreTagsAreReadInLinearTime)
{
    for (const auto& shape : mirefold::testing::open_run_shapes()) {
        SCOPED_TRACE(shape.name);
        // The checks inside make sure that the input really was read as one editable paragraph and
        // not put aside as Kept, which would make the measured work meaningless. A failed ASSERT
        // leaves just this function, before front() could be called on an empty list.
        auto work = [](const std::string& html) {
            EditorBlock block = block_to_editor_block(stored("p", html));
            ASSERT_EQ(block.units.size(), 1u);
            EXPECT_TRUE(block.units.front().text.starts_with("x"));
        };
        EXPECT_LT(mirefold::testing::sixteenfold_growth_from(mirefold::testing::SMALL_TAG_COUNT, shape.make, work),
            mirefold::testing::LINEAR_GROWTH_BOUND);
    }
}

// A div has no units, so this text is what remains readable of it. Paragraphs are separated by one
// line break, with none at the end, and entities are decoded.
TEST(BlockConversion, KeptBlockKeepsItsPlainText)
{
    EditorBlock kept = block_to_editor_block(stored("div", "<p>one</p><p>two &amp; three</p>"));
    EXPECT_EQ(kept.plain_text, "one\ntwo & three");
}

// Changed blocks are built from their content and sanitised.
TEST(BlockConversion, ChangedBlocksAreWrittenAnew)
{
    struct Case {
        const char* name;
        core::Block block;
        const char* tag;
        const char* html;
        bool typography;
    };
    // The values serve only as a typography that is present; after the conversion the test looks
    // at whether there still is one.
    core::Typography t { "center", 1.5, 0, 12, 0 };
    // Writing anew settles on one form. List items and table cells get a paragraph around their
    // text, so an empty cell becomes a cell with an empty paragraph. A header cell stays a header
    // cell although its thead is gone. Typography survives on headings and paragraphs, and a quote
    // drops it.
    const Case cases[] = {
        { "heading keeps tag and typography", { "b1", "h2", "<em>T</em>", t }, "h2", "<em>T</em>", true },
        { "quote loses typography", { "b1", "blockquote", "<p>a</p><p>b</p>", t }, "blockquote", "<p>a</p><p>b</p>", false },
        { "list values stay on their items", { "b1", "ol", "<li value=\"3\">a</li><li>b</li>", std::nullopt }, "ol",
            "<li value=\"3\"><p>a</p></li><li><p>b</p></li>", false },
        { "code writes its text only", { "b1", "pre", "<code>a &lt; b</code>", std::nullopt }, "pre", "<code>a &lt; b</code>", false },
        { "thead and tbody become one tbody", { "b1", "table", "<thead><tr><th>h</th></tr></thead><tbody><tr><td></td></tr></tbody>", std::nullopt },
            "table", "<tbody><tr><th><p>h</p></th></tr><tr><td><p></p></td></tr></tbody>", false },
        { "an empty paragraph is empty HTML", { "b1", "p", "", t }, "p", "", true },
        { "a rule is empty", { "b1", "hr", "x", std::nullopt }, "hr", "", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EditorBlock block = block_to_editor_block(c.block);
        // Without this the stored block would come back unchanged and nothing would be written
        // anew.
        block.source.reset();
        core::Block written = editor_block_to_block(block);
        EXPECT_EQ(written.id, "b1");
        EXPECT_EQ(written.tag, c.tag);
        EXPECT_EQ(written.html, c.html);
        EXPECT_EQ(written.typography.has_value(), c.typography);
    }
}

// An anchor whose id no note can have (from a damaged or foreign file) is no note marker: a typed
// letter elsewhere in its paragraph writes the paragraph anew, and what it showed stays; a real
// anchor beside it stays an anchor.
TEST(BlockConversion, AnAnchorWithAnInvalidIdKeepsItsTextThroughAnEdit)
{
    EditorBlock block = block_to_editor_block(stored("p", "Fog<sup data-note-id=\"not]-1\">1</sup> and<sup data-note-id=\"n1\">x</sup>"));
    ASSERT_EQ(block.kind, BlockKind::Text);
    TextUnit& unit = block.units[0];
    // A real anchor shows as a single dagger, whatever text it was stored with, here "x". The
    // anchor with the invalid id shows its own text "1", like ordinary superscript.
    EXPECT_EQ(unit.text, "Fog1 and\xE2\x80\xA0");
    // The new text has one more character in front of the dagger, so the anchor has to move along
    // with its character and not stay at its old position.
    replace_unit_text(unit, "Fog1 and!\xE2\x80\xA0", std::nullopt);
    block.source.reset();
    core::Block written = editor_block_to_block(block);
    // The invalid id is gone while the superscript and its text stay. The real anchor keeps its id
    // and is written with the dagger as its text, not with the stored "x".
    EXPECT_EQ(written.html, "Fog<sup>1</sup> and!<sup data-note-id=\"n1\">\xE2\x80\xA0</sup>");
}

// An item value is written as an attribute value; one holding a quote must not end the attribute
// and smuggle in another value.
TEST(BlockConversion, ItemValueIsEscapedWhereItIsWritten)
{
    EditorBlock list = block_to_editor_block(stored("ol", "<li>a</li>"));
    list.source.reset();
    // Written without escaping, this would end the attribute after 5 and begin a second value
    // attribute with 7. The item would then carry a number, and the expected HTML below, which has
    // no value at all, would not match.
    list.item_values[0] = "5\" value=\"7";
    core::Block written = editor_block_to_block(list);
    EXPECT_EQ(written.html, "<li><p>a</p></li>") << "the whole text is not a list number, so the sanitiser drops it";
}

// An empty document still has to leave a block to type in. Its id is newly made, so the test can
// check just its length.
TEST(BlockConversion, EmptyDocumentSavesOneEmptyParagraph)
{
    EditorDocument document;
    auto blocks = document_to_blocks(document);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].tag, "p");
    EXPECT_EQ(blocks[0].html, "");
    EXPECT_EQ(blocks[0].id.size(), 36u);
    EXPECT_FALSE(blocks[0].typography);
}

TEST(BlockConversion, HeadingLevel)
{
    struct Case {
        const char* tag;
        std::optional<std::uint8_t> level;
    };
    // The digits after the h are read as a number, so a leading zero and a single plus sign are
    // accepted, while a second sign is not. Results outside 1 to 6 give no level, and neither does
    // 256, which would not fit the eight-bit result.
    const Case cases[] = { { "h1", 1 }, { "h06", 6 }, { "h+2", 2 }, { "h", std::nullopt }, { "h0", std::nullopt }, { "h7", std::nullopt },
        { "h-1", std::nullopt }, { "h+", std::nullopt }, { "h256", std::nullopt }, { "h++2", std::nullopt }, { "p", std::nullopt } };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(heading_level(c.tag), c.level);
    }
}

TEST(BlockConversion, ElementChildrenNamed)
{
    // Blank space and comments between the elements are skipped. Loose text or an element of
    // another name makes the whole answer empty, as the two checks further down show.
    auto nodes = core::parse_html_fragment("<li>a</li> <!-- x --><li>b</li>");
    auto items = element_children_named(nodes, "li");
    ASSERT_TRUE(items);
    EXPECT_EQ(items->size(), 2u);
    EXPECT_FALSE(element_children_named(core::parse_html_fragment("<li>a</li>b"), "li"));
    EXPECT_FALSE(element_children_named(core::parse_html_fragment("<li>a</li><p>b</p>"), "li"));
    // No children at all is a valid answer with an empty list, so a caller that needs at least one
    // item has to check for that itself.
    EXPECT_TRUE(element_children_named({}, "li")->empty());
}

TEST(BlockConversion, ListConvertsAllItemsOrNone)
{
    // The middle item holds two paragraphs, and an editor list item holds one. Leaving out that
    // item would lose its text on the next save, so the whole list is refused.
    auto nodes = core::parse_html_fragment("<li>a</li><li><p>b</p><p>c</p></li><li>d</li>");
    auto items = element_children_named(nodes, "li");
    ASSERT_TRUE(items);
    EXPECT_FALSE(convert_block_list(*items)) << "not a list of the two good items";
}

TEST(BlockConversion, MapBlocksByKeyKeepsTheLaterOfTwoEqualIds)
{
    // The blocks share an id and differ in their tag, so the tag tells which of the two the map
    // points to.
    std::vector<EditorBlock> blocks(2);
    blocks[0].id = blocks[1].id = "b1";
    blocks[1].tag = "second";
    auto map = map_blocks_by_key(blocks);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.at("b1")->tag, "second");
}

// A paste is measured by the stored HTML of every paragraph it would make, escaping included, so
// that nothing the window shows is refused by the store afterwards.
TEST(PasteLimit, EveryParagraphAPasteMakesMustFitTheStore)
{
    const std::size_t limit = core::BLOCK_HTML_MAX_UNITS;
    EditorBlock block = block_to_editor_block(stored("p", "Salt biscuits"));
    // One half fits with room to spare, but two halves in the same paragraph are at least 19 units
    // past the limit. The cases below use this to show which pieces are joined.
    std::string half(limit / 2 + 10, 'x');
    // The head joins the first pasted line and the tail joins the last one; lines between them are
    // paragraphs of their own. Three halves therefore fit as three paragraphs, while a half as
    // head or tail next to a pasted half does not. A quarter of the limit in ampersands grows
    // fivefold when escaped, to about 1.25 times the limit.
    struct Case {
        const char* name;
        std::string head;
        std::vector<std::string> lines;
        std::string tail;
        bool fits;
    } cases[] = {
        { "a short paste", "Salt ", { "and tea" }, " biscuits", true },
        { "one line at the limit", "", { std::string(limit, 'x') }, "", true },
        { "one line past the limit", "", { std::string(limit + 1, 'x') }, "", false },
        { "what stays before the paste counts", half, { half }, "", false },
        { "what stays after the paste counts", "", { half }, half, false },
        { "many long lines, each short enough", "", { half, half, half }, "", true },
        { "a long middle line", "", { "a", std::string(limit + 1, 'x'), "b" }, "", false },
        { "escaping counts: & is stored as &amp;", "", { std::string(limit / 4, '&') }, "", false },
        { "characters outside the first plane count twice", "", { [&] {
              // Each of these characters takes two UTF-16 units, so limit / 2 + 1 of them come out
              // just past the limit. Counted as characters they would seem to fill only half of
              // it.
              std::string s;
              for (std::size_t i = 0; i < limit / 2 + 1; ++i)
                  s += "\xF0\x9F\x98\x80";
              return s;
          }() }, "", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(paste_fits_store(block, 0, c.head, c.lines, c.tail), c.fits);
    }
}

TEST(PasteLimit, CodeKeepsItsLineBreaksAsOneParagraph)
{
    // For code, the Windows line ending becomes a plain line break and the text stays in one
    // piece; the call below, without the code flag, splits at the line break instead.
    EXPECT_EQ(paste_lines("a\r\nb\nc", true, false), (std::vector<std::string> { "a\nb\nc" }));
    EXPECT_EQ(paste_lines("a\r\nb", false, false).size(), 2u);
}

// The bound that spares a keystroke the conversion is never below what the block stores, whatever
// its text holds, and stays close to it for prose.
TEST(StoreLimit, TheBoundOfABlockIsNeverBelowItsStoredLength)
{
    struct Case {
        const char* name;
        const char* html;
    } cases[] = {
        { "prose", "Salt biscuits by the sea, said Mara." },
        { "escaped characters", "Fish &amp; chips &lt;here&gt; &quot;now&quot; it&#39;s" },
        { "no-break spaces and line breaks", "one&nbsp;two<br>three<br>four" },
        { "characters past the first plane", "\xF0\x9F\x90\x9F and \xE2\x80\x94 \xC3\xA9t\xC3\xA9" },
        { "marks and a link", "<strong>bold</strong> <em>it</em> <a href=\"https://example.com/?a=1&amp;b=2\" title=\"x&quot;y\">link</a>" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EditorBlock block = block_to_editor_block(core::new_block("p", c.html));
        // Edited, so that it is written anew rather than as its source.
        block.source.reset();
        std::string stored = editor_block_to_block(block).html;
        // Measured in the same units as the store's limit, on the HTML as written, so escapes and
        // tags count in full.
        std::size_t units = core::utf16_length(stored);
        // The bound may be too high but not too low: a block judged short enough by it is not
        // converted to be measured, so a bound below the real length would let an overlong block
        // pass unnoticed.
        EXPECT_GE(stored_html_bound(block), units) << stored;
    }
    // The other side of the check above. A bound that allowed six units for each character would
    // never be too low, but it would give 600000 here; plain text has to stay within 1000 units of
    // its 100000.
    EditorBlock prose = block_to_editor_block(core::new_block("p", std::string(100000, 'a')));
    prose.source.reset();
    EXPECT_LT(stored_html_bound(prose), 100000 + 1000) << "a long plain paragraph is measured only near the limit";
}
