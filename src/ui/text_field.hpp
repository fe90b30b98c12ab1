#pragma once

// The interface's text fields, on the program's own text engine: they hold UTF-8 as given (every
// plane of Unicode, unlike the GUI library's fields, whose characters are 16 bits) and draw it in
// the installed faces with their fallbacks, as the editor draws its paragraphs.
#include "ui/input.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::ui {

class Shell;

// A field's caret (the end that moves) and anchor, in characters; equal when nothing is selected.
struct FieldCursor {
    std::size_t caret = 0;
    std::size_t anchor = 0;

    std::size_t start() const { return caret < anchor ? caret : anchor; }
    std::size_t end() const { return caret < anchor ? anchor : caret; }
    bool collapsed() const { return caret == anchor; }
    bool operator==(const FieldCursor&) const = default;
};

struct FieldRules {
    bool multiline = false;
    // The most characters (code points) the field holds; what would pass it is not taken.
    std::size_t max_chars = std::numeric_limits<std::size_t>::max();
    bool digits_only = false;
};

struct FieldEditOutcome {
    bool changed = false;
    // Enter in a single-line field, Escape in any: the field is done.
    bool enter = false;
    bool escape = false;
    // Plain text for the clipboard (copy or cut).
    std::optional<std::string> copied;
};

// One frame of keyboard, text and clipboard events applied to a field's text: typed text, pastes
// (as given, byte for byte), Backspace and Delete (a word with Ctrl), arrows, Home and End, Ctrl+A,
// Ctrl+C, Ctrl+X and Ctrl+V (reading `clipboard`), Enter and Escape. The caret steps over a whole
// character with the marks drawn on it. `vertical` moves the caret by rows in a multi-line field.
FieldEditOutcome edit_field_text(std::string& text, FieldCursor& cursor, const std::vector<InputEvent>& events, const FieldRules& rules,
    const std::function<std::string()>& clipboard, const std::function<std::size_t(std::size_t caret, int rows)>& vertical = {});

// The word (letters, marks, digits, underscore) or run of other characters at a character offset,
// as a double click selects it.
FieldCursor field_word_at(std::u32string_view text, std::size_t at);

// Whether a text field, this program's or the GUI library's own, has the keyboard: it is the
// library's active item.
bool text_field_has_keyboard();

// The GUI library's id of the field that had the keyboard last, whether or not it still has it (a
// click on a button takes the keys, not this); 0 while none has had it.
std::uint32_t last_keyboard_field();

// Makes the window's input of this frame the one the fields read while the scope lives; without
// one they read the GUI library's own input queue (which holds only 16-bit characters).
class [[nodiscard]] FieldInputScope {
public:
    explicit FieldInputScope(FrameInput& input);
    ~FieldInputScope();
    FieldInputScope(const FieldInputScope&) = delete;
    FieldInputScope& operator=(const FieldInputScope&) = delete;

private:
    FrameInput* m_previous;
};

struct TextFieldOptions {
    std::string_view hint;
    FieldRules rules;
    // Taking the focus selects the whole text, so the old text is typed over.
    bool auto_select_all = false;
    // Multi-line fields: the size (a width of zero or less takes the item width); single-line
    // fields are as wide as the item width and one line of the font high, with the frame padding.
    float width = 0;
    float height = 0;
    // Called when an edit changed the text, before the field draws it, with the text as the frame
    // found it: it may rewrite the text to keep a bound the rules do not count (UTF-16 units, say)
    // and returns where the caret then stands, as a byte offset into the text it leaves.
    std::function<std::size_t(std::string_view before, std::string& text, std::size_t caret)> refit = {};
    // The height of a row of text; the font's own when absent.
    std::optional<float> line_height {};
};

struct TextFieldResult {
    bool changed = false;
    bool enter = false;
    bool escape = false;
};

// A text field in the GUI library's current font, size, frame padding, rounding, border and colours
// (frame, text, hint, selection), registered as an interactive item under the id of `label`: the
// library's active-id rules hold (a click elsewhere, Enter in a single-line field or Escape ends
// the editing), and so do its item queries (IsItemActive, IsItemDeactivated, IsItemEdited).
TextFieldResult text_field(Shell& shell, const char* label, std::string& text, const TextFieldOptions& options = {});

}
