#include "../support/raster.hpp"
#include "synthetic_frames.hpp"

#include "ui/kept_frame.hpp"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace mirefold::ui;
using mirefold::test_support::Quad;
using mirefold::test_support::SyntheticFrame;

namespace {

constexpr std::array<float, 4> SCREEN { 0, 0, 200, 100 };
constexpr std::array<float, 4> CLEAR { 0.1f, 0.1f, 0.1f, 1.0f };

// Records what reaches the target: the boxes cleared, and per draw the scissor each command gets
// from the renderer (as it computes it from the clip rectangle), skipped commands left out.
class RecordingTarget final : public FrameTarget {
public:
    bool holds(int width, int height) const override { return m_width == width && m_height == height; }
    void begin(int width, int height) override
    {
        ++begins;
        m_width = width;
        m_height = height;
        m_screen_holds.reset();
    }
    // The screen is drawn into; the target keeps nothing of it, unless the screen keeps it.
    void begin_on_screen(int width, int height) override
    {
        ++on_screen;
        m_width = 0;
        m_drawing_height = height;
        m_drawing_on_screen = std::pair { width, height };
    }
    bool show_shown(int width, int height) override
    {
        if (m_screen_holds != std::pair { width, height })
            return false;
        ++shown_again;
        return true;
    }
    void clear(const PixelBox& box, const std::array<float, 4>& color) override
    {
        clears.push_back(box);
        clear_colors.push_back(color);
    }
    void draw(ImDrawData& frame) override
    {
        std::vector<PixelBox> scissors;
        for (int n = 0; n < frame.CmdListsCount; ++n)
            for (const ImDrawCmd& command : frame.CmdLists[n]->CmdBuffer) {
                PixelBox box = scissor_box({ command.ClipRect.x, command.ClipRect.y, command.ClipRect.z, command.ClipRect.w }, frame.DisplayPos.x,
                    frame.DisplayPos.y, frame.FramebufferScale.x, frame.FramebufferScale.y, m_width ? m_height : m_drawing_height);
                if (!box.empty())
                    scissors.push_back(box);
            }
        draws.push_back(scissors);
        std::vector<ImVec2> corners;
        for (int n = 0; n < frame.CmdListsCount; ++n) {
            const ImDrawList& list = *frame.CmdLists[n];
            for (const ImDrawCmd& command : list.CmdBuffer)
                for (unsigned i = command.IdxOffset; i < command.IdxOffset + command.ElemCount; ++i)
                    corners.push_back(list.VtxBuffer[static_cast<int>(command.VtxOffset + list.IdxBuffer[static_cast<int>(i)])].pos);
        }
        drawn_corners.push_back(corners);
    }
    void present(const Damage& changed) override
    {
        ++presents;
        shown = changed;
        if (auto size = std::exchange(m_drawing_on_screen, std::nullopt); size && screen_keeps)
            m_screen_holds = size;
    }
    void release() override
    {
        m_width = m_height = 0;
        m_screen_holds.reset();
    }

    void forget()
    {
        clears.clear();
        clear_colors.clear();
        draws.clear();
        drawn_corners.clear();
        presents = 0;
        begins = 0;
        on_screen = 0;
        shown_again = 0;
    }

    std::vector<PixelBox> clears;
    std::vector<std::array<float, 4>> clear_colors;
    int begins = 0;
    int on_screen = 0;
    std::vector<std::vector<PixelBox>> draws;
    // Per draw, the position of each vertex of each triangle drawn, in order.
    std::vector<std::vector<ImVec2>> drawn_corners;
    int presents = 0;
    Damage shown;
    // Whether the screen keeps a frame drawn straight onto it, to be shown again from there.
    bool screen_keeps = false;
    int shown_again = 0;

private:
    int m_width = 0;
    int m_height = 0;
    int m_drawing_height = 0;
    std::optional<std::pair<int, int>> m_drawing_on_screen;
    std::optional<std::pair<int, int>> m_screen_holds;
};

// Two commands: a line of text at the top left and a status count at the bottom right.
std::vector<std::vector<Quad>> page(ImU32 count_color = IM_COL32_WHITE)
{
    return { { { SCREEN, 1, 10, 10, 90, 20 }, { SCREEN, 1, 10, 22, 90, 32 } }, { { { 150, 80, 200, 100 }, 2, 160, 85, 190, 95, count_color } } };
}

// A kept frame whose target holds PAGE, with the target's record of that cleared: the first frame
// (an empty one) went to the screen, PAGE into the target.
struct Kept {
    RecordingTarget target;
    KeptFrame kept { target };

