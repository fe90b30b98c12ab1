#pragma once

#include "ui/input.hpp"
#include "ui/palette.hpp"
#include "ui/text_layout.hpp"

#include <imgui.h>

namespace mirefold::boards {

using Role = ui::PaletteRole;

inline ImVec2 vec(float x, float y)
{
    return ImVec2(x, y);
}

inline ImVec2 vec(ui::Point p)
{
    return ImVec2(p.x, p.y);
}

// All four channels of a premultiplied colour at the opacity.
ui::Color32 faded(ui::Color32 color, float opacity);

// A floating surface's one shadow: 16 down, blurred, in the theme's shadow colour.
void floating_shadow(ImDrawList& list, ui::Rect rect, float rounding, bool dark);

}
