#include "editor/marks.hpp"

#include "core/sanitize.hpp"

namespace mirefold::editor {

using document::BlockKind;
using document::CrossSelection;
using document::EditorBlock;
using document::EditorDocument;
using document::FocusRequest;
using document::InlineLink;
using document::InlineMarks;
using document::PendingStyle;
using document::TextStyle;
using document::TextUnit;
using document::UnitPoint;
using document::UnitRef;
using document::record_block_edit;
using document::unit_exists;

namespace {

bool takes_marks(BlockKind kind)
{
    return kind == BlockKind::Text || kind == BlockKind::BulletList || kind == BlockKind::NumberedList
        || kind == BlockKind::Quote || kind == BlockKind::Table;
}

const TextUnit* focused_unit(const EditorDocument& document)
{
    if (!document.focus || !unit_exists(document, *document.focus))
        return nullptr;
    return &document.blocks[document.focus->block].units[document.focus->unit];
}

// The focused unit's selection in bytes, smaller end first.
std::pair<std::size_t, std::size_t> selection_bytes(const EditorDocument& document, const TextUnit& unit)
{
    std::size_t from = std::min(document.selection_start, document.selection_end);
    std::size_t to = std::max(document.selection_start, document.selection_end);
    return { document::char_to_byte_offset(unit.text, from), document::char_to_byte_offset(unit.text, to) };
}

bool pending_here(const EditorDocument& document)
{
    return document.pending_style && document.focus && document.pending_style->unit == *document.focus;
}

void switch_mark(TextStyle& style, InlineMarks mark, bool on)
{
    if (!on) {
        style.marks = static_cast<InlineMarks>(style.marks & ~mark);
        return;
    }
    if (mark == document::MARK_SUBSCRIPT)
        style.marks = static_cast<InlineMarks>(style.marks & ~document::MARK_SUPERSCRIPT);
    if (mark == document::MARK_SUPERSCRIPT)
        style.marks = static_cast<InlineMarks>(style.marks & ~document::MARK_SUBSCRIPT);
    style.marks = static_cast<InlineMarks>(style.marks | mark);
}

void refocus(EditorDocument& document)
{
    UnitRef focus = *document.focus;
    document.focus_request = FocusRequest { focus, document.selection_start, document.selection_end };
    document.focus_request_frames = 0;
    document.scroll_to_caret = true;
}

void toggle_collapsed(EditorDocument& document, const TextUnit& unit, InlineMarks mark, bool on)
{
    TextStyle base;
    if (pending_here(document))
        base = document.pending_style->style;
    else
        base = document::find_run_at(unit.runs, document::char_to_byte_offset(unit.text, document.selection_start));
    switch_mark(base, mark, on);
    document.pending_style = PendingStyle { *document.focus, std::move(base) };
}

std::optional<InlineLink> link_of(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    return InlineLink { *text, std::nullopt };
}

bool acceptable_link(const std::optional<std::string>& text)
{
    return !text || core::safe_link_href(*text).has_value();
}

}

std::vector<UnitSpan> selection_unit_spans(const std::vector<EditorBlock>& blocks, const CrossSelection& selection)
{
    std::vector<UnitSpan> spans;
    const UnitPoint& from = selection.start;
    const UnitPoint& to = selection.end;
    for (std::size_t b = from.unit.block; b <= to.unit.block && b < blocks.size(); ++b) {
        const EditorBlock& block = blocks[b];
        if (block.kind == BlockKind::Code || block.kind == BlockKind::Rule || block.kind == BlockKind::Kept)
            continue;
        std::size_t first = b == from.unit.block ? from.unit.unit : 0;
        std::size_t last = b == to.unit.block ? to.unit.unit + 1 : block.units.size();
        for (std::size_t u = first; u < last && u < block.units.size(); ++u) {
            const std::string& text = block.units[u].text;
            std::size_t n = document::char_count(text);
            bool is_start = b == from.unit.block && u == from.unit.unit;
            bool is_end = b == to.unit.block && u == to.unit.unit;
            std::size_t start_char = is_start ? std::min(from.char_offset, n) : 0;
            std::size_t end_char = is_end ? std::min(to.char_offset, n) : n;
            if (start_char < end_char)
                spans.push_back({ b, u, document::char_to_byte_offset(text, start_char), document::char_to_byte_offset(text, end_char) });
        }
    }
    return spans;
}

bool selection_has_mark(const EditorDocument& document, InlineMarks mark)
{
    if (document.cross_selection) {
        auto spans = selection_unit_spans(document.blocks, *document.cross_selection);
        if (spans.empty())
            return false;
        for (auto const& span : spans)
            if (!document::range_text_has_mark(document.blocks[span.block].units[span.unit], span.byte_start, span.byte_end, mark))
                return false;
        return true;
    }
    const TextUnit* unit = focused_unit(document);
    if (!unit)
        return false;
    if (pending_here(document) && document.selection_start == document.selection_end)
        return (document.pending_style->style.marks & mark) != 0;
    auto [from, to] = selection_bytes(document, *unit);
    return document::range_text_has_mark(*unit, from, to, mark);
}

void toggle_inline_mark(EditorDocument& document, InlineMarks mark)
{
    if (!document.focus)
        return;
    if (document.cross_selection) {
        bool on = !selection_has_mark(document, mark);
        for (auto const& span : selection_unit_spans(document.blocks, *document.cross_selection)) {
            EditorBlock& block = document.blocks[span.block];
            document::set_mark_in_range(block.units[span.unit], span.byte_start, span.byte_end, mark, on);
            block.source.reset();
        }
        record_block_edit(document);
        refocus(document);
        return;
    }
    if (document.focus->block >= document.blocks.size() || !takes_marks(document.blocks[document.focus->block].kind))
        return;
    const TextUnit* unit = focused_unit(document);
    if (!unit)
        return;
    bool on = !selection_has_mark(document, mark);
    if (document.selection_start == document.selection_end) {
        toggle_collapsed(document, *unit, mark, on);
    } else {
        EditorBlock& block = document.blocks[document.focus->block];
        auto [from, to] = selection_bytes(document, *unit);
        document::set_mark_in_range(block.units[document.focus->unit], from, to, mark, on);
        block.source.reset();
        record_block_edit(document);
    }
    refocus(document);
}

std::optional<std::string_view> apply_link(EditorDocument& document, const std::optional<std::string>& link_text)
{
    if (!document.focus)
        return SELECT_WORDS_TO_LINK;
    bool acceptable = acceptable_link(link_text);
    if (document.cross_selection) {
        auto spans = selection_unit_spans(document.blocks, *document.cross_selection);
        if (spans.empty())
            return NO_LINKS_HERE;
        if (!acceptable)
            return ENTER_A_LINK;
        for (auto const& span : spans) {
            EditorBlock& block = document.blocks[span.block];
            document::set_link_in_range(block.units[span.unit], span.byte_start, span.byte_end, link_of(link_text));
            block.source.reset();
        }
    } else {
        if (document.selection_start == document.selection_end || document.focus->block >= document.blocks.size())
            return SELECT_WORDS_TO_LINK;
        EditorBlock& block = document.blocks[document.focus->block];
        if (!takes_marks(block.kind))
            return NO_LINKS_HERE;
        if (!acceptable)
            return ENTER_A_LINK;
        const TextUnit* unit = focused_unit(document);
        if (!unit)
            return SELECT_WORDS_TO_LINK;
        auto [from, to] = selection_bytes(document, *unit);
        document::set_link_in_range(block.units[document.focus->unit], from, to, link_of(link_text));
        block.source.reset();
    }
    record_block_edit(document);
    refocus(document);
    return std::nullopt;
}

}