    Kept()
    {
        SyntheticFrame first({});
        EXPECT_TRUE(kept.present(first.data(), CLEAR, false));
        SyntheticFrame filled(page());
        EXPECT_TRUE(kept.present(filled.data(), CLEAR, false));
        target.forget();
    }
};

}

// The first frame is drawn whole straight onto the screen, the target made for nothing; a frame
// that changes nothing presents nothing; the first change is drawn whole into the target, which
// from then on holds the frame and takes only what changes.
TEST(KeptFrame, TheFirstFrameGoesToTheScreenAndTheFirstChangeFillsTheTarget)
{
    RecordingTarget target;
    KeptFrame kept(target);
    PixelBox whole { 0, 0, 200, 100 };
    SyntheticFrame first(page());
    EXPECT_TRUE(kept.present(first.data(), CLEAR, false));
    EXPECT_EQ(target.on_screen, 1);
    EXPECT_EQ(target.begins, 0);
    EXPECT_EQ(target.clears, (std::vector<PixelBox> { whole }));
    EXPECT_EQ(target.presents, 1);
    EXPECT_TRUE(target.shown.full);
    target.forget();

    SyntheticFrame same(page());
    EXPECT_FALSE(kept.present(same.data(), CLEAR, false));
    EXPECT_EQ(target.presents, 0);
    EXPECT_FALSE(kept.show_again());

    SyntheticFrame changed(page(IM_COL32(255, 0, 0, 255)));
    EXPECT_TRUE(kept.present(changed.data(), CLEAR, false));
    EXPECT_EQ(target.on_screen, 0);
    EXPECT_EQ(target.begins, 1);
    EXPECT_EQ(target.clears, (std::vector<PixelBox> { whole }));
    EXPECT_TRUE(target.shown.full);
    target.forget();

    SyntheticFrame back(page());
    EXPECT_TRUE(kept.present(back.data(), CLEAR, false));
    EXPECT_EQ(target.clears, (std::vector<PixelBox> { { 159, 84, 191, 96 } }));
    EXPECT_FALSE(target.shown.full);
    EXPECT_TRUE(kept.show_again());
}

// Where the screen keeps the first frame, the window shows it again from there, without drawing;
// the first change is still drawn whole into the target, which from then on is what is shown again.
TEST(KeptFrame, AFirstFrameTheScreenKeptIsShownAgainFromThere)
{
    RecordingTarget target;
    target.screen_keeps = true;
    KeptFrame kept(target);
    SyntheticFrame first(page());
    EXPECT_TRUE(kept.present(first.data(), CLEAR, false));
    EXPECT_EQ(target.on_screen, 1);
    target.forget();

    EXPECT_TRUE(kept.show_again());
    EXPECT_EQ(target.shown_again, 1);
    EXPECT_EQ(target.presents, 0);
    EXPECT_TRUE(target.draws.empty());

    SyntheticFrame changed(page(IM_COL32(255, 0, 0, 255)));
    EXPECT_TRUE(kept.present(changed.data(), CLEAR, false));
    EXPECT_EQ(target.begins, 1);
    EXPECT_TRUE(target.shown.full);
    target.forget();
    EXPECT_TRUE(kept.show_again());
    EXPECT_EQ(target.shown_again, 0);
    EXPECT_EQ(target.presents, 1);
}

