/*
 * Turns one frame's input events into edits of the text unit that has the caret. edit_focused_unit
 * takes the events in order: it deals itself with pastes too long to store, changes that cross the
 * unit's edge, mark shortcuts and Tab, and hands the rest to a TextEdit working on a UTF-32 copy
 * of the text. LiveUnit makes that copy when it is first needed and writes it back, with the caret
 * and the session's focus, before a step that needs the document up to date. A crossing change is
 * only returned as a request, and the events after it are held. The remaining functions place a
 * requested caret over several frames and turn clipboard keys into clipboard events.
 */
#include "editor/text_unit_edit.hpp"

#include "core/caret_steps.hpp"
#include "core/chars.hpp"
#include "core/search.hpp"
#include "core/utf8.hpp"
#include "document/convert.hpp"
#include "editor/marks.hpp"
#include "editor/editor_events.hpp"
#include "editor/edits.hpp"

#include <algorithm>
#include <variant>

namespace mirefold::editor {

using document::BlockKind;
using document::EditorBlock;
using document::EditorDocument;
using document::InlineMarks;
using document::TextStyle;
using document::UnitRef;
using document::record_block_edit;
using document::unit_exists;

namespace {

using ui::FrameInput;
using ui::InputEvent;
using ui::Key;
using ui::KeyEvent;

// The number of frames a focus request is repeated while its unit does not get the focus.
constexpr std::uint8_t FOCUS_REQUEST_LIMIT = 20;
constexpr char32_t LEFT_DOUBLE = U'\u201C';
constexpr char32_t RIGHT_DOUBLE = U'\u201D';
constexpr char32_t LEFT_SINGLE = U'\u2018';
constexpr char32_t RIGHT_SINGLE = U'\u2019';
constexpr char32_t EM_DASH_CHAR = U'\u2014';
constexpr char32_t EN_DASH = U'\u2013';
constexpr char32_t ELLIPSIS = U'\u2026';

// Decides which way a quote faces from the character before it. At the start of the text, or after
// white space, an opening bracket, an opening quote, a dash or a slash, it opens; after anything
// else it closes. In ("a" the first quote follows a bracket and opens, the second follows a letter
// and closes.
bool opening_position(std::optional<char32_t> before)
{
    if (!before || core::is_unicode_white_space(*before))
        return true;
    return std::u32string_view(U"([{\u201C\u2018\u2014\u2013-/").find(*before) != std::u32string_view::npos;
}

bool no_modifiers(const ui::Modifiers& m)
{
    return !m.alt && !m.ctrl && !m.shift && !m.mac_cmd && !m.command;
}

bool plain_key(const KeyEvent& k, Key key)
{
    return k.pressed && k.key == key && no_modifiers(k.modifiers);
}

// Does not test `pressed`; crossing_edit has turned key releases away before it asks.
bool arrow_back(const KeyEvent& k)
{
    return (k.key == Key::ArrowLeft || k.key == Key::ArrowUp) && no_modifiers(k.modifiers);
}

bool arrow_forward(const KeyEvent& k)
{
    return (k.key == Key::ArrowRight || k.key == Key::ArrowDown) && no_modifiers(k.modifiers);
}

// Shift is let through because the callers read it as the direction.
bool tab_key(const KeyEvent& k)
{
    return k.pressed && k.key == Key::Tab && !k.modifiers.ctrl && !k.modifiers.alt;
}

// Ctrl+Home and Ctrl+End go to the start and the end of the whole document, as in any word
// processor; in the document's first or last unit the text edit itself moves the caret.
std::optional<MoveCaret> document_edge(const EditorDocument& document, UnitRef unit, const KeyEvent& k)
{
    if (!k.pressed || !(k.key == Key::Home || k.key == Key::End) || !k.modifiers.ctrl || k.modifiers.shift || k.modifiers.alt)
        return std::nullopt;
    bool to_end = k.key == Key::End;
    const auto& blocks = document.blocks;
    std::optional<MoveCaret> target;
    // For End the loop runs on and keeps the last block that has units; for Home it stops at the
    // first one.
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        if (blocks[b].units.empty())
            continue;
        std::size_t u = to_end ? blocks[b].units.size() - 1 : 0;
        target = MoveCaret { to_end ? document::char_count(blocks[b].units[u].text) : 0, b, u };
        if (!to_end)
            break;
    }
    // A target in the current unit gives nothing, so the key falls through to TextEdit::key, where
    // Ctrl sends the caret to the end of the text.
    if (!target || (UnitRef { target->block, target->unit } == unit))
        return std::nullopt;
    return target;
}

// A change that crosses the unit's edge for one event, judged on the text and cursor as the
// events before it left them.
std::optional<StructureEdit> crossing_edit(const EditorDocument& document, UnitRef unit, std::size_t chars, const UnitCursor& cursor,
    const InputEvent& event, bool plain_paste)
{
    const EditorBlock& block = document.blocks[unit.block];
    bool code = block.kind == BlockKind::Code;
    if (auto const* p = std::get_if<ui::PasteEvent>(&event)) {
        // A paste without a line break, or any paste into a code block, stays inside the unit and
        // is left to the text edit.
        if (code || p->text.find_first_of("\r\n") == std::string::npos)
            return std::nullopt;
        // Caret and anchor go in as they are, since the range may come in either order.
        return PasteLines { unit.block, unit.unit, cursor.caret, cursor.anchor, document::normalize_line_endings(p->text, plain_paste) };
    }
    auto const* k = std::get_if<KeyEvent>(&event);
    if (!k || !k->pressed)
        return std::nullopt;
    if (!code && plain_key(*k, Key::Enter))
        return Split { cursor.start(), unit.block, unit.unit };
    // Tab in a table is caught here, so the general Tab handling in edit_focused_unit sees only
    // what this test lets by.
    if (block.kind == BlockKind::Table && tab_key(*k))
        return StepCell { !k->modifiers.shift, unit.block, unit.unit };
    if (auto edge = document_edge(document, unit, *k))
        return *edge;
    // Enter, the cell step and the document edges apply with a selection too. From here on the
    // caret must be collapsed: with a selection, Backspace and Delete remove it and the arrows act
    // within the unit.
    if (!cursor.collapsed())
        return std::nullopt;
    std::size_t c = cursor.caret;
    if (c == 0 && plain_key(*k, Key::Backspace))
        return JoinBackward { unit.block, unit.unit };
    if (c == chars && plain_key(*k, Key::Delete))
        return JoinForward { unit.block, unit.unit };
    // Up counts as Left here, so both lead from offset 0 to the end of the previous unit. Without
    // a previous unit the key goes on to the text edit. In an empty unit, offset 0 is also the
    // end, and both directions can leave it.
    if (c == 0 && arrow_back(*k)) {
        if (auto previous = adjacent_unit(document.blocks, unit.block, unit.unit, Toward::Previous)) {
            std::size_t end = document::char_count(document.blocks[previous->block].units[previous->unit].text);
            return MoveCaret { end, previous->block, previous->unit };
        }
    }
    if (c == chars && arrow_forward(*k)) {
        if (auto next = adjacent_unit(document.blocks, unit.block, unit.unit, Toward::Next))
            return MoveCaret { 0, next->block, next->unit };
    }
    return std::nullopt;
}

// The bytes of text an event types into the unit: a typed text, or the line feed of Shift+Enter.
std::size_t typed_bytes(const InputEvent& event)
{
    // A paste counts as 0 because edit_focused_unit measures it separately. Enter counts as 1 even
    // where the text edit will not take it; the result only has to be an upper bound.
    if (auto const* t = std::get_if<ui::TextEvent>(&event))
        return t->text.size();
    auto const* k = std::get_if<KeyEvent>(&event);
    return k && k->pressed && k->key == Key::Enter ? 1 : 0;
}

// Ctrl+B, Ctrl+I and Ctrl+U: the mark they toggle.
std::optional<InlineMarks> mark_shortcut(const KeyEvent& k)
{
    if (!k.pressed || !k.modifiers.ctrl || k.modifiers.shift || k.modifiers.alt)
        return std::nullopt;
    switch (k.key) {
    case Key::B: return document::MARK_BOLD;
    case Key::I: return document::MARK_ITALIC;
    case Key::U: return document::MARK_UNDERLINE;
    default: return std::nullopt;
    }
}

// The text edit itself, over a copy of the unit's text in code points.
class TextEdit {
public:
    // Offsets count code points, as the indices of m_text do. The caller's cursor may lie beyond
    // the text, so it is clamped; replace and substr would throw on a start past the end.
    TextEdit(std::string_view text, UnitCursor cursor, const EditorBlock& block, const UnitEditOptions& options, const RowMoves& rows)
        : m_text(core::to_utf32(text))
        , m_cursor(cursor)
        , m_code(block.kind == BlockKind::Code)
        , m_smart(options.smart_typography && !m_code)
        , m_rows(rows)
    {
        m_cursor.caret = std::min(m_cursor.caret, m_text.size());
        m_cursor.anchor = std::min(m_cursor.anchor, m_text.size());
    }

