#pragma once

#include "ui/input.hpp"
#include "ui/palette.hpp"
#include "ui/text_layout.hpp"

#include <imgui.h>

namespace mirefold::ui {
class Shell;
}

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

// Menus and popovers open when the secondary button is released, often in a frame without input
// of its own, and the GUI library shows a new popup only from its second frame: one more frame is
// asked for in both cases.
void repaint_for_popups(ui::Shell& shell);

}
