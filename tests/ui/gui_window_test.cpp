/*
 * Draws the same window in successive frames and compares vertices before and after the draw
 * buffers are released. A headless interface is set up first, since the drawing helper works on
 * whichever ImGui context is current. The helper copies each frame's vertices out, so the kept set
 * survives both the release and the next frame.
 */
#include "../support/headless_gui.hpp"

#include "ui/gui_window.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <vector>

using namespace mirefold::ui;

namespace {

// The vertices of one frame with a window of text and shapes, in draw order.
std::vector<ImDrawVert> draw_text_window()
{
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(300, 200));
    ImGui::Begin("##buffers", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    for (int i = 0; i < 20; ++i)
        ImGui::Text("Line %d of the page", i);
    ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(10, 10), ImVec2(40, 40), IM_COL32(200, 10, 10, 255), 4);
    ImGui::End();
    ImGui::GetForegroundDrawList()->AddLine(ImVec2(0, 0), ImVec2(100, 100), IM_COL32_WHITE);
    ImGui::Render();
    // The draw data belongs to ImGui and holds only until the next frame begins, so the vertices
    // are copied rather than referred to.
    std::vector<ImDrawVert> vertices;
    const ImDrawData& data = *ImGui::GetDrawData();
    for (int i = 0; i < data.CmdListsCount; ++i)
        for (const ImDrawVert& v : data.CmdLists[i]->VtxBuffer)
            vertices.push_back(v);
    return vertices;
}

// Compares position, texture coordinate and colour exactly, with no tolerance, so the order of
// drawing counts too.
bool same_vertices(const std::vector<ImDrawVert>& a, const std::vector<ImDrawVert>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].pos.x != b[i].pos.x || a[i].pos.y != b[i].pos.y || a[i].uv.x != b[i].uv.x || a[i].uv.y != b[i].uv.y || a[i].col != b[i].col)
            return false;
    return true;
}

}

// Between frames the draw lists give their buffers back, and the next frame draws exactly what it
// would have drawn with them kept.
TEST(GuiDrawBuffers, ReleasedBetweenFramesAndTheNextFrameDrawsTheSame)
{
    mirefold::test_support::HeadlessGui gui(400, 300);
    (void)draw_text_window();
    const auto kept = draw_text_window();
    ASSERT_FALSE(kept.empty());

    release_gui_draw_buffers();
    ImGuiContext& context = *ImGui::GetCurrentContext();
    for (ImGuiWindow* window : context.Windows) {
        SCOPED_TRACE(window->Name);
        // Capacity is checked rather than size, because a vector resized to zero still holds its
        // memory.
        EXPECT_EQ(window->DrawList->VtxBuffer.Capacity, 0);
        EXPECT_EQ(window->DrawList->IdxBuffer.Capacity, 0);
        EXPECT_EQ(window->DrawList->CmdBuffer.Capacity, 0);
    }
    for (ImDrawList* list : context.Viewports[0]->DrawLists) {
        // ImGui makes a viewport's background and foreground lists on first use, so an entry may
        // be null.
        if (list) {
            EXPECT_EQ(list->VtxBuffer.Capacity, 0);
        }
    }

    EXPECT_TRUE(same_vertices(draw_text_window(), kept));
}
