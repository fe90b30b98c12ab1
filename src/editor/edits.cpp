/*
 * Applies edits to the document's blocks and units, then places the caret for the result. Deleting
 * a cross selection cuts the text at both ends, then joins or places the remaining tail according
 * to whether the ends share a block and whether a table is involved. Session offsets count
 * characters while unit text is indexed in bytes, so offsets are converted against the text of the
 * unit they belong to. An edit drops the `source` of the blocks it alters and is recorded once,
 * after its changes. The store guard wraps an edit from outside: it is built before the edit and
 * asked after it.
 */
#include "editor/edits.hpp"

#include "document/convert.hpp"

#include <algorithm>
#include <cmath>

namespace mirefold::editor {

using document::BlockKind;
using document::EditorBlock;
using document::EditorDocument;
using document::TableGrid;
using document::TextUnit;
using document::UnitRef;
using document::cell_of_unit;
using document::default_typography;
using document::record_block_edit;
using document::remove_unit_range;
using document::table_grid;
using document::unit_exists;

namespace {

void empty_unit(TextUnit& unit)
{
    unit.text.clear();
    unit.runs.clear();
}

// The units stay in place without text or runs, so the flat unit indexes of a table do not shift.
void empty_units(EditorBlock& block, std::size_t start, std::size_t end)
{
    for (std::size_t i = start; i < end && i < block.units.size(); ++i)
        empty_unit(block.units[i]);
}

// Leaves the text before the offset in `unit` and returns the rest. Ignoring the returned part is
// how selected text gets dropped.
TextUnit cut_at_char(TextUnit& unit, std::size_t char_offset)
{
    return document::split_unit_at(unit, document::char_to_byte_offset(unit.text, char_offset));
}

// Expects both ends to be cut already: `units[su]` holds only the text before the selection, and
// `tail` the text after it. When `su == eu` no unit is removed and the tail goes straight back
// onto the same unit.
void delete_within_block(EditorBlock& block, std::size_t su, std::size_t eu, TextUnit tail)
{
    if (block.kind == BlockKind::Table) {
        TableGrid& grid = table_grid(block);
        std::size_t start_cell = cell_of_unit(grid, su);
        if (start_cell != cell_of_unit(grid, eu)) {
            // The ends lie in different cells, so no unit may go: the start keeps its head, the
            // units between become empty and the end unit keeps only its tail.
            empty_units(block, su + 1, eu);
            block.units[eu] = std::move(tail);
            return;
        }
        remove_unit_range(block, su + 1, eu + 1);
        // The cell's count drops by the number of units removed, so the counts still match the
        // flat list. From unit 2 to unit 4, units 3 and 4 go and the count falls by 2.
        grid.cells[start_cell].unit_count -= eu - su;
    } else {
        remove_unit_range(block, su + 1, eu + 1);
    }
    document::append_unit(block.units[su], tail);
}

// A table at either end keeps the two blocks apart, and the tail stays in the end block. With no
// table, the tail joins the start unit and the end block gives up its units through `eu`.
void delete_across_blocks(EditorDocument& document, std::size_t sb, std::size_t su, std::size_t eb, std::size_t eu, TextUnit tail)
{
    EditorBlock& start = document.blocks[sb];
    EditorBlock& end = document.blocks[eb];
    bool tail_placed = true;
    if (end.kind == BlockKind::Table) {
        empty_units(end, 0, eu);
        end.units[eu] = std::move(tail);
    } else if (start.kind == BlockKind::Table) {
        // Dropping the units before `eu` makes the end unit number 0, where the tail then replaces
        // its text.
        remove_unit_range(end, 0, eu);
        end.units[0] = std::move(tail);
    } else {
        remove_unit_range(end, 0, eu + 1);
        tail_placed = false;
    }
    end.source.reset();
    // The end block goes too when the delete used up all its units. If the selection ends in item
    // 1 of a list with items 0 to 3, items 2 and 3 remain and the list stays as a block of its
    // own.
    std::size_t last_removed = end.units.empty() ? eb + 1 : eb;
    document.blocks.erase(document.blocks.begin() + static_cast<std::ptrdiff_t>(sb + 1),
        document.blocks.begin() + static_cast<std::ptrdiff_t>(last_removed));
    EditorBlock& kept_start = document.blocks[sb];
    if (kept_start.kind == BlockKind::Table)
        empty_units(kept_start, su + 1, kept_start.units.size());
    else
        remove_unit_range(kept_start, su + 1, kept_start.units.size());
    if (!tail_placed)
        document::append_unit(kept_start.units[su], tail);
}

// Both results are inclusive. Without a cross selection the focus is dereferenced, so the caller
// must have made sure that there is one.
void text_block_range(const Session& session, std::size_t& first, std::size_t& last)
{
    if (session.cross_selection) {
        first = session.cross_selection->start.unit.block;
        last = session.cross_selection->end.unit.block;
    } else {
        first = last = session.focus->block;
    }
}

// The typography after one indent step; nothing when it equals what the block had.
std::optional<core::Typography> indented(const EditorBlock& block, bool increase)
{
    core::Typography now = block.typography ? *block.typography : default_typography();
    double steps = now.indent / 36.0;
    // An indent between steps goes to the next step in the asked direction: 50 is about 1.39
    // steps, so increasing gives 2 steps (72) and decreasing gives 1 (36). Increasing from 72
    // gives 108, which the clamp brings back to 72.
    double next = increase ? std::floor(steps) + 1.0 : std::ceil(steps) - 1.0;
    core::Typography changed = now;
    changed.indent = std::clamp(next * 36.0, 0.0, 72.0);
    if (block.typography && changed == *block.typography)
        return std::nullopt;
    return changed;
}

}

// `last` is inclusive, `m_end` exclusive. The blocks' bounds are summed with what the edit may
// add, and the blocks and session are copied only when that total might not fit.
StoreLimitGuard::StoreLimitGuard(const EditorDocument& document, const Session& session, std::size_t first, std::size_t last, std::size_t added_bound)
{
    std::size_t end = std::min(last + 1, document.blocks.size());
    if (first >= end)
        return;
    std::size_t bound = added_bound;
    for (std::size_t b = first; b < end; ++b)
        bound += document::stored_html_bound(document.blocks[b]);
    if (document::surely_fits_store(bound))
        return;
    m_first = first;
    m_end = end;
    m_before = Before { { document.blocks.begin() + static_cast<std::ptrdiff_t>(first), document.blocks.begin() + static_cast<std::ptrdiff_t>(end) },
        session, document.blocks.size(), document.last_edit, document.dirty, document.revision };
}

bool StoreLimitGuard::keep(EditorDocument& document, Session& session, bool refused_inside)
{
    if (!m_before)
        return !refused_inside;
    // Blocks before the window are untouched and so are those after it, only moved by what the
    // edit added or removed.
    std::size_t now = document.blocks.size();
    // The window's new end follows from the change in block count. With 10 blocks and a window
    // from 3 up to 5, an edit that leaves 9 gives 9 + 5 - 10 = 4, so only block 3 is checked. The
    // comparison comes first because the sizes are unsigned and the subtraction could wrap.
    std::size_t end = now + m_end >= m_before->block_count ? now + m_end - m_before->block_count : m_first;
    end = std::clamp(end, std::min(m_first, now), now);
    bool fits = !refused_inside;
    // Blocks are tested one by one here, while the constructor judged them by their sum.
    for (std::size_t b = m_first; b < end && fits; ++b)
        fits = document::block_fits_store(document.blocks[b]);
    if (fits)
        return true;
    std::size_t first = std::min(m_first, end);
    // Whatever the edit left in the window is replaced whole by the kept copies, which undoes
    // added and removed blocks as well as changed text.
    document.blocks.erase(document.blocks.begin() + static_cast<std::ptrdiff_t>(first), document.blocks.begin() + static_cast<std::ptrdiff_t>(end));
    document.blocks.insert(document.blocks.begin() + static_cast<std::ptrdiff_t>(first), std::make_move_iterator(m_before->blocks.begin()),
        std::make_move_iterator(m_before->blocks.end()));
    session = std::move(m_before->session);
    document.last_edit = m_before->last_edit;
    document.dirty = m_before->dirty;
    document.revision = m_before->revision;
    // The copies have been moved out, so they are dropped and cannot be put back a second time.
    m_before.reset();
    return false;
}

void delete_cross_selection(EditorDocument& document, Session& session, const CrossSelection& selection)
{
    session.cross_selection.reset();
    const UnitPoint& from = selection.start;
    const UnitPoint& to = selection.end;
    // A selection with an end that does not exist changes no text, though the session's cross
    // selection is already cleared.
    if (!unit_exists(document, from.unit) || !unit_exists(document, to.unit))
        return;
    std::size_t sb = from.unit.block;
    std::size_t su = from.unit.unit;
    std::size_t eb = to.unit.block;
    std::size_t eu = to.unit.unit;
    // The end is cut first because both ends can lie in one unit, where cutting at the start would
    // shift the end offset. In "abcdef" from 2 to 4, the first cut leaves "abcd" with the tail
    // "ef", the second leaves "ab", and joining gives "abef".
    TextUnit tail = cut_at_char(document.blocks[eb].units[eu], core::to_size(to.char_offset));
    cut_at_char(document.blocks[sb].units[su], core::to_size(from.char_offset));
    if (sb == eb)
        delete_within_block(document.blocks[sb], su, eu, std::move(tail));
    else
        delete_across_blocks(document, sb, su, eb, eu, std::move(tail));
    document.blocks[sb].source.reset();
    session.pending_style.reset();
    place_caret(session, sb, su, from.char_offset, from.char_offset);
    record_block_edit(document);
}

void insert_text_at(EditorDocument& document, Session& session, UnitPoint point, std::string_view text)
{
    if (!unit_exists(document, point.unit))
        return;
    EditorBlock& block = document.blocks[point.unit.block];
    TextUnit& unit = block.units[point.unit.unit];
    std::string changed = unit.text;
    // This position is in bytes, while the caret below advances in characters: inserting "é" adds
    // 2 bytes but moves the caret by 1.
    std::size_t at = document::char_to_byte_offset(unit.text, core::to_size(point.char_offset));
    changed.insert(at, text);
    document::replace_unit_text(unit, std::move(changed), std::nullopt, at + text.size());
    block.source.reset();
    core::CharIndex caret = point.char_offset + document::char_count(text);
    place_caret(session, point.unit.block, point.unit.unit, caret, caret);
    record_block_edit(document);
}

void indent_paragraphs(EditorDocument& document, Session& session, bool increase)
{
    if (!session.focus)
        return;
    std::size_t first = 0;
    std::size_t last = 0;
    text_block_range(session, first, last);
    bool changed = false;
    for (std::size_t i = first; i <= last && i < document.blocks.size(); ++i) {
        EditorBlock& block = document.blocks[i];
        if (block.kind != BlockKind::Text)
            continue;
        if (auto typography = indented(block, increase)) {
            block.typography = std::move(typography);
            block.source.reset();
            changed = true;
        }
    }
    // When no block took a new typography, no edit is recorded and the caret is left alone.
    if (!changed)
        return;
    record_block_edit(document);
    UnitRef focus = *session.focus;
    // The anchor is passed along with the caret, so a selection inside the unit is not collapsed.
    place_caret(session, focus.block, focus.unit, session.anchor, session.caret);
}

std::string cross_selection_text(const EditorDocument& document, const CrossSelection& selection)
{
    std::vector<std::string> pieces;
    const UnitPoint& from = selection.start;
    const UnitPoint& to = selection.end;
    for (std::size_t b = from.unit.block; b <= to.unit.block && b < document.blocks.size(); ++b) {
        const EditorBlock& block = document.blocks[b];
        if (block.kind == BlockKind::Kept) {
            pieces.push_back(block.plain_text);
            continue;
        }
        std::size_t first = b == from.unit.block ? from.unit.unit : 0;
        std::size_t last = b == to.unit.block ? to.unit.unit + 1 : block.units.size();
        for (std::size_t u = first; u < last && u < block.units.size(); ++u) {
            const std::string& text = block.units[u].text;
            // Only the first and last units are cut: from character 2 of "Hello" to character 3 of
            // "World" in the next block, the pieces are "llo" and "Wor".
            std::size_t start = b == from.unit.block && u == from.unit.unit ? document::char_to_byte_offset(text, core::to_size(from.char_offset)) : 0;
            std::size_t end = b == to.unit.block && u == to.unit.unit ? document::char_to_byte_offset(text, core::to_size(to.char_offset)) : text.size();
            // The test keeps the unsigned difference from wrapping. Empty pieces still count in
            // the join, so a selection from the end of one paragraph to the start of the next
            // copies as a lone line feed.
            pieces.push_back(text.substr(start, end > start ? end - start : 0));
        }
    }
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            out += '\n';
        out += pieces[i];
    }
    return out;
}

}
