/*
 * Edits tables by unpacking a block's flat cell and unit lists into rows of cells that own their
 * units, changing the rows and packing them again. The row and column commands first find the
 * caret's cell and return false, with document and session untouched, when there is none or a
 * deletion limit is reached. Otherwise they end in finish_table_change, which rebuilds the block,
 * places the caret and records the edit. Inserting or deleting a whole table changes the block
 * list instead, and sees to the text block after it and the caret itself.
 */
#include "editor/tables.hpp"

#include "core/ids.hpp"
#include "editor/structure.hpp"

namespace mirefold::editor {

using document::BlockKind;
using document::EditorBlock;
using document::EditorDocument;
using document::TableCell;
using document::TableGrid;
using document::TextUnit;
using document::breaks_text_flow;
using document::cell_of_unit;
using document::ensure_trailing_text_block;
using document::first_unit_of_cell;
using document::new_text_block;
using document::record_block_edit;

namespace {

using Rows = std::vector<std::vector<RowCell>>;

// The caret's table block, cell, row and column.
struct TableCaret {
    std::size_t block = 0;
    std::size_t row = 0;
    std::size_t column = 0;
};

// Cells are stored row by row, so the cell index gives both coordinates: cell 5 in a grid of 3
// columns is row 1, column 2. A stored column count of 0 is read as 1, which keeps the division
// defined.
std::optional<TableCaret> caret_in_table(const EditorDocument& document, const Session& session)
{
    if (!session.focus || session.focus->block >= document.blocks.size())
        return std::nullopt;
    const EditorBlock& block = document.blocks[session.focus->block];
    if (block.kind != BlockKind::Table || !block.table)
        return std::nullopt;
    const TableGrid& grid = *block.table;
    std::size_t columns = std::max<std::uint64_t>(grid.columns, 1);
    std::size_t cell = cell_of_unit(grid, session.focus->unit);
    return TableCaret { session.focus->block, cell / columns, cell % columns };
}

Rows rows_of(const EditorBlock& block)
{
    return cells_into_rows(block.table->cells, block.table->columns, block.units);
}

RowCell new_cell(bool header)
{
    return RowCell { header, { TextUnit {} } };
}

bool all_headers(const std::vector<RowCell>& row)
{
    for (auto const& cell : row)
        if (!cell.header)
            return false;
    return true;
}

void caret_to_cell(EditorDocument& document, Session& session, std::size_t b, std::size_t cell)
{
    const TableGrid& grid = *document.blocks[b].table;
    std::size_t unit = first_unit_of_cell(grid, std::min(cell, grid.cells.size()));
    place_caret(session, b, unit, core::CharIndex {}, core::CharIndex {});
}

// Rebuilds the grid and units from the rows and puts the caret at the start of cell `target`.
void finish_table_change(EditorDocument& document, Session& session, std::size_t b, Rows rows, std::size_t target)
{
    EditorBlock& block = document.blocks[b];
    TableGrid grid;
    std::vector<TextUnit> units;
    for (auto& row : rows)
        for (auto& cell : row) {
            grid.cells.push_back({ cell.units.size(), cell.header });
            for (auto& unit : cell.units)
                units.push_back(std::move(unit));
        }
    // The width comes from the first row, so every caller must keep that row full; only the last
    // row may be shorter.
    grid.columns = rows.empty() ? 1 : std::max<std::size_t>(rows.front().size(), 1);
    block.units = std::move(units);
    // item_values runs parallel to units and must have the same length after the rebuild.
    block.item_values.assign(block.units.size(), std::nullopt);
    block.table = std::move(grid);
    block.source.reset();
    // The caret goes in after the new grid is stored, because caret_to_cell looks up the unit in
    // the block's own table.
    caret_to_cell(document, session, b, target);
    record_block_edit(document);
}

EditorBlock new_table_block()
{
    EditorBlock table;
    table.id = core::new_uuid_text();
    table.tag = "table";
    table.kind = BlockKind::Table;
    // Units, item values and cells have to agree: four cells of one unit each own exactly the four
    // units.
    table.units.assign(4, TextUnit {});
    table.item_values.assign(4, std::nullopt);
    table.table = TableGrid { std::vector<TableCell>(4, TableCell { 1, false }), 2 };
    return table;
}

// Where a new table goes for the caret; may split or remove the caret's block first.
std::size_t table_insertion_index(EditorDocument& document, Session& session)
{
    // The caller has already checked that focus is set and its block exists.
    std::size_t b = session.focus->block;
    std::size_t u = session.focus->unit;
    EditorBlock& block = document.blocks[b];
    bool text = block.kind == BlockKind::Text;
    if (u >= block.units.size() || (text && block.units[u].text.empty())) {
        if (!text)
            return b + 1;
        // The table takes the place of an empty paragraph, so the index stays b. The erase
        // invalidates `block`, which is not used again.
        document.blocks.erase(document.blocks.begin() + static_cast<std::ptrdiff_t>(b));
        return b;
    }
    if (!text)
        return b + 1;
    // Characters are counted from the later end of the selection. At 0 the table goes before the
    // paragraph and at the end after it. In between, as with offset 2 in "abcdef", the split
    // leaves "ab" in block b and "cdef" in b + 1, and the table goes in at b + 1, between them.
    std::size_t s = core::to_size(std::max(session.caret, session.anchor));
    std::size_t n = document::char_count(block.units[u].text);
    if (s == 0)
        return b;
    if (s < n)
        restructure_blocks(document, session, Split { s, b, u });
    return b + 1;
}

// Prefers the nearest block at or after i that has units and is no table, then the nearest before
// it.
std::size_t caret_target_after_removal(const EditorDocument& document, std::size_t i)
{
    auto takes_caret = [&](std::size_t k) {
        return !document.blocks[k].units.empty() && document.blocks[k].kind != BlockKind::Table;
    };
    for (std::size_t k = i; k < document.blocks.size(); ++k)
        if (takes_caret(k))
            return k;
    // The test decrements k before the body runs, so the loop reaches block 0 without the unsigned
    // index wrapping.
    for (std::size_t k = std::min(i, document.blocks.size()); k-- > 0;)
        if (takes_caret(k))
            return k;
    // Only tables can still have units here, so the first of them takes the caret.
    for (std::size_t k = 0; k < document.blocks.size(); ++k)
        if (!document.blocks[k].units.empty())
            return k;
    return 0;
}

}

// Five cells in 2 columns give rows of 2, 2 and 1. `next` never passes units.size(), so the
// subtraction cannot wrap, and cells left over once the units run out get an empty list.
Rows cells_into_rows(const std::vector<TableCell>& cells, std::uint64_t columns, const std::vector<TextUnit>& units)
{
    std::size_t per_row = std::max<std::uint64_t>(columns, 1);
    Rows rows;
    std::size_t next = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i % per_row == 0)
            rows.emplace_back();
        RowCell cell { cells[i].header, {} };
        std::size_t take = std::min<std::size_t>(cells[i].unit_count, units.size() - next);
        cell.units.assign(units.begin() + static_cast<std::ptrdiff_t>(next), units.begin() + static_cast<std::ptrdiff_t>(next + take));
        next += take;
        rows.back().push_back(std::move(cell));
    }
    return rows;
}

