/*
 * Paints a dragged item's title in a framed box beside the pointer, sized from the laid-out text.
 */
#include "workspace/drag_label.hpp"

#include "ui/font_families.hpp"
#include "ui/glyph_atlas.hpp"
#include "ui/label.hpp"
#include "ui/widgets.hpp"
#include "ui/window_shell.hpp"
#include "workspace/display.hpp"

#include <imgui.h>

namespace mirefold::workspace {

void paint_drag_label(ui::Shell& shell, const ui::Palette& p, ui::Point pointer, std::string_view title)
{
    using Role = ui::PaletteRole;
    // Cutting the title to 32 code points first keeps a long one from stretching the box.
    auto text = ui::label_galley(shell, truncate_with_ellipsis(title, 32), ui::FACE_LABEL, p[Role::Text]);
    ImVec2 min(pointer.x + 12, pointer.y + 10);
    // Twice the text's inset of 10 and 6: text 100 wide gets a box 120 wide.
    ImVec2 max(min.x + text.width + 20, min.y + text.height + 12);
    ImDrawList& draw = *ImGui::GetForegroundDrawList();
    // It floats over what it is dragged across, with the shadow of the other floating surfaces.
    ui::shadowed_fill(draw, { min.x, min.y, max.x, max.y }, 6, p.dark, p[Role::Surface]);
    draw.AddRect(min, max, p[Role::Accent], 6, 0, 1);
    ui::draw_galley(draw, min.x + 10, min.y + 6, text, shell.fonts(), shell.atlas(), shell.glyph_texture());
}

}