TEST(KeptFrame, SameDrawDataPresentsNothing)
{
    Kept k;
    SyntheticFrame again(page());
    EXPECT_FALSE(k.kept.present(again.data(), CLEAR, false));
    EXPECT_TRUE(k.target.clears.empty());
    EXPECT_TRUE(k.target.draws.empty());
    EXPECT_EQ(k.target.presents, 0);
}

// Only the count's box is cleared and drawn: every command the renderer is given draws within it,
// the text's command, outside it, is not drawn at all, and the clip rectangles are back as they
// were afterwards.
TEST(KeptFrame, AChangedCommandIsDrawnOnlyWithinItsBox)
{
    Kept k;
    SyntheticFrame next(page(IM_COL32(255, 0, 0, 255)));
    EXPECT_TRUE(k.kept.present(next.data(), CLEAR, false));
    PixelBox count { 159, 84, 191, 96 };
    EXPECT_EQ(k.target.clears, (std::vector<PixelBox> { count }));
    ASSERT_EQ(k.target.draws.size(), 1u);
    EXPECT_EQ(k.target.draws[0], (std::vector<PixelBox> { count }));
    EXPECT_EQ(k.target.presents, 1);
    EXPECT_FALSE(k.target.shown.full);
    EXPECT_EQ(k.target.shown.boxes, (std::vector<PixelBox> { count }));
    const ImVec4& clip = next.data().CmdLists[1]->CmdBuffer[0].ClipRect;
    EXPECT_EQ((std::array<float, 4> { clip.x, clip.y, clip.z, clip.w }), (std::array<float, 4> { 150, 80, 200, 100 }));
}

// A command's quads far from the damage are left out of its box's pass: a line's command holds
// the glyphs of the whole page, and a software renderer would shade them all for one glyph.
TEST(KeptFrame, ABoxIsDrawnFromTheTrianglesThatReachIntoIt)
{
    Kept k;
    auto changed = page();
    changed[0][1].color = IM_COL32(255, 0, 0, 255);
    SyntheticFrame next(changed);
    EXPECT_TRUE(k.kept.present(next.data(), CLEAR, false));
    PixelBox line { 9, 21, 91, 33 };
    EXPECT_EQ(k.target.clears, (std::vector<PixelBox> { line }));
    ASSERT_EQ(k.target.drawn_corners.size(), 1u);
    const auto& corners = k.target.drawn_corners[0];
    ASSERT_EQ(corners.size(), 6u) << "the changed quad's two triangles, not the other quad's";
    for (auto const& c : corners) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_TRUE(c.y == 22 || c.y == 32);
    }
    EXPECT_EQ(k.target.draws[0], (std::vector<PixelBox> { line }));
}

TEST(KeptFrame, ACropToAPixelEdgeIsExactAtAScaleOfTwo)
{
    SyntheticFrame frame(page(), 200, 100, 2);
    // Odd pixel edges fall between two window points.
    PixelBox box { 13, 7, 101, 55 };
    auto clip = clip_for_scissor(frame.data(), box, 200);
    ASSERT_TRUE(clip.has_value());
    EXPECT_EQ(scissor_box(*clip, 0, 0, 2, 2, 200), box);
}

