#pragma once

// The GUI library's own widgets dressed in the colours of the current palette.

#include "app/settings.hpp"

namespace mirefold::app {

// Builds the GUI library's style from the palette and installs it.
void apply_palette_style(const Palette& palette);

}
