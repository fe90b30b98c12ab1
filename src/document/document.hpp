#pragma once

// The document as the editor holds it: blocks of text units, tables and kept blocks.

#include "core/model.hpp"
#include "document/text_unit.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::document {


// Stored as one byte; the values are fixed.
enum class BlockKind : std::uint8_t {
    Text = 0,
    BulletList = 1,
    NumberedList = 2,
    Quote = 3,
    Code = 4,
    Rule = 5,
    Table = 6,
    Kept = 7,
};

struct TableCell {
    // How many of the block's units belong to the cell (at least 1).
    std::uint64_t unit_count = 1;
    bool header = false;

    bool operator==(const TableCell&) const = default;
};

// Cells in row order; row r holds cells r * columns .. r * columns + columns - 1. The block's units
// are the cells' units in the same order.
struct TableGrid {
    std::vector<TableCell> cells;
    std::uint64_t columns = 1;

    bool operator==(const TableGrid&) const = default;
};

struct EditorBlock {
    std::string id;
    std::string tag;
    BlockKind kind = BlockKind::Text;
    std::vector<TextUnit> units;
    // Parallel to `units`: a list item's "value" attribute; absent everywhere else.
    std::vector<std::optional<std::string>> item_values;
    std::optional<core::Typography> typography;
    // Present exactly for kind Table.
    std::optional<TableGrid> table;
    // For kind Kept: the plain text of the stored HTML, to draw and measure the block.
    std::string plain_text;
    // The stored block this one was built from, while nothing in it has changed; an unchanged
    // block is written back from it byte for byte.
    std::optional<core::Block> source;

    bool operator==(const EditorBlock&) const = default;
};

struct UnitRef {
    std::size_t block = 0;
    std::size_t unit = 0;

    bool operator==(const UnitRef&) const = default;
};

// The editor's copy of one manuscript file: its blocks and where they stand against the store.
struct EditorDocument {
    std::string file_id;
    std::vector<EditorBlock> blocks;
    // Monotonic milliseconds of the last change.
    std::optional<std::int64_t> last_edit;
    bool dirty = false;
    std::uint64_t revision = 0;
    // The revision whose save the store refused: it is not offered again until the next edit.
    std::optional<std::uint64_t> refused_revision;
    // The library store's project revision the blocks were loaded from.
    std::uint64_t loaded_revision = 0;
};

inline constexpr std::string_view TABLE_HAS_GRID = "a table has a grid";

// A Text block with a fresh id, the tag and the one unit.
EditorBlock new_text_block(std::string tag, TextUnit unit);

// Removes units start .. end - 1 and the item values at the same indexes, as far as they reach.
void remove_unit_range(EditorBlock& block, std::size_t start, std::size_t end);

// Inserts a unit at `index` with an absent item value at the same place (at the end of a shorter
// value list).
void insert_unit(EditorBlock& block, std::size_t index, TextUnit unit);

// The block's grid; a Table block without one is a broken invariant.
TableGrid& table_grid(EditorBlock& block);
const TableGrid& table_grid(const EditorBlock& block);

// The cell holding unit `unit`: the first whose running total of unit counts exceeds it, else
// the last cell.
std::size_t cell_of_unit(const TableGrid& grid, std::size_t unit);
// Index of the first unit of cell `cell` (the sum of the unit counts before it).
std::size_t first_unit_of_cell(const TableGrid& grid, std::size_t cell);

bool is_list_or_quote(BlockKind kind);
// Rule, Table and Kept blocks: no text can be typed into them, so one must not end the document.
bool breaks_text_flow(BlockKind kind);

// Whether the document is empty or ends with a block that breaks the text flow.
bool ends_without_text_block(const EditorDocument& document);
// Appends an empty paragraph when the document is empty or ends with a Rule, Table or Kept block.
void ensure_trailing_text_block(EditorDocument& document);

// Whether (block, unit) names an existing unit.
bool unit_exists(const EditorDocument& document, UnitRef ref);

// The finishing step of every edit that changes content: dirty, last edit now, revision + 1.
void record_block_edit(EditorDocument& document);

// "h1" to "h6", byte for byte.
bool is_heading_tag(std::string_view tag);

// The default typography a Text block without its own reports.
core::Typography default_typography();

}