TEST(KeptFrame, SomeChangesDrawTheWholeFrame)
{
    struct Case {
        std::string name;
        float width, height, scale;
        std::array<float, 4> clear;
        bool redraw_all;
        bool released;
    };
    const Case cases[] = {
        { "another size", 220, 100, 1, CLEAR, false, false },
        { "another display scale", 100, 50, 2, CLEAR, false, false },
        { "another palette", 200, 100, 1, { 1, 1, 1, 1 }, false, false },
        { "a texture changed", 200, 100, 1, CLEAR, true, false },
        { "the kept frame was released", 200, 100, 1, CLEAR, false, true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Kept k;
        if (c.released)
            k.kept.release();
        SyntheticFrame next(page(), c.width, c.height, c.scale);
        EXPECT_TRUE(k.kept.present(next.data(), c.clear, c.redraw_all));
        PixelBox whole { 0, 0, static_cast<int>(c.width * c.scale), static_cast<int>(c.height * c.scale) };
        EXPECT_EQ(k.target.clears, (std::vector<PixelBox> { whole }));
        ASSERT_EQ(k.target.draws.size(), 1u);
        EXPECT_EQ(k.target.draws[0].size(), 2u);
        EXPECT_EQ(k.target.presents, 1);
        EXPECT_TRUE(k.target.shown.full);
    }
}

// A minimised window has no pixels: nothing is drawn, and the frame after it is drawn whole.
TEST(KeptFrame, AFrameWithoutPixelsDrawsNothingAndTheNextOneWhole)
{
    Kept k;
    SyntheticFrame empty(page(), 0, 0);
    EXPECT_FALSE(k.kept.present(empty.data(), CLEAR, false));
    EXPECT_EQ(k.target.presents, 0);
    SyntheticFrame back(page());
    EXPECT_TRUE(k.kept.present(back.data(), CLEAR, false));
    EXPECT_TRUE(k.kept.last_damage().full);
}

namespace {

// The texture and texel the shapes of the cover cases below are filled from: the quads of the
// synthetic frames sample (0, 0).
constexpr std::uintptr_t SHAPES = 1;
constexpr std::uintptr_t GLYPHS = 2;

// A filled shape as the GUI library draws one: a fan of triangles from its first point.
struct Fan {
    std::array<float, 4> clip = SCREEN;
    std::uintptr_t texture = SHAPES;
    std::vector<ImVec2> points;
    ImU32 color = IM_COL32_WHITE;
    // The colour of each point, where they differ.
    std::vector<ImU32> colors = {};
};

Fan rectangle(float x0, float y0, float x1, float y1, ImU32 color = IM_COL32_WHITE)
{
    return { SCREEN, SHAPES, { { x0, y0 }, { x1, y0 }, { x1, y1 }, { x0, y1 } }, color };
}

void add_fan(ImDrawList& list, const Fan& fan)
{
    ImDrawCmd command;
    command.ClipRect = ImVec4(fan.clip[0], fan.clip[1], fan.clip[2], fan.clip[3]);
    command.TextureId = reinterpret_cast<ImTextureID>(fan.texture);
    command.IdxOffset = static_cast<unsigned>(list.IdxBuffer.Size);
    command.VtxOffset = 0;
    auto base = static_cast<ImDrawIdx>(list.VtxBuffer.Size);
    for (std::size_t k = 0; k < fan.points.size(); ++k) {
        ImDrawVert v;
        v.pos = fan.points[k];
        v.uv = ImVec2(0, 0);
        v.col = k < fan.colors.size() ? fan.colors[k] : fan.color;
        list.VtxBuffer.push_back(v);
    }
    for (std::size_t k = 2; k < fan.points.size(); ++k)
        for (std::size_t i : { std::size_t { 0 }, k - 1, k })
            list.IdxBuffer.push_back(static_cast<ImDrawIdx>(base + i));
    command.ElemCount = static_cast<unsigned>(list.IdxBuffer.Size) - command.IdxOffset;
    list.CmdBuffer.push_back(command);
}

// The shapes in a list of their own, then two glyphs in another, the second in COLOR.
struct ShapedFrame {
    SyntheticFrame frame;

    ShapedFrame(const std::vector<Fan>& shapes, ImU32 color)
        : frame({ {}, { { SCREEN, GLYPHS, 60, 40, 68, 50 }, { SCREEN, GLYPHS, 70, 40, 78, 50, color } } })
    {
        for (auto const& shape : shapes)
            add_fan(*frame.data().CmdLists[0], shape);
    }
};

}

// Drawing a damaged box starts at the last opaque filled shape that holds all of it: the clear and
// whatever that shape hides (a window's background under a page) write no pixel that shows, and a
// shape of one colour is written as that colour's pixels. Where no one shape holds the box at full
// opacity, from the opaque texel, within its clip, the box is cleared and drawn from the start.
TEST(KeptFrame, ABoxInsideAnOpaqueShapeIsDrawnFromThatShapeOn)
{
    const ImU32 background = IM_COL32(240, 236, 230, 255);
    Fan clipped = rectangle(40, 10, 160, 90);
    clipped.clip = { 0, 0, 74, 100 };
    Fan elsewhere = rectangle(40, 10, 160, 90);
    elsewhere.texture = 3;
    // A notch runs into the glyph's box from the right.
    Fan notched { SCREEN, SHAPES, { { 40, 10 }, { 160, 10 }, { 160, 90 }, { 74, 45 }, { 40, 90 } }, IM_COL32_WHITE };
    // A five-pointed star around the glyph: every turn goes the same way and its middle holds the
    // box, but it goes round twice and its points overlap.
    Fan star { SCREEN, SHAPES, {}, IM_COL32_WHITE };
    for (int k : { 0, 2, 4, 1, 3 }) {
        double angle = (-90.0 + 72.0 * k) * std::numbers::pi / 180.0;
        star.points.push_back({ static_cast<float>(74 + 120 * std::cos(angle)), static_cast<float>(45 + 120 * std::sin(angle)) });
    }
    Fan shaded = rectangle(40, 10, 160, 90);
    shaded.colors = { IM_COL32_WHITE, IM_COL32_WHITE, background, background };
    const std::array<float, 4> white { 1, 1, 1, 1 }, grey { 240 / 255.0f, 236 / 255.0f, 230 / 255.0f, 1 };
    const ImVec2 glyph_corner { 70, 40 };
    struct Case {
        const char* name;
        std::vector<Fan> shapes;
        // The colour the box is filled with first; none when it is not.
        std::optional<std::array<float, 4>> filled;
        ImVec2 first_drawn;
    };
    const Case cases[] = {
        { "an opaque page", { rectangle(40, 10, 160, 90) }, white, glyph_corner },
        { "a page over a window's background", { rectangle(0, 0, 200, 100, background), rectangle(40, 10, 160, 90) }, white, glyph_corner },
        { "a page shaded from white to grey", { rectangle(0, 0, 200, 100, background), shaded }, std::nullopt, { 40, 10 } },
        { "a page a little transparent, over a background", { rectangle(0, 0, 200, 100, background), rectangle(40, 10, 160, 90, IM_COL32(255, 255, 255, 250)) },
            grey, { 40, 10 } },
        { "a page a little transparent", { rectangle(40, 10, 160, 90, IM_COL32(255, 255, 255, 250)) }, CLEAR, { 40, 10 } },
        { "a page that ends within the box", { rectangle(40, 10, 74, 90) }, CLEAR, { 40, 10 } },
        { "two halves that only together hold the box", { rectangle(40, 10, 74, 90), rectangle(74, 10, 160, 90) }, CLEAR, { 40, 10 } },
        { "a page clipped within the box", { clipped }, CLEAR, { 40, 10 } },
        { "a page filled from another texture", { elsewhere }, CLEAR, { 40, 10 } },
        { "a shape with a notch into the box", { notched }, CLEAR, { 40, 10 } },
        { "a star", { star }, CLEAR, star.points[0] },
    };
    const PixelBox glyph { 69, 39, 79, 51 };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingTarget target;
        KeptFrame kept(target);
        kept.set_opaque_texel(SHAPES, 0, 0);
        SyntheticFrame first({});
        ShapedFrame last(c.shapes, IM_COL32_WHITE), next(c.shapes, IM_COL32(255, 0, 0, 255));
        ASSERT_TRUE(kept.present(first.data(), CLEAR, false));
        ASSERT_TRUE(kept.present(last.frame.data(), CLEAR, false));
        target.forget();
        ASSERT_TRUE(kept.present(next.frame.data(), CLEAR, false));
        ASSERT_EQ(kept.last_damage().boxes, (std::vector<PixelBox> { glyph }));
        EXPECT_EQ(target.clears, c.filled ? std::vector<PixelBox> { glyph } : std::vector<PixelBox> {});
        if (c.filled && target.clear_colors.size() == 1) {
            EXPECT_EQ(target.clear_colors[0], *c.filled);
        }
        ASSERT_EQ(target.drawn_corners.size(), 1u);
        ASSERT_FALSE(target.drawn_corners[0].empty());
        EXPECT_EQ(target.drawn_corners[0][0].x, c.first_drawn.x);
        EXPECT_EQ(target.drawn_corners[0][0].y, c.first_drawn.y);
        // The changed glyph is drawn last, over the shapes.
        EXPECT_EQ(target.drawn_corners[0].back().x, 70);
    }
}

