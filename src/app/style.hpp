#pragma once

#include "app/settings.hpp"

namespace mirefold::app {

// Builds the GUI library's style from the palette and installs it.
void apply_palette_style(const Palette& palette);

}
