/*
 * Works out where the document's blocks lie without laying them all out. Column widths come from
 * the space available, page breaks from character counts, and block heights from an estimate until
 * a block has been drawn. walk_blocks uses those heights to skip blocks far from view and hands
 * the skipped space on as a gap. Heights and page breaks are cached in the session, the heights by
 * block id and the breaks by document revision and page format.
 */
#include "editor/editor_frame.hpp"

#include "document/text_unit.hpp"
#include "ui/widgets.hpp"

#include <algorithm>
#include <cmath>

namespace mirefold::editor {

using document::BlockKind;
using document::EditorBlock;
using document::EditorDocument;
using document::default_typography;
using document::is_heading_tag;

namespace {

constexpr float A4_PAGE_WIDTH = 794;
constexpr float LETTER_PAGE_WIDTH = 816;
constexpr float WIDE_SHEET_MAX = 1040;

std::size_t chars_of_units(const EditorBlock& block)
{
    std::size_t n = 0;
    for (const auto& unit : block.units)
        n += document::char_count(unit.text);
    // The units are read joined by line feeds.
    return block.units.empty() ? 0 : n + block.units.size() - 1;
}

// Rounds up and gives at least one line, since empty text still takes a line: 130 characters at 60
// per line give 3. per_line must not be zero.
std::size_t lines_for(std::size_t chars, std::size_t per_line)
{
    return std::max<std::size_t>((chars + per_line - 1) / per_line, 1);
}

float heading_page_size(const EditorBlock& block)
{
    if (block.kind != BlockKind::Text || !is_heading_tag(block.tag))
        return 16;
    // The level is the digit after the tag's first letter, so h1 gives 1.7 * 16 = 27.2 and h3
    // gives 23.36.
    int level = block.tag[1] - '0';
    return static_cast<float>(((level - 1) * -0.12 + 1.7) * 16);
}

// The running state of a walk down the pages: breaks lists the block at which each new page
// begins, and used is the height taken on the current page. holds_block turns true after the first
// block and keeps that block from opening with a break.
struct PageWalk {
    double height;
    std::vector<std::size_t> breaks;
    double used = 0;
    bool holds_block = false;