namespace {

// Stands in for the window's buffer: clears and draws land in a raster as the renderer leaves
// them, so a frame drawn in parts can be held against the same frame drawn plainly.
class RasterTarget final : public FrameTarget {
public:
    RasterTarget(int width, int height)
        : raster(width, height)
    {
    }
    bool holds(int, int) const override { return false; }
    void begin(int, int) override { }
    void begin_on_screen(int, int) override { }
    void clear(const PixelBox& box, const std::array<float, 4>& color) override
    {
        clear_colors.push_back(color);
        for (int y = std::max(box.y0, 0); y < std::min(box.y1, raster.height); ++y)
            for (int x = std::max(box.x0, 0); x < std::min(box.x1, raster.width); ++x)
                raster.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(raster.width) + static_cast<std::size_t>(x)]
                    = { static_cast<int>(std::lround(color[0] * 255)), static_cast<int>(std::lround(color[1] * 255)),
                          static_cast<int>(std::lround(color[2] * 255)) };
    }
    void draw(ImDrawData& frame) override
    {
        raster.draw(frame);
        if (first_drawn.empty())
            for (int n = 0; n < frame.CmdListsCount && first_drawn.empty(); ++n) {
                const ImDrawList& list = *frame.CmdLists[n];
                for (const ImDrawCmd& command : list.CmdBuffer)
                    if (command.ElemCount > 0) {
                        first_drawn.push_back(list.VtxBuffer[static_cast<int>(command.VtxOffset + list.IdxBuffer[static_cast<int>(command.IdxOffset)])].pos);
                        break;
                    }
            }
    }
    void present(const Damage&) override { }
    void release() override { }

