/*
 * Checks how a document tree is divided into pages by estimated heights. Most tests build a small
 * tree, pass it to paginate_document with the A4 geometry, then compare page numbers, heights and
 * the text joined back from the pages. The rejoined text shows that cutting a paragraph neither
 * loses nor repeats anything. The last test calls slice_text_block directly.
 */
#include "export/paginate.hpp"
#include "export/text.hpp"

#include "build_helpers.hpp"

#include <gtest/gtest.h>

namespace mirefold::exporter {
namespace {

using namespace testing;

PageGeometry a4()
{
    return find_page_preset("a4")->geometry;
}

// Looks exactly one level below the page's nodes, so it suits paragraphs with text as direct
// children; text inside a list item's paragraph would not be collected.
std::string all_text(const std::vector<PublicationPage>& pages)
{
    std::string out;
    for (const PublicationPage& page : pages) {
        for (const ExportNode& n : page.nodes) {
            for (const ExportNode& child : n.children)
                out += child.text;
        }
    }
    return out;
}

TEST(Paginate, Presets)
{
    auto letter = find_page_preset("letter");
    ASSERT_TRUE(letter);
    EXPECT_EQ(letter->css_size, "letter");
    // Letter is 8.5 by 11 inches, which at 96 CSS pixels per inch gives 816 by 1056.
    EXPECT_EQ(letter->geometry.width, 816);
    EXPECT_EQ(letter->geometry.height, 1056);
    EXPECT_EQ(letter->geometry.padding, 83);
    auto a4 = find_page_preset("a4");
    ASSERT_TRUE(a4);
    EXPECT_EQ(a4->css_size, "A4");
    // 210 mm is 793.7 pixels, rounded up here; the height may not be rounded up in the same way,
    // as the next check explains.
    EXPECT_EQ(a4->geometry.width, 794);
    // Not taller than the printed A4 page (297 mm = 1122.52 CSS px).
    EXPECT_LE(a4->geometry.height, 297.0 / 25.4 * 96);
    // Preset names match by exact case. "A4" is the css_size of the preset called "a4", not
    // another name for it.
    EXPECT_FALSE(find_page_preset("A4"));
    EXPECT_FALSE(find_page_preset("Letter"));
}

TEST(Paginate, EmptyDocumentIsOnePage)
{
    auto pages = paginate_document(node(NodeKind::Doc), a4());
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].number, 1u);
    EXPECT_TRUE(pages[0].nodes.empty());
    EXPECT_FALSE(pages[0].overflow);
}

TEST(Paginate, ShortParagraphHeight)
{
    auto pages = paginate_document(node(NodeKind::Doc, { para(std::string(100, 'x')) }), a4());
    ASSERT_EQ(pages.size(), 1u);
    // At 75 characters a line, 100 characters need 2 lines of 25.6 pixels, plus 16 of spacing:
    // 67.2.
    EXPECT_DOUBLE_EQ(pages[0].used_height, 2 * 25.6 + 16);
    pages = paginate_document(node(NodeKind::Doc, { node(NodeKind::HorizontalRule), para(std::vector<ExportNode> {}) }), a4());
    // A rule and an empty paragraph each count as one line plus spacing, so an empty paragraph
    // still takes up room: 83.2 in total.
    EXPECT_DOUBLE_EQ(pages[0].used_height, 2 * (25.6 + 16));
}

TEST(Paginate, LongParagraphContinuesOnNumberedPages)
{
    // 15000 characters make 200 lines. With at most 36 lines on a page they need six pages, so the
    // lower bound of five leaves some slack.
    std::string long_text(75 * 200, 'y');
    auto pages = paginate_document(node(NodeKind::Doc, { para("intro"), para(long_text) }), a4());
    ASSERT_GE(pages.size(), 5u);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i].number, i + 1);
        // The small tolerance absorbs rounding in the summed floating-point heights.
        EXPECT_LE(pages[i].used_height, 956.0 + 1e-9);
    }
    EXPECT_EQ(all_text(pages), "intro" + long_text);
}