    // True when the event was the text edit's to act on.
    bool take(const InputEvent& event, std::optional<std::string>& copied)
    {
        if (auto const* t = std::get_if<ui::TextEvent>(&event)) {
            type(core::to_utf32(t->text));
            return true;
        }
        if (auto const* p = std::get_if<ui::PasteEvent>(&event)) {
            // What arrives here has no line break or goes into a code block. It shares type() with
            // typed text, so a single pasted character also passes through smart typography.
            type(core::to_utf32(document::crlf_to_lf(p->text)));
            return true;
        }
        if (std::holds_alternative<ui::CopyEvent>(event) || std::holds_alternative<ui::CutEvent>(event)) {
            // Without a selection `copied` keeps its value, so an empty copy does not wipe out an
            // earlier one of the same frame. A cut has to copy before it removes the text.
            if (!m_cursor.collapsed())
                copied = core::to_utf8(std::u32string_view(m_text).substr(m_cursor.start(), m_cursor.end() - m_cursor.start()));
            if (std::holds_alternative<ui::CutEvent>(event))
                replace_selection({});
            return true;
        }
        // Key releases return false and stay in the frame's events.
        if (auto const* k = std::get_if<KeyEvent>(&event); k && k->pressed)
            return key(*k);
        return false;
    }

    const std::u32string& text() const { return m_text; }
    UnitCursor cursor() const { return m_cursor; }

private:
    // Works whichever of caret and anchor comes first, and leaves the cursor collapsed behind the
    // new text: replacing 1 to 4 of "hello" with "X" gives "hXo" with the cursor at 2. A collapsed
    // cursor and empty text change nothing.
    void replace_selection(std::u32string_view with)
    {
        std::size_t start = m_cursor.start();
        m_text.replace(start, m_cursor.end() - start, with);
        m_cursor = { start + with.size(), start + with.size() };
    }

