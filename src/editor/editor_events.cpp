/*
 * Lets one selection run across several units and turns a frame's input into edits of it. A
 * selection comes from select_all_across_units or drag_selection and rests in the session, where
 * its owner has to stay the focused unit. take_editor_events feeds the input to an EventReader,
 * which boils it down to one SelectionAction; apply_action carries that out under a store limit
 * guard, and the outcome brings back clipboard text or a refusal. The action path indexes blocks
 * and units without checking them, so validate_cross_selection has to run first whenever the
 * document may have changed.
 */
#include "editor/editor_events.hpp"

#include "document/convert.hpp"
#include "editor/edits.hpp"
#include "editor/session.hpp"
#include "editor/structure.hpp"

#include <algorithm>
#include <tuple>
#include <variant>

namespace mirefold::editor {

using document::BlockKind;
using document::EditorBlock;
using document::EditorDocument;
using document::TextUnit;
using document::unit_exists;

namespace {

using ui::InputEvent;
using ui::Key;
using ui::KeyEvent;

struct Delete {};
struct InsertText {
    std::string text;
};
struct Paste {
    std::string text;
};
struct Enter {};
struct Indent {
    bool increase = true;
};
struct Collapse {
    bool to_end = true;
};
using SelectionAction = std::variant<Delete, InsertText, Paste, Enter, Indent, Collapse>;

// The unit is checked first because the second test indexes it. An offset equal to the character
// count is valid: it is the caret position after the last character.
bool point_valid(const EditorDocument& document, const UnitPoint& point)
{
    return unit_exists(document, point.unit)
        && core::to_size(point.char_offset) <= document::char_count(document.blocks[point.unit.block].units[point.unit.unit].text);
}

// What one event asks of the selection; the event is taken out of the input when it acts.
struct EventReader {
    std::optional<SelectionAction> action;
    bool copy = false;
    // Set by a pressed key that is no action and has no Ctrl. It counts only when the frame yields
    // no action, and then ends the selection.
    bool other_key = false;

    // True means the event was used up and the caller must erase it; false leaves it for the
    // focused unit's widget. The caller also makes sure that a pending action is not overwritten
    // by a later event.
    bool read(const InputEvent& event)
    {
        if (std::holds_alternative<ui::CopyEvent>(event)) {
            copy = true;
            return true;
        }
        if (std::holds_alternative<ui::CutEvent>(event)) {
            copy = true;
            action = Delete {};
            return true;
        }
        if (auto const* p = std::get_if<ui::PasteEvent>(&event)) {
            action = Paste { p->text };
            return true;
        }
        if (auto const* t = std::get_if<ui::TextEvent>(&event)) {
            // Typing joins an insertion already pending, so "a" and "b" in one frame replace the
            // selection once with "ab". Shift+Enter leaves such an insertion too, so a following
            // "a" makes "\na".
            if (auto* pending = action ? std::get_if<InsertText>(&*action) : nullptr)
                pending->text += t->text;
            else
                action = InsertText { t->text };
            return true;
        }
        auto const* k = std::get_if<KeyEvent>(&event);
        if (!k || !k->pressed)
            return false;
        return key(*k);
    }

