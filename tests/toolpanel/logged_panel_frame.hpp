#pragma once

// One headless frame of the Tools panel, recorded by the frame log, for tests that read what the
// panel laid out.

#include "../support/logged_items.hpp"

#include "toolpanel/tools_panel.hpp"
#include "ui/frame_log.hpp"
#include "ui/palette.hpp"
#include "ui/panels.hpp"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

namespace mirefold::test {

// The texts frame number FRAME of the panel drew, WIDTH by HEIGHT at the window's corner, as the
// frame log wrote them to PATH.
inline nlohmann::json logged_panel_frame(ui::Shell& shell, toolpanel::ToolHost host, const ui::Palette& palette,
    const std::filesystem::path& path, std::uint64_t frame, float width, float height)
{
    EXPECT_TRUE(ui::frame_log::open(path));
    ImGui::NewFrame();
    ui::frame_log::begin_frame(frame, width, height);
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(width, height));
    ImGui::Begin("##logged", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground);
    ui::PanelLayout layout({ 0, 0, width, height });
    toolpanel::show_project_tools(shell, layout, host, palette, 0);
    ImGui::End();
    ImGui::Render();
    ui::frame_log::end_frame();
    ui::frame_log::close();
    return test_support::logged_texts(path);
}

}
