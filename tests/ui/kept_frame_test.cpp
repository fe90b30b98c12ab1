#include "synthetic_frames.hpp"

#include "ui/kept_frame.hpp"

#include <gtest/gtest.h>
#include <string>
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
    }
    // The screen is drawn into; the target keeps nothing of it.
    void begin_on_screen(int, int height) override
    {
        ++on_screen;
        m_width = 0;
        m_drawing_height = height;
    }
    void clear(const PixelBox& box, const std::array<float, 4>&) override { clears.push_back(box); }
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
    }
    void release() override { m_width = m_height = 0; }

    void forget()
    {
        clears.clear();
        draws.clear();
        drawn_corners.clear();
        presents = 0;
        begins = 0;
        on_screen = 0;
    }

    std::vector<PixelBox> clears;
    int begins = 0;
    int on_screen = 0;
    std::vector<std::vector<PixelBox>> draws;
    // Per draw, the position of each vertex of each triangle drawn, in order.
    std::vector<std::vector<ImVec2>> drawn_corners;
    int presents = 0;
    Damage shown;

private:
    int m_width = 0;
    int m_height = 0;
    int m_drawing_height = 0;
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
