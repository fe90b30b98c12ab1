/*
 * Edits and draws a text field on top of the GUI library, with its own caret, selection, scrolling
 * and text layout. text_field finds out whether the field is active, passes the frame's events to
 * edit_field_text and then scrolls and paints the result. The editing rules are in FieldEdit,
 * which works on UTF-32 so that caret and anchor are character indices, while callers hold UTF-8.
 * The active field's state is one global, and events come from the input set by FieldInputScope
 * or, without one, from the library.
 */
#include "ui/text_field.hpp"

#include "core/caret_steps.hpp"
#include "core/search.hpp"
#include "core/chars.hpp"
#include "core/utf8.hpp"
#include "document/text_unit.hpp"
#include "ui/gui_fonts.hpp"
#include "ui/label.hpp"
#include "ui/text_face.hpp"
#include "ui/window_shell.hpp"

#include <algorithm>
#include <imgui.h>
#include <imgui_internal.h>
#include <variant>

namespace mirefold::ui {

namespace {

// Set while a FieldInputScope lives; null makes frame_field_events fall back to the library's
// input.
FrameInput* g_field_input = nullptr;

// One run of events over a text. It works on its own copy of text and cursor, and edit_field_text
// writes both back at the end.
class FieldEdit {
public:
    FieldEdit(std::string_view text, FieldCursor cursor, const FieldRules& rules,
        const std::function<std::size_t(std::size_t, int)>& vertical)
        : m_text(core::to_utf32(text))
        , m_cursor(cursor)
        , m_rules(rules)
        , m_vertical(vertical)
    {
        // The caller may have shortened the text since the cursor was stored, so both ends are
        // brought back inside it before an index is used.
        m_cursor.caret = std::min(m_cursor.caret, m_text.size());
        m_cursor.anchor = std::min(m_cursor.anchor, m_text.size());
    }

    // Key releases and events of other kinds fall through without effect. Results that reach
    // beyond the text, such as copied text, Enter and Escape, go to the outcome.
    void take(const InputEvent& event, const std::function<std::string()>& clipboard, FieldEditOutcome& out)
    {
        if (auto const* t = std::get_if<TextEvent>(&event))
            insert(t->text);
        else if (auto const* p = std::get_if<PasteEvent>(&event))
            insert(p->text);
        else if (std::holds_alternative<CopyEvent>(event))
            copy(out);
        else if (std::holds_alternative<CutEvent>(event))
            cut(out);
        else if (auto const* k = std::get_if<KeyEvent>(&event); k && k->pressed)
            key(*k, clipboard, out);
    }

    const std::u32string& text() const { return m_text; }
    FieldCursor cursor() const { return m_cursor; }

private:
    // The one place where the text changes. Typing, pasting, cutting and deleting come through
    // here, and the cursor ends collapsed behind the new text; with an empty selection it is a
    // plain insertion.
    void replace_selection(std::u32string_view with)
    {
        std::size_t start = m_cursor.start();
        m_text.replace(start, m_cursor.end() - start, with);
        m_cursor = { start + with.size(), start + with.size() };
    }

    // The characters a field takes: no control characters but a multi-line field's line breaks
    // (a pasted CR LF is one), only digits in a digit field, and no more than the cap leaves room
    // for, so the end of a long paste is what is dropped.
    void insert(std::string_view utf8)
    {
        std::u32string given = core::to_utf32(utf8);
        std::u32string kept;
        for (std::size_t i = 0; i < given.size(); ++i) {
            char32_t c = given[i];
            // Skips the CR of a CR LF and lets the LF that follows stand for the pair. A CR alone
            // becomes a line break below.
            if (c == U'\r' && i + 1 < given.size() && given[i + 1] == U'\n')
                continue;
            if (c == U'\r')
                c = U'\n';
            if (c == U'\n' ? !m_rules.multiline : (c < 0x20 || c == 0x7F))
                continue;
            if (m_rules.digits_only && (c < U'0' || c > U'9'))
                continue;
            kept.push_back(c);
        }
        // The selection is about to be replaced, so its characters do not count against the cap.
        // With a cap of 10, 8 characters and 3 of them selected, 5 stay, and a paste of 7 is cut
        // to its first 5.
        std::size_t others = m_text.size() - (m_cursor.end() - m_cursor.start());
        std::size_t room = m_rules.max_chars > others ? m_rules.max_chars - others : 0;
        if (kept.size() > room)
            kept.resize(room);
        // Input of which nothing is kept must not delete the selection, as replacing it with
        // nothing would.
        if (kept.empty())
            return;
        replace_selection(kept);
    }

