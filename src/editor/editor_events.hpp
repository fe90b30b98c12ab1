#pragma once

// The editor's keys, presses and pastes in a frame, turned into edits of the document.

#include "document/document.hpp"
#include "editor/session.hpp"
#include "ui/input.hpp"

#include <optional>
#include <string>
#include <vector>

#include "ui/text_layout.hpp"

namespace mirefold::editor {

// Whether pasting `text` over the range from `start` to `end` (in document order) leaves every
// paragraph it makes short enough for the project to store: what stays before the range in its
// start unit and after it in its end unit joins the paste's first and last lines.
bool paste_fits_store(const document::EditorDocument& document, const UnitPoint& start, const UnitPoint& end,
    std::string_view text, bool plain_paste);

// Drops a cross selection whose points or owner name no unit, or whose offsets lie past their
// unit's text.
void validate_cross_selection(document::EditorDocument& document, Session& session);

// The frame's presses in the editor's area, but for the strip of its scroll bar along the right
// edge.
std::vector<ui::Point> presses_in_area(const ui::FrameInput& input, const ui::Rect& area);

// A press anywhere in the editor's area, but for the strip of its scroll bar along the right edge,
// ends a cross selection: the next key then acts at the caret, not on the whole selection.
void drop_cross_selection_on_press(Session& session, const ui::FrameInput& input, const ui::Rect& area);

// Whether one of the presses lands on none of the units' rectangles: in a margin, between
// paragraphs, below the last one.
bool pressed_outside_text(const std::vector<ui::Point>& presses, const std::vector<ui::Rect>& text);

// Ctrl+A in a document of more than one unit: a cross selection from the first unit's start to the
// last unit's end, owned by the focused unit, whose own widget then selects its whole text. False
// (and the shortcut left to the unit) in a one-unit document.
bool select_all_across_units(document::EditorDocument& document, Session& session, ui::FrameInput& input);

// While a cross selection exists, the frame's editing events act on it instead of on the focused
// unit: typing and pasting replace it, Backspace, Delete and Cut remove it, Enter splits at its
// start, Tab indents its paragraphs, arrows and Escape collapse it. The events taken are removed
// from the input. A paste the project could not store is refused with a sentence.
struct SelectionOutcome {
    // The text a copy or cut puts on the clipboard.
    std::optional<std::string> copied;
    std::optional<std::string> refused;
};
SelectionOutcome take_editor_events(document::EditorDocument& document, Session& session, ui::FrameInput& input, bool plain_paste);

// The rectangle nearest to the point: the vertical distance first (zero inside the rectangle's
// height), the horizontal one breaking ties, the earlier rectangle winning a full tie.
std::optional<std::size_t> nearest_rect(const std::vector<ui::Rect>& rects, float x, float y);

// A drag that began at `anchor` and is over `pointer` in another unit: the selection between them in
// document order, owned by the anchor's unit.
CrossSelection drag_selection(const UnitPoint& anchor, const UnitPoint& pointer);

// How far a drag held outside the visible area scrolls in one frame: up to 40 points towards the
// pointer, nothing inside.
float drag_scroll_step(float pointer_y, float visible_top, float visible_bottom);

}