    // Typed one character into a collapsed caret: the only edit smart typography reads, so a
    // quote typed over a selection stays straight.
    void type(std::u32string_view text)
    {
        // Tested before the replacement, which always leaves the cursor collapsed.
        bool single = text.size() == 1 && m_cursor.collapsed();
        replace_selection(text);
        if (single && m_smart) {
            std::size_t caret = m_cursor.caret;
            if (apply_smart_typography(m_text, caret))
                m_cursor = { caret, caret };
        }
    }

    void move(std::size_t to, bool extend)
    {
        m_cursor.caret = to;
        if (!extend)
            m_cursor.anchor = to;
    }

    bool key(const KeyEvent& k)
    {
        bool shift = k.modifiers.shift;
        bool word = k.modifiers.ctrl || k.modifiers.alt;
        std::size_t c = m_cursor.caret;
        switch (k.key) {
        case Key::ArrowLeft:
            // An arrow without Shift drops the selection at its edge instead of stepping: with 2
            // to 5 selected, Left goes to 2 and Right to 5, even with Ctrl or Alt held.
            if (!shift && !m_cursor.collapsed())
                move(m_cursor.start(), false);
            else
                move(word ? core::previous_word_start(m_text, c) : core::previous_caret_stop(m_text, c), shift);
            return true;
        case Key::ArrowRight:
            if (!shift && !m_cursor.collapsed())
                move(m_cursor.end(), false);
            else
                move(word ? core::next_word_end(m_text, c) : core::next_caret_stop(m_text, c), shift);
            return true;
        case Key::ArrowUp:
        case Key::ArrowDown: {
            bool down = k.key == Key::ArrowDown;
            // Without a callback for rows the text counts as a single row, so Up goes to its start
            // and Down to its end. The callback's result is clamped below because it becomes an
            // index into the text.
            std::size_t to = m_rows.vertical ? m_rows.vertical(c, down ? 1 : -1) : (down ? m_text.size() : 0);
            move(std::min(to, m_text.size()), shift);
            return true;
        }
        case Key::Home:
        case Key::End: {
            bool end = k.key == Key::End;
            // With Ctrl the ends are those of the unit. Leaving the unit for the document's ends
            // has already been handled by document_edge.
            std::size_t to = k.modifiers.ctrl || !m_rows.row_edge ? (end ? m_text.size() : 0) : m_rows.row_edge(c, end);
            move(std::min(to, m_text.size()), shift);
            return true;
        }
        case Key::Backspace:
            // A collapsed cursor is first stretched over the piece to delete, so the one
            // replacement serves both cases. In "cat" with the caret at 3 the anchor goes to 2 and
            // "ca" remains.
            if (m_cursor.collapsed())
                m_cursor.anchor = word ? core::previous_word_start(m_text, c) : core::previous_caret_stop(m_text, c);
            replace_selection({});
            return true;
        case Key::Delete:
            if (m_cursor.collapsed())
                m_cursor.anchor = word ? core::next_word_end(m_text, c) : core::next_caret_stop(m_text, c);
            replace_selection({});
            return true;
        case Key::Enter:
            // Only Shift+Enter, or Enter in a code block, types a line feed; with Ctrl or Alt the
            // key is left for others. Plain Enter elsewhere has already become a Split.
            if (k.modifiers.ctrl || k.modifiers.alt || !(shift || m_code))
                return false;
            type(U"\n");
            return true;
        case Key::A:
            if (!k.modifiers.ctrl || shift)
                return false;
            // Selects this unit's text only, not the document.
            m_cursor = { m_text.size(), 0 };
            return true;
        default:
            return false;
        }
    }

