#pragma once

// Editing the focused text unit: the caret, smart typography and moving to the neighbouring unit.

#include "document/document.hpp"
#include "editor/session.hpp"
#include "editor/structure.hpp"
#include "ui/input.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::editor {

// A unit widget's caret (the end that moves) and anchor, in characters; equal when nothing is
// selected. The window keeps one per widget between frames.
struct UnitCursor {
    std::size_t caret = 0;
    std::size_t anchor = 0;

    std::size_t start() const { return caret < anchor ? caret : anchor; }
    std::size_t end() const { return caret < anchor ? anchor : caret; }
    bool collapsed() const { return caret == anchor; }
    bool operator==(const UnitCursor&) const = default;
};

struct UnitEditOptions {
    bool smart_typography = true;
    bool plain_paste = false;
};

// Caret moves that need the laid-out rows. Without them the unit counts as one row: Up and Down
// go to its start and end, and so do Home and End.
struct RowMoves {
    // The caret `rows` rows above (negative) or below, at the same x as far as the row allows.
    std::function<std::size_t(std::size_t caret, int rows)> vertical;
    // The start or end of the caret's row.
    std::function<std::size_t(std::size_t caret, bool to_end)> row_edge;
};

struct UnitEditOutcome {
    // A change that crosses the unit's edge, applied after the document is drawn.
    std::optional<StructureEdit> request;
    // Plain text for the system clipboard (copy or cut).
    std::optional<std::string> copied;
    // The sentence of an edit that was not made.
    std::optional<std::string> refused;
    bool text_changed = false;
};

// Which neighbour of a unit is asked for, in reading order.
enum class Toward : bool { Previous, Next };

// The neighbouring unit, passing over blocks without units.
std::optional<document::UnitRef> adjacent_unit(const std::vector<document::EditorBlock>& blocks, std::size_t block, std::size_t unit, Toward toward);

// Curly quotes, em dash and ellipsis for the character just typed before `caret`; the text and
// caret are changed in place, true when a conversion happened.
bool apply_smart_typography(std::u32string& text, std::size_t& caret);

// The word (letters, marks, digits, underscore) or the run of other characters at the offset, as
// a double click selects it: the anchor at its start and the caret at its end.
UnitCursor word_at(std::string_view text, std::size_t char_offset);

// Ctrl+C, Ctrl+X and Ctrl+V presses as copy, cut and paste events (the paste carrying the
// clipboard's text), in place, so the editor reads one kind of clipboard event.
void clipboard_keys_to_events(ui::FrameInput& input, const std::function<std::string()>& clipboard_text);

struct FocusStep {
    // The widget takes the keyboard focus with `cursor` as set here.
    bool take_focus = false;
    // Another frame is wanted at once.
    bool repaint = false;
};

// Runs a pending focus request that names `unit`: it sets the cursor and asks for the focus until
// the widget holds it at the start of a frame, and gives up after 21 frames.
FocusStep run_focus_request(document::EditorDocument& document, Session& session, document::UnitRef unit, UnitCursor& cursor, bool focused_at_entry);

// One frame of keyboard, text and clipboard input for the focused unit: the keys that cross the
// unit's edge become a request, the rest edit a copy of the text, which then replaces the unit's
// text with smart typography applied. The events acted on are removed from the input.
UnitEditOutcome edit_focused_unit(document::EditorDocument& document, Session& session, document::UnitRef unit, UnitCursor& cursor, ui::FrameInput& input,
    const UnitEditOptions& options, const RowMoves& rows = {});

}