    void new_page(std::size_t block)
    {
        breaks.push_back(block);
        used = 0;
    }
};

void place_paragraph(PageWalk& page, std::size_t index, std::size_t chars, std::size_t per_line, double d, double before, double after)
{
    // Moves the whole paragraph to a new page when not even one line of it fits in what is left.
    if (page.holds_block && before + page.used + d + after > page.height)
        page.new_page(index);
    std::size_t remaining = chars;
    for (;;) {
        double room = std::floor((page.height - page.used - before - after) / d);
        std::size_t fit = static_cast<std::size_t>(std::max(room, 1.0)) * per_line;
        if (remaining <= fit)
            break;
        remaining -= fit;
        page.new_page(index);
    }
    page.used += before + after + d * static_cast<double>(lines_for(remaining, per_line));
}

std::size_t unbroken_lines(const EditorBlock& block, std::size_t per_line)
{
    if (block.kind == BlockKind::Rule)
        return 1;
    if (block.kind == BlockKind::Kept)
        return lines_for(document::char_count(block.plain_text), per_line);
    std::size_t lines = 0;
    // Each unit is rounded up by itself because it starts its own line: 10 and 90 characters at 60
    // per line make 1 + 2 = 3 lines, not 2.
    for (const auto& unit : block.units)
        lines += lines_for(document::char_count(unit.text), per_line);
    return std::max<std::size_t>(lines, 1);
}

// The session's focus narrows the search to one block, and the widget ids then confirm that the
// keyboard focus really is there. walk_blocks draws such a block even out of view, so its widget
// is still there to take input.
bool holds_focused_widget(const EditorDocument& document, const Session& session, std::size_t index, std::optional<std::uint32_t> focused)
{
    if (!focused || !session.focus || session.focus->block != index)
        return false;
    const EditorBlock& block = document.blocks[index];
    for (std::size_t u = 0; u < block.units.size(); ++u)
        if (ui::editor_unit_id(session.pane_id, block.id, u) == *focused)
            return true;
    return false;
}

}

ColumnGeometry column_geometry(float available_width, bool page_view, bool letter, bool wide_sheet)
{
    ColumnGeometry g;
    g.column = std::clamp(available_width - 48, 320.0f, 740.0f);
    if (page_view) {
        g.outer = std::max(std::min(letter ? LETTER_PAGE_WIDTH : A4_PAGE_WIDTH, available_width - 48), 320.0f);
        g.inset = 70;
    } else if (wide_sheet) {
        g.outer = std::min(available_width, WIDE_SHEET_MAX);
        // Centres the text so that it is as wide as in the plain column. With 1000 available, the
        // column is 740 and the inset 166, leaving 668, the same as 740 - 2 * 36.
        g.inset = (g.outer - g.column + 72) / 2;
    } else {
        g.outer = g.column;
        g.inset = 36;
    }
    g.text_width = g.outer - 2 * g.inset;
    return g;
}

// Stands in until the block is drawn and measured. At an inner width of 668 outside page view
// about 77 characters fit a line, so 200 characters take 3 lines and a height of 18 + 3 * 33.3 =
// 117.9. Each unit after the first adds a line.
float estimate_block_height(const EditorBlock& block, float inner_width, bool page_view)
{
    float size = page_view ? 16.0f : 18.0f;
    float line = page_view ? 25.6f : 33.3f;
    std::size_t chars = block.kind == BlockKind::Kept ? document::char_count(block.plain_text) : chars_of_units(block);
    double per_line = std::max(inner_width / (0.48 * size), 20.0);
    auto lines = static_cast<float>(std::max(std::ceil(static_cast<double>(chars) / per_line), 1.0));
    if (block.kind == BlockKind::Rule)
        return 49;
    if (block.kind == BlockKind::Kept)
        return line * lines * 0.8f + 80;
    float extra_units = block.units.empty() ? 0.0f : static_cast<float>(block.units.size() - 1);
    return size + line * (lines + extra_units);
}

// The returned reference points into the session's cache, so it holds only until the breaks are
// computed again or cleared.
const std::vector<std::size_t>& compute_page_breaks(EditorDocument& document, Session& session, bool letter)
{
    if (session.page_breaks && session.page_breaks->revision == document.revision && session.page_breaks->letter == letter)
        return session.page_breaks->blocks;
    PageWalk page { letter ? 890.0 : 957.0, {} };
    double text_width = letter ? 650 : 628;
    for (std::size_t i = 0; i < document.blocks.size(); ++i) {
        const EditorBlock& block = document.blocks[i];
        double z = heading_page_size(block);
        core::Typography t = block.typography.value_or(default_typography());
        double d = z * t.line, before = t.before * 4 / 3, after = t.after * 4 / 3;
        auto per_line = static_cast<std::size_t>(std::max(std::floor((text_width - t.indent * 4 / 3) / (z * 0.52)), 1.0));
        if (block.kind == BlockKind::Text || block.kind == BlockKind::Code) {
            std::size_t chars = block.units.empty() ? 0 : document::char_count(block.units[0].text);
            place_paragraph(page, i, chars, per_line, d, before, after);
        } else {
            // Blocks other than text and code are never split. One taller than a page leaves used
            // above the page height, which makes the next block open a new page.
            double height = after + d * static_cast<double>(unbroken_lines(block, per_line));
            if (page.holds_block && page.used + height > page.height)
                page.new_page(i);
            page.used += height;
        }
        page.holds_block = true;
    }
    // A paragraph running over several pages records its index once for each. Indexes are added in
    // rising order, so equal ones are neighbours and unique finds them all.
    auto repeated = std::ranges::unique(page.breaks);
    page.breaks.erase(repeated.begin(), repeated.end());
    session.page_breaks = PageBreaks { std::move(page.breaks), document.revision, letter };
    return session.page_breaks->blocks;
}

BlockWalkResult walk_blocks(EditorDocument& document, Session& session, const std::vector<std::size_t>& page_breaks, const BlockWalkView& view,
    const DrawBlock& draw)
{
    BlockWalkResult result;
    float top = 0;
    for (std::size_t i = 0; i < document.blocks.size(); ++i) {
        const EditorBlock& block = document.blocks[i];
        std::optional<unsigned> page;
        // The first break opens page 2, hence the offset.
        if (auto at = std::ranges::find(page_breaks, i); at != page_breaks.end())
            page = static_cast<unsigned>(at - page_breaks.begin()) + 2;
        auto known = session.block_heights.find(block.id);
        float height = known != session.block_heights.end()
            ? known->second
            : session.block_heights[block.id] = estimate_block_height(block, view.inner_width, view.page_view) + (page ? PAGE_BREAK_MARKER_HEIGHT : 0);
        // A block with a pending focus request is drawn wherever it lies, so that the request can
        // reach its unit.
        bool requested = session.focus_request && session.focus_request->unit.block == i;
        bool near = top + height >= view.visible_top - DRAW_MARGIN && top <= view.visible_bottom + DRAW_MARGIN;
        if (!requested && !near && !holds_focused_widget(document, session, i, view.focused_widget)) {
            // Skipped heights pile up until a block is drawn: after skipped blocks of 100 and 200,
            // the next one gets a gap of 300. What is left at the end is returned as trailing_gap
            // for the space below.
            result.trailing_gap += height;
            top += height;
            continue;
        }
        float gap = result.trailing_gap;
        result.trailing_gap = 0;
        // Copied because draw is a callback that could change the document and leave block
        // dangling.
        std::string id = block.id;
        // The height returned must leave out the gap, which top already counts, but include any
        // page marker, as the estimate does.
        float measured = draw(i, gap, page);
        session.block_heights[id] = measured;
        top += measured;
        ++result.drawn;
    }
    return result;
}

std::vector<CellClickArea> cell_click_areas(const EditorBlock& table, std::size_t block, std::span<const DrawnCell> row, float row_bottom)
{
    std::vector<CellClickArea> areas;
    for (const DrawnCell& cell : row) {
        if (!cell.last_unit || *cell.last_unit >= table.units.size())
            continue;
        std::size_t unit = *cell.last_unit;
        // The area begins inside the cell's bottom padding and fills the space down to the row's
        // end, which is large when a neighbour is taller. The minimum keeps its top from passing
        // its bottom. A click there puts the caret at the end of the cell's last unit.
        float top = std::min(cell.bottom - TABLE_CELL_PADDING, row_bottom);
        areas.push_back({ cell.row, cell.column, cell.left, top, cell.right, row_bottom,
            MoveCaret { document::char_count(table.units[unit].text), block, unit } });
    }
    return areas;
}

}
