#pragma once

// Single texts laid out in one face and colour, and painting them.

#include "ui/text_face.hpp"
#include "ui/text_layout.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace mirefold::ui {

class Shell;

// One text in one face and colour, laid out for drawing.
Galley label_galley(Shell& shell, std::string_view text, TextFace face, Color32 color, float wrap_width = 1e9f,
    std::optional<float> line_height = std::nullopt);
// The same for a text being edited: laid out in text order, left to right, so that carets and
// selections follow its characters.
Galley edited_text_galley(Shell& shell, std::string_view text, TextFace face, Color32 color, float wrap_width = 1e9f,
    std::optional<float> line_height = std::nullopt);
// One text in one face and colour with `letter_spacing` points of extra advance after every
// character, as spaced-out capitals have.
Galley spaced_label_galley(Shell& shell, std::string_view text, TextFace face, Color32 color, float letter_spacing);
// Paints a laid-out text with its top-left corner at (x, y), without taking a layout item.
void paint_galley(Shell& shell, const Galley& galley, float x, float y);

// The text as one line in the face given, no wider than `width`: the text itself when it fits, else
// the most of its start that fits together with a closing "…" (only "…" when nothing more does).
// Spaces before the "…" are dropped.
std::string fit_with_ellipsis(Shell& shell, std::string_view text, TextFace face, float width);
// The text as one line no wider than `width`, cut in its middle: its start, a "…" and as much of its
// end as `tail_share` of the room allows, so that texts that differ only at the end (a " (copy 2)"
// after a long name) still read apart. The text itself when it fits; spaces beside the "…" are
// dropped.
std::string fit_with_middle_ellipsis(Shell& shell, std::string_view text, TextFace face, float width, float tail_share = 0.4f);
// The same, laid out for drawing.
Galley fitted_label_galley(Shell& shell, std::string_view text, TextFace face, Color32 color, float width);

// Lays the text out in the face given and draws it at the GUI cursor as one item.
// Returns the item's rectangle.
Rect text_label(Shell& shell, std::string_view text, TextFace face, Color32 color, float wrap_width = 1e9f);

// The face the GUI library draws its own text in at this point: its current font's family at its
// current size, so a galley laid out in it takes the room the library's text would.
TextFace current_gui_face();
// A text in the current GUI face and the GUI library's current text colour, on one line.
Galley gui_text_galley(Shell& shell, std::string_view text);

// Rows, menu entries and buttons whose text is a galley of the text engine, so a writer's title in
// any script draws with the fallbacks fields draw with. The GUI library's own item, under the id
// given with its label hidden, takes the click, hover, keyboard and selected looks and the room
// its label would take; the galley is painted where the library would put that label.
// A row of a list or popup, as wide as the space it has; true when clicked.
bool galley_selectable(Shell& shell, std::string_view id, const Galley& galley, bool selected = false);
// An entry of a menu; true when chosen.
bool galley_menu_item(Shell& shell, std::string_view id, const Galley& galley);
// A button of the GUI library's look around the galley; true when clicked.
bool galley_button(Shell& shell, std::string_view id, const Galley& galley);

}
