/*
 * Turns the palette into a complete Dear ImGui style, built in a local value and copied over the
 * live one at the end. Every call starts from the library's defaults, so switching themes back and
 * forth leaves nothing behind.
 */
#include "app/style.hpp"

#include <imgui.h>

namespace mirefold::app {

namespace {

using Role = ui::PaletteRole;

// The palette packs a colour into 32 bits, while the style table wants four floats from 0 to 1: a
// channel of 51 becomes 0.2.
ImVec4 color(const Palette& p, ui::PaletteRole role)
{
    return ImGui::ColorConvertU32ToFloat4(p[role]);
}

}

void apply_palette_style(const Palette& p)
{
    ImGuiStyle style;
    // The base set fills the whole table, so colours not named below still suit a dark or light
    // palette.
    if (p.dark)
        ImGui::StyleColorsDark(&style);
    else
        ImGui::StyleColorsLight(&style);
    style.WindowRounding = 12.0f;
    style.PopupRounding = 8.0f;
    style.WindowBorderSize = 1.0f;
    style.FrameRounding = 5.0f;
    style.FrameBorderSize = 1.0f;
    style.GrabRounding = 5.0f;
    style.ItemSpacing = ImVec2(8, 6);
    style.FramePadding = ImVec2(10, 6);
    style.ScrollbarRounding = 5.0f;
    style.IndentSpacing = 22.0f;
    style.ScrollbarSize = 6.0f;
    style.WindowPadding = ImVec2(22, 22);
    style.ItemInnerSpacing = ImVec2(6, 6);
    style.ColumnsMinSpacing = 28.0f;

    ImVec4* c = style.Colors;
    c[ImGuiCol_WindowBg] = color(p, Role::Surface);
    c[ImGuiCol_PopupBg] = color(p, Role::Surface);
    c[ImGuiCol_ChildBg] = color(p, Role::Background);
    c[ImGuiCol_Border] = color(p, Role::Border);
    c[ImGuiCol_Text] = color(p, Role::Text);
    c[ImGuiCol_TextDisabled] = color(p, Role::Muted);
    c[ImGuiCol_FrameBg] = color(p, Role::Surface);
    c[ImGuiCol_FrameBgHovered] = color(p, Role::Subtle);
    c[ImGuiCol_FrameBgActive] = color(p, Role::AccentSoft);
    c[ImGuiCol_Button] = color(p, Role::Surface);
    c[ImGuiCol_ButtonHovered] = color(p, Role::Subtle);
    c[ImGuiCol_ButtonActive] = color(p, Role::AccentSoft);
    c[ImGuiCol_Header] = color(p, Role::AccentSoft);
    c[ImGuiCol_HeaderHovered] = color(p, Role::Subtle);
    c[ImGuiCol_HeaderActive] = color(p, Role::AccentSoft);
    c[ImGuiCol_TextSelectedBg] = color(p, Role::AccentSoft);
    c[ImGuiCol_CheckMark] = color(p, Role::Accent);
    c[ImGuiCol_SliderGrab] = color(p, Role::Accent);
    c[ImGuiCol_SliderGrabActive] = color(p, Role::Accent);
    c[ImGuiCol_ScrollbarBg] = color(p, Role::Surface);
    c[ImGuiCol_ScrollbarGrab] = color(p, Role::Subtle);
    c[ImGuiCol_Separator] = color(p, Role::Border);
    // Black at about 39 percent opacity in both themes, not taken from the palette.
    c[ImGuiCol_ModalWindowDimBg] = ImVec4(0, 0, 0, 100.0f / 255.0f);
    // Replaces sizes as well as colours, so a size set on the live style before this call is lost.
    ImGui::GetStyle() = style;
}

}
