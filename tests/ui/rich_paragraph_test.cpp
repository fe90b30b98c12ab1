/*
 * Checks how a stored text unit and a paragraph style become laid-out text. Most tests stop at the
 * layout job and read the font family, size, colours and byte range of its sections; the others go
 * on to the galley for baselines, row height and caching. The shared input builder supplies the
 * accent and hover colours, and a test then changes the text, pending marks, fade or selection on
 * its result.
 */
#include "ui/font_library.hpp"
#include "ui/rich_paragraph.hpp"

#include "test_fonts.hpp"
#include "../document/text_styles.hpp"

#include <gtest/gtest.h>

using namespace mirefold::ui;
using namespace mirefold::document;
using mirefold::test_support::fonts;
using mirefold::document::test_support::marks;

namespace {

constexpr Color32 ACCENT = rgba(0x7f, 0x4f, 0x8f);
constexpr Color32 HOVER = rgba(0xf1, 0xef, 0xf7);

// The input keeps a pointer to the unit, so the unit must outlive it. The tests therefore pass a
// named unit, not a temporary.
ParagraphInput input(const TextUnit& unit, ParagraphStyle style = {})
{
    ParagraphInput in;
    in.stored = &unit;
    in.text = unit.text;
    in.style = style;
    in.accent = ACCENT;
    in.hover_fill = HOVER;
    return in;
}

}

TEST(RichParagraph, FamiliesFollowMarksAndParagraphWeight)
{
    // A heading adds bold to whatever the marks give, so italic in a heading becomes bold italic,
    // and bold is not applied twice. Monospace, from the code mark or from the paragraph style,
    // replaces the serif family altogether, and italic is then ignored.
    struct Case {
        InlineMarks marks;
        bool heading;
        bool monospace;
        std::string family;
    } cases[] = {
        { 0, false, false, "serif" },
        { MARK_BOLD, false, false, "serif-bold" },
        { MARK_ITALIC, false, false, "serif-italic" },
        { MARK_BOLD | MARK_ITALIC, false, false, "serif-bold-italic" },
        { MARK_BOLD | MARK_ITALIC, true, false, "serif-bold-italic" },
        { MARK_ITALIC, true, false, "serif-bold-italic" },
        { 0, true, false, "serif-bold" },
        { MARK_CODE, false, false, std::string(FAMILY_MONOSPACE) },
        { MARK_ITALIC, false, true, std::string(FAMILY_MONOSPACE) },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.family);
        TextUnit unit = new_text_unit("word", marks(c.marks));
        ParagraphStyle style;
        style.bold = c.heading;
        style.monospace = c.monospace;
        LayoutJob job = paragraph_job(input(unit, style), 500.0f);
        ASSERT_EQ(job.sections.size(), 1u);
        EXPECT_EQ(job.sections[0].format.family, c.family);
    }
}

TEST(RichParagraph, SectionFormats)
{
    // Neighbouring runs differ in style, so the seven pushes must give seven sections in the same
    // order, and the indexes below rely on that.
    TextUnit unit;
    TextStyle linked;
    linked.link = InlineLink { "https://example.com", std::nullopt };
    TextStyle marker;
    // The note id alone makes this run a marker: no superscript mark is set, yet it is expected
    // raised, reduced and in the accent colour.
    marker.note_id = "n1";
    push_styled_text(unit, "plain ", {});
    push_styled_text(unit, "sup", marks(MARK_SUPERSCRIPT));
    push_styled_text(unit, "sub", marks(MARK_SUBSCRIPT));
    push_styled_text(unit, "code", marks(MARK_CODE));
    push_styled_text(unit, "link", linked);
    push_styled_text(unit, "\xE2\x80\xA0", marker);
    push_styled_text(unit, "x", marks(MARK_UNDERLINE | MARK_STRIKETHROUGH));
    ParagraphStyle style;
    style.size = 20.0f;
    style.line_factor = 1.5f;
    style.color = rgba(10, 20, 30);
    style.first_line_indent = 12.0f;
    LayoutJob job = paragraph_job(input(unit, style), 500.0f);
    ASSERT_EQ(job.sections.size(), 7u);
    auto const& s = job.sections;
    // The indent belongs to the paragraph's first section only; repeated on later ones it would
    // open gaps inside the line.
    EXPECT_FLOAT_EQ(s[0].leading_space, 12.0f);
    EXPECT_FLOAT_EQ(s[1].leading_space, 0.0f);
    EXPECT_FLOAT_EQ(s[1].format.size, 20.0f * 0.72f);
    EXPECT_EQ(s[1].format.valign, VerticalAlign::Top);
    EXPECT_FLOAT_EQ(s[2].format.size, 20.0f * 0.72f);
    EXPECT_EQ(s[2].format.valign, VerticalAlign::Bottom);
    EXPECT_FLOAT_EQ(s[3].format.size, 20.0f * 0.88f);
    EXPECT_EQ(s[3].format.background, HOVER);
    EXPECT_EQ(s[4].format.color, ACCENT);
    EXPECT_EQ(s[4].format.underline, (Stroke { 1.0f, ACCENT }));
    EXPECT_EQ(s[5].format.color, ACCENT);
    EXPECT_EQ(s[5].format.valign, VerticalAlign::Top);
    EXPECT_FLOAT_EQ(s[5].format.size, 20.0f * 0.72f);
    // Without a link, the underline takes the paragraph's own colour and not the accent.
    EXPECT_EQ(s[6].format.underline, (Stroke { 1.0f, style.color }));
    EXPECT_EQ(s[6].format.strikethrough, (Stroke { 1.0f, style.color }));
    // Line height comes from the paragraph's size, 20 * 1.5 = 30, even for the sections reduced to
    // 14.4 or 17.6, so small text does not change the row's height.
    for (auto const& section : s)
        EXPECT_EQ(section.format.line_height, 30.0f);
}