// A fresh A4 page holds 36 lines of 75 characters: the estimate cuts a long paragraph at 2700.
TEST(Paginate, CutFallsAfterTheLastWhiteSpaceOfThePiece)
{
    auto repeat = [](std::string_view word, std::size_t count) {
        std::string out;
        for (std::size_t i = 0; i < count; ++i)
            out += word;
        return out;
    };
    auto hard_break = make_node(NodeKind::HardBreak);
    struct Case {
        const char* name;
        std::vector<ExportNode> children;
        std::string first_piece;
    };
    // Words of 8 characters fit 337 times into 2700 (2696 characters), so the cut moves back to
    // the end of the last whole word. The accented case must give the same count, which shows that
    // characters are measured and not UTF-8 bytes. A hard break counts as white space and stays at
    // the end of the first piece; with no white space at all, the cut is made at exactly 2700.
    const Case cases[] = {
        { "words", { text(repeat("abcdefg ", 600)) }, repeat("abcdefg ", 337) },
        { "two-byte letters", { text(repeat("\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9 ", 600)) },
            repeat("\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9 ", 337) },
        { "space in an earlier marked child", { text("start ", { mark(MarkKind::Em) }), text(std::string(3000, 'x')) },
            "start " },
        { "line break", { text(std::string(2690, 'x')), hard_break, text(std::string(500, 'y')) },
            std::string(2690, 'x') + "\n" },
        { "no white space", { text(std::string(3000, 'z')) }, std::string(2700, 'z') },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportNode p = para(c.children);
        auto pages = paginate_document(node(NodeKind::Doc, { p }), a4());
        ASSERT_EQ(pages.size(), 2u);
        // The height is that of the 36 estimated lines, even where the piece ends much earlier, as
        // with "start ".
        EXPECT_DOUBLE_EQ(pages[0].used_height, 36 * 25.6 + 16);
        ASSERT_EQ(pages[0].nodes.size(), 1u);
        ASSERT_EQ(pages[1].nodes.size(), 1u);
        EXPECT_EQ(flatten_node_text(pages[0].nodes[0]), c.first_piece);
        EXPECT_EQ(flatten_node_text(pages[0].nodes[0]) + flatten_node_text(pages[1].nodes[0]), flatten_node_text(p));
    }
    ExportNode marked = para({ text("start ", { mark(MarkKind::Em) }), text(std::string(3000, 'x')) });
    auto pages = paginate_document(node(NodeKind::Doc, { marked }), a4());
    // The cut falls right after the marked child, so the first piece must not carry an empty
    // remnant of the next one, and the copied child must keep its mark.
    ASSERT_EQ(pages[0].nodes[0].children.size(), 1u);
    EXPECT_EQ(pages[0].nodes[0].children[0].marks.size(), 1u);
}

TEST(Paginate, WholeBlockTallerThanPageOverflows)
{
    std::vector<ExportNode> items;
    // Sixty one-line items exceed the 36 lines of a page. A list is not cut like a paragraph, so
    // it gets a page to itself, flagged as overflowing, and its neighbours go on the pages before
    // and after.
    for (int i = 0; i < 60; ++i)
        items.push_back(item({ para("item") }));
    auto pages = paginate_document(node(NodeKind::Doc, { para("a"), node(NodeKind::BulletList, items), para("b") }), a4());
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_FALSE(pages[0].overflow);
    EXPECT_TRUE(pages[1].overflow);
    EXPECT_EQ(pages[1].nodes.size(), 1u);
    EXPECT_EQ(pages[2].nodes.size(), 1u);
}

TEST(Paginate, CutKeepsAstralCharactersWhole)
{
    std::string text;
    // This character takes four bytes in UTF-8 and two units in UTF-16, so a cut counted in either
    // could land inside it. The joined pages must equal the input byte for byte.
    for (int i = 0; i < 8000; ++i)
        text += "\U0001F600";
    ExportNode p = para(text);
    p.style = core::Typography { "left", 1, 0, 0, 0 };
    auto pages = paginate_document(node(NodeKind::Doc, { p }), a4());
    ASSERT_GT(pages.size(), 1u);
    EXPECT_EQ(all_text(pages), text);
}

TEST(Paginate, SpacingLargerThanPageStillProgresses)
{
    ExportNode p = para(std::string(500, 'z'));
    // The two spacing values of 720 leave no room for a line on a page. Pagination must still take
    // some text each time, or it would never finish.
    p.style = core::Typography { "left", 3, 72 * 10, 72 * 10, 0 };
    auto pages = paginate_document(node(NodeKind::Doc, { p }), a4());
    EXPECT_EQ(all_text(pages), std::string(500, 'z'));
}

TEST(Paginate, SliceCopiesStraddlingChildren)
{
    ExportNode p = para({ text("abc"), note_ref("n"), text("def", { mark(MarkKind::Em) }) });
    // The range starts inside the first child and ends inside the last. Both are copied with their
    // text trimmed, the note reference between them is copied whole, and the Em mark goes along
    // with the trimmed copy.
    ExportNode piece = slice_text_block(p, 2, 5);
    ASSERT_EQ(piece.children.size(), 3u);
    EXPECT_EQ(piece.children[0].text, "c");
    EXPECT_EQ(piece.children[1].kind, NodeKind::NoteRef);
    EXPECT_EQ(piece.children[2].text, "d");
    EXPECT_EQ(piece.children[2].marks.size(), 1u);
    EXPECT_EQ(text_units(p), 9u);
}

}
}
