#pragma once

#include "../support/headless_gui.hpp"

#include "assistpanels/continuity_widgets.hpp"
#include "ui/frame_log.hpp"
#include "ui/sections.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::test {

// A GUI context with its font atlas built, one tall window per frame and a synthetic pointer: a
// click is a hover frame, a press frame and the release frame in which the widget reports it.
class GuiTest : public ::testing::Test {
protected:
    using Draw = std::function<void(ui::Shell&)>;

    void SetUp() override { ui::section_memory() = ui::SectionMemory {}; }
    void TearDown() override { ui::section_memory() = ui::SectionMemory {}; }

    // One frame; returns what the continuity column drew in it.
    std::vector<ui::frame_log::DrawnItem> frame(const Draw& draw)
    {
        ui::frame_log::MemoryLog log;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(860, 40000));
        ImGui::Begin("##test", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        draw(m_shell);
        ImGui::End();
        ImGui::Render();
        last = log.items;
        return last;
    }

    // Clicks the first button drawn with the caption in the last frame; returns the release frame.
    std::vector<ui::frame_log::DrawnItem> click(std::string_view caption, const Draw& draw)
    {
        const ui::frame_log::DrawnItem* item = find(last, caption, true);
        EXPECT_NE(item, nullptr) << "no button " << caption;
        if (!item)
            return last;
        std::vector<ui::frame_log::DrawnItem> released;
        test_support::click_at((item->rect.min_x + item->rect.max_x) / 2, (item->rect.min_y + item->rect.max_y) / 2,
            [&] { released = frame(draw); });
        ImGui::GetIO().MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
        return released;
    }

    static const ui::frame_log::DrawnItem* find(const std::vector<ui::frame_log::DrawnItem>& items, std::string_view text, bool button = false)
    {
        auto found = std::find_if(items.begin(), items.end(),
            [&](const ui::frame_log::DrawnItem& i) { return i.text == text && (!button || i.button); });
        return found == items.end() ? nullptr : &*found;
    }

    static bool shows(const std::vector<ui::frame_log::DrawnItem>& items, std::string_view text) { return find(items, text) != nullptr; }

    static std::size_t count(const std::vector<ui::frame_log::DrawnItem>& items, std::string_view text)
    {
        return static_cast<std::size_t>(std::count_if(items.begin(), items.end(), [&](const ui::frame_log::DrawnItem& i) { return i.text == text; }));
    }

    std::vector<ui::frame_log::DrawnItem> last;

    test_support::HeadlessShell& headless_shell() { return m_shell; }

private:
    test_support::HeadlessGui m_gui { 900, 40000 };
    test_support::HeadlessShell m_shell { 900, 40000 };
};

// The place of the first item drawn with the text; the list's size when none was.
inline std::size_t index_of(const std::vector<ui::frame_log::DrawnItem>& items, std::string_view text)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].text == text)
            return i;
    return items.size();
}

}
