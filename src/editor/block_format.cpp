/*
 * Changes the format of the one unit that has the focus, not of its whole block. A list or quote
 * is cut into the units before, the converted unit and the units after, and these pieces take the
 * old block's place in the document. A unit that became a list item or quote is then merged with
 * adjacent blocks of the same kind. All checks come before the first change to the document, so a
 * refused request leaves the blocks as they were.
 */
#include "editor/block_format.hpp"

#include "core/ids.hpp"

namespace mirefold::editor {

using document::BlockKind;
using document::EditorBlock;
using document::EditorDocument;
using document::TextUnit;
using document::UnitRef;
using document::is_heading_tag;
using document::is_list_or_quote;
using document::record_block_edit;

namespace {

// The level is 0 for everything but headings, so comparing two formats needs no special case.
struct Format {
    BlockFormat code = BlockFormat::Paragraph;
    std::uint8_t level = 0;

    bool operator==(const Format&) const = default;
};

// Text with any tag that is not a heading counts as a paragraph. Rules, tables and kept blocks
// have no format, which makes set_block_kind leave them alone.
std::optional<Format> current_format(const EditorBlock& block)
{
    switch (block.kind) {
    case BlockKind::Text: {
        if (is_heading_tag(block.tag))
            return Format { BlockFormat::Heading, static_cast<std::uint8_t>(block.tag[1] - '0') };
        return Format { BlockFormat::Paragraph, 0 };
    }
    case BlockKind::BulletList:
        return Format { BlockFormat::BulletedList, 0 };
    case BlockKind::NumberedList:
        return Format { BlockFormat::NumberedList, 0 };
    case BlockKind::Quote:
        return Format { BlockFormat::Quote, 0 };
    case BlockKind::Code:
        return Format { BlockFormat::CodeBlock, 0 };
    case BlockKind::Rule:
    case BlockKind::Table:
    case BlockKind::Kept:
        break;
    }
    return std::nullopt;
}

// Tag and kind are set together because readers such as current_format look at both.
void apply_format(EditorBlock& block, Format format)
{
    switch (format.code) {
    case BlockFormat::Paragraph:
        block.tag = "p";
        block.kind = BlockKind::Text;
        break;
    case BlockFormat::Heading:
        block.tag = "h" + std::to_string(format.level);
        block.kind = BlockKind::Text;
        // Typography kept from a paragraph could override the heading's own line height and
        // spacing.
        block.typography.reset();
        break;
    case BlockFormat::BulletedList:
        block.tag = "ul";
        block.kind = BlockKind::BulletList;
        break;
    case BlockFormat::NumberedList:
        block.tag = "ol";
        block.kind = BlockKind::NumberedList;
        break;
    case BlockFormat::Quote:
        block.tag = "blockquote";
        block.kind = BlockKind::Quote;
        break;
    case BlockFormat::CodeBlock:
        block.tag = "pre";
        block.kind = BlockKind::Code;
        break;
    }
}

// The units from..to of a block with their item values (absent where the value list is short).
void move_units(EditorBlock& from, std::size_t start, std::size_t end, EditorBlock& to)
{
    // Units are moved from but their slots stay, so indices into the source block remain valid for
    // later calls. One value is pushed per unit, so the target's two lists must be of equal length
    // beforehand.
    for (std::size_t i = start; i < end; ++i) {
        to.units.push_back(std::move(from.units[i]));
        to.item_values.push_back(i < from.item_values.size() ? from.item_values[i] : std::nullopt);
    }
}

EditorBlock converted_unit_block(const EditorBlock& old, TextUnit unit, std::size_t u, Format format)
{
    EditorBlock converted;
    if (old.kind == BlockKind::Text) {
        converted.id = old.id;
        converted.tag = old.tag;
        converted.typography = old.typography;
    } else {
        // The old id goes to the first piece of a cut block. With u at 0 that is this unit;
        // otherwise the part before it keeps the id and this one needs its own.
        converted.id = u == 0 ? old.id : core::new_uuid_text();
    }
    // Code holds no marks or links, so only the text is kept. It is unchanged, and the caret's
    // character position still fits.
    if (format.code == BlockFormat::CodeBlock)
        unit = document::plain_text_unit(std::move(unit.text));
    converted.units.push_back(std::move(unit));
    converted.item_values.emplace_back();
    apply_format(converted, format);
    return converted;
}

void append_block_units(EditorBlock& target, EditorBlock& added)
{
    // Value lists may be shorter than their units; padding both keeps each value beside its own
    // item after the merge.
    target.item_values.resize(target.units.size());
    added.item_values.resize(added.units.size());
    move_units(added, 0, added.units.size(), target);
    target.source.reset();
}

// A new list item or quote paragraph joins the block of its kind before it, and the block after.
UnitRef join_neighbours(EditorDocument& document, std::size_t n)
{
    std::vector<EditorBlock>& blocks = document.blocks;
    UnitRef caret { n, 0 };
    // The earlier block survives with its id, tag and typography. A paragraph turned into a bullet
    // between lists of 2 and 3 items first becomes unit 2 of the list before it. The list after is
    // then appended behind it, giving 6 items with the caret still on unit 2.
    if (n > 0 && blocks[n - 1].kind == blocks[n].kind) {
        append_block_units(blocks[n - 1], blocks[n]);
        blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(n));
        caret = { n - 1, blocks[n - 1].units.size() - 1 };
    }
    std::size_t next = caret.block + 1;
    if (next < blocks.size() && blocks[next].kind == blocks[caret.block].kind) {
        append_block_units(blocks[caret.block], blocks[next]);
        blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(next));
    }
    return caret;
}

}

