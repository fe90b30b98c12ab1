/*
 * Switches inline marks and links over the selection, which is either a cross selection over
 * several units or the range between caret and anchor in the focused unit. Both forms become byte
 * ranges that are handed to the document's range functions. A change to the document follows a
 * fixed order: find the ranges, build the guard, change the units, record the edit, ask the guard,
 * and refocus only if the edit was kept. At a collapsed caret a mark goes into the session's
 * pending style and leaves the document alone, while a link is refused.
 */
#include "editor/marks.hpp"

#include "core/sanitize.hpp"
#include "document/convert.hpp"
#include "editor/edits.hpp"

namespace mirefold::editor {

using document::BlockKind;
using document::EditorBlock;
using document::EditorDocument;
using document::InlineLink;
using document::InlineMarks;
using document::TextStyle;
using document::TextUnit;
using document::UnitRef;
using document::record_block_edit;
using document::unit_exists;

namespace {

bool takes_marks(BlockKind kind)
{
    return kind == BlockKind::Text || kind == BlockKind::BulletList || kind == BlockKind::NumberedList
        || kind == BlockKind::Quote || kind == BlockKind::Table;
}

// Null when there is no focus or when it names a unit the document does not hold, so callers test
// the result. The pointer leads into the document's own vectors and lasts only while blocks and
// units stay where they are.
const TextUnit* focused_unit(const EditorDocument& document, const Session& session)
{
    if (!session.focus || !unit_exists(document, *session.focus))
        return nullptr;
    return &document.blocks[session.focus->block].units[session.focus->unit];
}

// The focused unit's selection in bytes, smaller end first.
std::pair<std::size_t, std::size_t> selection_bytes(const Session& session, const TextUnit& unit)
{
    // The caret lies before the anchor after selecting backwards: caret 2 and anchor 5 give the
    // range 2 to 5, just as caret 5 and anchor 2 do.
    std::size_t from = core::to_size(std::min(session.caret, session.anchor));
    std::size_t to = core::to_size(std::max(session.caret, session.anchor));
    return { document::char_to_byte_offset(unit.text, from), document::char_to_byte_offset(unit.text, to) };
}

// A pending style counts only in the unit it was made for; with the focus in another unit it is
// passed over.
bool pending_here(const Session& session)
{
    return session.pending_style && session.focus && session.pending_style->unit == *session.focus;
}

void switch_mark(TextStyle& style, InlineMarks mark, bool on)
{
    if (!on) {
        style.marks = static_cast<InlineMarks>(style.marks & ~mark);
        return;
    }
    // Subscript and superscript exclude each other, so switching one on clears the other first.
    // Switching a mark off touches that mark alone.
    if (mark == document::MARK_SUBSCRIPT)
        style.marks = static_cast<InlineMarks>(style.marks & ~document::MARK_SUPERSCRIPT);
    if (mark == document::MARK_SUPERSCRIPT)
        style.marks = static_cast<InlineMarks>(style.marks & ~document::MARK_SUBSCRIPT);
    style.marks = static_cast<InlineMarks>(style.marks | mark);
}

void refocus(Session& session)
{
    refocus_selection(session);
    session.scroll_to_caret = true;
}

// Starting from the pending style lets toggles add up: bold and then italic, before anything is
// typed, leaves both on. Without one, the style of the run at the caret is the start. The caller
// has already checked the focus, which is dereferenced below.
void toggle_collapsed(Session& session, const TextUnit& unit, InlineMarks mark, bool on)
{
    TextStyle base;
    if (pending_here(session))
        base = session.pending_style->style;
    else
        base = document::find_run_at(unit.runs, document::char_to_byte_offset(unit.text, core::to_size(session.caret)));
    switch_mark(base, mark, on);
    session.pending_style = PendingStyle { *session.focus, std::move(base) };
}

std::optional<InlineLink> link_of(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    return InlineLink { *text, std::nullopt };
}

// No text means that links are to be removed, which needs no check.
bool acceptable_link(const std::optional<std::string>& text)
{
    return !text || core::safe_link_href(*text).has_value();
}

// Marking a span cuts at most two runs, and a link's target goes on every run it covers.
std::size_t marking_bound(const EditorDocument& document, const std::vector<UnitSpan>& spans, std::size_t link_bytes)
{
    // For a link, every run of the unit is added, even those outside the span, which keeps this an
    // upper bound. One span in a unit of 3 runs counts 2 + 3 = 5 pieces for a link and 2 for a
    // mark or a link removal.
    std::size_t pieces = 2 * spans.size();
    if (link_bytes > 0)
        for (auto const& span : spans)
            pieces += document.blocks[span.block].units[span.unit].runs.size();
    return document::added_html_bound(0, pieces, link_bytes);
}

// The blocks the spans lie in, kept while they are marked: a mark or link that would pass the
// store's limit is taken back.
StoreLimitGuard marking_guard(const EditorDocument& document, const Session& session, const std::vector<UnitSpan>& spans, std::size_t link_bytes)
{
    // First 1 with last 0 is an empty window, for which the guard keeps nothing. `front()` and
    // `back()` below need at least one span.
    if (spans.empty())
        return StoreLimitGuard(document, session, 1, 0, 0);
    // Spans come in document order, so the first and last give the whole window, including blocks
    // between them that take no marks.
    return StoreLimitGuard(document, session, spans.front().block, spans.back().block, marking_bound(document, spans, link_bytes));
}

}

std::vector<UnitSpan> selection_unit_spans(const std::vector<EditorBlock>& blocks, const CrossSelection& selection)
{
    std::vector<UnitSpan> spans;
    const UnitPoint& from = selection.start;
    const UnitPoint& to = selection.end;
    for (std::size_t b = from.unit.block; b <= to.unit.block && b < blocks.size(); ++b) {
        const EditorBlock& block = blocks[b];
        // Keep this in step with `takes_marks`, which serves the selection inside one unit. This
        // test names the kinds to leave out and that one the kinds to accept, so a new block kind
        // is taken here and refused there until it is added.
        if (block.kind == BlockKind::Code || block.kind == BlockKind::Rule || block.kind == BlockKind::Kept)
            continue;
        std::size_t first = b == from.unit.block ? from.unit.unit : 0;
        std::size_t last = b == to.unit.block ? to.unit.unit + 1 : block.units.size();
        for (std::size_t u = first; u < last && u < block.units.size(); ++u) {
            const std::string& text = block.units[u].text;
            std::size_t n = document::char_count(text);
            bool is_start = b == from.unit.block && u == from.unit.unit;
            bool is_end = b == to.unit.block && u == to.unit.unit;
            // Offsets past the end of the text are cut back to its length in characters before
            // they are turned into bytes.
            std::size_t start_char = is_start ? std::min(core::to_size(from.char_offset), n) : 0;
            std::size_t end_char = is_end ? std::min(core::to_size(to.char_offset), n) : n;
            // Empty shares are left out. A selection from the end of "abc" to just after the "d"
            // of "de" in the next unit gives a single span, bytes 0 to 1 of that second unit.
            if (start_char < end_char)
                spans.push_back({ b, u, document::char_to_byte_offset(text, start_char), document::char_to_byte_offset(text, end_char) });
        }
    }
    return spans;
}

bool selection_has_mark(const EditorDocument& document, const Session& session, InlineMarks mark)
{
    if (session.cross_selection) {
        auto spans = selection_unit_spans(document.blocks, *session.cross_selection);
        // Without this test the loop would find no span lacking the mark and report it as present.
        if (spans.empty())
            return false;
        for (auto const& span : spans)
            if (!document::range_text_has_mark(document.blocks[span.block].units[span.unit], span.byte_start, span.byte_end, mark))
                return false;
        return true;
    }
    const TextUnit* unit = focused_unit(document, session);
    if (!unit)
        return false;
    // The pending style decides here because it holds what an earlier toggle chose, which the
    // unit's runs do not show.
    if (pending_here(session) && session.caret == session.anchor)
        return (session.pending_style->style.marks & mark) != 0;
    auto [from, to] = selection_bytes(session, *unit);
    return document::range_text_has_mark(*unit, from, to, mark);
}

std::optional<std::string_view> toggle_inline_mark(EditorDocument& document, Session& session, InlineMarks mark)
{
    if (!session.focus)
        return std::nullopt;
    if (session.cross_selection) {
        // Decided once, before any span changes: if the first span is bold and the second is not,
        // `on` is true and both end up bold. Asking again for each span would flip them
        // separately.
        bool on = !selection_has_mark(document, session, mark);
        auto spans = selection_unit_spans(document.blocks, *session.cross_selection);
        // Must come before the first change, because the guard copies the blocks and the session
        // as they are now.
        StoreLimitGuard guard = marking_guard(document, session, spans, 0);
        for (auto const& span : spans) {
            EditorBlock& block = document.blocks[span.block];
            document::set_mark_in_range(block.units[span.unit], span.byte_start, span.byte_end, mark, on);
            block.source.reset();
        }
        // Recorded before the guard is asked; a refusal puts the edit time, dirty flag and
        // revision back together with the blocks.
        record_block_edit(document);
        if (!guard.keep(document, session))
            return document::EDIT_TOO_LONG;
        refocus(session);
        return std::nullopt;
    }
    if (session.focus->block >= document.blocks.size() || !takes_marks(document.blocks[session.focus->block].kind))
        return std::nullopt;
    const TextUnit* unit = focused_unit(document, session);
    if (!unit)
        return std::nullopt;
    bool on = !selection_has_mark(document, session, mark);
    if (session.caret == session.anchor) {
        // Only the session changes here, so no guard is built and no edit is recorded.
        toggle_collapsed(session, *unit, mark, on);
    } else {
        std::size_t b = session.focus->block;
        auto [from, to] = selection_bytes(session, *unit);
        StoreLimitGuard guard = marking_guard(document, session, { { b, session.focus->unit, from, to } }, 0);
        EditorBlock& block = document.blocks[b];
        document::set_mark_in_range(block.units[session.focus->unit], from, to, mark, on);
        block.source.reset();
        record_block_edit(document);
        if (!guard.keep(document, session))
            return document::EDIT_TOO_LONG;
    }
    refocus(session);
    return std::nullopt;
}

std::optional<std::string_view> apply_link(EditorDocument& document, Session& session, const std::optional<std::string>& link_text)
{
    if (!session.focus)
        return SELECT_WORDS_TO_LINK;
    // Worked out early but reported only once the place has been checked, so a paragraph that
    // takes no links gets that message even when the link is also unacceptable.
    bool acceptable = acceptable_link(link_text);
    std::size_t link_bytes = link_text ? link_text->size() : 0;
    // Filled in both branches below, after their last early return; the dereference at the end
    // relies on that.
    std::optional<StoreLimitGuard> guard;
    if (session.cross_selection) {
        auto spans = selection_unit_spans(document.blocks, *session.cross_selection);
        if (spans.empty())
            return NO_LINKS_HERE;
        if (!acceptable)
            return ENTER_A_LINK;
        guard.emplace(marking_guard(document, session, spans, link_bytes));
        // Each span lies in a unit of its own, so changing one does not shift the byte range of
        // another.
        for (auto const& span : spans) {
            EditorBlock& block = document.blocks[span.block];
            document::set_link_in_range(block.units[span.unit], span.byte_start, span.byte_end, link_of(link_text));
            block.source.reset();
        }
    } else {
        // A link needs words to sit on, unlike a mark, which a collapsed caret can carry as
        // pending.
        if (session.caret == session.anchor || session.focus->block >= document.blocks.size())
            return SELECT_WORDS_TO_LINK;
        EditorBlock& block = document.blocks[session.focus->block];
        if (!takes_marks(block.kind))
            return NO_LINKS_HERE;
        if (!acceptable)
            return ENTER_A_LINK;
        const TextUnit* unit = focused_unit(document, session);
        if (!unit)
            return SELECT_WORDS_TO_LINK;
        auto [from, to] = selection_bytes(session, *unit);
        guard.emplace(marking_guard(document, session, { { session.focus->block, session.focus->unit, from, to } }, link_bytes));
        document::set_link_in_range(block.units[session.focus->unit], from, to, link_of(link_text));
        block.source.reset();
    }
    record_block_edit(document);
    if (!guard->keep(document, session))
        return document::EDIT_TOO_LONG;
    refocus(session);
    return std::nullopt;
}

}
