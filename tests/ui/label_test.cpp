#include "ui/label.hpp"

#include "../support/headless_gui.hpp"
#include "ui/glyph_atlas.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace mirefold::ui {
namespace {

constexpr float W = 400;
constexpr float H = 300;

// A glyph's quad as drawn: its corners, texture corners and colour.
using Quad = std::tuple<float, float, float, float, float, float, float, float, ImU32>;

std::vector<Quad> quads_since(const ImDrawList& list, int first_vertex)
{
    std::vector<Quad> quads;
    for (int v = first_vertex; v + 3 < list.VtxBuffer.Size; v += 4) {
        const ImDrawVert& a = list.VtxBuffer[v];
        const ImDrawVert& c = list.VtxBuffer[v + 2];
        quads.emplace_back(a.pos.x, a.pos.y, c.pos.x, c.pos.y, a.uv.x, a.uv.y, c.uv.x, c.uv.y, a.col);
    }
    std::ranges::sort(quads);
    return quads;
}

struct Painted {
    std::vector<Quad> whole;
    std::vector<Quad> painted;
};

// The glyph quads of the galley drawn whole and painted through `paint_galley`, at `y`, in a
// window clipped to the band from `clip_top` to `clip_bottom`.
Painted paint_both(const Galley& galley, float y, float clip_top, float clip_bottom)
{
    test_support::HeadlessGui gui { W, H };
    test_support::HeadlessShell shell { W, H };
    Painted out;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(W, H));
    ImGui::Begin("##label", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    ImDrawList& list = *ImGui::GetWindowDrawList();
    list.PushClipRect(ImVec2(0, clip_top), ImVec2(W, clip_bottom), false);
    int start = list.VtxBuffer.Size;
    draw_galley(list, 10, y, galley, shell.fonts(), shell.atlas(), shell.glyph_texture());
    out.whole = quads_since(list, start);
    start = list.VtxBuffer.Size;
    paint_galley(shell, galley, 10, y);
    out.painted = quads_since(list, start);
    list.PopClipRect();
    ImGui::End();
    ImGui::Render();
    return out;
}

Galley long_galley()
{
    test_support::HeadlessShell shell { W, H };
    std::string text;
    for (int i = 0; i < 120; ++i)
        text += "The night was long, and the road \xE2\x80\x9Cwent on\xE2\x80\x9D past the mill. ";
    return label_galley(shell, text, FACE_BODY, rgba(20, 20, 20), 300);
}

// A long text is painted for the rows that can show in the clip rectangle: every glyph quad that
// reaches into it is painted as drawing the whole text paints it, and far fewer are painted.
TEST(PaintGalley, ALongTextPaintsTheGlyphsInTheClipRectangleAsTheWholeTextDoes)
{
    Galley galley = long_galley();
    ASSERT_GT(galley.rows.size(), 100u);
    struct Case {
        const char* name;
        float y;
        float clip_top;
        float clip_bottom;
    };
    const Case cases[] = {
        { "text starting far above the band", 150 - galley.height / 2, 100, 200 },
        { "text starting inside the band", 150, 100, 200 },
        { "text ending inside the band", 150 - galley.height, 100, 200 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Painted p = paint_both(galley, c.y, c.clip_top, c.clip_bottom);
        std::vector<Quad> visible;
        for (const Quad& q : p.whole)
            if (std::get<3>(q) >= c.clip_top && std::get<1>(q) <= c.clip_bottom)
                visible.push_back(q);
        ASSERT_FALSE(visible.empty());
        EXPECT_TRUE(std::ranges::includes(p.painted, visible)) << "a glyph in view was left out";
        EXPECT_TRUE(std::ranges::includes(p.whole, p.painted)) << "a glyph was painted differently";
        EXPECT_LT(p.painted.size() * 4, p.whole.size());
    }
}

// Wholly inside the clip rectangle, or short, a text is painted whole.
TEST(PaintGalley, ATextInsideTheClipRectangleIsPaintedWhole)
{
    test_support::HeadlessShell shell { W, H };
    Galley short_text = label_galley(shell, "A short line of text.", FACE_BODY, rgba(20, 20, 20), 300);
    Painted p = paint_both(short_text, 120, 100, 200);
    EXPECT_FALSE(p.whole.empty());
    EXPECT_EQ(p.painted, p.whole);
    Galley galley = long_galley();
    p = paint_both(galley, -100, -100, galley.height);
    EXPECT_EQ(p.painted, p.whole);
}

}
}