// Returns a message only when a note marker forbids a code block. Success and a request that
// changes nothing both return no value, so the caller cannot tell them apart by the result. The
// cross selection is cleared in every case.
std::optional<std::string_view> set_block_kind(EditorDocument& document, Session& session, BlockFormat format_code, std::uint8_t level)
{
    session.cross_selection.reset();
    if (!session.focus || session.focus->block >= document.blocks.size())
        return std::nullopt;
    std::size_t b = session.focus->block;
    EditorBlock& block = document.blocks[b];
    auto current = current_format(block);
    // A level passed along with another format is dropped; otherwise a paragraph could seem to
    // differ from itself.
    Format wanted { format_code, format_code == BlockFormat::Heading ? level : std::uint8_t { 0 } };
    if (!current || *current == wanted || block.units.empty())
        return std::nullopt;
    if (format_code == BlockFormat::Heading && (level < 1 || level > 6))
        return std::nullopt;
    // The focus may name a unit past the end, so it is clamped to the last one. The check for
    // empty units above keeps the subtraction from wrapping.
    std::size_t u = std::min(session.focus->unit, block.units.size() - 1);
    if (format_code == BlockFormat::CodeBlock && document::holds_note_marker(block.units[u]))
        return NOTE_IN_CODE_BLOCK;

    core::CharIndex caret_at = session.caret;
    core::CharIndex anchor_at = session.anchor;
    // After the erase below, `block` no longer refers to this block, so the rest works on `old`.
    EditorBlock old = std::move(block);
    document.blocks.erase(document.blocks.begin() + static_cast<std::ptrdiff_t>(b));
    std::vector<EditorBlock> replacement;
    bool cut = is_list_or_quote(old.kind);
    if (cut && u > 0) {
        // The copy keeps the old id, tag and typography; its units and values are then refilled
        // with the first u of them.
        EditorBlock before = old;
        before.units.clear();
        before.item_values.clear();
        before.source.reset();
        move_units(old, 0, u, before);
        replacement.push_back(std::move(before));
    }
    // Index of the converted unit in the document: b, or b + 1 when a part stays before it. Four
    // items with the focus on the second give parts of 1, 1 and 2.
    std::size_t n = b + replacement.size();
    replacement.push_back(converted_unit_block(old, std::move(old.units[u]), u, wanted));
    if (cut && u + 1 < old.units.size()) {
        EditorBlock after;
        // The old id is already held by an earlier piece. Items without a value of their own are
        // numbered from 1 again in this new block.
        after.id = core::new_uuid_text();
        after.tag = old.tag;
        after.kind = old.kind;
        after.typography = old.typography;
        move_units(old, u + 1, old.units.size(), after);
        replacement.push_back(std::move(after));
    }
    document.blocks.insert(document.blocks.begin() + static_cast<std::ptrdiff_t>(b),
        std::make_move_iterator(replacement.begin()), std::make_move_iterator(replacement.end()));

    UnitRef caret { n, 0 };
    // Paragraphs, headings and code blocks stand alone and are never merged with their neighbours.
    if (format_code == BlockFormat::BulletedList || format_code == BlockFormat::NumberedList || format_code == BlockFormat::Quote)
        caret = join_neighbours(document, n);
    place_caret(session, caret.block, caret.unit, anchor_at, caret_at);
    record_block_edit(document);
    return std::nullopt;
}

}