bool insert_table(EditorDocument& document, Session& session)
{
    session.cross_selection.reset();
    if (!session.focus || session.focus->block >= document.blocks.size())
        return false;
    std::size_t p = table_insertion_index(document, session);
    document.blocks.insert(document.blocks.begin() + static_cast<std::ptrdiff_t>(p), new_table_block());
    // The size test comes first, so p + 1 is a valid index when the following block's kind is
    // read.
    if (p + 1 == document.blocks.size() || breaks_text_flow(document.blocks[p + 1].kind))
        document.blocks.insert(document.blocks.begin() + static_cast<std::ptrdiff_t>(p + 1), new_text_block("p", TextUnit {}));
    place_caret(session, p, 0, core::CharIndex {}, core::CharIndex {});
    record_block_edit(document);
    return true;
}

bool table_add_row(EditorDocument& document, Session& session)
{
    auto caret = caret_in_table(document, session);
    if (!caret)
        return false;
    session.cross_selection.reset();
    Rows rows = rows_of(document.blocks[caret->block]);
    const std::vector<RowCell>& row = rows[caret->row];
    const std::vector<RowCell>* source = nullptr;
    // The new row copies the header flags of the caret's row, so a header column continues through
    // it. Below a row made up of headers it copies the next row instead, and with no next row its
    // cells are all plain.
    if (!all_headers(row))
        source = &row;
    else if (caret->row + 1 < rows.size())
        source = &rows[caret->row + 1];
    std::vector<RowCell> added;
    // `row` and `source` point into `rows`, so the new row must be complete before the insert
    // below, which can move them.
    for (std::size_t j = 0; j < row.size(); ++j)
        added.push_back(new_cell(source && j < source->size() && (*source)[j].header));
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(caret->row + 1), std::move(added));
    std::size_t columns = rows.front().size();
    // The row is added below the caret, so the caret's cell keeps its index.
    finish_table_change(document, session, caret->block, std::move(rows), caret->row * columns + caret->column);
    return true;
}