    std::u32string m_text;
    UnitCursor m_cursor;
    // m_smart is initialised from m_code, and members are initialised in declaration order, so
    // m_code must stay ahead of it.
    bool m_code;
    bool m_smart;
    // A reference, shared by copies of the edit too, so the RowMoves object has to outlive them.
    const RowMoves& m_rows;
};

}

// Steps inside the block first, then on to the nearest block that has units, skipping those
// without. It gives nothing at either end of the document or for a block index out of range.
std::optional<UnitRef> adjacent_unit(const std::vector<EditorBlock>& blocks, std::size_t block, std::size_t unit, Toward toward)
{
    if (block >= blocks.size())
        return std::nullopt;
    if (toward == Toward::Next) {
        if (unit + 1 < blocks[block].units.size())
            return UnitRef { block, unit + 1 };
        for (std::size_t b = block + 1; b < blocks.size(); ++b)
            if (!blocks[b].units.empty())
                return UnitRef { b, 0 };
        return std::nullopt;
    }
    if (unit > 0)
        return UnitRef { block, std::min(unit, blocks[block].units.size()) - 1 };
    for (std::size_t b = block; b-- > 0;)
        if (!blocks[b].units.empty())
            return UnitRef { b, blocks[b].units.size() - 1 };
    return std::nullopt;
}