    mirefold::test_support::Raster raster;
    std::vector<std::array<float, 4>> clear_colors;
    std::vector<ImVec2> first_drawn;
};

}

// A whole frame is drawn from the last opaque shape that holds the whole window: what lies beneath
// shows nowhere, and a shape of one colour (the window's background) is left to the clear. Where a
// large opaque shape lies over others, the part it holds is drawn from it on. The pixels are those
// of the frame drawn plainly, and the shapes hidden shade none of theirs.
TEST(KeptFrame, AWholeFrameIsDrawnFromTheShapesThatHideWhatIsBeneath)
{
    const ImU32 background = IM_COL32(240, 236, 230, 255);
    const std::array<float, 4> grey { 240 / 255.0f, 236 / 255.0f, 230 / 255.0f, 1 }, white { 1, 1, 1, 1 };
    Fan shaded = rectangle(0, 0, 200, 100, background);
    shaded.colors = { background, background, IM_COL32_WHITE, IM_COL32_WHITE };
    Fan elsewhere = rectangle(0, 0, 200, 100, background);
    elsewhere.texture = 3;
    Fan clipped = rectangle(0, 0, 200, 100, background);
    clipped.clip = { 0, 0, 200, 99 };
    const Fan page = rectangle(40, 10, 160, 90);
    const Fan faint_page = rectangle(40, 10, 160, 90, IM_COL32(255, 255, 255, 250));
    Fan half_page = page;
    half_page.clip = { 0, 0, 100, 100 };
    Fan other_page = page;
    other_page.texture = 3;
    // Corners cut by four pixels: the box it holds stands two pixels in from its bounds.
    const Fan rounded { SCREEN, SHAPES, { { 44, 10 }, { 156, 10 }, { 160, 14 }, { 160, 86 }, { 156, 90 }, { 44, 90 }, { 40, 86 }, { 40, 14 } }, IM_COL32_WHITE };
    // Under a page, the background's pixels are not shaded.
    const long long under_page = 120 * 80;
    struct Case {
        const char* name;
        std::vector<Fan> shapes;
        std::array<float, 4> cleared;
        ImVec2 first_drawn;
        // The pixels the shapes left out would have shaded.
        long long saved;
    };
    const Case cases[] = {
        { "a window's background of one colour", { rectangle(0, 0, 200, 100, background), page }, grey, { 40, 10 }, 200 * 100 },
        { "a mark the background hides", { rectangle(10, 10, 30, 30), rectangle(0, 0, 200, 100, background), page }, grey, { 40, 10 },
            200 * 100 + 20 * 20 },
        { "a page over a background that the page does not hide", { rectangle(0, 0, 200, 100, background), page, rectangle(0, 0, 200, 100, background) },
            grey, { 60, 40 }, 2 * 200 * 100 + 120 * 80 },
        // Every tile is drawn from a shape: the page's tile starts after it, the clear in its colour.
        { "a background shaded from grey to white", { rectangle(10, 10, 30, 30), shaded, page }, white, { 0, 0 }, 20 * 20 + 2 * under_page },
        // White holds more of the window than grey: the white panel and the page are left to the
        // clear, and neither panel is shaded under the page.
        { "two panels of one colour each", { rectangle(0, 0, 120, 100, background), rectangle(120, 0, 200, 100), page }, white, { 0, 0 },
            80 * 100 + 120 * 80 + 80 * 80 },
        { "a background a little transparent", { rectangle(0, 0, 200, 100, IM_COL32(240, 236, 230, 250)), page }, CLEAR, { 0, 0 }, under_page },
        { "a background a pixel short of the window", { rectangle(0, 0, 200, 99, background), page }, CLEAR, { 0, 0 }, under_page },
        { "a background clipped short of the window", { clipped, page }, CLEAR, { 0, 0 }, under_page },
        { "a background from another texture", { elsewhere, page }, CLEAR, { 0, 0 }, under_page },
        { "a page a little transparent", { elsewhere, faint_page }, CLEAR, { 0, 0 }, 0 },
        { "a page a little transparent over a background of one colour", { rectangle(0, 0, 200, 100, background), faint_page }, grey, { 40, 10 },
            200 * 100 },
        { "a rounded page", { elsewhere, rounded }, CLEAR, { 0, 0 }, 116 * 76 },
        { "a page clipped to half of it", { elsewhere, half_page }, CLEAR, { 0, 0 }, 60 * 80 },
        { "a page from another texture", { elsewhere, other_page }, CLEAR, { 0, 0 }, 0 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        RasterTarget target(200, 100);
        KeptFrame kept(target);
        kept.set_opaque_texel(SHAPES, 0, 0);
        ShapedFrame frame(c.shapes, IM_COL32(255, 0, 0, 255));
        ASSERT_TRUE(kept.present(frame.frame.data(), CLEAR, false));
        // Drawn plainly after it: the frame's own lists are as they were.
        RasterTarget plain(200, 100);
        plain.clear({ 0, 0, 200, 100 }, CLEAR);
        plain.draw(frame.frame.data());
        EXPECT_EQ(target.raster.pixels_apart(plain.raster), 0u);
        EXPECT_EQ(plain.raster.blends - target.raster.blends, c.saved);
        ASSERT_EQ(target.clear_colors.size(), 1u);
        EXPECT_EQ(target.clear_colors[0], c.cleared);
        ASSERT_EQ(target.first_drawn.size(), 1u);
        EXPECT_EQ(target.first_drawn[0].x, c.first_drawn.x);
        EXPECT_EQ(target.first_drawn[0].y, c.first_drawn.y);
    }
}