    bool key(const KeyEvent& k)
    {
        const ui::Modifiers& m = k.modifiers;
        switch (k.key) {
        case Key::ArrowLeft:
        case Key::ArrowUp:
        case Key::ArrowRight:
        case Key::ArrowDown:
        case Key::Escape:
            // With Shift held the key is left in the input and counts as another key, so the
            // selection across units ends and the widget gets the key.
            if (m.shift)
                break;
            // Left and Up collapse to the start; Right, Down and Escape collapse to the end.
            action = Collapse { k.key != Key::ArrowLeft && k.key != Key::ArrowUp };
            return true;
        case Key::Tab:
            if (m.ctrl || m.alt)
                break;
            action = Indent { !m.shift };
            return true;
        case Key::Backspace:
        case Key::Delete:
            action = Delete {};
            return true;
        case Key::Enter:
            if (m.shift) {
                action = InsertText { "\n" };
                return true;
            }
            // Ctrl+Enter returns before other_key can be set, so it passes through and the
            // selection stays.
            if (m.ctrl)
                return false;
            action = Enter {};
            return true;
        default:
            break;
        }
        // Ctrl combinations leave the selection alone, so a shortcut handled elsewhere still finds
        // it. A plain key such as Home ends it.
        if (!m.ctrl)
            other_key = true;
        return false;
    }
};

void collapse(Session& session, const UnitPoint& point)
{
    session.cross_selection.reset();
    place_caret(session, point.unit.block, point.unit.unit, point.char_offset, point.char_offset);
}

// The text an action puts in place of the selection, and the paragraphs it may make of it.
std::size_t added_bound(const SelectionAction& action)
{
    if (auto const* insert = std::get_if<InsertText>(&action))
        return document::added_html_bound(insert->text.size(), 2);
    if (auto const* paste = std::get_if<Paste>(&action))
        return document::added_html_bound(paste->text.size(), static_cast<std::size_t>(std::ranges::count(paste->text, '\n')) + 2);
    return document::added_html_bound(1, 2);
}

// The edit that replaces the selection; the sentence when part of it was refused.
std::optional<std::string_view> replace_selection(EditorDocument& document, Session& session, const CrossSelection& selection,
    const SelectionAction& action, bool plain_paste)
{
    const UnitPoint start = selection.start;
    // Read before the deletion, which may change the blocks. In a code block, line breaks stay
    // text instead of making new paragraphs.
    bool code = document.blocks[start.unit.block].kind == BlockKind::Code;
    delete_cross_selection(document, session, selection);
    if (auto const* insert = std::get_if<InsertText>(&action)) {
        insert_text_at(document, session, start, insert->text);
    } else if (auto const* paste = std::get_if<Paste>(&action)) {
        std::vector<std::string> lines = document::normalize_line_endings(paste->text, plain_paste);
        // A paste of a single line, or into code, goes into the start unit as text. Several lines
        // outside code become blocks, inserted at an empty range because the selection is already
        // gone.
        if (code || lines.size() < 2) {
            insert_text_at(document, session, start, document::crlf_to_lf(paste->text));
        } else {
            std::size_t at = core::to_size(start.char_offset);
            return restructure_blocks(document, session, PasteLines { start.unit.block, start.unit.unit, at, at, std::move(lines) });
        }
    } else if (std::holds_alternative<Enter>(action)) {
        if (code)
            insert_text_at(document, session, start, "\n");
        else
            return restructure_blocks(document, session, Split { core::to_size(start.char_offset), start.unit.block, start.unit.unit });
    }
    return std::nullopt;
}

// Acts on the selection; the sentence of an edit that was not made. Removing the selection joins
// what stays of its first and last paragraphs, so any change to the text may pass the store's
// limit, and is then taken back whole.
std::optional<std::string_view> apply_action(EditorDocument& document, Session& session, const CrossSelection& selection,
    const SelectionAction& action, bool plain_paste)
{
    if (auto const* c = std::get_if<Collapse>(&action)) {
        collapse(session, c->to_end ? selection.end : selection.start);
        return std::nullopt;
    }
    if (auto const* indent = std::get_if<Indent>(&action)) {
        indent_paragraphs(document, session, indent->increase);
        return std::nullopt;
    }
    // Has to be built before the edit, since it is given the selection's block range as it stands
    // now. Collapse and Indent return earlier and need no guard.
    StoreLimitGuard guard(document, session, selection.start.unit.block, selection.end.unit.block, added_bound(action));
    auto refused = replace_selection(document, session, selection, action, plain_paste);
    // When the guard does not keep the edit, the refusal from restructuring is the more exact
    // reason and goes first; otherwise the length limit is the reason.
    if (!guard.keep(document, session, refused.has_value()))
        return refused ? refused : std::optional<std::string_view>(document::EDIT_TOO_LONG);
    return std::nullopt;
}

}

bool paste_fits_store(const EditorDocument& document, const UnitPoint& start, const UnitPoint& end, std::string_view text, bool plain_paste)
{
    // A missing unit gives true, so this check refuses nothing it cannot measure.
    if (!unit_exists(document, start.unit) || !unit_exists(document, end.unit))
        return true;
    const EditorBlock& block = document.blocks[start.unit.block];
    const std::string& first = block.units[start.unit.unit].text;
    const std::string& last = document.blocks[end.unit.block].units[end.unit.unit].text;
    // Points count characters while the strings are cut by bytes, so both offsets are converted,
    // then clamped so that substr stays in range. Pasting "X\nY" from after "he" in "hello" to
    // before "ld" in "world" gives head "he" and tail "ld", hence the paragraphs "heX" and "Yld".
    std::size_t head_end = document::char_to_byte_offset(first, core::to_size(start.char_offset));
    std::size_t tail_start = document::char_to_byte_offset(last, core::to_size(end.char_offset));
    std::string_view head = std::string_view(first).substr(0, std::min(head_end, first.size()));
    std::string_view tail = std::string_view(last).substr(std::min(tail_start, last.size()));
    auto lines = document::paste_lines(text, block.kind == BlockKind::Code, plain_paste);
    return document::paste_fits_store(block, start.unit.unit, head, lines, tail);
}

void validate_cross_selection(EditorDocument& document, Session& session)
{
    if (!session.cross_selection)
        return;
    const CrossSelection& s = *session.cross_selection;
    if (!point_valid(document, s.start) || !point_valid(document, s.end) || !unit_exists(document, s.owner))
        session.cross_selection.reset();
}

std::vector<ui::Point> presses_in_area(const ui::FrameInput& input, const ui::Rect& area)
{
    constexpr float SCROLL_STRIP = 14.0f;
    std::vector<ui::Point> presses;
    for (const InputEvent& e : input.events) {
        auto const* b = std::get_if<ui::PointerButton>(&e);
        // The right limit is exclusive and the bottom one inclusive: in an area from x 0 to 800, a
        // press at 785 counts and one at 786 belongs to the strip. Releases are ignored.
        if (b && b->pressed && b->pos.x >= area.min_x && b->pos.x < area.max_x - SCROLL_STRIP && b->pos.y >= area.min_y && b->pos.y <= area.max_y)
            presses.push_back(b->pos);
    }
    return presses;
}

void drop_cross_selection_on_press(Session& session, const ui::FrameInput& input, const ui::Rect& area)
{
    if (session.cross_selection && !presses_in_area(input, area).empty())
        session.cross_selection.reset();
}

bool pressed_outside_text(const std::vector<ui::Point>& presses, const std::vector<ui::Rect>& text)
{
    // Right and bottom edges are exclusive, so a press on the border of two touching rectangles
    // belongs to just one. No presses gives false; with no rectangles, any press counts as
    // outside.
    return std::ranges::any_of(presses, [&](ui::Point p) {
        return std::ranges::none_of(text, [&](const ui::Rect& r) { return p.x >= r.min_x && p.x < r.max_x && p.y >= r.min_y && p.y < r.max_y; });
    });
}

bool select_all_across_units(EditorDocument& document, Session& session, ui::FrameInput& input)
{
    if (!session.focus || !unit_exists(document, *session.focus))
        return false;
    // Blocks without units cannot hold a selection point, so the ends are the first and last
    // blocks that have some. With units only in blocks 1 and 2 of four, the selection runs from 1
    // to 2.
    std::optional<std::size_t> first, last;
    for (std::size_t b = 0; b < document.blocks.size(); ++b) {
        if (document.blocks[b].units.empty())
            continue;
        if (!first)
            first = b;
        last = b;
    }
    if (!first || (*first == *last && document.blocks[*first].units.size() == 1))
        return false;
    // Consumed only after the other checks have passed, because a false return must leave the
    // shortcut in the input for the unit's own widget.
    if (!ui::consume_shortcut(input, ui::Modifiers::ctrl_only(), Key::A))
        return false;
    const EditorBlock& end_block = document.blocks[*last];
    std::size_t end_unit = end_block.units.size() - 1;
    // The owner has to be the focused unit, or take_editor_events would drop the selection at
    // once.
    session.cross_selection = CrossSelection { *session.focus, { { *first, 0 }, core::CharIndex {} },
        { { *last, end_unit }, core::CharIndex { document::char_count(end_block.units[end_unit].text) } } };
    const TextUnit& focused = document.blocks[session.focus->block].units[session.focus->unit];
    session.caret = core::CharIndex { document::char_count(focused.text) };
    session.anchor = core::CharIndex {};
    // A caret placement still pending from the key before (a mark re-places the caret) would put
    // back the caret it asked for over the whole-text selection; and a selection ends a pending
    // style.
    refocus_selection(session);
    session.pending_style.reset();
    return true;
}

SelectionOutcome take_editor_events(EditorDocument& document, Session& session, ui::FrameInput& input, bool plain_paste)
{
    if (!session.cross_selection)
        return {};
    // Also true when nothing has the focus. Dropping the selection here leaves the input
    // untouched, so the events go to whichever unit is focused now.
    if (session.cross_selection->owner != session.focus) {
        session.cross_selection.reset();
        return {};
    }
    // One action per frame acts on the selection; typing extends a pending insertion. Any other
    // key or clipboard event after the action waits for the next frame, where it acts on what
    // the action left, so nothing typed is dropped or applied out of order.
    EventReader reader;
    for (std::size_t i = 0; i < input.events.size();) {
        const InputEvent& event = input.events[i];
        bool extends = std::holds_alternative<ui::TextEvent>(event) && reader.action && std::holds_alternative<InsertText>(*reader.action);
        auto const* k = std::get_if<KeyEvent>(&event);
        // Key releases are neither held back nor taken; they stay in the input for the widgets.
        bool released = k && !k->pressed;
        if (reader.action && !extends && !released && ui::is_keyboard_event(event)) {
            ui::hold_events_from(input, i);
            break;
        }
        // After an erase the next event has moved to index i, so i advances only when the event
        // stays.
        if (reader.read(event))
            input.events.erase(input.events.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    // A copy, because the actions reset the session's selection while they still read its points,
    // and a refused edit needs it to restore.
    CrossSelection selection = *session.cross_selection;
    SelectionOutcome out;
    // Read before the action runs, since a cut deletes this very text.
    if (reader.copy)
        out.copied = cross_selection_text(document, selection);
    if (!reader.action) {
        if (reader.other_key)
            session.cross_selection.reset();
        return out;
    }
    // Checked before anything is deleted, so a refused paste leaves document and selection as they
    // were. The paste event itself is already gone from the input and is not tried again.
    if (auto const* paste = std::get_if<Paste>(&*reader.action); paste && !paste_fits_store(document, selection.start, selection.end, paste->text, plain_paste)) {
        out.refused = std::string(document::PASTE_TOO_LONG);
        return out;
    }
    if (auto refused = apply_action(document, session, selection, *reader.action, plain_paste)) {
        // Taken back whole: the selection stays for the writer to change otherwise.
        session.cross_selection = selection;
        out.refused = std::string(*refused);
    }
    return out;
}

std::optional<std::size_t> nearest_rect(const std::vector<ui::Rect>& rects, float x, float y)
{
    auto distance = [](float v, float lo, float hi) { return v < lo ? lo - v : v > hi ? v - hi : 0.0f; };
    std::optional<std::size_t> best;
    std::pair<float, float> best_distance;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        std::pair<float, float> d { distance(y, rects[i].min_y, rects[i].max_y), distance(x, rects[i].min_x, rects[i].max_x) };
        // Pairs compare the vertical distance first. For a point level with a rectangle 150 to its
        // side, that one (0, 150) beats another 15 below it (15, 0). The strict comparison keeps
        // the earlier of two equals; an empty list gives no index.
        if (!best || d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    return best;
}

CrossSelection drag_selection(const UnitPoint& anchor, const UnitPoint& pointer)
{
    // Document order is block, then unit, then character. Dragging from block 4 up to block 2
    // makes the pointer the start and the anchor the end, while the owner stays the anchor's unit,
    // which holds the focus check in take_editor_events.
    auto order = [](const UnitPoint& p) { return std::tuple { p.unit.block, p.unit.unit, p.char_offset }; };
    bool forward = order(anchor) <= order(pointer);
    return { anchor.unit, forward ? anchor : pointer, forward ? pointer : anchor };
}

float drag_scroll_step(float pointer_y, float visible_top, float visible_bottom)
{
    // Negative steps scroll up. A pointer 15 above the area gives -15, and one 100 below it gives
    // the cap of 40.
    if (pointer_y < visible_top)
        return -std::min(visible_top - pointer_y, 40.0f);
    if (pointer_y > visible_bottom)
        return std::min(pointer_y - visible_bottom, 40.0f);
    return 0;
}

}
