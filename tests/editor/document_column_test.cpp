/*
 * Measures what the editor's document column draws, without a real window. For the looks of the
 * column a whole frame is rendered, its vertices are copied out, and each shape is found again by
 * its exact colour. List markers are checked by laying out marker and item text separately and
 * comparing baselines. The remaining tests call plain functions for page break dashes and table
 * cell ids.
 */
#include "../support/headless_gui.hpp"
#include "document_fixture.hpp"

#include "core/ids.hpp"
#include "editor/block_drawing.hpp"
#include "editor/document_column.hpp"
#include "ui/font_families.hpp"
#include "ui/label.hpp"
#include "ui/widgets.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <limits>
#include <vector>

using namespace mirefold;
using namespace mirefold::editor;
using namespace mirefold::document;
using namespace mirefold::editor::testing;
using Role = ui::PaletteRole;

namespace {

// Wide enough that the 794-point page leaves 53 points at each side, more than the 25 the shadow's
// blur needs.
constexpr float COLUMN_W = 900, COLUMN_H = 700;

struct ColumnVertex {
    float x, y;
    ui::Color32 color;
};

// One frame of the editor over a short paragraph in a window of the whole display; every vertex
// the frame drew.
std::vector<ColumnVertex> column_frame_vertices(const ui::Palette& palette, const EditorOptions& options)
{
    // The GUI is declared first, so it is destroyed last and outlives everything that uses it.
    test_support::HeadlessGui gui { COLUMN_W, COLUMN_H };
    test_support::HeadlessShell shell { COLUMN_W, COLUMN_H };
    EditorDocument document = document_of({ core::new_block("p", "Mist on the harbour wall.") });
    Session session;
    EditorView view;
    ui::FrameInput input;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(COLUMN_W, COLUMN_H));
    // The padding has to be pushed before Begin, which reads it. With zero padding and the window
    // at the origin, column positions equal display positions.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    // NoBackground keeps the window's own fill out of the vertices, where it could be taken for
    // part of the column.
    ImGui::Begin("##column", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground);
    // The input carries no events, so the call only lays out and draws the document.
    handle_editor_events(shell, input, view, document, session, palette, options, {});
    ImGui::End();
    ImGui::PopStyleVar();
    ImGui::Render();
    // ImGui's draw data stays valid only until the next frame, so positions and colours are
    // copied. They are not clipped, and a shape can therefore be measured beyond the display's
    // edge.
    std::vector<ColumnVertex> out;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l)
        for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
            out.push_back({ v.pos.x, v.pos.y, v.col });
    return out;
}

// The bounding box of the vertices of exactly this colour; none when there are none.
std::optional<ui::Rect> colour_box(const std::vector<ColumnVertex>& vertices, ui::Color32 color)
{
    // The box starts inside out, so the first matching vertex sets all four sides.
    constexpr float BIG = std::numeric_limits<float>::max();
    ui::Rect box { BIG, BIG, -BIG, -BIG };
    bool any = false;
    for (const ColumnVertex& v : vertices) {
        // Alpha counts too, so the transparent outer vertices of an antialiased edge do not widen
        // the box. Shapes that share a colour are measured as one.
        if (v.color != color)
            continue;
        any = true;
        box = { std::min(box.min_x, v.x), std::min(box.min_y, v.y), std::max(box.max_x, v.x), std::max(box.max_y, v.y) };
    }
    // Without a match the inside-out box must not get out, as its sides would pass for real
    // numbers.
    if (!any)
        return std::nullopt;
    return box;
}

}

// Each look fills its own palette colour and lies over one shadow 16 down with a 50-point blur;
// the dark palette's page is no longer the plum of its ninth colour.
TEST(DocumentColumn, EachLookFillsItsColourOverItsShadow)
{
    struct Case {
        const char* name;
        // Both false gives the card.
        bool page_view, wide_sheet;
        Role fill;
        // For a width of 900 the page runs from 53 to 847 and the card from 80 to 820.
        float left, right;
    } cases[] = {
        { "page", true, false, Role::Surface, (COLUMN_W - 794) / 2, (COLUMN_W + 794) / 2 },
        { "sheet", false, true, Role::EditorSheet, 0, COLUMN_W },
        { "card", false, false, Role::EditorSheet, (COLUMN_W - 740) / 2, (COLUMN_W + 740) / 2 },
    };
    for (const ui::Palette& palette : { ui::dark_palette(), ui::light_palette() }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << (palette.dark ? " dark" : " light"));
            EditorOptions options;
            options.page_view = c.page_view;
            options.full_page_layout = c.wide_sheet;
            auto vertices = column_frame_vertices(palette, options);
            auto fill = colour_box(vertices, palette[c.fill]);
            // Fatal, since the optional is dereferenced next; a missing fill ends the test with
            // the remaining cases.
            ASSERT_TRUE(fill);
            EXPECT_NEAR(fill->min_x, c.left, 1);
            EXPECT_NEAR(fill->max_x, c.right, 1);
            if (c.wide_sheet) {
                EXPECT_GE(fill->max_y, COLUMN_H - 1) << "a short document's sheet reaches the bottom of the view";
            }
            if (palette.dark) {
                EXPECT_FALSE(colour_box(vertices, palette[Role::Paper])) << "nothing in the paper colour";
            }
            // The blur is layered: the outermost layer reaches 25 points beyond the moved rectangle.
            ui::Color32 shadow = palette.dark ? ui::rgba(0, 0, 0, 51) : ui::rgba(3, 4, 5, 18);
            // The layers are drawn in the shadow colour scaled to a fifth, and the box around all
            // of them is that of the outermost.
            auto blur = colour_box(vertices, ui::scale_color(shadow, 0.2f));
            ASSERT_TRUE(blur);
            EXPECT_NEAR(blur->min_x, fill->min_x - 25, 1);
            EXPECT_NEAR(blur->max_x, fill->max_x + 25, 1);
            // Moved 16 down and grown by 25, the blur starts 9 points above the fill and ends 41
            // below it.
            EXPECT_NEAR(blur->min_y, fill->min_y + 16 - 25, 1);
            EXPECT_NEAR(blur->max_y, fill->max_y + 16 + 25, 1);
        }
    }
}

