#pragma once

// Small drawing helpers the board canvas and its toolbar share.

#include "ui/gui_scope.hpp"
#include "ui/input.hpp"
#include "ui/palette.hpp"
#include "ui/text_layout.hpp"
#include "ui/widgets.hpp"

#include <imgui.h>

namespace mirefold::ui {
class Shell;
}

namespace mirefold::boards {

using Role = ui::PaletteRole;

using ui::vec;

inline ImVec2 vec(ui::Point p)
{
    return ImVec2(p.x, p.y);
}

// A text field of one line, or one that wraps and takes new lines.
enum class TextLines : bool { One, Many };

// The board toolbar's icon button: the tint it hands on, and the button (true when clicked).
ui::Color32 board_tool_tint(const ui::Palette& palette, bool active, bool enabled);
bool board_tool_button(ui::Shell& shell, const ui::Palette& palette, std::string_view icon, std::string_view hover_text, ui::Selected active,
    bool enabled);

// Menus and popovers open when the secondary button is released, often in a frame without input
// of its own, and the GUI library shows a new popup only from its second frame: one more frame is
// asked for in both cases.
void repaint_for_popups(ui::Shell& shell);

}