    void copy(FieldEditOutcome& out)
    {
        // Without a selection the outcome stays as it is, so an idle copy does not empty the
        // clipboard.
        if (!m_cursor.collapsed())
            out.copied = core::to_utf8(std::u32string_view(m_text).substr(m_cursor.start(), m_cursor.end() - m_cursor.start()));
    }

    void cut(FieldEditOutcome& out)
    {
        copy(out);
        // With nothing selected this replaces an empty range, so a cut then changes neither text
        // nor clipboard.
        replace_selection({});
    }

    // Moves the caret and, unless extending, takes the anchor along, which drops the selection.
    // The clamp covers targets from the vertical callback, which may come from an older layout.
    void move(std::size_t to, bool extend)
    {
        m_cursor.caret = std::min(to, m_text.size());
        if (!extend)
            m_cursor.anchor = m_cursor.caret;
    }

    void key(const KeyEvent& k, const std::function<std::string()>& clipboard, FieldEditOutcome& out)
    {
        bool shift = k.modifiers.shift;
        bool ctrl = k.modifiers.ctrl || k.modifiers.command;
        // Alt steps by words just as Ctrl does, for arrows, Backspace and Delete alike.
        bool word = ctrl || k.modifiers.alt;
        std::size_t c = m_cursor.caret;
        switch (k.key) {
        case Key::ArrowLeft:
            // Without Shift an arrow first drops the selection at the edge it points to and takes
            // no step; with characters 2 to 5 selected, Left goes to 2 and Right to 5.
            if (!shift && !m_cursor.collapsed())
                move(m_cursor.start(), false);
            else
                move(word ? core::previous_word_start(m_text, c) : core::previous_caret_stop(m_text, c), shift);
            break;
        case Key::ArrowRight:
            if (!shift && !m_cursor.collapsed())
                move(m_cursor.end(), false);
            else
                move(word ? core::next_word_end(m_text, c) : core::next_caret_stop(m_text, c), shift);
            break;
        case Key::ArrowUp:
        case Key::ArrowDown: {
            bool down = k.key == Key::ArrowDown;
            if (!m_rules.multiline)
                break;
            // Rows depend on the layout, which this class does not know, so the caller supplies
            // the step. Without a callback Up goes to the start of the text and Down to its end.
            move(m_vertical ? m_vertical(c, down ? 1 : -1) : (down ? m_text.size() : 0), shift);
            break;
        }
        case Key::Home:
        case Key::End: {
            bool end = k.key == Key::End;
            std::size_t to = end ? m_text.size() : 0;
            // In a multi-line field Home and End keep to the caret's line, Ctrl with them to the text.
            if (m_rules.multiline && !ctrl) {
                // Walks to the nearest line break and stops beside it. In "ab\ncd" with the caret
                // at 4, Home gives 3 and End gives 5. Wrapped rows do not count as lines here.
                to = c;
                if (end)
                    while (to < m_text.size() && m_text[to] != U'\n')
                        ++to;
                else
                    while (to > 0 && m_text[to - 1] != U'\n')
                        --to;
            }
            move(to, shift);
            break;
        }
        case Key::Backspace:
            // With no selection the anchor is moved over what is to go, and the selection is then
            // deleted, so both cases share one path. Delete does the same in the other direction.
            if (m_cursor.collapsed())
                m_cursor.anchor = word ? core::previous_word_start(m_text, c) : core::previous_caret_stop(m_text, c);
            replace_selection({});
            break;
        case Key::Delete:
            if (m_cursor.collapsed())
                m_cursor.anchor = word ? core::next_word_end(m_text, c) : core::next_caret_stop(m_text, c);
            replace_selection({});
            break;
        case Key::Enter:
            // The line break goes through insert, so the cap holds for it too. In a multi-line
            // field Ctrl+Enter is what reports Enter to the caller.
            if (m_rules.multiline && !ctrl)
                insert("\n");
            else
                out.enter = true;
            break;
        case Key::Escape:
            out.escape = true;
            break;
        case Key::A:
            // The caret goes to the end and the anchor to 0. This chord and the ones below refuse
            // Alt, because Ctrl+Alt can be AltGr, which types a character.
            if (ctrl && !shift && !k.modifiers.alt)
                m_cursor = { m_text.size(), 0 };
            break;
        case Key::C:
            if (ctrl && !shift && !k.modifiers.alt)
                copy(out);
            break;
        case Key::X:
            if (ctrl && !shift && !k.modifiers.alt)
                cut(out);
            break;
        case Key::V:
            if (ctrl && !shift && !k.modifiers.alt && clipboard)
                insert(clipboard());
            break;
        default:
            break;
        }
    }

