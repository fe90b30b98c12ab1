/*
 * Pins down, with hand-computed numbers, how a manuscript is cut into passages and approximate
 * pages and how a whole project becomes a snapshot. The page tests build a file from blocks, pass
 * it to write_snapshot_document and compare text, positions and page breaks; the snapshot tests
 * feed a project to build_research_snapshot and compare its lists in order. Positions start at 1
 * and advance by UTF-16 units plus a few for the block elements, while page breaks follow from
 * line heights in pixels.
 */
#include "panels/research_snapshot.hpp"

#include <gtest/gtest.h>

#include "core/simple_inline.hpp"
#include "core/text_offsets.hpp"

namespace mirefold::panels {
namespace {

using research::PageEntry;
using research::ResearchSnapshot;

core::Block block(std::string id, std::string tag, std::string html)
{
    return core::Block{std::move(id), std::move(tag), std::move(html), std::nullopt};
}

core::File file_of(std::vector<core::Block> blocks)
{
    core::File file;
    file.id = "f1";
    file.title = "One";
    file.blocks = std::move(blocks);
    return file;
}

// Runs the pages together, so an index counts across page breaks. The pointers lead into layout,
// which must outlive the result.
std::vector<const PageEntry*> entries_of(const DocumentLayout& layout)
{
    std::vector<const PageEntry*> entries;
    for (const research::SnapshotPage& page : layout.pages)
        for (const PageEntry& entry : page.entries)
            entries.push_back(&entry);
    return entries;
}

TEST(ResearchSnapshotPages, ALongParagraphContinuesOnFullPages)
{
    const std::string long_text(8000, 'x');
    const DocumentLayout layout =
        write_snapshot_document(file_of({block("a", "p", "Intro."), block("b", "p", long_text)}), "Book / One", false, "a4");
    const std::vector<const PageEntry*> entries = entries_of(layout);
    // The intro takes one line and its spacing (41.6 px), leaving 35 lines of 75 on the first page.
    ASSERT_EQ(entries.size(), 4U);
    // (957 - 41.6 - 16) / 25.6 = 35.1, so 35 lines or 2625 characters fit below the intro. A page
    // with nothing above holds floor((957 - 16) / 25.6) = 36 lines, 2700 characters, which leaves
    // 8000 - 2625 - 2700 = 2675 for the last entry.
    EXPECT_EQ(entries[1]->text.size(), 35U * 75U);
    // The intro covers 6 characters plus 2 for its paragraph, so the next text starts at 1 + 8 =
    // 9.
    EXPECT_EQ(entries[1]->source.position, 8U + 1U);
    std::size_t placed = entries[1]->text.size();
    for (std::size_t i = 2; i < entries.size(); ++i) {
        // A continued piece keeps its true place in the source: 9 + 2625 = 2634, then 5334.
        EXPECT_EQ(entries[i]->source.position, 9U + placed);
        if (i + 1 < entries.size()) {
            EXPECT_EQ(entries[i]->text.size(), 36U * 75U) << i;
        }
        // Entries 0 and 1 share page 1, so entry i lies on page i.
        EXPECT_EQ(entries[i]->source.label, "Book / One · Page " + std::to_string(i) + " (A4, approximate)");
        placed += entries[i]->text.size();
    }
    EXPECT_EQ(placed, 8000U);
    EXPECT_EQ(layout.pages.size(), entries.size() - 1);
    // Paging splits entries, not passages: the passage keeps the whole paragraph and is numbered
    // by block.
    EXPECT_EQ(layout.passages[1].source.label, "Book / One · Passage 2");
    EXPECT_EQ(layout.passages[1].text, long_text);
}

TEST(ResearchSnapshotPages, LetterPagesHoldLongerLines)
{
    const DocumentLayout layout =
        write_snapshot_document(file_of({block("b", "p", std::string(5000, 'x'))}), "One", true, "letter");
    const std::vector<const PageEntry*> entries = entries_of(layout);
    // 890 px: floor((890 - 16) / 25.6) = 34 lines of 78 characters.
    EXPECT_EQ(entries.at(0)->text.size(), 34U * 78U);
    EXPECT_EQ(entries.at(0)->source.label, "One · Page 1 (LETTER, approximate)");
}

TEST(ResearchSnapshotPages, BlockLengthsAndPositions)
{
    const DocumentLayout layout = write_snapshot_document(
        file_of({block("l", "ul", "<li>ab</li><li>c</li>"), block("r", "hr", ""), block("q", "blockquote", "<p>de</p><p>f</p>"),
                 block("e", "p", ""), block("n", "p", "a<sup data-note-id=\"n1\">†</sup>b"), block("t", "p", "end")}),
        "One", false, "a4");
    const struct {
        std::string text;
        // Moved on by the length of the blocks before. In the list, "ab" and "c" bring 2 and 1,
        // their items 4 apiece and the list itself 2: 1 + 13 = 14. The empty paragraph still takes
        // 2 (24 to 26); "a", the marker and "b" take 3 + 2 (26 to 31).
        std::uint64_t position;
    } expected[] = {
        {"ab\nc", 1},
        // The list adds 2 + 4 + 1 + 4 + 2.
        {"", 14},
        // The divider adds 1, the quotation 2 + 2 + 1 + 2 + 2.
        {"de\nf", 15},
        {"", 24},
        // A note marker takes a position and shows nothing.
        {"ab", 26},
        {"end", 31},
    };
    // Blocks without text, here the divider and the empty paragraph, still get a passage and a
    // page entry, so both lists stay in step with the blocks.
    ASSERT_EQ(layout.passages.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(layout.passages[i].text, expected[i].text) << i;
        EXPECT_EQ(layout.passages[i].source.position, expected[i].position) << i;
    }
    ASSERT_EQ(layout.pages.size(), 1U);
    EXPECT_EQ(layout.pages[0].entries.size(), 6U);
}

TEST(ResearchSnapshotPages, HeightsDecideWhereBlocksLand)
{
    // 22 dividers of 41.6 px fill 915.2 px; the 23rd (956.8) still fits in 957, the 24th does not.
    std::vector<core::Block> rules;
    for (int i = 0; i < 24; ++i)
        rules.push_back(block("r" + std::to_string(i), "hr", ""));
    const DocumentLayout dividers = write_snapshot_document(file_of(rules), "One", false, "a4");
    ASSERT_EQ(dividers.pages.size(), 2U);
    EXPECT_EQ(dividers.pages[0].entries.size(), 23U);

    // A table taller than a page stays whole and marks its page; it opens a page only after an entry.
    std::string rows;
    for (int i = 0; i < 40; ++i)
        rows += "<tr><td>row</td></tr>";
    const DocumentLayout tall =
        write_snapshot_document(file_of({block("t", "table", rows), block("p", "p", "after")}), "One", false, "a4");
    // The table is the first block, so it stays on page 1 with no blank page before it; the
    // paragraph after it then starts page 2.
    ASSERT_EQ(tall.pages.size(), 2U);
    EXPECT_TRUE(tall.pages[0].overflows);
    EXPECT_EQ(tall.pages[0].entries.at(0).block_id, "t");
    EXPECT_FALSE(tall.pages[1].overflows);

    const DocumentLayout empty = write_snapshot_document(file_of({}), "One", false, "a4");
    EXPECT_TRUE(empty.passages.empty());
    // A file without blocks still has one page, just with no entries.
    ASSERT_EQ(empty.pages.size(), 1U);
    EXPECT_TRUE(empty.pages[0].entries.empty());
}

TEST(ResearchSnapshotPages, HeadingsUseTheirOwnFont)
{
    // 27.2 px × 0.52: 44 characters per line of 43.52 px.
    const DocumentLayout layout =
        write_snapshot_document(file_of({block("h", "h1", std::string(1000, 'x'))}), "One", false, "a4");
    // A 22nd line would end at 22 × 43.52 = 957.44, just past 957, so 21 lines or 924 characters
    // stay and the remaining 76 move on.
    EXPECT_EQ(layout.pages.at(0).entries.at(0).text.size(), 21U * 44U);
}

TEST(ResearchSnapshotPages, TextTheParserRewritesIsReadAsTheParserReadsIt)
{
    // Plain paragraphs skip the HTML parser; these would come out wrong if the shortcut took them.
    const struct {
        std::string tag;
        std::string html;
        // Expected in the passage and on the page alike. Carriage returns become line feeds, NUL
        // is dropped, and the other characters HTML text may not hold become U+FFFD. The NUL case
        // passes its length because a C string would end there; the literal before the lone "b" is
        // split so that the b is not read as a hex digit.
        std::string text;
    } cases[] = {
        {"p", "plain\ttext\n", "plain\ttext\n"},
        {"p", "line\r\nbreak\rend", "line\nbreak\nend"},
        {"p", std::string("nul\0byte", 8), "nulbyte"},
        {"p", "a\x0b\x01\x7f" "b", "a\uFFFD\uFFFD\uFFFD" "b"},
        {"p", "c1\xc2\x85 \xef\xb7\x90\xef\xbf\xbe", "c1\uFFFD \uFFFD\uFFFD"},
        {"p", "bad \xff end", "bad \uFFFD end"},
        {"p", "a &amp; b", "a & b"},
        {"h2", "x\r\ny", "x\ny"},
        {"p", "😀 ok", "😀 ok"},
        {"blockquote", "quoted &lt;", "quoted <"},
        {"blockquote", "plain quote", "plain quote"},
    };
    for (const auto& c : cases) {
        const DocumentLayout layout =
            write_snapshot_document(file_of({block("x", c.tag, c.html), block("y", "p", "next")}), "One", false, "a4");
        ASSERT_EQ(layout.passages.size(), 2U);
        EXPECT_EQ(layout.passages[0].text, c.text) << c.html;
        EXPECT_EQ(layout.pages.at(0).entries.at(0).text, c.text) << c.html;
        // A wrong length in the first block shows up in the second one's position even if the text
        // matches. "a & b" is 5 units, however it was escaped, giving 1 + 5 + 2 = 8; the emoji
        // counts as 2.
        EXPECT_EQ(layout.passages[1].source.position, 1 + core::utf16_length(c.text) + 2) << c.html;
    }
}

TEST(ResearchSnapshotPages, InlineMarkupReadWithoutTheParserComesOutAsThroughIt)
{
    // Paragraphs, headings and quotations of simple inline markup skip the HTML parser. A comment
    // changes nothing that the editor or the plain text reads, but keeps the shortcut off, so each
    // case is laid out both ways and the two must match exactly.
    const std::string long_marked = [] {
        std::string html;
        // A round shows about 21 characters, so 400 rounds make some 8400, well over the 36 × 75 =
        // 2700 of an A4 body page, and page splits fall inside marked-up text. The conditions add
        // eight note markers and five line breaks.
        for (int i = 0; i < 400; ++i)
            html += "Word <em>marked</em> &amp; caf\xC3\xA9 \xF0\x9F\x98\x80" + std::string(i % 50 == 7 ? "<sup data-note-id=\"n\">\xE2\x80\xA0</sup>" : "")
                + (i % 90 == 3 ? "<br>" : " ");
        return html;
    }();
    const struct {
        std::string tag;
        std::string html;
    } cases[] = {
        {"p", "a <em>b</em> c"},
        {"p", "<strong><em>nested <a href=\"https://example.test/\" title=\"T\">link <code>x</code></a></em></strong>"},
        {"p", "<b>1<i>2<u>3<s>4<sub>5<sup>6<span class=\"k\">7</span></sup></sub></s></u></i></b>"},
        {"p", "x &amp; y &lt;z&gt; &quot;q&quot; &apos;s&nbsp;n &#233;&#x1F600;"},
        {"p", "<br>one<br/>two<br /><br>"},
        {"p", "a<sup data-note-id=\"n1\">\xE2\x80\xA0</sup>b<sup data-note-id=\"n2\"><em>in</em><br>note</sup>"},
        {"p", "<sup data-note-id=\"n1\">\xE2\x80\xA0</sup><sup data-note-id=\"n2\">\xE2\x80\xA0</sup>"},
        {"p", "<sup>plain sup</sup><span data-note-id=\"s\">a span is read</span>"},
        {"p", "<em></em><strong></strong>"},
        {"p", "\xE6\x97\xA5\xE6\x9C\xAC<em>\xE8\xAA\x9E</em>"},
        {"p", long_marked},
        {"h2", "Chapter &amp; <em>Verse</em>"},
        {"h1", long_marked},
        {"blockquote", "quoted <em>words</em> &amp; more"},
        {"blockquote", "<br>a<br><br>b<br>"},
        {"blockquote", "a<sup data-note-id=\"n\">\xE2\x80\xA0</sup>b<br data-note-id=\"m\">c"},
        {"blockquote", "<span data-note-id=\"n\">left <br>out</span>kept<br>"},
        {"blockquote", "<em></em>"},
        {"blockquote", long_marked},
    };
    for (const auto& c : cases) {
        core::SimpleInlineReader reader(c.html);
        core::InlinePiece piece;
        // Guards the test itself: if the reader gave up on a case, both layouts would go through
        // the parser and match without testing the shortcut. failed is asked after the loop, once
        // the reader has run to its end.
        while (reader.next(piece)) {
        }
        ASSERT_FALSE(reader.failed()) << c.html;
        const auto layout_of = [&](const std::string& html) {
            return write_snapshot_document(file_of({block("x", c.tag, html), block("y", "p", "after <em>it</em>")}), "One",
                                           false, "a4");
        };
        const DocumentLayout fast = layout_of(c.html);
        const DocumentLayout full = layout_of(c.html + "<!---->");
        EXPECT_EQ(fast.passages, full.passages) << c.html;
        EXPECT_EQ(fast.pages, full.pages) << c.html;
    }
}

TEST(ResearchSnapshotPages, StoredLengthCountsBlockElements)
{
    // A row costs 2, a cell 2 and a line break 1: 2 + 4 + 4 = 10. In the second check the span and
    // the comment add nothing, and the emoji is 2 UTF-16 units.
    EXPECT_EQ(html_text_length(core::parse_html_fragment("<tr><td>ab</td><td>c<br></td></tr>")),
              2U + (2U + 2U) + (1U + 1U + 2U));
    EXPECT_EQ(html_text_length(core::parse_html_fragment("<span>😀</span><!-- x -->")), 2U);
}

// push_back copies, so chapter, part, empty and board are filled in before they are added. Their
// ids and titles come back in the expected lists below.
core::Project sample_project()
{
    core::Project project;
    project.id = "p";
    project.project_name = "Tides";
    project.content_modified = "2026-03-01T00:00:00Z";
    project.tree.id = "root";
    project.tree.title = "Manuscript";
    core::Folder part;
    part.id = "part";
    part.title = "Part One";
    core::File chapter;
    chapter.id = "ch";
    chapter.title = "Harbour";
    chapter.tags = {"sea"};
    chapter.blocks = {block("b1", "p", "The lantern."), block("b2", "p", "Dark.")};
    part.children.push_back(chapter);
    core::Folder empty;
    empty.id = "empty";
    empty.title = "Empty";
    project.tree.children.push_back(part);
    project.tree.children.push_back(empty);
    core::Whiteboard board;
    board.id = "wb";
    board.title = "People";
    board.nodes.push_back(core::Card{"c1", "character", "Mira", "<p>Keeper &amp; guide</p>", 0, 0, 1, 1, {"crew"}});
    board.nodes.push_back(core::Card{"c2", "location", "Pier", "", 0, 0, 1, 1, {}});
    board.edges.push_back({"e1", "c1", "c2", "works at"});
    project.whiteboards.push_back(board);
    project.links.push_back({"l1", {"file", "ch"}, {"block", "b2"}, "ends", std::nullopt});
    return project;
}

TEST(ResearchSnapshot, WalksTheBinderThenBoardsAndLinks)
{
    const ResearchSnapshot snapshot = build_research_snapshot(sample_project(), false);
    EXPECT_EQ(snapshot.page_size, "a4");
    EXPECT_EQ(snapshot.manuscript_id, "root");
    EXPECT_EQ(snapshot.project_name, "Tides");
    ASSERT_EQ(snapshot.documents.size(), 1U);
    EXPECT_EQ(snapshot.documents[0].path, "Manuscript / Part One / Harbour");
    EXPECT_EQ(snapshot.documents[0].folder_ids, (std::vector<std::string>{"root", "part"}));

    std::vector<std::string> scopes;
    for (const research::SnapshotScope& scope : snapshot.scopes)
        scopes.push_back(scope.id + "=" + std::to_string(scope.document_ids.size()));
    // A folder's scope follows those of its children, and its documents include those of
    // subfolders, so ch counts for both part and root.
    EXPECT_EQ(scopes, (std::vector<std::string>{"ch=1", "part=1", "empty=0", "root=1"}));

    std::vector<std::string> entities;
    for (const research::SnapshotEntity& entity : snapshot.entities)
        entities.push_back(entity.kind + ":" + entity.id + ":" + entity.source.label);
    // Entities run the other way: a folder comes before its contents, and a file's blocks follow
    // it directly. Boards and their cards come after the whole binder.
    EXPECT_EQ(entities, (std::vector<std::string>{
                            "folder:root:Manuscript",
                            "folder:part:Manuscript / Part One",
                            "file:ch:Manuscript / Part One / Harbour",
                            "block:b1:Manuscript / Part One / Harbour · Passage 1",
                            "block:b2:Manuscript / Part One / Harbour · Passage 2",
                            "folder:empty:Manuscript / Empty",
                            "whiteboard:wb:People",
                            "character:c1:People / Mira",
                            "location:c2:People / Pier",
                        }));
    EXPECT_EQ(snapshot.entities[2].tags, std::vector<std::string>{"sea"});
    EXPECT_EQ(snapshot.entities[2].source.document_id, "ch");
    EXPECT_EQ(snapshot.entities[3].source, snapshot.documents[0].passages[0].source);
    // A board has no text at all, while a card with an empty body has an empty string; the two
    // must stay distinct.
    EXPECT_FALSE(snapshot.entities[6].text);
    EXPECT_EQ(snapshot.entities[7].text, "Keeper & guide");
    EXPECT_EQ(snapshot.entities[7].source.board_id, "wb");
    EXPECT_EQ(snapshot.entities[8].text, "");

    // Memberships come first in card order, then board edges, then project links. The link joins a
    // file and a block, and its relation keeps their ids without their kinds.
    const std::vector<research::SnapshotRelation> relations{
        {"membership:wb:c1", "wb", "c1", "Card belongs to board", "board membership"},
        {"membership:wb:c2", "wb", "c2", "Card belongs to board", "board membership"},
        {"e1", "c1", "c2", "works at", "board edge"},
        {"l1", "ch", "b2", "ends", "project link"},
    };
    EXPECT_EQ(snapshot.relations, relations);
    EXPECT_EQ(build_research_snapshot(sample_project(), true).page_size, "letter");
}

TEST(ResearchSnapshot, AnEmptyManuscriptKeepsItsRootScope)
{
    core::Project project;
    project.tree.id = "root";
    project.tree.title = "Manuscript";
    const ResearchSnapshot snapshot = build_research_snapshot(project, false);
    EXPECT_TRUE(snapshot.documents.empty());
    // Even with no documents the root gives one scope and one entity, so manuscript_id still has a
    // scope to refer to.
    ASSERT_EQ(snapshot.scopes.size(), 1U);
    EXPECT_TRUE(snapshot.scopes[0].document_ids.empty());
    ASSERT_EQ(snapshot.entities.size(), 1U);
    EXPECT_EQ(snapshot.entities[0].kind, "folder");
}

}
}
