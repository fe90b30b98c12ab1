/*
 * Runs a typography change over the inclusive range of blocks under the caret or the cross-unit
 * selection. Text blocks that come out different are stored, and the edit is then recorded once
 * for the whole range. With no focus, a range outside the document or no block changed, nothing is
 * recorded and the focus stays as it is.
 */
#include "editor/typography_edit.hpp"

#include <utility>

namespace mirefold::editor {

using document::BlockKind;
using document::EditorBlock;
using document::EditorDocument;
using document::default_typography;
using document::record_block_edit;

namespace {

struct BlockRange {
    std::size_t first = 0;
    std::size_t last = 0;
};

// The caret's block, or the selection's blocks; nothing when the range leaves the document.
std::optional<BlockRange> chosen_blocks(const EditorDocument& document, const Session& session)
{
    // Reads the focus unchecked, so the caller must have made sure there is one.
    BlockRange range { session.focus->block, session.focus->block };
    if (session.cross_selection)
        range = { session.cross_selection->start.unit.block, session.cross_selection->end.unit.block };
    // Testing the last index is enough once the order holds, and it also rejects an empty
    // document.
    if (range.first > range.last || range.last >= document.blocks.size())
        return std::nullopt;
    return range;
}

// True when the block's typography changed.
bool apply_to_block(EditorBlock& block, const TypographyChange& change)
{
    core::Typography next = block.typography.value_or(default_typography());
    change(next);
    // A block without typography of its own differs from any value, so picking a default on it
    // still stores that default and counts as a change.
    if (block.typography == next)
        return false;
    block.typography = std::move(next);
    block.source.reset();
    return true;
}

void give_focus_back(Session& session)
{
    refocus_selection(session);
    session.scroll_to_caret = true;
}

}

void apply_typography_edit(EditorDocument& document, Session& session, TypographyChange change)
{
    // Whatever the change holds goes when this returns, on every path.
    TypographyChange owned = std::move(change);
    if (!session.focus)
        return;
    auto range = chosen_blocks(document, session);
    if (!range)
        return;
    bool changed = false;
    for (std::size_t index = range->first; index <= range->last; ++index) {
        EditorBlock& block = document.blocks[index];
        if (block.kind == BlockKind::Text && apply_to_block(block, owned))
            changed = true;
    }
    if (!changed)
        return;
    record_block_edit(document);
    give_focus_back(session);
}

}