    std::u32string m_text;
    FieldCursor m_cursor;
    // Held by reference, as is the callback below, so both must outlive the object;
    // edit_field_text creates and drops it within one call.
    const FieldRules& m_rules;
    const std::function<std::size_t(std::size_t, int)>& m_vertical;
};

// What the active field keeps between frames: one field edits at a time, as in the GUI library.
struct ActiveField {
    // Stays set after the editing ends, which is how last_keyboard_field still knows the field. It
    // is 0 before the first one.
    ImGuiID id = 0;
    FieldCursor cursor;
    float scroll_x = 0;
    float scroll_y = 0;
    // True while the button pressed in the field is held and moves the caret.
    bool dragging = false;
};
ActiveField g_active_field;

// The GUI library's input as field events, for a frame drawn without the window's own input.
std::vector<InputEvent> library_field_events()
{
    ImGuiIO& io = ImGui::GetIO();
    Modifiers m { io.KeyAlt, io.KeyCtrl, io.KeyShift, io.KeySuper, io.KeyCtrl };
    constexpr std::pair<ImGuiKey, Key> keys[] = { { ImGuiKey_LeftArrow, Key::ArrowLeft }, { ImGuiKey_RightArrow, Key::ArrowRight },
        { ImGuiKey_UpArrow, Key::ArrowUp }, { ImGuiKey_DownArrow, Key::ArrowDown }, { ImGuiKey_Home, Key::Home }, { ImGuiKey_End, Key::End },
        { ImGuiKey_Backspace, Key::Backspace }, { ImGuiKey_Delete, Key::Delete }, { ImGuiKey_Enter, Key::Enter },
        { ImGuiKey_KeyPadEnter, Key::Enter }, { ImGuiKey_Escape, Key::Escape }, { ImGuiKey_A, Key::A }, { ImGuiKey_C, Key::C },
        { ImGuiKey_V, Key::V }, { ImGuiKey_X, Key::X } };
    std::vector<InputEvent> out;
    for (auto [library_key, key] : keys) {
        int index = ImGui::GetKeyIndex(library_key);
        // A negative index means the library has no key mapped. The true lets a held key repeat,
        // so holding Backspace goes on deleting.
        if (index >= 0 && ImGui::IsKeyPressed(index, true))
            out.emplace_back(KeyEvent { key, true, false, m });
    }
    std::string typed;
    // The frame's characters are joined into one event placed after the keys, since the library's
    // queue does not tell how they were interleaved.
    for (ImWchar c : io.InputQueueCharacters)
        core::append_utf8(typed, c);
    if (!typed.empty())
        out.emplace_back(TextEvent { typed });
    return out;
}

std::vector<InputEvent> frame_field_events()
{
    if (!g_field_input)
        return library_field_events();
    std::vector<InputEvent> out;
    // The events are copied and stay in the frame's input for its other readers.
    for (auto const& e : g_field_input->events) {
        auto const* k = std::get_if<KeyEvent>(&e);
        if ((k && k->pressed) || std::holds_alternative<TextEvent>(e) || std::holds_alternative<PasteEvent>(e)
            || std::holds_alternative<CopyEvent>(e) || std::holds_alternative<CutEvent>(e))
            out.push_back(e);
    }
    return out;
}

TextFace current_field_face()
{
    ImFont* font = ImGui::GetFont();
    std::string_view family = font ? gui_font_family(*font) : std::string_view();
    return { family.empty() ? std::string_view(FAMILY_PROPORTIONAL) : family, ImGui::GetFontSize() };
}

Rect field_caret_box(const Galley& galley, std::size_t index, float line)
{
    // Empty text may have no rows to measure, so the caret gets a box one line high at the origin.
    if (galley.rows.empty())
        return { 0, 0, 0, line };
    return caret_rect(galley, caret_for_index(galley, index));
}

}

FieldEditOutcome edit_field_text(std::string& text, FieldCursor& cursor, const std::vector<InputEvent>& events, const FieldRules& rules,
    const std::function<std::string()>& clipboard, const std::function<std::size_t(std::size_t, int)>& vertical)
{
    FieldEditOutcome out;
    FieldEdit edit(text, cursor, rules, vertical);
    for (auto const& event : events) {
        edit.take(event, clipboard, out);
        // Enter and Escape end the editing, so later events of the same frame are not applied to
        // the text.
        if (out.enter || out.escape)
            break;
    }
    cursor = edit.cursor();
    std::string edited = core::to_utf8(edit.text());
    // Compares the end result, so characters typed and deleted again within one frame do not count
    // as a change.
    if (edited != text) {
        text = std::move(edited);
        out.changed = true;
    }
    return out;
}

FieldCursor field_word_at(std::u32string_view chars, std::size_t char_offset)
{
    core::CharSpan word = core::word_span_at(chars, char_offset);
    // The caret stands at the word's end with the anchor at its start, so a later Shift click or
    // Shift arrow extends from the start.
    return { word.end, word.start };
}

bool text_field_has_keyboard()
{
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    // The test for 0 is needed because both ids on the right are 0 until a field has been used,
    // and they would match the library's "nothing active".
    return g.ActiveId != 0 && (g.ActiveId == g.InputTextState.ID || g.ActiveId == g_active_field.id);
}

std::uint32_t last_keyboard_field() { return g_active_field.id; }

// Remembers the input set before and restores it in the destructor, so scopes can nest. The input
// must outlive the scope.
FieldInputScope::FieldInputScope(FrameInput& input) : m_previous(g_field_input) { g_field_input = &input; }

FieldInputScope::~FieldInputScope() { g_field_input = m_previous; }

// Handles one field for one frame in a fixed order: place the item, lay out the text, take the
// mouse, apply the events, then scroll and paint. Painting comes last so that an edit shows in the
// frame it was made.
TextFieldResult text_field(Shell& shell, const char* label, std::string& text, const TextFieldOptions& options)
{
    TextFieldResult result;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems)
        return result;
    ImGuiContext& g = *ImGui::GetCurrentContext();
    ImGuiIO& io = g.IO;
    const ImGuiStyle& style = g.Style;
    const bool multiline = options.rules.multiline;
    const ImGuiID id = window->GetID(label);
    const TextFace face = current_field_face();
    const float line = options.line_height.value_or(ImGui::GetTextLineHeight());