// The card and the sheet are edged in the editor edge colour, the page in the border colour.
TEST(DocumentColumn, EdgesTakeTheirLooksColour)
{
    ui::Palette palette = ui::light_palette();
    for (bool page_view : { false, true }) {
        SCOPED_TRACE(page_view);
        EditorOptions options;
        options.page_view = page_view;
        auto vertices = column_frame_vertices(palette, options);
        EXPECT_TRUE(colour_box(vertices, palette[page_view ? Role::Border : Role::EditorEdge]));
        // Without this check a look that drew both edge colours would pass.
        EXPECT_FALSE(colour_box(vertices, palette[page_view ? Role::EditorEdge : Role::Border]));
    }
}

// A list marker stands on the baseline of its item's first line, in both views, also for an empty
// item, whatever the item's line spacing.
TEST(DocumentColumn, ListMarkersStandOnTheItemsBaseline)
{
    test_support::HeadlessGui gui { 400, 300 };
    test_support::HeadlessShell shell { 400, 300 };
    ui::Palette palette = ui::light_palette();
    struct Case {
        const char* tag;
        // Given by hand and not taken from the document, so "12." can stand beside a first item;
        // only its baseline matters.
        std::string marker;
        bool page_view;
        std::optional<double> line;
    } cases[] = {
        { "ul", "\xE2\x80\xA2", false, std::nullopt },
        { "ol", "1.", false, std::nullopt },
        { "ol", "12.", true, std::nullopt },
        { "ul", "\xE2\x80\xA2", false, 2.2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.tag << " page view " << c.page_view);
        EditorDocument document = document_of({ core::new_block(c.tag, "<li>first step</li><li></li>") });
        ASSERT_EQ(document.blocks.size(), 1u);
        EditorBlock& block = document.blocks[0];
        if (c.line) {
            // Starts from the defaults because the block's typography is replaced as a whole, and
            // only the line spacing should differ.
            core::Typography typography = default_typography();
            typography.line = *c.line;
            block.typography = typography;
        }
        ui::Galley marker = ui::label_galley(shell, c.marker, { ui::FAMILY_SERIF, base_text_size(c.page_view) }, palette[Role::Text]);
        ASSERT_FALSE(marker.glyphs.empty());
        auto laid_out = [&](std::size_t unit) {
            ui::ParagraphInput in;
            // Points into the block, which must stay alive and unmoved while the paragraph is laid
            // out.
            in.stored = &block.units[unit];
            in.text = block.units[unit].text;
            in.style = unit_paragraph_style(block, unit, c.page_view, palette);
            return ui::rich_text_font_family(shell.fonts(), in, 500);
        };
        auto item = laid_out(0);
        ASSERT_FALSE(item->glyphs.empty());
        float baseline = item->glyphs.front().baseline;
        // Makes sure there is something to correct: if both baselines agreed already, an offset of
        // zero would pass the next check.
        EXPECT_GT(baseline - marker.glyphs.front().baseline, 1) << "a marker at the row's top stands above the text";
        EXPECT_NEAR(marker_offset(*item, marker) + marker.glyphs.front().baseline, baseline, 0.01);
        // The empty item has no glyph to read a baseline from, so the first item's serves, with a
        // wider tolerance.
        EXPECT_NEAR(marker_offset(*laid_out(1), marker) + marker.glyphs.front().baseline, baseline, 1) << "empty item";
    }
}

TEST(Widgets, PageBreakDashes)
{
    // Dashes are 6 long and start every 10, at 50, 60 and so on to 140. The tenth would end at 146
    // and is cut at 145, so it is checked apart from the other nine.
    auto dashes = page_break_dashes(50, 145);
    ASSERT_EQ(dashes.size(), 10u);
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(dashes[i].first, 50 + 10.0f * static_cast<float>(i));
        EXPECT_EQ(dashes[i].second - dashes[i].first, 6);
    }
    EXPECT_EQ(dashes.back(), (std::pair { 140.0f, 145.0f }));
    EXPECT_EQ(page_break_text(3), "Page 3 \u00b7 approximate");
    EXPECT_TRUE(page_break_dashes(0, 0).empty());
}

TEST(Widgets, TableCellIdsAreApart)
{
    EXPECT_NE(ui::editor_unit_id("pane-1", "b1", 0), table_cell_id("pane-1", "b1", 0, 0));
    // Swapped indices must give different ids, which a plain sum of the two would not.
    EXPECT_NE(table_cell_id("p", "b", 0, 1), table_cell_id("p", "b", 1, 0));
}
