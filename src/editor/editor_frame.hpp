#pragma once

// Laying the document column out in a frame: its geometry, page breaks and the walk over the blocks in view.

#include "document/document.hpp"
#include "editor/session.hpp"
#include "editor/structure.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace mirefold::editor {

// Blocks this far above and below the visible part of the column are drawn too, so that scrolling
// a little never shows a block that was not laid out.
inline constexpr float DRAW_MARGIN = 600.0f;
inline constexpr float PAGE_BREAK_MARKER_HEIGHT = 52.0f;
inline constexpr float TABLE_CELL_PADDING = 8.0f;

// Where the document column lies in a pane of a given width.
struct ColumnGeometry {
    // The header's column.
    float column = 0;
    // The sheet, card or page behind the text.
    float outer = 0;
    // From the sheet's edge to the text.
    float inset = 0;
    float text_width = 0;

    bool operator==(const ColumnGeometry&) const = default;
};

// `wide_sheet`: the full-height layout outside page view.
ColumnGeometry column_geometry(float available_width, bool page_view, bool letter, bool wide_sheet);

// The height a block will take, from its character count, before it has been drawn.
float estimate_block_height(const document::EditorBlock& block, float inner_width, bool page_view);

// The blocks at which pages 2, 3, ... begin, from character counts; computed again only when the
// revision or the page size changed.
const std::vector<std::size_t>& compute_page_breaks(document::EditorDocument& document, Session& session, bool letter);

struct BlockWalkView {
    float inner_width = 0;
    bool page_view = false;
    // The visible part of the column, relative to the top of the first block.
    float visible_top = 0;
    float visible_bottom = 0;
    // The id of the unit widget that holds the keyboard focus.
    std::optional<std::uint32_t> focused_widget;
};

// Draws one block after `gap` points of skipped blocks, with a page-break marker for the page
// when given, and returns the height it took.
using DrawBlock = std::function<float(std::size_t block, float gap, std::optional<unsigned> page)>;

struct BlockWalkResult {
    std::size_t drawn = 0;
    // The height of the skipped blocks after the last drawn one.
    float trailing_gap = 0;
};

// Walks the blocks top to bottom, drawing those near the visible part, the caret's block and the
// block of a pending caret placement; the others take their remembered or estimated height as
// space. Measured heights are remembered by block id.
BlockWalkResult walk_blocks(document::EditorDocument& document, Session& session, const std::vector<std::size_t>& page_breaks, const BlockWalkView& view,
    const DrawBlock& draw);

// A table cell as drawn: its column's edges, the bottom of its padding, and the table's flat index
// of its last unit (none for a cell that holds no unit).
struct DrawnCell {
    std::size_t row = 0;
    std::size_t column = 0;
    float left = 0;
    float right = 0;
    float bottom = 0;
    std::optional<std::size_t> last_unit;
};

// The space under a cell's text, where a click puts the caret at the end of the cell's last unit.
struct CellClickArea {
    std::size_t row = 0;
    std::size_t column = 0;
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    MoveCaret caret;
};

// The click areas of one row of a table: from the bottom padding of each cell down to the row's
// bottom, across the cell's column. A cell without a unit has none: there is nowhere in it for
// the caret to go.
std::vector<CellClickArea> cell_click_areas(const document::EditorBlock& table, std::size_t block, std::span<const DrawnCell> row, float row_bottom);

}
