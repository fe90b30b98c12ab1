/*
 * Carries out the edits that change how a document is divided into blocks and units: splitting,
 * joining, pasting several lines, replacing a range, stepping between table cells and inserting a
 * divider. restructure_blocks checks the target, sets up a size guard where the edit may make a
 * block longer, and hands the edit to its own function. Those functions index blocks and units
 * without checking, so they rely on that first test. An edit that does not apply returns before
 * changing anything; one that changes the text ends by placing the caret and recording the edit.
 * References into document.blocks go stale when blocks are inserted or erased, so positions are
 * carried as indices.
 */
#include "editor/structure.hpp"

#include "document/convert.hpp"
#include "editor/block_format.hpp"
#include "editor/edits.hpp"

namespace mirefold::editor {

using document::BlockKind;
using document::EditorBlock;
using document::EditorDocument;
using document::TableGrid;
using document::TextStyle;
using document::TextUnit;
using document::UnitRef;
using document::breaks_text_flow;
using document::cell_of_unit;
using document::first_unit_of_cell;
using document::insert_unit;
using document::is_heading_tag;
using document::is_list_or_quote;
using document::new_text_block;
using document::record_block_edit;
using document::remove_unit_range;
using document::table_grid;
using document::unit_exists;

namespace {

std::string list_tag(BlockKind kind)
{
    if (kind == BlockKind::BulletList)
        return "ul";
    if (kind == BlockKind::NumberedList)
        return "ol";
    // Any kind but the two lists ends here, so callers pass a list or a quote.
    return "blockquote";
}

std::size_t byte_at(const TextUnit& unit, std::size_t char_offset)
{
    return document::char_to_byte_offset(unit.text, char_offset);
}

void insert_block(EditorDocument& document, std::size_t index, EditorBlock block)
{
    document.blocks.insert(document.blocks.begin() + static_cast<std::ptrdiff_t>(index), std::move(block));
}

void erase_block(EditorDocument& document, std::size_t index)
{
    document.blocks.erase(document.blocks.begin() + static_cast<std::ptrdiff_t>(index));
}

TextUnit take_unit(EditorBlock& block, std::size_t index)
{
    TextUnit unit = std::move(block.units[index]);
    // The emptied slot is removed at once, so units after `index` move down by one and indices
    // held by the caller must allow for it.
    remove_unit_range(block, index, index + 1);
    return unit;
}

// Enter on an empty list item or quote paragraph: the block is cut around a new paragraph.
void leave_list(EditorDocument& document, Session& session, std::size_t b, std::size_t u)
{
    EditorBlock& block = document.blocks[b];
    BlockKind kind = block.kind;
    // The empty unit goes first, so index u now names the unit that followed it. From the items
    // "A", "" and "C" with u = 1, the result is a list with "A", an empty paragraph and a list
    // with "C".
    remove_unit_range(block, u, u + 1);
    std::vector<TextUnit> rest(std::make_move_iterator(block.units.begin() + static_cast<std::ptrdiff_t>(u)),
        std::make_move_iterator(block.units.end()));
    std::vector<std::optional<std::string>> rest_values;
    // item_values may be shorter than the units; the values that are lacking are filled in as
    // empty by the resize further down.
    if (u < block.item_values.size())
        rest_values.assign(block.item_values.begin() + static_cast<std::ptrdiff_t>(u), block.item_values.end());
    remove_unit_range(block, u, block.units.size());
    block.source.reset();
    std::size_t p = b + 1;
    // The empty item was the first one, so nothing stays in front of the new paragraph and it
    // takes over the block's index. `block` must not be used from here on, which is why `kind` was
    // copied earlier.
    if (block.units.empty()) {
        erase_block(document, b);
        p = b;
    }
    insert_block(document, p, new_text_block("p", TextUnit {}));
    if (!rest.empty()) {
        // The block is made as a text block with the list's tag; its kind, units and values are
        // then replaced, the values sized to match the units.
        EditorBlock remainder = new_text_block(list_tag(kind), TextUnit {});
        remainder.kind = kind;
        rest_values.resize(rest.size());
        remainder.units = std::move(rest);
        remainder.item_values = std::move(rest_values);
        insert_block(document, p + 1, std::move(remainder));
    }
    place_caret(session, p, 0, core::CharIndex {}, core::CharIndex {});
    record_block_edit(document);
}

void split(EditorDocument& document, Session& session, const Split& edit)
{
    std::size_t b = edit.block;
    std::size_t u = edit.unit;
    EditorBlock& block = document.blocks[b];
    BlockKind kind = block.kind;
    if (kind == BlockKind::Code || kind == BlockKind::Rule || kind == BlockKind::Kept)
        return;
    // An item with text is split below like any other unit; an empty one ends the list at this
    // point.
    if (is_list_or_quote(kind) && block.units[u].text.empty()) {
        leave_list(document, session, b, u);
        return;
    }
    // The head stays in the unit and the tail is returned: "Hello" split at 2 leaves "He" and
    // gives "llo". The edit counts characters, the split needs bytes.
    TextUnit tail = document::split_unit_at(block.units[u], byte_at(block.units[u], edit.char_offset));
    block.source.reset();
    if (kind == BlockKind::Text) {
        // Enter at the end of a heading starts an ordinary paragraph without the heading's
        // typography. Within a heading, both halves stay headings and share it.
        bool plain = is_heading_tag(block.tag) && tail.text.empty();
        EditorBlock next = new_text_block(plain ? "p" : block.tag, std::move(tail));
        if (!plain)
            next.typography = block.typography;
        // This may move the blocks in memory, so everything needed from `block` has been read by
        // now.
        insert_block(document, b + 1, std::move(next));
        place_caret(session, b + 1, 0, core::CharIndex {}, core::CharIndex {});
    } else {
        // A cell's units are found by counting through unit_count, so the count has to grow
        // together with block.units. Both halves stay in the same cell.
        if (kind == BlockKind::Table)
            ++table_grid(block).cells[cell_of_unit(table_grid(block), u)].unit_count;
        insert_unit(block, u + 1, std::move(tail));
        place_caret(session, b, u + 1, core::CharIndex {}, core::CharIndex {});
    }
    record_block_edit(document);
}

// Joins unit u into unit u - 1 of the same block.
void join_previous_unit(EditorDocument& document, Session& session, std::size_t b, std::size_t u)
{
    EditorBlock& block = document.blocks[b];
    // The length is taken before the join, so that the caret lands on the seam: "ab" and "cd" give
    // "abcd" with the caret at 2. The caller makes sure that u is at least 1 and, in a table, has
    // already lowered the cell's count.
    std::size_t n = document::char_count(block.units[u - 1].text);
    TextUnit moved = take_unit(block, u);
    document::append_unit(block.units[u - 1], moved);
    block.source.reset();
    place_caret(session, b, u - 1, core::CharIndex { n }, core::CharIndex { n });
    record_block_edit(document);
}

// A code block is written as its text alone, so a note marker joined into one would leave its
// note without an anchor.
bool refused_into_code(const EditorBlock& target, const TextUnit& joined)
{
    return target.kind == BlockKind::Code && document::holds_note_marker(joined);
}

void join_into_previous_block(EditorDocument& document, Session& session, std::size_t b)
{
    EditorBlock& previous = document.blocks[b - 1];
    if (previous.units.empty())
        return;
    EditorBlock& block = document.blocks[b];
    // The refusal has to come before anything is moved, so that both blocks stay as they were.
    if (!block.units.empty() && refused_into_code(previous, block.units.front()))
        return;
    std::size_t last = previous.units.size() - 1;
    std::size_t n = document::char_count(previous.units[last].text);
    std::optional<TextUnit> first;
    // The unit is moved out before its block is erased. A block without units is simply erased,
    // and the caret goes to the end of the previous block.
    if (!block.units.empty())
        first = std::move(block.units.front());
    erase_block(document, b);
    EditorBlock& target = document.blocks[b - 1];
    if (first) {
        TextUnit& unit = target.units[last];
        // Code takes over the text alone; the styles of the joined unit are not carried along.
        if (target.kind == BlockKind::Code)
            document::replace_unit_text(unit, unit.text + first->text, std::nullopt);
        else
            document::append_unit(unit, *first);
    }
    target.source.reset();
    place_caret(session, b - 1, last, core::CharIndex { n }, core::CharIndex { n });
    record_block_edit(document);
}

void join_backward(EditorDocument& document, Session& session, const JoinBackward& edit)
{
    std::size_t b = edit.block;
    std::size_t u = edit.unit;
    EditorBlock& block = document.blocks[b];
    if (block.kind == BlockKind::Table) {
        TableGrid& grid = table_grid(block);
        std::size_t cell = cell_of_unit(grid, u);
        // Joins in a table stay inside one cell: at a cell's first unit, the unit before it
        // belongs to another cell.
        if (u == first_unit_of_cell(grid, cell))
            return;
        --grid.cells[cell].unit_count;
        join_previous_unit(document, session, b, u);
        return;
    }
    if (u > 0) {
        join_previous_unit(document, session, b, u);
        return;
    }
    if (is_list_or_quote(block.kind)) {
        // set_block_kind is given no position, so the session has to point at this block before
        // the call. A first list item or quote paragraph thus changes its block's kind and is not
        // joined to the block above.
        session.focus = UnitRef { b, 0 };
        session.caret = session.anchor = core::CharIndex {};
        (void)set_block_kind(document, session, BlockFormat::Paragraph);
        return;
    }
    if (b == 0)
        return;
    BlockKind previous = document.blocks[b - 1].kind;
    // Tables and kept blocks are neither joined into nor deleted from here.
    if (previous == BlockKind::Table || previous == BlockKind::Kept)
        return;
    // A rule has no text to join with, so the rule itself is removed. The caret's block then moves
    // up from b to b - 1.
    if (previous == BlockKind::Rule) {
        erase_block(document, b - 1);
        place_caret(session, b - 1, 0, core::CharIndex {}, core::CharIndex {});
        record_block_edit(document);
        return;
    }
    join_into_previous_block(document, session, b);
}

// Joins unit u + 1 of the same block into unit u.
void join_next_unit(EditorDocument& document, Session& session, std::size_t b, std::size_t u)
{
    EditorBlock& block = document.blocks[b];
    // Taken before the join, so the caret stays at the seam. Unit u + 1 must exist, which the
    // callers' bounds tests ensure.
    std::size_t n = document::char_count(block.units[u].text);
    TextUnit moved = take_unit(block, u + 1);
    document::append_unit(block.units[u], moved);
    block.source.reset();
    place_caret(session, b, u, core::CharIndex { n }, core::CharIndex { n });
    record_block_edit(document);
}

void join_next_block(EditorDocument& document, Session& session, std::size_t b, std::size_t u)
{
    if (b + 1 >= document.blocks.size())
        return;
    EditorBlock& next = document.blocks[b + 1];
    std::size_t n = document::char_count(document.blocks[b].units[u].text);
    if (next.kind == BlockKind::Table || next.kind == BlockKind::Kept)
        return;
    // This test has to come before the one for empty units: a rule made here has no units and
    // would otherwise never be deleted.
    if (next.kind == BlockKind::Rule) {
        erase_block(document, b + 1);
        place_caret(session, b, u, core::CharIndex { n }, core::CharIndex { n });
        record_block_edit(document);
        return;
    }
    if (next.units.empty() || refused_into_code(document.blocks[b], next.units.front()))
        return;
    // Just the first unit moves. With "a" before a list of "x" and "y", the paragraph becomes "ax"
    // and the list keeps "y"; a block left without units is erased.
    TextUnit moved = take_unit(next, 0);
    next.source.reset();
    if (next.units.empty())
        erase_block(document, b + 1);
    EditorBlock& block = document.blocks[b];
    document::append_unit(block.units[u], moved);
    block.source.reset();
    place_caret(session, b, u, core::CharIndex { n }, core::CharIndex { n });
    record_block_edit(document);
}

void join_forward(EditorDocument& document, Session& session, const JoinForward& edit)
{
    std::size_t b = edit.block;
    std::size_t u = edit.unit;
    EditorBlock& block = document.blocks[b];
    if (block.kind == BlockKind::Table) {
        TableGrid& grid = table_grid(block);
        std::size_t cell = cell_of_unit(grid, u);
        // Stops at the cell's last unit. For a cell whose first unit is 3 and which holds 2 units,
        // u = 3 joins with 4, while u = 4 gives 5 >= 5 and nothing happens.
        if (u + 1 >= first_unit_of_cell(grid, cell) + grid.cells[cell].unit_count)
            return;
        --grid.cells[cell].unit_count;
        join_next_unit(document, session, b, u);
        return;
    }
    if (u + 1 < block.units.size())
        join_next_unit(document, session, b, u);
    else
        join_next_block(document, session, b, u);
}

void step_cell(EditorDocument& document, Session& session, const StepCell& edit)
{
    const EditorBlock& block = document.blocks[edit.block];
    if (!block.table)
        return;
    const TableGrid& grid = *block.table;
    std::size_t cell = cell_of_unit(grid, edit.unit);
    // Stepping stops at the first and the last cell; it neither wraps round nor adds a row.
    if ((!edit.forward && cell == 0) || (edit.forward && cell + 1 >= grid.cells.size()))
        return;
    std::size_t target = edit.forward ? cell + 1 : cell - 1;
    std::size_t first = first_unit_of_cell(grid, target);
    if (first >= block.units.size())
        return;
    // The two positions enclose the unit's whole text, so it ends up selected. Further units of
    // the same cell stay outside the selection.
    place_caret(session, edit.block, first, core::CharIndex {}, core::CharIndex { document::char_count(block.units[first].text) });
}

TextStyle paste_style(const Session& session, std::size_t b, std::size_t u, const TextUnit& unit, std::size_t start)
{
    // A pending style counts only for the unit it was set in; for another unit the style comes
    // from the run at the start of the range.
    if (session.pending_style && session.pending_style->unit == UnitRef { b, u })
        return session.pending_style->style;
    return document::find_run_at(unit.runs, byte_at(unit, start));
}

// Cuts the unit at the character range: the text between goes, the tail comes back.
TextUnit cut_range(TextUnit& unit, std::size_t start, std::size_t end)
{
    // The end is cut first, so that `start` still holds for the second cut, whose returned middle
    // part is dropped. Cutting "abcdef" at 2 to 4 returns "ef" and leaves "ab". `start` must not
    // lie after `end`.
    TextUnit tail = document::split_unit_at(unit, byte_at(unit, end));
    document::split_unit_at(unit, byte_at(unit, start));
    return tail;
}

void paste_lines(EditorDocument& document, Session& session, const PasteLines& edit)
{
    std::size_t b = edit.block;
    std::size_t u = edit.unit;
    EditorBlock& block = document.blocks[b];
    BlockKind kind = block.kind;
    // A paste of a single line is not handled here and changes nothing.
    if (edit.lines.size() < 2 || kind == BlockKind::Code || kind == BlockKind::Rule || kind == BlockKind::Kept)
        return;
    std::size_t start = std::min(edit.range_start, edit.range_end);
    std::size_t end = std::max(edit.range_start, edit.range_end);
    TextUnit& unit = block.units[u];
    // Read before the cut, which may remove the run that carries the style.
    TextStyle style = paste_style(session, b, u, unit, start);
    TextUnit tail = cut_range(unit, start, end);
    document::append_unit(unit, document::new_text_unit(edit.lines.front(), style));
    std::vector<TextUnit> added;
    for (std::size_t i = 1; i < edit.lines.size(); ++i)
        added.push_back(document::new_text_unit(edit.lines[i], style));
    // The first line joins the text before the range and the last line takes the text after it.
    // Pasting "x" and "y" at 2 in "abcd" gives "abx" and "ycd".
    document::append_unit(added.back(), tail);
    std::size_t m = added.size();
    // Counts the last line without the tail, so the caret ends up between the pasted text and what
    // followed it.
    std::size_t c = document::char_count(edit.lines.back());
    block.source.reset();
    if (kind == BlockKind::Text) {
        // Added lines become plain paragraphs, even when the target is a heading. The first
        // insertion may leave `block` and `unit` dangling, so neither is used in this branch after
        // it.
        for (std::size_t i = 0; i < m; ++i)
            insert_block(document, b + 1 + i, new_text_block("p", std::move(added[i])));
        place_caret(session, b + m, 0, core::CharIndex { c }, core::CharIndex { c });
    } else {
        // As in a split, the cell's count grows by as many units as are inserted, or the cells
        // after it would be looked up at the wrong units.
        if (kind == BlockKind::Table)
            table_grid(block).cells[cell_of_unit(table_grid(block), u)].unit_count += m;
        for (std::size_t i = 0; i < m; ++i)
            insert_unit(block, u + 1 + i, std::move(added[i]));
        place_caret(session, b, u + m, core::CharIndex { c }, core::CharIndex { c });
    }
    session.pending_style.reset();
    record_block_edit(document);
}

void replace_range(EditorDocument& document, Session& session, const ReplaceRange& edit)
{
    EditorBlock& block = document.blocks[edit.block];
    if (block.kind == BlockKind::Rule || block.kind == BlockKind::Kept)
        return;
    // The range may run backwards, when a selection was made from right to left.
    std::size_t start = std::min(edit.range_start, edit.range_end);
    std::size_t end = std::max(edit.range_start, edit.range_end);
    TextUnit& unit = block.units[edit.unit];
    // The style of the range's first character, even when the character before it is plain.
    TextStyle style = document::find_run_at(unit.runs, byte_at(unit, start + 1));
    TextUnit tail = cut_range(unit, start, end);
    document::append_unit(unit, document::new_text_unit(edit.text, style));
    document::append_unit(unit, tail);
    block.source.reset();
    session.pending_style.reset();
    // The caret follows the new text: replacing characters 0 to 4 of "helo" with "hello" puts it
    // at 5.
    std::size_t caret = start + document::char_count(edit.text);
    place_caret(session, edit.block, edit.unit, core::CharIndex { caret }, core::CharIndex { caret });
    record_block_edit(document);
}

UnitRef target_of(const StructureEdit& edit)
{
    // This compiles only while each kind of edit has a block and a unit member, so a new kind
    // needs both.
    return std::visit([](auto const& e) { return UnitRef { e.block, e.unit }; }, edit);
}

// What the edit brings into the blocks around it besides their own content.
std::size_t added_bound(const StructureEdit& edit)
{
    if (auto const* paste = std::get_if<PasteLines>(&edit)) {
        // Sizes are added up in bytes, not in characters.
        std::size_t bytes = 0;
        for (auto const& line : paste->lines)
            bytes += line.size();
        return document::added_html_bound(bytes, paste->lines.size() + 1);
    }
    if (auto const* replace = std::get_if<ReplaceRange>(&edit))
        return document::added_html_bound(replace->text.size(), 2);
    // A split in a list, a quote or a table adds one unit's markup to the same block.
    return document::added_html_bound(0, 2);
}

// Moving the caret changes no text, and a paragraph split in two gives two shorter paragraphs.
bool grows_no_paragraph(const EditorDocument& document, const StructureEdit& edit)
{
    if (std::holds_alternative<MoveCaret>(edit) || std::holds_alternative<StepCell>(edit))
        return true;
    // The exemption covers text blocks alone, since in other kinds the new unit stays in the same
    // block and makes it longer.
    auto const* split = std::get_if<Split>(&edit);
    return split && document.blocks[split->block].kind == BlockKind::Text;
}

EditorBlock rule_block()
{
    // Starts from a text block and then drops its units and values. A rule therefore has no unit
    // to index, and code that joins blocks must test for the kind first.
    EditorBlock rule = new_text_block("hr", TextUnit {});
    rule.kind = BlockKind::Rule;
    rule.units.clear();
    rule.item_values.clear();
    return rule;
}

}

std::optional<std::string_view> restructure_blocks(EditorDocument& document, Session& session, const StructureEdit& edit)
{
    // The selection across blocks is dropped even if the edit then turns out not to apply.
    session.cross_selection.reset();
    UnitRef target = target_of(edit);
    // An empty result does not prove that something changed: it is also returned for a missing
    // target and for edits that did not apply.
    if (!unit_exists(document, target))
        return std::nullopt;
    // A join takes in the neighbouring block; every other edit stays within the target's block and
    // the blocks it puts after it.
    std::optional<StoreLimitGuard> guard;
    // Set up before the edit, so that it sees the blocks as they are now. The test for block 0
    // keeps the unsigned subtraction from wrapping round.
    if (!grows_no_paragraph(document, edit))
        guard.emplace(document, session, target.block > 0 ? target.block - 1 : 0, target.block + 1, added_bound(edit));
    std::visit(
        [&](auto const& e) {
            using E = std::decay_t<decltype(e)>;
            // The last branch takes whatever the tests before it leave over, which is
            // ReplaceRange, so a new kind of edit needs its own test ahead of it.
            if constexpr (std::is_same_v<E, Split>)
                split(document, session, e);
            else if constexpr (std::is_same_v<E, JoinBackward>)
                join_backward(document, session, e);
            else if constexpr (std::is_same_v<E, JoinForward>)
                join_forward(document, session, e);
            else if constexpr (std::is_same_v<E, MoveCaret>)
                place_caret(session, e.block, e.unit, core::CharIndex { e.char_offset }, core::CharIndex { e.char_offset });
            else if constexpr (std::is_same_v<E, StepCell>)
                step_cell(document, session, e);
            else if constexpr (std::is_same_v<E, PasteLines>)
                paste_lines(document, session, e);
            else
                replace_range(document, session, e);
        },
        edit);
    // Asked after the edit has run, because the outcome depends on the size the blocks have then.
    if (guard && !guard->keep(document, session))
        return document::EDIT_TOO_LONG;
    return std::nullopt;
}

void insert_scene_divider(EditorDocument& document, Session& session)
{
    session.cross_selection.reset();
    if (!session.focus || session.focus->block >= document.blocks.size())
        return;
    std::size_t b = session.focus->block;
    std::size_t u = session.focus->unit;
    const EditorBlock& block = document.blocks[b];
    // A block without units, such as a rule, counts as length 0, so the divider goes after it.
    std::size_t c = u < block.units.size() ? document::char_count(block.units[u].text) : 0;
    std::size_t o = core::to_size(std::max(session.caret, session.anchor));
    std::size_t at = b + 1;
    // In "abcd", an offset of 2 splits the paragraph and puts the divider between "ab" and "cd"; 0
    // puts it before the paragraph; 4 puts it after. An empty paragraph also stays in front. The
    // result can be ignored, as splitting a text block sets up no size guard. The split leaves
    // `block` stale, and it is not read again.
    if (block.kind == BlockKind::Text && o > 0 && o < c)
        restructure_blocks(document, session, Split { o, b, u });
    else if (block.kind == BlockKind::Text && o == 0 && c > 0)
        at = b;
    insert_block(document, at, rule_block());
    // Makes sure a block that can take the caret follows the divider. The end of the document is
    // tested first, so that the block at + 1 is read only if it exists.
    if (at + 1 == document.blocks.size() || breaks_text_flow(document.blocks[at + 1].kind))
        insert_block(document, at + 1, new_text_block("p", TextUnit {}));
    place_caret(session, at + 1, 0, core::CharIndex {}, core::CharIndex {});
    record_block_edit(document);
}

}
