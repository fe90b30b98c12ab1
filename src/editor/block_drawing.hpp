#pragma once

// How each block's units are set and drawn: text size, paragraph style and list markers.

#include "document/document.hpp"
#include "ui/palette.hpp"
#include "ui/rich_paragraph.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mirefold::editor {

// The base size of body text: 18 points, 16 in page view.
float base_text_size(bool page_view);

// How a unit's text is set: size, line height, colour, alignment, first-line indent, and bold or
// monospace for the whole unit, from its block's kind, tag and typography.
ui::ParagraphStyle unit_paragraph_style(const document::EditorBlock& block, std::size_t unit, bool page_view, const ui::Palette& palette);

// The marker in front of a list item: a bullet, or the item's own number ("7.") when its value
// reads as a signed decimal, else its position.
std::optional<std::string> list_marker(const document::EditorBlock& block, std::size_t unit);

// The width of the column before a unit's text where its marker stands.
float marker_column_width(document::BlockKind kind, bool page_view);

// How far below the row's top a list marker is painted so that it stands on the baseline of the
// unit's first line: the unit's line height puts its text lower than a bare label's.
float marker_offset(const ui::Galley& unit, const ui::Galley& marker);

struct BlockSpacing {
    float before = 0;
    float after = 0;
};

// The space above and below a paragraph-like block: its typography's, else a heading's size, else
// nothing above and the base size below.
BlockSpacing block_spacing(const document::EditorBlock& block, bool page_view);

// The dashes of a page-break marker between the edges: [start, end) pairs, 10 apart, 6 long,
// the last cut at the right edge.
std::vector<std::pair<float, float>> page_break_dashes(float left, float right);
// "Page {} · approximate".
std::string page_break_text(unsigned page);

// The label of a block kept exactly as stored, by its tag.
std::string kept_block_label(const std::string& tag);

}