// Expects the typed character to be in the text already, just before the caret. A quote is swapped
// one for one, so the caret stays; the dash and ellipsis shorten the text and move the caret back
// to match.
bool apply_smart_typography(std::u32string& text, std::size_t& caret)
{
    if (caret == 0 || caret > text.size())
        return false;
    char32_t typed = text[caret - 1];
    std::optional<char32_t> before;
    if (caret >= 2)
        before = text[caret - 2];
    switch (typed) {
    case U'"':
        text[caret - 1] = opening_position(before) ? LEFT_DOUBLE : RIGHT_DOUBLE;
        return true;
    case U'\'':
        text[caret - 1] = opening_position(before) ? LEFT_SINGLE : RIGHT_SINGLE;
        return true;
    case U'-':
        // An empty `before` compares unequal to any character, so past this test there are at
        // least two characters to replace: "a--" with the caret at 3 becomes a and an em dash with
        // the caret at 2.
        if (before != U'-')
            return false;
        text.replace(caret - 2, 2, 1, EM_DASH_CHAR);
        caret -= 1;
        return true;
    case U'.':
        // The length is tested before the two earlier dots are read. "..." with the caret at 3
        // becomes one character with the caret at 1; two dots stay as they are.
        if (caret < 3 || text[caret - 2] != U'.' || text[caret - 3] != U'.')
            return false;
        text.replace(caret - 3, 3, 1, ELLIPSIS);
        caret -= 2;
        return true;
    default:
        return false;
    }
}

UnitCursor word_at(std::string_view text, std::size_t char_offset)
{
    core::CharSpan word = core::word_span_at(core::to_utf32(text), char_offset);
    return { word.end, word.start };
}

void clipboard_keys_to_events(ui::FrameInput& input, const std::function<std::string()>& clipboard_text)
{
    // Events are replaced in place, so a paste keeps its position among the typed text of the
    // frame. emplace destroys the KeyEvent that k points to, so k must not be read after it.
    for (auto& event : input.events) {
        auto const* k = std::get_if<KeyEvent>(&event);
        if (!k || !k->pressed || !k->modifiers.ctrl || k->modifiers.shift || k->modifiers.alt)
            continue;
        if (k->key == Key::C)
            event.emplace<ui::CopyEvent>();
        else if (k->key == Key::X)
            event.emplace<ui::CutEvent>();
        else if (k->key == Key::V)
            event.emplace<ui::PasteEvent>(ui::PasteEvent { clipboard_text ? clipboard_text() : std::string() });
    }
}

FocusStep run_focus_request(EditorDocument& document, Session& session, UnitRef unit, UnitCursor& cursor, bool focused_at_entry)
{
    FocusStep step;
    if (!session.focus_request || session.focus_request->unit != unit || !unit_exists(document, unit))
        return step;
    std::size_t n = document::char_count(document.blocks[unit.block].units[unit.unit].text);
    // The caret is set on the first frame, and again while the unit still lacks focus. Once the
    // unit has focus on a later frame, the cursor is left alone, so caret movement since then is
    // not undone.
    if (!(session.focus_request_frames > 0 && focused_at_entry)) {
        cursor.anchor = std::min(core::to_size(session.focus_request->anchor), n);
        cursor.caret = std::min(core::to_size(session.focus_request->caret), n);
        step.take_focus = true;
    }
    // The count stops at 255, the most its 8 bits hold, rather than wrapping to 0 and looking like
    // a new request.
    if (session.focus_request_frames < 255)
        ++session.focus_request_frames;
    std::uint8_t frames = session.focus_request_frames;
    // Usually frame 1 finds no focus, sets the caret and asks for a repaint, and frame 2 finds the
    // focus and drops the request. A unit focused from the start also keeps the request for one
    // frame. If focus never comes, the request lasts through frame 20 and is dropped on frame 21.
    if ((focused_at_entry && frames <= 1) || (!focused_at_entry && frames <= FOCUS_REQUEST_LIMIT)) {
        step.repaint = true;
    } else {
        session.focus_request.reset();
        session.focus_request_frames = 0;
    }
    return step;
}

namespace {

// The unit's text as the events so far left it, written back to the document when a mark, an
// indent or a change across the unit's edge needs the document to be up to date.
class LiveUnit {
public:
    LiveUnit(EditorDocument& document, Session& session, UnitRef unit, UnitCursor& cursor, const UnitEditOptions& options, const RowMoves& rows)
        : m_document(document)
        , m_session(session)
        , m_unit(unit)
        , m_cursor(cursor)
        , m_options(options)
        , m_rows(rows)
    {
    }

