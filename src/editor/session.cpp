/*
 * Builds the block model a file is edited through and keeps the session's focus, caret and anchor
 * in step with it. Caret moves go through place_caret, which writes the session and then has
 * refocus_selection copy it into a request for the unit's widget. A reload swaps in a new block
 * list, drops a focus that no longer fits and only then shifts the caret over changed text.
 * Positions are indices plus character offsets, while text searches and run lookups work in bytes,
 * so offsets are converted where the two meet.
 */
#include "editor/session.hpp"

#include "core/utf8.hpp"
#include "document/convert.hpp"

#include <algorithm>
#include <string>

namespace mirefold::editor {

using document::BlockKind;
using document::EditorBlock;
using document::EditorDocument;
using document::TextStyle;
using document::TextUnit;
using document::UnitRef;
using document::block_to_editor_block;
using document::default_typography;
using document::ensure_trailing_text_block;
using document::map_blocks_by_key;
using document::unit_exists;

namespace {

// A block with no stored source never matches, so a reload converts it afresh.
bool unchanged_source_equals(const EditorBlock& block, const core::Block& stored)
{
    return block.source && *block.source == stored;
}

std::optional<std::size_t> first_block_with_units(const EditorDocument& document, std::size_t from)
{
    for (std::size_t i = from; i < document.blocks.size(); ++i)
        if (!document.blocks[i].units.empty())
            return i;
    return std::nullopt;
}

void caret_at_block_start(Session& session, std::size_t block)
{
    place_caret(session, block, 0, core::CharIndex {}, core::CharIndex {});
}

}

void place_caret(Session& session, std::size_t block, std::size_t unit, core::CharIndex anchor, core::CharIndex caret)
{
    // Focus, caret and anchor are set before refocus_selection, which copies all three; called
    // earlier, it would send the widget to the previous position.
    session.focus = UnitRef { block, unit };
    session.caret = caret;
    session.anchor = anchor;
    refocus_selection(session);
    session.scroll_to_caret = true;
}

void refocus_selection(Session& session)
{
    if (!session.focus)
        return;
    session.focus_request = FocusRequest { .unit = *session.focus, .anchor = session.anchor, .caret = session.caret };
    session.focus_request_frames = 0;
}

void collapse_selection(Session& session)
{
    session.cross_selection.reset();
    session.anchor = session.caret;
    // A waiting request still holds the old anchor, and the widget would bring the selection back
    // when it took it.
    if (session.focus_request)
        session.focus_request->anchor = session.focus_request->caret;
}

EditorDocument new_editor_document(const core::File& file, std::uint64_t loaded_revision)
{
    EditorDocument document;
    document.file_id = file.id;
    document.blocks.reserve(file.blocks.size());
    for (auto const& block : file.blocks)
        document.blocks.push_back(block_to_editor_block(block));
    document.loaded_revision = loaded_revision;
    return document;
}

namespace {

// A character offset of `before` carried over to `after`: offsets before the changed stretch stay,
// those after it move by the change in length, and those inside it or at its edges go to the
// stretch's new end (after an undone letter, where the letter stood; after a redone one, past it).
core::CharIndex carried_offset(const std::u32string& before, const std::u32string& after, core::CharIndex caret)
{
    std::size_t offset = core::to_size(caret);
    // Undoing the "c" of "abcd" gives "abd", with prefix 2 and suffix 1. Offset 1 stays, offset 3
    // (after the "c") becomes 3 - 1 = 2, and offset 4 becomes 4 - 4 + 3 = 3.
    std::size_t shorter = std::min(before.size(), after.size());
    std::size_t prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    std::size_t suffix = 0;
    // The suffix may not reach into the prefix, or repeated letters would count twice: from "aa"
    // to "aaa" the prefix takes 2 and leaves 0, so offset 2 goes to 3.
    while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    if (offset < prefix)
        return caret;
    // The subtraction may wrap below zero, but adding the new size wraps it back, as the final
    // offset is never negative. An offset past the end counts as the end.
    if (offset > before.size() - suffix)
        return core::CharIndex { std::min(offset, before.size()) - before.size() + after.size() };
    return core::CharIndex { after.size() - suffix };
}

const TextUnit* unit_at(const std::vector<EditorBlock>& blocks, UnitRef ref)
{
    if (ref.block >= blocks.size() || ref.unit >= blocks[ref.block].units.size())
        return nullptr;
    return &blocks[ref.block].units[ref.unit];
}

// The caret and the anchor in the focused unit follow a change the reload made to its text (an
// undone or redone edit): the unit widget keeps its offsets, which would otherwise point past the
// change by its length.
void carry_caret(const EditorDocument& document, Session& session, const std::vector<EditorBlock>& old)
{
    if (!session.focus)
        return;
    const TextUnit* before = unit_at(old, *session.focus);
    const TextUnit* after = unit_at(document.blocks, *session.focus);
    // Equal text returns before refocusing, so a reload that left the focused unit's text alone
    // makes no new request.
    if (!before || !after || before->text == after->text)
        return;
    std::u32string was = core::to_utf32(before->text), now = core::to_utf32(after->text);
    session.caret = carried_offset(was, now, session.caret);
    session.anchor = carried_offset(was, now, session.anchor);
    refocus_selection(session);
}

}

void reload_document_blocks(EditorDocument& document, Session& session, const core::File& file, std::uint64_t loaded_revision)
{
    // The old blocks must stay whole until the end, because carry_caret reads their text; reused
    // blocks are therefore copied, not moved.
    std::vector<EditorBlock> old = std::move(document.blocks);
    auto by_id = map_blocks_by_key(old);
    std::vector<EditorBlock> blocks;
    blocks.reserve(file.blocks.size());
    for (auto const& stored : file.blocks) {
        auto found = by_id.find(stored.id);
        // The id alone is not enough: a block whose stored content changed under the same id has
        // to be converted again.
        if (found != by_id.end() && unchanged_source_equals(*found->second, stored))
            blocks.push_back(*found->second);
        else
            blocks.push_back(block_to_editor_block(stored));
    }
    document.blocks = std::move(blocks);
    session.cross_selection.reset();
    document.loaded_revision = loaded_revision;
    document.dirty = false;
    document.last_edit.reset();
    ++document.revision;
    if (session.focus) {
        UnitRef focus = *session.focus;
        // A block without units still accepts unit 0, hence the minimum of 1: focus { 3, 0 }
        // survives on such a block 3, { 3, 1 } does not. The block index is tested first because
        // the second test reads that block.
        if (focus.block >= document.blocks.size() || focus.unit >= std::max<std::size_t>(document.blocks[focus.block].units.size(), 1))
            session.focus.reset();
    }
    carry_caret(document, session, old);
}

void place_caret_at_start(EditorDocument& document, Session& session)
{
    // Comes before the search, so that a block added here can be found by it.
    ensure_trailing_text_block(document);
    if (auto block = first_block_with_units(document, 0))
        caret_at_block_start(session, *block);
}

bool select_text_in_block(EditorDocument& document, Session& session, std::string_view block_id, std::string_view text)
{
    std::size_t found = 0;
    while (found < document.blocks.size() && document.blocks[found].id != block_id)
        ++found;
    if (found == document.blocks.size())
        return false;
    if (!text.empty()) {
        const auto& units = document.blocks[found].units;
        for (std::size_t u = 0; u < units.size(); ++u) {
            std::size_t at = units[u].text.find(text);
            if (at == std::string::npos)
                continue;
            // The search gives bytes and the session wants characters: "bar" in "café bar" is
            // found at byte 6 but starts at character 5, and the caret lands at 8.
            core::CharIndex start { document::char_count(std::string_view(units[u].text).substr(0, at)) };
            place_caret(session, found, u, start, start + document::char_count(text));
            return true;
        }
    }
    // Without a match, or with an empty text, the caret goes to this block or the next one with
    // units; failing that, the loop walks back towards block 0. If no block has units the session
    // stays as it was, and the result is still true.
    std::optional<std::size_t> target = first_block_with_units(document, found);
    for (std::size_t i = found; !target && i-- > 0;)
        if (!document.blocks[i].units.empty())
            target = i;
    if (target)
        caret_at_block_start(session, *target);
    return true;
}

std::optional<core::Typography> caret_block_typography(const EditorDocument& document, const Session& session)
{
    if (!session.focus || session.focus->block >= document.blocks.size())
        return std::nullopt;
    const EditorBlock& block = document.blocks[session.focus->block];
    if (block.kind != BlockKind::Text)
        return std::nullopt;
    return block.typography ? *block.typography : default_typography();
}

std::optional<std::string> link_at_caret(const EditorDocument& document, const Session& session)
{
    if (!session.focus || !unit_exists(document, *session.focus))
        return std::nullopt;
    const TextUnit& unit = document.blocks[session.focus->block].units[session.focus->unit];
    // The lower offset is the selection's start whichever way it was made.
    std::size_t byte_offset = document::char_to_byte_offset(unit.text, core::to_size(std::min(session.caret, session.anchor)));
    TextStyle style = document::find_run_at(unit.runs, byte_offset);
    if (!style.link)
        return std::nullopt;
    return style.link->href;
}

}
