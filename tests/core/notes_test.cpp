#include "core/notes.hpp"

#include <gtest/gtest.h>

namespace mirefold::core {
namespace {

using Anchors = std::vector<std::pair<std::string, std::string>>;

Block block(std::string id, std::string tag, std::string html) { return {std::move(id), std::move(tag), std::move(html), std::nullopt}; }

TEST(NoteAnchorIds, ScansTheStoredText)
{
    std::vector<Block> blocks = {
        block("b1", "p", "a<sup data-note-id=\"n1\">\xE2\x80\xA0</sup>b<sup data-note-id=\"n1\">\xE2\x80\xA0</sup>"),
        block("b2", "p", "<sup data-note-id=\"mixed'>x</sup> data-note-id='' data-note-id=bare data-note-id=\"\""),
        block("b3", "p", "literal text data-note-id=&quot;no&quot; and data-note-id='t-2' in text"),
        block("b4", "p", "data-note-id=\"cut"),
    };
    EXPECT_EQ(note_anchor_ids(blocks), (Anchors{{"n1", "b1"}, {"n1", "b1"}, {"mixed", "b2"}, {"t-2", "b3"}}));
}

TEST(AttachNoteAnchor, AppendsMarkupOrFillsTheLastCell)
{
    Block p = block("b", "p", "open <b>bold");
    ASSERT_TRUE(attach_note_anchor(p, "n1"));
    EXPECT_EQ(p.html, "open <b>bold<sup data-note-id=\"n1\">\xE2\x80\xA0</sup>");

    Block table = block("t", "table", "<tr><td>a</td><td>b<table><tr><th>inner</th></tr></table></td></tr><tr><td>z</td></tr>");
    ASSERT_TRUE(attach_note_anchor(table, "n2"));
    EXPECT_EQ(table.html,
        "<tbody><tr><td>a</td><td>b<table><tbody><tr><th>inner</th></tr></tbody></table></td></tr>"
        "<tr><td>z<p><sup data-note-id=\"n2\">\xE2\x80\xA0</sup></p></td></tr></tbody>");

    Block nested = block("t", "table", "<tr><td><table><tr><td>deep</td></tr></table></td></tr>");
    ASSERT_TRUE(attach_note_anchor(nested, "n3"));
    EXPECT_NE(nested.html.find("deep<p><sup data-note-id=\"n3\">"), std::string::npos);

    Block empty = block("t", "table", "<tr></tr>");
    auto result = attach_note_anchor(empty, "n4");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Add a table cell before attaching a note.");
    EXPECT_EQ(empty.html, "<tr></tr>");
}

NoteIdSource counter()
{
    return [n = 0]() mutable { return "fresh" + std::to_string(++n); };
}

TEST(PruneNoteAnchors, OneAnchorPerNoteInAnchorOrder)
{
    File file;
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
    EXPECT_EQ(file.blocks[2].html, "<p class=\"untouched\">text data-note-id</p>");
    EXPECT_EQ(file.blocks[3].html, "<b  >no anchors</b>");
    EXPECT_EQ(*file.notes, (std::vector<Note>{{"n2", "endnote", "two"}, {"n1", "footnote", "one"},
                               {"fresh1", "endnote", "two"}}));
    EXPECT_EQ(note_anchor_ids(file.blocks), (Anchors{{"n2", "b1"}, {"n1", "b1"}, {"fresh1", "b2"}}));
}

TEST(PruneNoteAnchors, KeepsAbsentAndEmptyNoteLists)
{
    File none;
    none.blocks = {block("b", "p", "plain")};
    prune_note_anchors(none, counter());
    EXPECT_FALSE(none.notes);

    File empty;
    empty.notes = std::vector<Note>{};
    empty.blocks = {block("b", "p", "<sup data-note-id=\"x\">\xE2\x80\xA0</sup>")};
    prune_note_anchors(empty, counter());
    ASSERT_TRUE(empty.notes);
    EXPECT_TRUE(empty.notes->empty());
    EXPECT_EQ(empty.blocks[0].html, "");
}

TEST(PruneNoteAnchors, TableBlocksParseAsRows)
{
    File file;
    file.notes = std::vector<Note>{{"n1", "footnote", "one"}};
    file.blocks = {block("t", "table", "<tr><td>a<sup data-note-id=\"n1\">\xE2\x80\xA0</sup></td></tr>")};
    prune_note_anchors(file, counter());
    EXPECT_EQ(file.blocks[0].html, "<tbody><tr><td>a<sup data-note-id=\"n1\">\xE2\x80\xA0</sup></td></tr></tbody>");
    EXPECT_EQ(file.notes->size(), 1u);
}

TEST(RemapNoteIds, RewritesMatchingQuotesOnly)
{
    std::unordered_map<std::string, std::string> ids{{"a", "A2"}, {"b", "B2"}};
    EXPECT_EQ(remap_note_ids_in_html("<sup data-note-id=\"a\">x</sup><sup data-note-id='b'>y</sup>"
                                     "<sup data-note-id=\"c\">z</sup>", ids),
        "<sup data-note-id=\"A2\">x</sup><sup data-note-id='B2'>y</sup><sup data-note-id=\"undefined\">z</sup>");
    for (const char* same : {"data-note-id=\"a'", "data-note-id=''", "data-note-id=a", "data-note-id=", "plain"}) {
        SCOPED_TRACE(same);
        EXPECT_EQ(remap_note_ids_in_html(same, ids), same);
    }
}

TEST(FindTableCellPath, LastCellDepthFirst)
{
    HtmlNodes nodes = parse_table_fragment("<tr><td>1</td><th>2<table><tr><td>3</td></tr></table></th></tr>");
    EXPECT_EQ(find_table_cell_path(nodes), (std::vector<std::size_t>{0, 0, 1, 1, 0, 0, 0}));
    EXPECT_FALSE(find_table_cell_path(parse_html_fragment("<p>no cells</p>")));
}

}
}
