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

}