    float width = multiline && options.width > 0 ? options.width : ImGui::CalcItemWidth();
    float height = multiline && options.height > 0 ? options.height : line + style.FramePadding.y * 2;
    ImVec2 pos = window->DC.CursorPos;
    ImRect frame(pos, ImVec2(pos.x + width, pos.y + height));
    ImGui::ItemSize(frame, style.FramePadding.y);
    // False when the library clips the item as out of view; its space has been taken by then, so
    // the layout around it does not move.
    if (!ImGui::ItemAdd(frame, id, &frame, ImGuiItemFlags_Inputable))
        return result;
    const bool hovered = ImGui::ItemHoverable(frame, id);
    if (hovered)
        g.MouseCursor = ImGuiMouseCursor_TextInput;

    const float inner_w = std::max(width - style.FramePadding.x * 2, 1.0f);
    const float inner_h = std::max(height - style.FramePadding.y * 2, 1.0f);
    const ImVec2 text_origin(frame.Min.x + style.FramePadding.x, frame.Min.y + style.FramePadding.y);
    // A width this large keeps single-line text from wrapping; such a field scrolls sideways
    // instead.
    const float wrap = multiline ? inner_w : 1e9f;
    const Color32 text_color = ImGui::GetColorU32(ImGuiCol_Text);
    auto lay_out = [&](const std::string& s) { return edited_text_galley(shell, s, face, text_color, wrap, options.line_height); };

    Galley galley = lay_out(text);
    // Single-line text stands in the middle of the frame, as the library's own fields put it.
    const float top = multiline ? text_origin.y : frame.Min.y + (height - (galley.rows.empty() ? line : galley.height)) / 2;
    const bool was_active = g.ActiveId == id;
    // Turns the pointer into a character index. The stored scroll counts only if this field was
    // active already, since otherwise it belongs to another field.
    auto hit = [&](const Galley& gal) {
        float x = io.MousePos.x - text_origin.x + (was_active ? g_active_field.scroll_x : 0);
        float y = io.MousePos.y - top + (was_active ? g_active_field.scroll_y : 0);
        return gal.rows.empty() ? std::size_t(0) : caret_at(gal, x, y).index;
    };