    TextEdit& edit()
    {
        // The copy is made on first use and again after each write_back, so it picks up what marks
        // or indents did to the document in between. The length at that moment is the base for
        // measuring growth.
        if (!m_edit) {
            const EditorBlock& block = m_document.blocks[m_unit.block];
            m_edit.emplace(block.units[m_unit.unit].text, m_cursor, block, m_options, m_rows);
            m_chars_at_start = m_edit->text().size();
        }
        return *m_edit;
    }

    // Whether the text the event types leaves the paragraph short enough for the project to store.
    // Far below the limit nothing is measured: only the bytes typed since the text was taken count.
    bool fits_store_after(const InputEvent& event)
    {
        std::size_t typed = typed_bytes(event);
        if (typed == 0)
            return true;
        TextEdit& now = edit();
        const EditorBlock& block = m_document.blocks[m_unit.block];
        // A code point is at most four bytes, and smart typography makes no more of one typed.
        std::size_t grown = 4 * (now.text().size() - std::min(now.text().size(), m_chars_at_start) + typed);
        // The block's bound is taken from the document, which still has the text as it was when
        // the copy was made, so growth since then is added. With 100 characters then, 103 now and
        // a one-byte letter arriving, that is 4 * (3 + 1) = 16. Text that has shrunk counts as no
        // growth.
        if (document::surely_fits_store(document::stored_html_bound(block) + document::added_html_bound(grown, 2)))
            return true;
        // Near the limit the event is played out on copies of the edit and the block, so the real
        // ones are unchanged whatever the answer. The pending style goes in as well, because
        // write_back will apply it to the same text.
        TextEdit trial = now;
        std::optional<std::string> copied;
        trial.take(event, copied);
        EditorBlock candidate = block;
        std::optional<TextStyle> pending;
        if (m_session.pending_style && m_session.pending_style->unit == m_unit)
            pending = m_session.pending_style->style;
        document::replace_unit_text(candidate.units[m_unit.unit], core::to_utf8(trial.text()), pending);
        candidate.source.reset();
        return document::block_fits_store(candidate);
    }

    UnitCursor cursor() { return edit().cursor(); }
    std::size_t chars() { return edit().text().size(); }

    // Writes the text and caret back; true when the text changed.
    bool write_back()
    {
        if (!m_edit)
            return false;
        // The caller's cursor and the session are updated even when the text is unchanged, since
        // toggle_inline_mark and indent_paragraphs are given only the session to find the
        // selection.
        m_cursor = m_edit->cursor();
        EditorDocument& document = m_document;
        Session& session = m_session;
        session.focus = m_unit;
        session.caret = core::CharIndex { m_cursor.caret };
        session.anchor = core::CharIndex { m_cursor.anchor };
        std::string edited = core::to_utf8(m_edit->text());
        m_edit.reset();
        const std::string& stored = document.blocks[m_unit.block].units[m_unit.unit].text;
        bool pending_here = session.pending_style && session.pending_style->unit == m_unit;
        // Unchanged text records no edit and keeps the block's source. A pending style for this
        // unit ends here if there is now a selection.
        if (edited == stored) {
            if (pending_here && !m_cursor.collapsed())
                session.pending_style.reset();
            return false;
        }
        std::optional<TextStyle> pending;
        if (pending_here)
            pending = session.pending_style->style;
        EditorBlock& changed = document.blocks[m_unit.block];
        // Worked out before `edited` is moved into the call below.
        std::size_t caret = document::char_to_byte_offset(edited, m_cursor.caret);
        document::replace_unit_text(changed.units[m_unit.unit], std::move(edited), pending, caret);
        changed.source.reset();
        record_block_edit(document);
        return true;
    }

private:
    EditorDocument& m_document;
    Session& m_session;
    UnitRef m_unit;
    UnitCursor& m_cursor;
    const UnitEditOptions& m_options;
    const RowMoves& m_rows;
    std::optional<TextEdit> m_edit;
    std::size_t m_chars_at_start = 0;
};

}

