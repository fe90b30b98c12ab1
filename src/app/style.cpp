#include "app/style.hpp"

#include <imgui.h>

namespace mirefold::app {

namespace {

ImVec4 color(const Palette& p, int index)
{
    return ImGui::ColorConvertU32ToFloat4(p[static_cast<std::size_t>(index)]);
}

}

void apply_palette_style(const Palette& p)
{
    ImGuiStyle style;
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
    c[ImGuiCol_WindowBg] = color(p, 1);
    c[ImGuiCol_PopupBg] = color(p, 1);
    c[ImGuiCol_ChildBg] = color(p, 0);
    c[ImGuiCol_Border] = color(p, 9);
    c[ImGuiCol_Text] = color(p, 4);
    c[ImGuiCol_TextDisabled] = color(p, 5);
    c[ImGuiCol_FrameBg] = color(p, 1);
    c[ImGuiCol_FrameBgHovered] = color(p, 3);
    c[ImGuiCol_FrameBgActive] = color(p, 7);
    c[ImGuiCol_Button] = color(p, 1);
    c[ImGuiCol_ButtonHovered] = color(p, 3);
    c[ImGuiCol_ButtonActive] = color(p, 7);
    c[ImGuiCol_Header] = color(p, 7);
    c[ImGuiCol_HeaderHovered] = color(p, 3);
    c[ImGuiCol_HeaderActive] = color(p, 7);
    c[ImGuiCol_TextSelectedBg] = color(p, 7);
    c[ImGuiCol_CheckMark] = color(p, 6);
    c[ImGuiCol_SliderGrab] = color(p, 6);
    c[ImGuiCol_SliderGrabActive] = color(p, 6);
    c[ImGuiCol_ScrollbarBg] = color(p, 1);
    c[ImGuiCol_ScrollbarGrab] = color(p, 3);
    c[ImGuiCol_Separator] = color(p, 9);
    c[ImGuiCol_ModalWindowDimBg] = ImVec4(0, 0, 0, 100.0f / 255.0f);
    ImGui::GetStyle() = style;
}

}