    // The field was reached by Tab or by keyboard navigation and not by the mouse.
    const bool by_code = (g.LastItemData.StatusFlags & ImGuiItemStatusFlags_FocusedByTabbing) != 0 || g.NavActivateInputId == id
        || (g.NavActivateId == id && g.NavInputSource == ImGuiInputSource_Keyboard);
    const bool clicked = hovered && io.MouseClicked[0];
    std::size_t n = galley.char_count;
    if ((by_code || clicked) && !was_active) {
        ImGui::SetActiveID(id, window);
        ImGui::SetFocusID(id, window);
        ImGui::FocusWindow(window);
        g_active_field = { id, {}, 0, 0, false };
        // Dragging stays off when everything is selected, so holding the button a little longer
        // does not shrink the selection. A multi-line field is not selected whole; reached by
        // keyboard it gets its caret at the end.
        bool select_all = !multiline && (options.auto_select_all || by_code);
        if (select_all)
            g_active_field.cursor = { n, 0 };
        else if (clicked) {
            std::size_t at = hit(galley);
            g_active_field.cursor = { at, at };
            g_active_field.dragging = true;
        } else
            g_active_field.cursor = { n, n };
    } else if (was_active && clicked) {
        std::size_t at = hit(galley);
        // The first click of a pair has activated the field or set the caret; the second selects
        // the word. Dragging is off so that the held button does not move the caret out of it.
        if (io.MouseDoubleClicked[0]) {
            g_active_field.cursor = field_word_at(core::to_utf32(text), at);
            g_active_field.dragging = false;
        } else {
            // With Shift the old anchor stays and the selection reaches to the click: anchor 2 and
            // a click at 7 select 2 to 7.
            g_active_field.cursor = { at, io.KeyShift ? g_active_field.cursor.anchor : at };
            g_active_field.dragging = true;
        }
    } else if (was_active && io.MouseClicked[0] && !hovered) {
        // A click elsewhere ends the editing, as in the library's own fields.
        ImGui::ClearActiveID();
    }

    const bool active = g.ActiveId == id;
    if (active) {
        // The library can have this field active while the stored state is another's, for instance
        // after code activated it directly. It then starts with the caret at the end.
        if (g_active_field.id != id)
            g_active_field = { id, { n, n }, 0, 0, false };
        // Claims these keys for the field; otherwise the library's navigation would also take them
        // and move the focus or scroll while the caret moves.
        g.ActiveIdUsingNavDirMask |= (1 << ImGuiDir_Left) | (1 << ImGuiDir_Right);
        g.ActiveIdUsingNavInputMask |= (1 << ImGuiNavInput_Cancel);
        g.ActiveIdUsingKeyInputMask |= (ImU64(1) << ImGuiKey_Home) | (ImU64(1) << ImGuiKey_End);
        if (multiline) {
            g.ActiveIdUsingNavDirMask |= (1 << ImGuiDir_Up) | (1 << ImGuiDir_Down);
            g.ActiveIdUsingKeyInputMask |= (ImU64(1) << ImGuiKey_PageUp) | (ImU64(1) << ImGuiKey_PageDown);
        }
        // Other items may react to the pointer while the field is active, except while the button
        // is down.
        g.ActiveIdAllowOverlap = !io.MouseDown[0];
        g.WantTextInputNextFrame = 1;
        // The frame of the click is left out because the cursor was just set there. Afterwards the
        // caret follows the pointer and the anchor stays.
        if (!io.MouseDown[0])
            g_active_field.dragging = false;
        else if (g_active_field.dragging && !clicked)
            g_active_field.cursor.caret = hit(galley);

        // Looks one pixel above or below the caret's box at the same x. With rows 16 high, a caret
        // in the second row has the box 16 to 32, so Down looks at 33 and Up at 15. Above the
        // first row it gives the start of the text, below the last its end.
        auto vertical = [&](std::size_t caret, int rows) {
            if (galley.rows.empty())
                return caret;
            Rect r = field_caret_box(galley, caret, line);
            float y = rows > 0 ? r.max_y + 1 : r.min_y - 1;
            if (y < 0)
                return std::size_t(0);
            if (y > galley.height)
                return galley.char_count;
            return caret_at(galley, r.min_x, y).index;
        };
        std::string before = options.refit ? text : std::string();
        FieldEditOutcome edit = edit_field_text(text, g_active_field.cursor, frame_field_events(), options.rules,
            [] {
                const char* clip = ImGui::GetClipboardText();
                return std::string(clip ? clip : "");
            },
            vertical);
        // The characters are used up here, so nothing drawn later in the frame reads them again.
        io.InputQueueCharacters.resize(0);
        if (edit.copied)
            ImGui::SetClipboardText(edit.copied->c_str());
        if (edit.changed && options.refit) {
            // The callback counts in bytes and the cursor in characters, so the caret is converted
            // both ways. The answer is held inside the text and moved back to a character boundary
            // first: in "éa" byte 2 gives character 1, and byte 1, inside the é, gives 0. The
            // selection is dropped.
            std::size_t caret = options.refit(before, text, document::char_to_byte_offset(text, g_active_field.cursor.caret));
            std::size_t at = document::char_count(std::string_view(text).substr(0, core::floor_char_boundary(text, std::min(caret, text.size()))));
            g_active_field.cursor = { at, at };
            // An edit the bound takes back whole leaves the text as it was: nothing changed.
            edit.changed = text != before;
        }
        if (edit.changed) {
            ImGui::MarkItemEdited(id);
            // The old layout no longer fits the text, and the scrolling and painting below measure
            // by this one.
            galley = lay_out(text);
            result.changed = true;
        }
        result.enter = edit.enter;
        result.escape = edit.escape;
        // The text stays as edited after Escape too; taking it back is up to the caller, who sees
        // the flag in the result.
        if (edit.enter || edit.escape)
            ImGui::ClearActiveID();
    }

