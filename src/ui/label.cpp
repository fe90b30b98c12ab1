#include "ui/label.hpp"

#include "ui/glyph_atlas.hpp"
#include "ui/window_shell.hpp"

#include <imgui.h>

namespace mirefold::ui {

Rect text_label(Shell& shell, std::string_view text, std::string_view family, float size, Color32 color, float wrap_width)
{
    LayoutJob job;
    job.text = std::string(text);
    job.wrap_width = wrap_width;
    LayoutSection section;
    section.byte_end = job.text.size();
    section.format.family = std::string(family);
    section.format.size = size;
    section.format.color = color;
    job.sections.push_back(section);
    Galley galley = layout_text(shell.fonts(), std::move(job));
    ImVec2 pos = ImGui::GetCursorScreenPos();
    draw_galley(*ImGui::GetWindowDrawList(), pos.x, pos.y, galley, shell.fonts(), shell.atlas(), shell.glyph_texture());
    ImGui::Dummy(ImVec2(galley.width, galley.height));
    return { pos.x, pos.y, pos.x + galley.width, pos.y + galley.height };
}

}
