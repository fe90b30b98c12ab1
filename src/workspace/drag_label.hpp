#pragma once

// The label that follows the pointer while a binder row or a tab is dragged.

#include "ui/palette.hpp"
#include "ui/input.hpp"

#include <string_view>

namespace mirefold::ui {
class Shell;
}

namespace mirefold::workspace {

// The floating label beside the pointer while a binder row or a tab is dragged, on the layer
// above every panel.
void paint_drag_label(ui::Shell& shell, const ui::Palette& palette, ui::Point pointer, std::string_view title);

}