    ImGui::RenderNavHighlight(frame, id);
    ImGui::RenderFrame(frame.Min, frame.Max, ImGui::GetColorU32(ImGuiCol_FrameBg), true, style.FrameRounding);

    // Asked again because Enter or Escape may just have ended the editing. A field not being
    // edited is painted from its start, without scroll, caret or selection.
    const bool editing = g.ActiveId == id;
    float scroll_x = 0, scroll_y = 0;
    if (editing) {
        // The caret stays in view: the text scrolls sideways in a single-line field and down in a
        // multi-line one.
        Rect caret = field_caret_box(galley, g_active_field.cursor.caret, line);
        float& sx = g_active_field.scroll_x;
        float& sy = g_active_field.scroll_y;
        if (!multiline) {
            // With 100 inside and the caret at 130, the scroll becomes 31, which puts the caret at
            // 99, the last visible pixel. Going back to 30 with a scroll of 60 gives 5, so a
            // quarter of the width stays visible before the caret.
            if (caret.min_x - sx > inner_w - 1)
                sx = caret.min_x - inner_w + 1;
            if (caret.min_x < sx)
                sx = std::max(0.0f, caret.min_x - inner_w / 4);
            // Brings the scroll back when text was deleted, so the field shows no needless gap;
            // the extra 1 is room for the caret behind the last character.
            sx = std::clamp(sx, 0.0f, std::max(0.0f, galley.width - inner_w + 1));
        } else {
            if (caret.max_y - sy > inner_h)
                sy = caret.max_y - inner_h;
            if (caret.min_y < sy)
                sy = caret.min_y;
            sy = std::clamp(sy, 0.0f, std::max(0.0f, galley.height - inner_h));
        }
        scroll_x = sx;
        scroll_y = sy;
        if (!g_active_field.cursor.collapsed())
            paint_selection(galley, g_active_field.cursor.start(), g_active_field.cursor.end(), ImGui::GetColorU32(ImGuiCol_TextSelectedBg));
    }

    ImVec2 clip_min(frame.Min.x + style.FramePadding.x, frame.Min.y);
    ImVec2 clip_max(frame.Max.x - style.FramePadding.x, frame.Max.y);
    ImGui::PushClipRect(clip_min, clip_max, true);
    // The hint stays while an empty field is being edited and goes with the first character.
    if (text.empty() && !options.hint.empty()) {
        Galley hint = label_galley(shell, options.hint, face, ImGui::GetColorU32(ImGuiCol_TextDisabled), wrap, options.line_height);
        paint_galley(shell, hint, text_origin.x, top);
    } else if (!text.empty()) {
        paint_galley(shell, galley, text_origin.x - scroll_x, top - scroll_y);
    }
    if (editing) {
        Rect caret = field_caret_box(galley, g_active_field.cursor.caret, line);
        // Half a pixel past a whole one is a pixel's centre, so the thin line stays sharp instead
        // of spreading over two columns.
        float x = std::floor(text_origin.x - scroll_x + caret.min_x) + 0.5f;
        window->DrawList->AddLine(ImVec2(x, top - scroll_y + caret.min_y), ImVec2(x, top - scroll_y + caret.max_y - 1), text_color);
    }
    ImGui::PopClipRect();
    return result;
}

}