// Handled events are erased from the input, and those nobody here wants remain in it for the
// caller. A unit that does not exist returns an empty outcome with the input untouched.
UnitEditOutcome edit_focused_unit(EditorDocument& document, Session& session, UnitRef unit, UnitCursor& cursor, ui::FrameInput& input,
    const UnitEditOptions& options, const RowMoves& rows)
{
    UnitEditOutcome out;
    if (!unit_exists(document, unit))
        return out;
    LiveUnit live(document, session, unit, cursor, options, rows);
    // Each event acts on the text as the events before it left it. A change across the unit's
    // edge ends the unit's part of the frame: it is applied after the document is drawn, and the
    // keys after it wait for the next frame, where they reach the unit that then has the caret.
    std::size_t i = 0;
    while (i < input.events.size()) {
        const InputEvent& event = input.events[i];
        // A paste the project could not store is refused before it changes anything: a paragraph
        // over the store's limit would be shown, and then never saved. It is measured against the
        // unit as the events before it left it.
        if (auto const* paste = std::get_if<ui::PasteEvent>(&event)) {
            // write_back stands on the left of || on purpose: the other way round, an earlier
            // change would short-circuit the call and the text would not be written. It also
            // brings `cursor` up to date for the check that follows.
            out.text_changed = live.write_back() || out.text_changed;
            if (!paste_fits_store(document, { unit, core::CharIndex { cursor.start() } }, { unit, core::CharIndex { cursor.end() } }, paste->text, options.plain_paste)) {
                out.refused = std::string(document::PASTE_TOO_LONG);
                input.events.erase(input.events.begin() + static_cast<std::ptrdiff_t>(i));
                // After an erase, i already points to the next event, so it is not advanced.
                continue;
            }
        }
        // The document may still hold the unit's older text, so the live length and cursor are
        // passed alongside it.
        if (auto request = crossing_edit(document, unit, live.chars(), live.cursor(), event, options.plain_paste)) {
            out.text_changed = live.write_back() || out.text_changed;
            input.events.erase(input.events.begin() + static_cast<std::ptrdiff_t>(i));
            ui::hold_events_from(input, i);
            out.request = std::move(request);
            return out;
        }
        auto const* k = std::get_if<KeyEvent>(&event);
        if (auto mark = k ? mark_shortcut(*k) : std::nullopt) {
            out.text_changed = live.write_back() || out.text_changed;
            if (auto refused = toggle_inline_mark(document, session, *mark))
                out.refused = std::string(*refused);
            // Called before the erase, because k points into the event that is about to go.
            if (input.on_consume)
                input.on_consume(k->key);
            input.events.erase(input.events.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // Every Tab event that gets this far is erased, releases and Ctrl+Tab included, so none
        // stays in the input. Only a press without Ctrl or Alt in a text block changes the indent,
        // and Shift reverses it.
        if (k && k->key == Key::Tab) {
            if (tab_key(*k) && document.blocks[unit.block].kind == BlockKind::Text) {
                out.text_changed = live.write_back() || out.text_changed;
                indent_paragraphs(document, session, !k->modifiers.shift);
            }
            input.events.erase(input.events.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // Only the event that would make the paragraph too long is dropped; later ones, such as a
        // Backspace, still run.
        if (!live.fits_store_after(event)) {
            out.refused = std::string(document::EDIT_TOO_LONG);
            input.events.erase(input.events.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (live.edit().take(event, out.copied))
            input.events.erase(input.events.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
        // Selecting text ends a pending style, whatever else the frame holds: the text typed
        // before the selection keeps it, and what is typed after takes the text's own.
        if (session.pending_style && session.pending_style->unit == unit && !live.cursor().collapsed()) {
            out.text_changed = live.write_back() || out.text_changed;
            session.pending_style.reset();
        }
    }
    out.text_changed = live.write_back() || out.text_changed;
    // Set here as well because write_back leaves the session alone when no copy is open.
    session.focus = unit;
    session.caret = core::CharIndex { cursor.caret };
    session.anchor = core::CharIndex { cursor.anchor };
    return out;
}

}
