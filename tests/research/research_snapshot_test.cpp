/*
 * Checks how manuscript blocks become passages with positions and approximate pages, and how a
 * whole project becomes a snapshot and then a passage index. The page tests lay out a few blocks
 * and compare exact counts worked out from line heights and widths. The project tests build a
 * small binder with a board and links and check the order of what comes out. Shortcuts are tested
 * by comparison: the same content is read as it stands and again with an HTML comment added, which
 * forces the parser, and both results must be equal.
 */
#include "research/research_snapshot.hpp"

#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "core/simple_inline.hpp"
#include "core/text.hpp"
#include "core/text_offsets.hpp"
#include "pattern/tokens.hpp"
#include "research/passage_index.hpp"

#include "../core/work_growth.hpp"

namespace mirefold::research {
namespace {

using research::PageEntry;
using research::ResearchSnapshot;

// Leaves the last member empty, so a block made here carries no text derived earlier; fully_parsed
// relies on this when it rebuilds blocks.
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

// Flattens the pages in order. The pointers lead into the layout passed in, so it must be a named
// object that outlives the result; a temporary would leave them dangling.
std::vector<const PageEntry*> entries_of(const DocumentLayout& layout)
{
    std::vector<const PageEntry*> entries;
    for (const research::SnapshotPage& page : layout.pages)
        for (const PageEntry& entry : page.entries)
            entries.push_back(&entry);
    return entries;
}

// An A4 page is 957 px high, and a paragraph takes 16 px of spacing plus 25.6 px a line. After the
// intro, 957 - 41.6 - 16 leaves 899.4 px, or 35 lines; a page of its own gives 941 / 25.6, or 36
// lines. So the 8000 characters split into 2625, 2700 and 2675.
TEST(ResearchSnapshotPages, ALongParagraphContinuesOnFullPages)
{
    const std::string long_text(8000, 'x');
    const DocumentLayout layout =
        write_snapshot_document(file_of({block("a", "p", "Intro."), block("b", "p", long_text)}), "Book / One", false, "a4");
    const std::vector<const PageEntry*> entries = entries_of(layout);
    // The intro takes one line and its spacing (41.6 px), leaving 35 lines of 75 on the first page.
    ASSERT_EQ(entries.size(), 4U);
    EXPECT_EQ(entries[1]->text.size(), 35U * 75U);
    // The intro takes 6 units of text and 2 for its paragraph, 8 in all, and positions start at 1,
    // so this paragraph starts at 9.
    EXPECT_EQ(entries[1]->source.position, 8U + 1U);
    std::size_t placed = entries[1]->text.size();
    // Each continuation points at the place in the paragraph where its own text starts: 9 + 2625 =
    // 2634, then 9 + 5325 = 5334. Entry i is on page i because the intro and the first piece share
    // page 1. The last piece is left out of the full-page check, as it holds only what remains.
    for (std::size_t i = 2; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i]->source.position, 9U + placed);
        if (i + 1 < entries.size()) {
            EXPECT_EQ(entries[i]->text.size(), 36U * 75U) << i;
        }
        EXPECT_EQ(entries[i]->source.label, "Book / One · Page " + std::to_string(i) + " (A4, approximate)");
        placed += entries[i]->text.size();
    }
    EXPECT_EQ(placed, 8000U);
    EXPECT_EQ(layout.pages.size(), entries.size() - 1);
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

// A position is a running total, so one wrong block length shifts the blocks after it. An empty
// paragraph still costs 2, taking 24 to 26; the paragraph with the note costs a, marker, b and 2
// more, taking 26 to 31.
TEST(ResearchSnapshotPages, BlockLengthsAndPositions)
{
    const DocumentLayout layout = write_snapshot_document(
        file_of({block("l", "ul", "<li>ab</li><li>c</li>"), block("r", "hr", ""), block("q", "blockquote", "<p>de</p><p>f</p>"),
                 block("e", "p", ""), block("n", "p", "a<sup data-note-id=\"n1\">†</sup>b"), block("t", "p", "end")}),
        "One", false, "a4");
    const struct {
        std::string text;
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
    // Two pages, not three: the table is the first entry, so no empty page is left before it, and
    // the paragraph after it has to go to the next page.
    ASSERT_EQ(tall.pages.size(), 2U);
    EXPECT_TRUE(tall.pages[0].overflows);
    EXPECT_EQ(tall.pages[0].entries.at(0).block_id, "t");
    EXPECT_FALSE(tall.pages[1].overflows);

    const DocumentLayout empty = write_snapshot_document(file_of({}), "One", false, "a4");
    EXPECT_TRUE(empty.passages.empty());
    ASSERT_EQ(empty.pages.size(), 1U);
    EXPECT_TRUE(empty.pages[0].entries.empty());
}

// With lines of 43.52 px an A4 page holds 21 of them, 21 × 44 = 924 characters, so 76 of the 1000
// pass to the next page. Measured as body text, 36 lines of 75, the whole heading would fit on one
// page and the check would fail.
TEST(ResearchSnapshotPages, HeadingsUseTheirOwnFont)
{
    // 27.2 px × 0.52: 44 characters per line of 43.52 px.
    const DocumentLayout layout =
        write_snapshot_document(file_of({block("h", "h1", std::string(1000, 'x'))}), "One", false, "a4");
    EXPECT_EQ(layout.pages.at(0).entries.at(0).text.size(), 21U * 44U);
}

// In these cases CR LF and a lone CR become LF, NUL is dropped, and other control characters,
// noncharacters and a byte that isn't UTF-8 become U+FFFD. The NUL case states its length, 3 + 1 +
// 4 = 8, because a plain literal would end at the NUL. The 7f escape is cut off before the letter
// b because a hex escape takes in the hex digits that follow it.
TEST(ResearchSnapshotPages, TextTheParserRewritesIsReadAsTheParserReadsIt)
{
    // Plain paragraphs skip the HTML parser; these would come out wrong if the shortcut took them.
    const struct {
        std::string tag;
        std::string html;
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
        // The length is taken from the decoded text, not the markup: "a & b" is 5 units, so the
        // next block starts at 1 + 5 + 2 = 8. The emoji case also gives 8, since the emoji takes
        // two units.
        EXPECT_EQ(layout.passages[1].source.position, 1 + core::utf16_length(c.text) + 2) << c.html;
    }
}

TEST(ResearchSnapshotPages, InlineMarkupReadWithoutTheParserComesOutAsThroughIt)
{
    // Paragraphs, headings and quotations of simple inline markup skip the HTML parser. A comment
    // changes nothing that the editor or the plain text reads, but keeps the shortcut off, so each
    // case is laid out both ways and the two must match exactly.
    const std::string long_marked = [] {
        // Each round adds about 22 units, so 400 rounds give some 8800, more than three full A4
        // pages of body text. Notes come in rounds 7, 57 and so on, line breaks in rounds 3, 93
        // and so on, so both occur all along the split text.
        std::string html;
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
        {"ul", "<li>ab</li><li>c <em>d</em> &amp; e</li>"},
        {"ol", "<li>one<br>two</li><li></li><li>a<sup data-note-id=\"n1\">\xE2\x80\xA0</sup>b \xF0\x9F\x98\x80</li>"},
        {"ul", "<li>" + long_marked + "</li><li>x</li>"},
    };
    // Both layouts end with a second block, so a wrong stored length shows as a shifted position
    // there even when the text is right.
    for (const auto& c : cases) {
        if (c.tag == "ul" || c.tag == "ol") {
            // The reader takes an item's content, not the list around it.
            const auto layout_of = [&](const std::string& html) {
                return write_snapshot_document(file_of({block("x", c.tag, html), block("y", "p", "after")}), "One", false, "a4");
            };
            const DocumentLayout fast = layout_of(c.html);
            const DocumentLayout full = layout_of(c.html + "<!---->");
            EXPECT_EQ(fast.passages, full.passages) << c.html;
            EXPECT_EQ(fast.pages, full.pages) << c.html;
            continue;
        }
        // Draining the reader shows whether it can take the markup. If it failed, both layouts
        // would go through the parser and their equality would prove nothing, so the test stops
        // instead.
        core::SimpleInlineReader reader(c.html);
        core::InlinePiece piece;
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

// Block elements cost 2 each on top of their content and a line break costs 1: the row 2, the
// first cell 2 + 2, the second 1 + 1 + 2, so 10 in all. The span and the comment cost nothing,
// which leaves the emoji's two UTF-16 units.
TEST(ResearchSnapshotPages, StoredLengthCountsBlockElements)
{
    EXPECT_EQ(html_text_length(core::parse_html_fragment("<tr><td>ab</td><td>c<br></td></tr>")),
              2U + (2U + 2U) + (1U + 1U + 2U));
    EXPECT_EQ(html_text_length(core::parse_html_fragment("<span>😀</span><!-- x -->")), 2U);
}

// push_back copies its argument, so each part is filled in before it goes into its parent; a later
// change to chapter, part or board would not reach the project. The link runs from the chapter to
// its own second block.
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

// Scopes and entities come in different orders. A folder's scope follows the scopes of what it
// holds, so root is last; a folder's entity comes before its contents, so root is first. The
// indexes below depend on this: 2 is the chapter, 3 its first block, 6 the board, 7 and 8 the
// cards.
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
    EXPECT_EQ(scopes, (std::vector<std::string>{"ch=1", "part=1", "empty=0", "root=1"}));

    std::vector<std::string> entities;
    for (const research::SnapshotEntity& entity : snapshot.entities)
        entities.push_back(entity.kind + ":" + entity.id + ":" + entity.source.label);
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
    // No text and empty text differ: the board has no text at all, while the card without content
    // has an empty one.
    EXPECT_FALSE(snapshot.entities[6].text);
    EXPECT_EQ(snapshot.entities[7].text, "Keeper & guide");
    EXPECT_EQ(snapshot.entities[7].source.board_id, "wb");
    EXPECT_EQ(snapshot.entities[8].text, "");

    // Memberships come first, then board edges, then project links. The project holds no
    // membership records; their ids are built from the board and card ids, as in membership:wb:c1.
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
    ASSERT_EQ(snapshot.scopes.size(), 1U);
    EXPECT_TRUE(snapshot.scopes[0].document_ids.empty());
    ASSERT_EQ(snapshot.entities.size(), 1U);
    EXPECT_EQ(snapshot.entities[0].kind, "folder");
}

// A project of every kind of block: markup the snapshot reads by hand (plain and marked paragraphs,
// headings, quotations, lists) beside tables and kept blocks it takes from the derived text, notes,
// non-ASCII text and a paragraph that runs over pages.
core::Project mixed_project()
{
    std::string long_text;
    // Each round adds 34 or 35 units, so 300 rounds give more than 10,000. An A4 page holds at
    // most 36 × 75 = 2700, so the paragraph runs over at least four pages.
    for (int i = 0; i < 300; ++i)
        long_text += "Word" + std::to_string(i % 37) + " the lantern\u2019s <em>light</em>, caf\u00e9 \u2014 ";
    core::File file;
    file.id = "ch";
    file.title = "Harbour";
    // The order matters: the table is at index 8, and the test that edits one block uses that
    // number for both the block and its passage.
    file.blocks = {
        block("h", "h2", "Chapter &amp; <em>Verse</em>"),
        block("p1", "p", "The Lantern's light; don't go, Tom\u2019s boys' rock'n'roll."),
        block("p2", "p", "Caf\u00e9 na\u00efve \u00c6r\u00f8 \u201cquoted\u201d \u0130stanbul \u03a3\u039f\u03a6\u0399\u0391\u2019s"
                         "<sup data-note-id=\"n1\">\u2020</sup> end"),
        block("q1", "blockquote", "quoted <em>words</em> &amp; more"),
        block("q2", "blockquote", "<p>one</p><p>two \u00fc</p>"),
        block("k", "blockquote", "<p>kept</p><ul><li>nested</li></ul>"),
        block("l1", "ul", "<li>one <em>two</em></li><li>three<sup data-note-id=\"n2\">\u2020</sup></li>"),
        block("l2", "ol", "<li>\u00dcn\u00efc\u00f6d\u00e9</li><li></li>"),
        block("t", "table", "<tbody><tr><th>Name</th><th>Mentions</th></tr><tr><td>Mira</td><td>3</td></tr></tbody>"),
        block("r", "hr", ""),
        block("long", "p", long_text),
        block("end", "p", "Mira walks to the pier."),
    };
    core::Project project = sample_project();
    project.tree.children.push_back(file);
    return project;
}

// The same project with a comment after every block's markup: it changes no text, but no block then
// takes a shortcut or a text derived before, so the snapshot is worked out in full.
core::Project fully_parsed(const core::Project& project)
{
    core::Project out = project;
    // A std::function, because the lambda calls itself for nested folders. Blocks are rebuilt with
    // block() rather than edited in place, which also drops a text kept from an earlier build. A
    // block with empty markup, such as the divider, is left as it is.
    std::function<void(core::Folder&)> mark = [&](core::Folder& folder) {
        for (core::ManuscriptNode& node : folder.children) {
            if (auto* sub = std::get_if<core::Folder>(&node))
                mark(*sub);
            else
                for (core::Block& b : std::get<core::File>(node).blocks)
                    if (!b.html.empty())
                        b = block(b.id, b.tag, b.html + "<!---->");
        }
    };
    mark(out.tree);
    return out;
}

// The sizes must match before the loop, or the index into full could run past its end. A failed
// assert leaves only this helper; the calling test goes on.
void expect_same_index(const research::PassageIndex& fast, const research::PassageIndex& full)
{
    ASSERT_EQ(fast.passages.size(), full.passages.size());
    for (std::size_t i = 0; i < fast.passages.size(); ++i) {
        const research::IndexedPassage& a = fast.passages[i];
        const research::IndexedPassage& b = full.passages[i];
        SCOPED_TRACE(a.ref);
        EXPECT_EQ(a.location, b.location);
        EXPECT_EQ(a.ref, b.ref);
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.text, b.text);
        EXPECT_EQ(a.lower_text, b.lower_text);
        EXPECT_EQ(a.document_id, b.document_id);
        EXPECT_EQ(a.card_id, b.card_id);
        EXPECT_TRUE(a.term_counts == b.term_counts);
        EXPECT_EQ(a.position, b.position);
        EXPECT_EQ(a.token_count, b.token_count);
    }
    EXPECT_EQ(fast.document_frequency, full.document_frequency);
    EXPECT_EQ(fast.average_tokens, full.average_tokens);
    EXPECT_EQ(fast.entities, full.entities);
}

// Every record's counts and the document frequencies worked out from the word pattern, one match at
// a time, and its lower case through the Unicode rules.
void expect_index_matches_pattern(const research::PassageIndex& index)
{
    // Counts the records that hold a word, not how often it occurs: a word found three times in
    // one record adds 3 to that record's counts and 1 here.
    std::map<std::string, std::uint64_t> frequency;
    for (const research::IndexedPassage& record : index.passages) {
        SCOPED_TRACE(record.ref);
        std::map<std::string, std::uint64_t> counts;
        std::uint64_t tokens = 0;
        // Matches are byte ranges in the record's text. The word is normalised first and then
        // tested by is_index_word, so a word turned down there counts in neither the term counts
        // nor the token total.
        for (const pattern::Span& match : research::word_pattern().find_all(record.text)) {
            const std::string word = pattern::normalize_word_token(std::string_view(record.text).substr(match.start, match.end - match.start));
            if (research::is_index_word(word)) {
                ++counts[word];
                ++tokens;
            }
        }
        EXPECT_EQ(record.token_count, tokens);
        EXPECT_EQ(record.lower_text, pattern::unicode_lower(record.text));
        ASSERT_EQ(record.term_counts.size(), counts.size());
        // term_counts is walked in step with a std::map, so the checks pass only if it is in
        // ascending word order too. The size check above keeps entry within bounds.
        auto entry = record.term_counts.begin();
        for (const auto& [word, count] : counts) {
            EXPECT_EQ(entry->first, word);
            EXPECT_EQ(entry->second, count) << word;
            ++entry;
            ++frequency[word];
        }
    }
    // Equal sizes plus a match for each word found here leave no room for extra words in the
    // index; a word the index lacks compares as 0.
    EXPECT_EQ(index.document_frequency.size(), frequency.size());
    for (const auto& [word, count] : frequency)
        EXPECT_EQ(index.document_frequency.count(word) ? index.document_frequency.at(word) : 0, count) << word;
}

TEST(ResearchSnapshot, ShortcutsAndKeptTextsGiveWhatAFullReadGives)
{
    core::Project project = mixed_project();
    // Compares the quick build with the full one, snapshots first and then indexes. The quick
    // index is also checked against the word pattern, so an indexing error common to both builds
    // would still show.
    const auto check = [](const core::Project& project) {
        const ResearchSnapshot fast = build_research_snapshot(project, false);
        const ResearchSnapshot full = build_research_snapshot(fully_parsed(project), false);
        EXPECT_EQ(fast, full);
        const research::PassageIndex fast_index = research::build_passage_index(fast, {});
        expect_same_index(fast_index, research::build_passage_index(full, {}));
        expect_index_matches_pattern(fast_index);
        return fast;
    };
    const ResearchSnapshot first = check(project);
    // The second build reads the texts the blocks kept from the first.
    EXPECT_EQ(check(project), first);

    // One block edited: its kept text no longer fits its markup, and nothing else may change.
    core::File& file = std::get<core::File>(project.tree.children.back());
    file.blocks[8].html = "<tbody><tr><td>Pier \u00e9dge</td><td>lantern</td></tr></tbody>";
    const ResearchSnapshot edited = check(project);
    const std::vector<research::SnapshotPassage>& passages = edited.documents.back().passages;
    EXPECT_EQ(passages.at(8).text, core::html_to_plain_text(file.blocks[8].html));
    // Only passages before the table are compared, because the new table is shorter and the
    // positions of the blocks after it move.
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(passages[i], first.documents.back().passages[i]) << i;
}

// A paragraph that opens tens of thousands of inline elements and closes none took seconds to
// read, the parser looking through every open element at each tag; snapshot and index stay linear.
TEST(ResearchSnapshot, UnclosedInlineElementsAreReadInLinearTime)
{
    for (std::string_view opening : mirefold::testing::UNCLOSED_OPENINGS) {
        SCOPED_TRACE(opening);
        auto make = [&](std::size_t count) { return mirefold::testing::unclosed_inline_html(opening, count); };
        // The lambda must return nothing, since a failed ASSERT_EQ leaves it with a bare return.
        auto work = [](const std::string& html) {
            // A new project each time, so that no text derived by a run before is reused.
            core::Project project;
            project.tree.id = "root";
            project.tree.title = "Manuscript";
            core::File file = file_of({ block("b1", "p", html) });
            project.tree.children.push_back(file);
            const ResearchSnapshot snapshot = build_research_snapshot(project, false);
            ASSERT_EQ(snapshot.documents.size(), 1U);
            build_passage_index(snapshot, {});
        };
        EXPECT_LT(mirefold::testing::sixteenfold_growth(make, work), mirefold::testing::LINEAR_GROWTH_BOUND);
    }
}

}
}