TEST(RichParagraph, SuperscriptSitsAtTheTopOfTheRowAndSubscriptAtTheBottom)
{
    TextUnit unit;
    push_styled_text(unit, "H", {});
    push_styled_text(unit, "2", marks(MARK_SUPERSCRIPT));
    push_styled_text(unit, "2", marks(MARK_SUBSCRIPT));
    auto galley = rich_text_font_family(fonts(), input(unit), 500.0f);
    ASSERT_EQ(galley->glyphs.size(), 3u);
    float normal = galley->glyphs[0].baseline;
    float sup = galley->glyphs[1].baseline;
    float sub = galley->glyphs[2].baseline;
    // 18 is the size a default style gives, and the raised glyph is measured at its reduced size,
    // 18 * 0.72 = 12.96.
    FaceMetrics full = fonts().metrics(galley->glyphs[0].face, 18.0f);
    FaceMetrics small = fonts().metrics(galley->glyphs[1].face, 18.0f * 0.72f);
    EXPECT_LT(sup, normal);
    // Baselines grow downwards, so baseline minus ascent is the top of a glyph's face. The smaller
    // face has the smaller ascent, and its baseline must move up for the two tops to meet.
    EXPECT_NEAR(sup - small.ascent, normal - full.ascent, 0.01f) << "its ascender meets the row's";
    EXPECT_FLOAT_EQ(sub, normal);
}

TEST(RichParagraph, EditedTextShowsThePendingMarks)
{
    TextUnit unit = plain_text_unit("ab");
    ParagraphInput in = input(unit);
    // The stored runs cover only "ab". The two bytes typed after them have no run yet and take the
    // pending marks, in a section that starts at byte 2.
    in.text = "abXY";
    in.pending = marks(MARK_BOLD);
    LayoutJob job = paragraph_job(in, 500.0f);
    ASSERT_EQ(job.sections.size(), 2u);
    EXPECT_EQ(job.sections[1].format.family, "serif-bold");
    EXPECT_EQ(job.sections[1].byte_start, 2u);
}

TEST(RichParagraph, EmptyAndUncoveredTextGetThePlainSection)
{
    TextUnit empty;
    ParagraphStyle heading;
    heading.bold = true;
    heading.first_line_indent = 9.0f;
    // Even with no text there is one section, which carries the heading's weight and indent, so an
    // empty paragraph still has a row of full height: 18 * 1.5 = 27.
    LayoutJob job = paragraph_job(input(empty, heading), 500.0f);
    ASSERT_EQ(job.sections.size(), 1u);
    EXPECT_EQ(job.sections[0].format.family, "serif-bold");
    EXPECT_FLOAT_EQ(job.sections[0].leading_space, 9.0f);
    auto galley = rich_text_font_family(fonts(), input(empty, heading), 500.0f);
    ASSERT_EQ(galley->rows.size(), 1u);
    EXPECT_FLOAT_EQ(galley->rows[0].height, 18.0f * 1.5f);

    // The only run covers 2 of the 6 bytes. With no pending marks the remaining four fall back to
    // the plain family instead of continuing the italic.
    TextUnit short_runs { "abcdef", { { marks(MARK_ITALIC), 2 } } };
    LayoutJob rest = paragraph_job(input(short_runs), 500.0f);
    ASSERT_EQ(rest.sections.size(), 2u);
    EXPECT_EQ(rest.sections[1].byte_start, 2u);
    EXPECT_EQ(rest.sections[1].format.family, "serif");
}

TEST(RichParagraph, FadeScalesEveryChannel)
{
    TextUnit unit = plain_text_unit("a");
    ParagraphStyle style;
    style.color = rgba(100, 200, 10, 255);
    ParagraphInput in = input(unit, style);
    in.fade = true;
    // The factor is 0.35 with rounding to the nearest value: 100 gives 35, 200 gives 70, 10 gives
    // 3.5 and so 4, and the alpha of 255 gives 89.25 and so 89.
    EXPECT_EQ(paragraph_job(in, 100.0f).sections[0].format.color, rgba(35, 70, 4, 89));
}

TEST(RichParagraph, CacheLaysOutAnUnchangedParagraphOnce)
{
    ParagraphCache cache;
    TextUnit unit = plain_text_unit("The same paragraph, frame after frame.");
    auto first = rich_text_font_family(fonts(), input(unit), 300.0f, &cache);
    for (int frame = 0; frame < 5; ++frame) {
        cache.begin_frame();
        // Equality here means the very same galley is handed back, not one with equal contents.
        // Drawing the paragraph in each frame is what keeps its entry alive.
        EXPECT_EQ(rich_text_font_family(fonts(), input(unit), 300.0f, &cache), first);
    }
    EXPECT_EQ(cache.layouts, 1u);
    auto narrower = rich_text_font_family(fonts(), input(unit), 100.0f, &cache);
    EXPECT_NE(narrower, first);
    ParagraphInput selected = input(unit);
    selected.selection = CharRange { 0, 3 };
    auto with_selection = rich_text_font_family(fonts(), selected, 300.0f, &cache);
    EXPECT_FALSE(with_selection->selection.empty());
    // The first layout, the narrower width and the selection make three: a change in either width
    // or selection needs a layout of its own.
    EXPECT_EQ(cache.layouts, 3u);
    // Paragraphs not drawn in a frame are dropped at the next.
    cache.begin_frame();
    // The first call ends the frame in which the paragraphs were drawn, and the loop above shows
    // that entries survive that. The second ends a frame that drew nothing, which empties the
    // cache.
    cache.begin_frame();
    EXPECT_EQ(cache.size(), 0u);
}
