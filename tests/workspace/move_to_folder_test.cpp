/*
 * Draws the list of target folders in a headless window and judges it by what it leaves behind:
 * vertices in the button colour and the distance the cursor moved. One function draws a frame and
 * records these results. It runs once to find where the buttons are, then again through a
 * simulated click on the second, after which the slot must hold the move.
 */
#include "../support/headless_gui.hpp"

#include "workspace/binder_panel.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace mirefold;
using namespace mirefold::workspace;

namespace {

// What the latest frame drew; each frame overwrites it.
struct Drawn {
    int buttons = 0;
    bool filled = false;
};

}

// Each folder but the item itself is a plain button, drawn with the toolkit's button fill; the one
// clicked becomes the move, and every button is still drawn in that frame.
TEST(MoveToFolderList, PlainButtonsForEveryOtherFolder)
{
    test_support::HeadlessGui gui { 400, 300 };
    test_support::HeadlessShell shell { 400, 300 };
    const std::vector<FolderEntry> folders { { "f1", "Part One" }, { "item", "The item itself" }, { "f2", "Part Two" } };
    std::optional<BinderAction> slot;
    std::vector<ImVec2> button_centres;
    Drawn last;
    // Captures by reference, so that the slot and the measurements outlive the frame and the click
    // helper can run it repeatedly.
    auto frame = [&] {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(400, 300));
        ImGui::Begin("##menu", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        ImU32 fill = ImGui::GetColorU32(ImGuiCol_Button);
        ImDrawList& list = *ImGui::GetWindowDrawList();
        // Vertices already in the list belong to the window itself and are left out of the count.
        int before = list.VtxBuffer.Size;
        button_centres.clear();
        // How many buttons the list added is read from how far the cursor went.
        float top = ImGui::GetCursorScreenPos().y;
        move_to_folder_list(shell, folders, "item", slot);
        float bottom = ImGui::GetCursorScreenPos().y;
        int filled = 0;
        for (int v = before; v < list.VtxBuffer.Size; ++v)
            if (list.VtxBuffer[v].col == fill)
                ++filled;
        last.filled = filled > 0;
        // Each button takes one row including its spacing, so two buttons move the cursor by two
        // rows. Rounding absorbs small floating-point differences.
        last.buttons = static_cast<int>(std::round((bottom - top) / ImGui::GetFrameHeightWithSpacing()));
        float row = ImGui::GetFrameHeightWithSpacing();
        // Each point lies 10 inside the left padding and half a button's height down, which keeps
        // it off the spacing between rows.
        for (int i = 0; i < last.buttons; ++i)
            button_centres.push_back(ImVec2(ImGui::GetWindowPos().x + ImGui::GetStyle().WindowPadding.x + 10, top + row * static_cast<float>(i) + ImGui::GetFrameHeight() / 2));
        ImGui::End();
        ImGui::Render();
    };
    frame();
    EXPECT_EQ(last.buttons, 2) << "the item is never offered as its own target";
    EXPECT_TRUE(last.filled) << "drawn as buttons, not as menu rows";
    ASSERT_EQ(button_centres.size(), 2u);
    // Copied, because every further frame clears and refills the list of centres.
    ImVec2 second = button_centres[1];
    test_support::click_at(second.x, second.y, frame);
    ASSERT_TRUE(slot);
    auto* move = std::get_if<binder_action::MoveToFolder>(&*slot);
    ASSERT_TRUE(move);
    // The second button stands for the third folder, as the item itself is skipped.
    EXPECT_EQ(*move, (binder_action::MoveToFolder { "item", "f2" }));
    EXPECT_EQ(last.buttons, 2) << "the buttons after the clicked one are drawn in the same frame";
}