bool table_add_column(EditorDocument& document, Session& session)
{
    auto caret = caret_in_table(document, session);
    if (!caret)
        return false;
    session.cross_selection.reset();
    Rows rows = rows_of(document.blocks[caret->block]);
    std::size_t col = caret->column;
    auto is_header_column = [&](std::size_t c) {
        for (auto const& row : rows)
            if (c < row.size() && !row[c].header)
                return false;
        return true;
    };
    std::optional<std::size_t> source;
    // Header flags follow the same rule as for a new row: from the caret's column, or from the one
    // to its right when the caret's column is all headers.
    if (!is_header_column(col))
        source = col;
    else if (col + 1 < rows.front().size())
        source = col + 1;
    std::size_t columns = rows.front().size();
    for (auto& row : rows) {
        // The flag is read before the insert, which would shift the column at col + 1 to the
        // right.
        bool header = source && *source < row.size() && row[*source].header;
        row.insert(row.begin() + static_cast<std::ptrdiff_t>(std::min(col + 1, row.size())), new_cell(header));
    }
    // Each earlier row has grown by one cell: row 1, column 1 of a table 3 wide was cell 4 and is
    // now 1 * 4 + 1 = 5.
    finish_table_change(document, session, caret->block, std::move(rows), caret->row * (columns + 1) + col);
    return true;
}

bool table_delete_row(EditorDocument& document, Session& session)
{
    auto caret = caret_in_table(document, session);
    if (!caret)
        return false;
    const TableGrid& grid = *document.blocks[caret->block].table;
    std::size_t columns = std::max<std::uint64_t>(grid.columns, 1);
    // The division counts full rows only, so 3 cells in 2 columns count as one row and the
    // deletion is refused.
    if (grid.cells.size() / columns <= 1)
        return false;
    session.cross_selection.reset();
    Rows rows = rows_of(document.blocks[caret->block]);
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(caret->row));
    // Deleting the last row moves the caret up one row in the same column: row 2 of 3 with 2
    // columns, column 1, gives 1 * 2 + 1 = 3.
    std::size_t target = std::min(caret->row, rows.size() - 1) * columns + caret->column;
    finish_table_change(document, session, caret->block, std::move(rows), target);
    return true;
}

bool table_delete_column(EditorDocument& document, Session& session)
{
    auto caret = caret_in_table(document, session);
    if (!caret)
        return false;
    if (document.blocks[caret->block].table->columns <= 1)
        return false;
    session.cross_selection.reset();
    Rows rows = rows_of(document.blocks[caret->block]);
    for (auto& row : rows)
        if (caret->column < row.size())
            row.erase(row.begin() + static_cast<std::ptrdiff_t>(caret->column));
    std::size_t width = rows.front().size();
    // The index uses the new width: deleting column 2 of 3 in row 1 gives 1 * 2 + 1 = 3, the new
    // last column.
    std::size_t target = caret->row * width + std::min(caret->column, width - 1);
    finish_table_change(document, session, caret->block, std::move(rows), target);
    return true;
}

bool table_delete(EditorDocument& document, Session& session)
{
    auto caret = caret_in_table(document, session);
    if (!caret)
        return false;
    session.cross_selection.reset();
    std::size_t i = caret->block;
    document.blocks.erase(document.blocks.begin() + static_cast<std::ptrdiff_t>(i));
    // This runs before the caret's target is chosen, so a block added here can receive the caret.
    ensure_trailing_text_block(document);
    place_caret(session, caret_target_after_removal(document, i), 0, core::CharIndex {}, core::CharIndex {});
    record_block_edit(document);
    return true;
}

}
