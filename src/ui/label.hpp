#pragma once

#include "ui/text_layout.hpp"

#include <string>
#include <string_view>

namespace mirefold::ui {

class Shell;

// Lays the text out in the family and size given and draws it at the GUI cursor as one item.
// Returns the item's rectangle.
Rect text_label(Shell& shell, std::string_view text, std::string_view family, float size, Color32 color, float wrap_width = 1e9f);

}
