/*
 * Keeps the parallel parts of an editor block in step and answers questions about its place in a
 * document. The unit helpers change units and item values together but leave table cell counts and
 * the source block alone, so a caller editing those blocks must update them itself. Edits to
 * content end with record_block_edit, which marks the document as changed.
 */
#include "document/document.hpp"

#include "core/ids.hpp"
#include "platform/clock.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace mirefold::document {

EditorBlock new_text_block(std::string tag, TextUnit unit)
{
    EditorBlock block;
    block.id = core::new_uuid_text();
    block.tag = std::move(tag);
    block.kind = BlockKind::Text;
    block.units.push_back(std::move(unit));
    // One absent value for the one unit, so both lists start at the same length.
    block.item_values.emplace_back();
    return block;
}

void remove_unit_range(EditorBlock& block, std::size_t start, std::size_t end)
{
    // With 5 units, a range of 3 to 9 becomes 3 to 5; a start at or past the end then removes
    // nothing.
    end = std::min(end, block.units.size());
    if (start >= end)
        return;
    block.units.erase(block.units.begin() + static_cast<std::ptrdiff_t>(start), block.units.begin() + static_cast<std::ptrdiff_t>(end));
    // The value list may be shorter than the units, so its end is clamped separately.
    std::size_t values_end = std::min(end, block.item_values.size());
    if (start < values_end)
        block.item_values.erase(block.item_values.begin() + static_cast<std::ptrdiff_t>(start),
            block.item_values.begin() + static_cast<std::ptrdiff_t>(values_end));
}

void insert_unit(EditorBlock& block, std::size_t index, TextUnit unit)
{
    index = std::min(index, block.units.size());
    block.units.insert(block.units.begin() + static_cast<std::ptrdiff_t>(index), std::move(unit));
    std::size_t value_index = std::min(index, block.item_values.size());
    block.item_values.insert(block.item_values.begin() + static_cast<std::ptrdiff_t>(value_index), std::nullopt);
}

namespace {

[[noreturn]] void broken_table()
{
    std::fprintf(stderr, "%.*s\n", static_cast<int>(TABLE_HAS_GRID.size()), TABLE_HAS_GRID.data());
    std::abort();
}

}

TableGrid& table_grid(EditorBlock& block)
{
    if (!block.table)
        broken_table();
    return *block.table;
}

const TableGrid& table_grid(const EditorBlock& block)
{
    if (!block.table)
        broken_table();
    return *block.table;
}

// With unit counts 2, 1, 3, unit 2 gives totals 2 and then 3, so cell 1 holds it. An empty grid
// gives 0, which is no valid cell index.
std::size_t cell_of_unit(const TableGrid& grid, std::size_t unit)
{
    std::size_t total = 0;
    for (std::size_t i = 0; i < grid.cells.size(); ++i) {
        total += grid.cells[i].unit_count;
        if (total > unit)
            return i;
    }
    return grid.cells.empty() ? 0 : grid.cells.size() - 1;
}

// With counts 2, 1, 3, cell 2 starts at unit 3; a cell past the end gives the total of all counts.
std::size_t first_unit_of_cell(const TableGrid& grid, std::size_t cell)
{
    std::size_t first = 0;
    for (std::size_t i = 0; i < cell && i < grid.cells.size(); ++i)
        first += grid.cells[i].unit_count;
    return first;
}

bool is_list_or_quote(BlockKind kind)
{
    return kind == BlockKind::BulletList || kind == BlockKind::NumberedList || kind == BlockKind::Quote;
}

bool breaks_text_flow(BlockKind kind)
{
    return kind == BlockKind::Rule || kind == BlockKind::Table || kind == BlockKind::Kept;
}

bool ends_without_text_block(const EditorDocument& document)
{
    return document.blocks.empty() || breaks_text_flow(document.blocks.back().kind);
}

// Does not record an edit, so the added paragraph alone leaves the document's dirty flag and
// revision as they were.
void ensure_trailing_text_block(EditorDocument& document)
{
    if (ends_without_text_block(document))
        document.blocks.push_back(new_text_block("p", TextUnit {}));
}

bool unit_exists(const EditorDocument& document, UnitRef ref)
{
    // The block index is tested first because the second test indexes with it.
    return ref.block < document.blocks.size() && ref.unit < document.blocks[ref.block].units.size();
}

void record_block_edit(EditorDocument& document)
{
    document.dirty = true;
    document.last_edit = platform::monotonic_millis();
    ++document.revision;
}

bool is_heading_tag(std::string_view tag)
{
    return tag.size() == 2 && tag[0] == 'h' && tag[1] >= '1' && tag[1] <= '6';
}

core::Typography default_typography()
{
    return core::Typography { "left", 1.6, 0.0, 12.0, 0.0 };
}

}
