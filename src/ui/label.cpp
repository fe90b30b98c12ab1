#include "ui/label.hpp"

#include "ui/glyph_atlas.hpp"
#include "ui/window_shell.hpp"

#include <imgui.h>

namespace mirefold::ui {

Galley label_galley(Shell& shell, std::string_view text, TextFace face, Color32 color, float wrap_width,
    std::optional<float> line_height)
{
    LayoutJob job;
    job.text = std::string(text);
    job.wrap_width = wrap_width;
    LayoutSection section;
    section.byte_end = job.text.size();
    section.format.family = std::string(face.family);
    section.format.size = face.size;
    section.format.color = color;
    section.format.line_height = line_height;
    job.sections.push_back(section);
    return layout_text(shell.fonts(), std::move(job));
}

Galley spaced_label_galley(Shell& shell, std::string_view text, TextFace face, Color32 color, float letter_spacing)
{
    LayoutJob job;
    job.text = std::string(text);
    LayoutSection section;
    section.byte_end = job.text.size();
    section.format.family = std::string(face.family);
    section.format.size = face.size;
    section.format.color = color;
    section.format.letter_spacing = letter_spacing;
    job.sections.push_back(std::move(section));
    return layout_text(shell.fonts(), std::move(job));
}

void paint_galley(Shell& shell, const Galley& galley, float x, float y)
{
    draw_galley(*ImGui::GetWindowDrawList(), x, y, galley, shell.fonts(), shell.atlas(), shell.glyph_texture());
}

Rect text_label(Shell& shell, std::string_view text, TextFace face, Color32 color, float wrap_width)
{
    Galley galley = label_galley(shell, text, face, color, wrap_width);
    ImVec2 pos = ImGui::GetCursorScreenPos();
    paint_galley(shell, galley, pos.x, pos.y);
    ImGui::Dummy(ImVec2(galley.width, galley.height));
    return { pos.x, pos.y, pos.x + galley.width, pos.y + galley.height };
}

}
