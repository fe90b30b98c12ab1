#pragma once

// The fields, drop-downs and buttons the Tools panel is built from.

#include "ui/palette.hpp"
#include "ui/text_face.hpp"

#include <string>
#include <string_view>

namespace mirefold::ui {
class Shell;
}

namespace mirefold::toolpanel {

// The heights of the Tools panel's drop-down lists and buttons.
inline constexpr float DROPDOWN_HEIGHT = 35;
inline constexpr float BUTTON_HEIGHT = 40;
inline constexpr float ATTACH_NOTE_HEIGHT = 34;

// Empty space of that height.
void gap(float height);

// A single-line field of the Tools panel: the given width, roomy padding. True when the text changed.
bool text_field(ui::Shell& shell, const char* id, std::string& text, float width, bool take_focus = false);

// A multi-line field `rows` lines high. True when the text changed.
bool multiline_field(ui::Shell& shell, const char* id, std::string& text, float width, int rows);

// A text wrapped at the width.
void wrapped(ui::Shell& shell, std::string_view text, ui::TextFace face, ui::Color32 color, float width);

}
