/*
 * Covers the life of note anchors in block HTML: finding them, attaching one, pruning them against
 * a file's note list, renaming their ids and locating the table cell that takes one. Most tests
 * give a function literal markup and compare the resulting HTML byte for byte, so they also fix
 * when markup is rewritten by the parser and when it is left as it was. Pruning is checked a
 * second way, against a plain version that parses each block mentioning an anchor. New ids come
 * from a counter, which makes results repeatable.
 */
#include "core/notes.hpp"

#include "core/derived_text.hpp"
#include "core/html.hpp"

#include <gtest/gtest.h>

namespace mirefold::core {
namespace {

// Puts the markup into a single paragraph block and returns the ids in text order, with repeats
// kept.
std::vector<std::string> anchors_of(std::string html)
{
    std::vector<std::string> ids;
    for (auto const& a : note_anchor_ids({ Block { "b", "p", std::move(html), std::nullopt } }))
        ids.push_back(a.note_id);
    return ids;
}

TEST(NoteAnchorIds, CountsMarkupOnly)
{
    using Ids = std::vector<std::string>;
    // An id counts when it stands in a start tag, in lower case, between matching quotes, and is
    // neither empty nor broken by a space. Of two such attributes on one tag the first wins, so n1
    // is found and n2 is not. The name inside another attribute's value, a comment, style text or
    // an end tag gives nothing, and neither does a tag that is never closed.
    struct Case {
        const char* html;
        Ids ids;
    } const cases[] = {
        { "a<sup data-note-id=\"n1\">\xe2\x80\xa0</sup>", { "n1" } },
        { "<sup data-note-id=\"n1\">x</sup><sup data-note-id=\"n1\">y</sup>", { "n1", "n1" } },
        { "<span class=\"x\" data-note-id='n-2_b'>x</span>", { "n-2_b" } },
        { "<sup data-note-id=\"\">x</sup>", {} },
        { "<sup data-note-id=n1>x</sup>", {} },
        { "<sup data-note-id=\"n 1\">x</sup>", {} },
        { "<sup data-note-id=\"n1\" data-note-id=\"n2\">x</sup>", { "n1" } },
        { "<sup title=\"data-note-id=&quot;x&quot;\" data-note-id=\"n1\">x</sup>", { "n1" } },
        // Typed text: the sanitised form escapes "<", and the characters alone are no anchor.
        { "I typed data-note-id=\"x\" here", {} },
        { "I typed &lt;sup data-note-id=\"x\"&gt; here", {} },
        { "a < b data-note-id=\"x\" >", {} },
        { "<!-- <sup data-note-id=\"x\"> -->after", {} },
        { "<style>sup[data-note-id=\"x\"]{}</style><sup data-note-id=\"y\">", { "y" } },
        { "</sup data-note-id=\"x\">", {} },
        { "<sup data-note-id=\"x\"", {} },
        { "<sup data-note-id=\"x'>", {} },
        { "<SUP DATA-NOTE-ID=\"x\">", {} },
        { "<sup\ndata-note-id = \"n1\"\n>", { "n1" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(anchors_of(c.html), c.ids);
    }
}

TEST(NoteAnchorIds, KeepsBlockAndTextOrder)
{
    std::vector<Block> blocks {
        Block { "b1", "p", "<sup data-note-id=\"a\">1</sup> and <sup data-note-id=\"b\">2</sup>", std::nullopt },
        Block { "b2", "p", "plain", std::nullopt },
        Block { "b3", "table", "<tr><td><p><sup data-note-id=\"c\">3</sup></p></td></tr>", std::nullopt },
    };
    // The order is that of the blocks, then of the text within each. b2 adds no entry, and c is
    // found although it lies inside a table cell.
    EXPECT_EQ(note_anchor_ids(blocks),
        (std::vector<NoteAnchor> { { "a", "b1" }, { "b", "b1" }, { "c", "b3" } }));
}

TEST(NoteAnchorIds, HandlesLongMarkupInLinearTime)
{
    std::string html;
    // Each round adds the name as plain text and a stray "<". A search that ran on to the end of
    // the text from each of these would take quadratic time. No time is asserted, so such a
    // slowdown shows only as a very long run.
    for (int i = 0; i < 200000; ++i)
        html += "<b>data-note-id=\"x\"</b><";
    html += "<sup data-note-id=\"n\">";
    EXPECT_EQ(anchors_of(html), (std::vector<std::string> { "n" }));
}

using Anchors = std::vector<NoteAnchor>;

Block block(std::string id, std::string tag, std::string html) { return {std::move(id), std::move(tag), std::move(html), std::nullopt}; }

TEST(AttachNoteAnchor, AppendsMarkupOrFillsTheLastCell)
{
    // Outside tables the anchor goes at the very end of the string. The open b stays open, which
    // shows that the markup is not parsed and written anew.
    Block p = block("b", "p", "open <b>bold");
    ASSERT_TRUE(attach_note_anchor(p, "n1"));
    EXPECT_EQ(p.html, "open <b>bold<sup data-note-id=\"n1\">\xE2\x80\xA0</sup>");

    // A table is parsed and written back, which is where the tbody tags come from. The anchor goes
    // in its own paragraph at the end of the last cell, here the one with z and not the inner
    // table's.
    Block table = block("t", "table", "<tr><td>a</td><td>b<table><tr><th>inner</th></tr></table></td></tr><tr><td>z</td></tr>");
    ASSERT_TRUE(attach_note_anchor(table, "n2"));
    EXPECT_EQ(table.html,
        "<tbody><tr><td>a</td><td>b<table><tbody><tr><th>inner</th></tr></tbody></table></td></tr>"
        "<tr><td>z<p><sup data-note-id=\"n2\">\xE2\x80\xA0</sup></p></td></tr></tbody>");

    // When the last cell holds a table itself, the anchor goes to the innermost last cell.
    Block nested = block("t", "table", "<tr><td><table><tr><td>deep</td></tr></table></td></tr>");
    ASSERT_TRUE(attach_note_anchor(nested, "n3"));
    EXPECT_NE(nested.html.find("deep<p><sup data-note-id=\"n3\">"), std::string::npos);

    // Without a cell there is no place for the anchor, so the call reports an error and leaves the
    // HTML as it was.
    Block empty = block("t", "table", "<tr></tr>");
    auto result = attach_note_anchor(empty, "n4");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Add a table cell before attaching a note.");
    EXPECT_EQ(empty.html, "<tr></tr>");
}

// Gives fresh1, fresh2 and so on. Each call of counter() starts again at fresh1, so two separate
// runs over the same input name their notes alike.
NoteIdSource counter()
{
    return [n = 0]() mutable { return "fresh" + std::to_string(++n); };
}

TEST(PruneNoteAnchors, OneAnchorPerNoteInAnchorOrder)
{
    File file;
    // b1 holds the first anchors of n2 and n1, which stay. In b2 the span for n3 goes with its
    // text, the second n2 anchor becomes fresh1, and the anchor without a note is removed.
    file.blocks = {
        block("b1", "p", "x<sup data-note-id=\"n2\">\xE2\x80\xA0</sup> y<sup data-note-id=\"n1\">\xE2\x80\xA0</sup>"),
        block("b2", "p", "<span data-note-id=\"n3\">gone</span>z<sup data-note-id=\"n2\">\xE2\x80\xA0</sup>"
                         "<sup data-note-id=\"nobody\">\xE2\x80\xA0</sup>"),
        block("b3", "p", "<p  class='untouched'>text data-note-id</p>"),
        block("b4", "p", "<b  >no anchors</b>"),
    };
    file.notes = std::vector<Note>{{"n1", "footnote", "one"}, {"n2", "endnote", "two"}, {"n3", "footnote", "three"},
        {"n4", "footnote", "unanchored"}};
    prune_note_anchors(file, counter());
    EXPECT_EQ(file.blocks[0].html, "x<sup data-note-id=\"n2\">\xE2\x80\xA0</sup> y<sup data-note-id=\"n1\">\xE2\x80\xA0</sup>");
    EXPECT_EQ(file.blocks[1].html, "z<sup data-note-id=\"fresh1\">\xE2\x80\xA0</sup>");
    // The words data-note-id in the text are enough to have b3 parsed and written back, which
    // tidies its tag. b4 does not mention them and keeps its odd spacing.
    EXPECT_EQ(file.blocks[2].html, "<p class=\"untouched\">text data-note-id</p>");
    EXPECT_EQ(file.blocks[3].html, "<b  >no anchors</b>");
    // Notes follow the order of their anchors, so n2 comes before n1. fresh1 is a copy of n2's
    // kind and text, and n3 and n4 are gone because no anchor is left for them.
    EXPECT_EQ(*file.notes, (std::vector<Note>{{"n2", "endnote", "two"}, {"n1", "footnote", "one"},
                               {"fresh1", "endnote", "two"}}));
    EXPECT_EQ(note_anchor_ids(file.blocks), (Anchors{{"n2", "b1"}, {"n1", "b1"}, {"fresh1", "b2"}}));
}

TEST(PruneNoteAnchors, KeepsAbsentAndEmptyNoteLists)
{
    File none;
    none.blocks = {block("b", "p", "plain")};
    // With no list and no anchor the list must stay absent and not turn into an empty one.
    prune_note_anchors(none, counter());
    EXPECT_FALSE(none.notes);

    File empty;
    empty.notes = std::vector<Note>{};
    empty.blocks = {block("b", "p", "<sup data-note-id=\"x\">\xE2\x80\xA0</sup>")};
    prune_note_anchors(empty, counter());
    ASSERT_TRUE(empty.notes);
    EXPECT_TRUE(empty.notes->empty());
    // No note has the id x, so the anchor is removed, and it was all the block held.
    EXPECT_EQ(empty.blocks[0].html, "");
}

TEST(PruneNoteAnchors, TableBlocksParseAsRows)
{
    File file;
    file.notes = std::vector<Note>{{"n1", "footnote", "one"}};
    // An HTML parser drops row and cell tags outside a table, so the block's tag has to select the
    // table parser or the cell would be lost.
    file.blocks = {block("t", "table", "<tr><td>a<sup data-note-id=\"n1\">\xE2\x80\xA0</sup></td></tr>")};
    prune_note_anchors(file, counter());
    EXPECT_EQ(file.blocks[0].html, "<tbody><tr><td>a<sup data-note-id=\"n1\">\xE2\x80\xA0</sup></td></tr></tbody>");
    EXPECT_EQ(file.notes->size(), 1u);
}

// The pass as it reads without derived text: every block that mentions an anchor parsed and filtered.
File prune_by_parsing_every_block(File file)
{
    NotePruneContext context;
    context.fresh_id = counter();
    // try_emplace leaves an existing entry alone, so the first of two notes with the same id
    // counts.
    if (file.notes)
        for (const Note& note : *file.notes)
            context.notes.try_emplace(note.id, note);
    for (Block& block : file.blocks) {
        if (!mentions_note_anchor(block.html))
            continue;
        HtmlNodes nodes = block.tag == "table" ? parse_table_fragment(block.html) : parse_html_fragment(block.html);
        retain_html_nodes(nodes, context);
        block.html = serialize_html_nodes(nodes);
    }
    // A list that was present is replaced even when nothing was kept; an absent one appears only
    // if some note was kept.
    if (file.notes || !context.kept.empty())
        file.notes = std::move(context.kept);
    return file;
}

TEST(PruneNoteAnchors, DerivedTextChangesNoOutcome)
{
    const std::string dagger = "\xE2\x80\xA0";
    auto anchor = [&](const std::string& id) { return "<sup data-note-id=\"" + id + "\">" + dagger + "</sup>"; };
    const std::string one = "x" + anchor("n1");
    const std::string cell = "<tr><td>a" + anchor("n1") + "</td></tr>";
    auto file_of = [](std::vector<Block> blocks, std::optional<std::vector<Note>> notes) {
        File f;
        f.blocks = std::move(blocks);
        f.notes = std::move(notes);
        return f;
    };
    const Note n1 { "n1", "footnote", "one" };
    const Note n2 { "n2", "endnote", "two" };
    // Among these are a note anchored twice, an empty and an absent list, an anchor inside
    // another, and the same cell markup under a table and a paragraph tag. In the last file the
    // "<b >" is written back without its space by the parser, so a pass that wrongly left the
    // block unparsed would differ.
    const std::vector<File> files = {
        file_of({ block("b1", "p", one) }, std::vector<Note> { n1 }),
        file_of({ block("b1", "p", one), block("b2", "p", one) }, std::vector<Note> { n1 }),
        file_of({ block("b1", "p", one) }, std::vector<Note> {}),
        file_of({ block("b1", "p", one) }, std::nullopt),
        file_of({ block("b1", "p", one) }, std::vector<Note> { n2 }),
        file_of({ block("b1", "p", "<span data-note-id=\"n1\">s</span>") }, std::vector<Note> { n1 }),
        file_of({ block("t1", "table", cell) }, std::vector<Note> { n1 }),
        file_of({ block("t1", "p", cell) }, std::vector<Note> { n1 }),
        file_of({ block("b1", "p", "<sup data-note-id=\"n1\">a" + anchor("n2") + "</sup>") }, std::vector<Note> { n1, n2 }),
        file_of({ block("b1", "p", anchor("n2") + "<b >" + anchor("n1") + "</b>") }, std::vector<Note> { n1, n2 }),
    };
    // The first round derives each block's text in the pass; the second finds it kept from the
    // copies' source, derived beforehand.
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < files.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "round " << round << ", file " << i);
            if (round == 1) {
                // Deriving on the source before the copy below lets the copy start with the text.
                // This round must come second, as the files are shared by both.
                for (const Block& b : files[i].blocks)
                    ASSERT_TRUE(derived_text(b)->derived_from(b));
            }
            File pruned = files[i];
            prune_note_anchors(pruned, counter());
            EXPECT_EQ(pruned, prune_by_parsing_every_block(files[i]));
        }
    }
}

TEST(RemapNoteIds, RewritesMatchingQuotesOnly)
{
    std::unordered_map<std::string, std::string> ids{{"a", "A2"}, {"b", "B2"}};
    // The quote style of each attribute is kept. An id that the map does not hold, here c, is
    // replaced by the word undefined and not left as it was.
    EXPECT_EQ(remap_note_ids_in_html("<sup data-note-id=\"a\">x</sup><sup data-note-id='b'>y</sup>"
                                     "<sup data-note-id=\"c\">z</sup>", ids),
        "<sup data-note-id=\"A2\">x</sup><sup data-note-id='B2'>y</sup><sup data-note-id=\"undefined\">z</sup>");
    // Mismatched quotes, an empty value and an unquoted value are no match, so the text comes back
    // unchanged.
    for (const char* same : {"data-note-id=\"a'", "data-note-id=''", "data-note-id=a", "data-note-id=", "plain"}) {
        SCOPED_TRACE(same);
        EXPECT_EQ(remap_note_ids_in_html(same, ids), same);
    }
}

TEST(FindTableCellPath, LastCellDepthFirst)
{
    HtmlNodes nodes = parse_table_fragment("<tr><td>1</td><th>2<table><tr><td>3</td></tr></table></th></tr>");
    // Each number is a child index: tbody 0, tr 0, th 1, then table 1 because the text "2" is
    // child 0, then tbody 0, tr 0 and td 0. The last cell in depth-first order is thus the one
    // inside the nested table.
    EXPECT_EQ(find_table_cell_path(nodes), (std::vector<std::size_t>{0, 0, 1, 1, 0, 0, 0}));
    EXPECT_FALSE(find_table_cell_path(parse_html_fragment("<p>no cells</p>")));
}

}
}
