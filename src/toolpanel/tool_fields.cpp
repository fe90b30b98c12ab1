/*
 * Gives the panel's text fields one look: each field function pushes the shared padding, draws the
 * field through ui::text_field, pops the padding and leaves a gap of 4 below.
 */
#include "toolpanel/tool_fields.hpp"

#include "ui/label.hpp"
#include "ui/text_field.hpp"

#include <imgui.h>

namespace mirefold::toolpanel {

namespace {

constexpr float PADDING_X = 8;
constexpr float PADDING_Y = 9;

}

void gap(float height) { ImGui::Dummy(ImVec2(0, height)); }

bool text_field(ui::Shell& shell, const char* id, std::string& text, float width, bool take_focus)
{
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(PADDING_X, PADDING_Y));
    // The width applies to the next item only, so nothing may be drawn between this and the field.
    ImGui::SetNextItemWidth(width);
    // Focus goes to the widget submitted next, which must be this field.
    if (take_focus)
        ImGui::SetKeyboardFocusHere();
    bool changed = ui::text_field(shell, id, text).changed;
    ImGui::PopStyleVar();
    gap(4);
    return changed;
}

bool multiline_field(ui::Shell& shell, const char* id, std::string& text, float width, int rows)
{
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(PADDING_X, PADDING_Y));
    // Padding counts above and below the text: 4 rows at a line height of 16 give 64 + 18 = 82.
    float height = static_cast<float>(rows) * ImGui::GetTextLineHeight() + 2 * PADDING_Y;
    ui::TextFieldOptions options;
    options.rules.multiline = true;
    options.width = width;
    options.height = height;
    bool changed = ui::text_field(shell, id, text, options).changed;
    ImGui::PopStyleVar();
    gap(4);
    return changed;
}

void wrapped(ui::Shell& shell, std::string_view text, ui::TextFace face, ui::Color32 color, float width)
{
    ui::text_label(shell, text, face, color, width);
}

}
