#include "../support/headless_gui.hpp"

#include "ui/glyph_texture.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

using namespace mirefold::ui;

// The glyph texture is shorter than the atlas's coordinates assume: every vertex drawn with it is
// brought to its height once, though the two triangles of a glyph share two of its four vertices,
// and nothing drawn with another texture moves.
TEST(GlyphTexture, EveryGlyphVertexIsBroughtToTheTextureHeightOnce)
{
    mirefold::test_support::HeadlessGui gui(400, 300);
    void* glyphs = reinterpret_cast<void*>(static_cast<std::uintptr_t>(7));
    void* other = reinterpret_cast<void*>(static_cast<std::uintptr_t>(8));
    ImGui::NewFrame();
    ImDrawList& list = *ImGui::GetForegroundDrawList();
    auto quad = [&](void* texture, float v0, float v1) {
        list.PushTextureID(texture);
        list.PrimReserve(6, 4);
        list.PrimRectUV({ 0, 0 }, { 10, 10 }, { 0, v0 }, { 1, v1 }, IM_COL32_WHITE);
        list.PopTextureID();
    };
    quad(glyphs, 0.125f, 0.25f);
    quad(other, 0.125f, 0.25f);
    quad(glyphs, 0.0625f, 0.5f);
    ImGui::Render();
    ImDrawData& frame = *ImGui::GetDrawData();
    std::vector<bool> seen;
    scale_vertical_coordinates(frame, glyphs, 4.0f, seen);

    const float expected[] = { 0.5f, 0.5f, 1.0f, 1.0f, 0.125f, 0.125f, 0.25f, 0.25f, 0.25f, 0.25f, 2.0f, 2.0f };
    // PrimRectUV writes its corners clockwise from the top left: v0, v0, v1, v1.
    std::vector<float> vs;
    for (const ImDrawVert& vertex : list.VtxBuffer)
        vs.push_back(vertex.uv.y);
    ASSERT_EQ(vs.size(), std::size(expected));
    for (std::size_t i = 0; i < vs.size(); ++i)
        EXPECT_EQ(vs[i], expected[i]) << "vertex " << i;
}
