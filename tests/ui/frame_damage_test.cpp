#include "synthetic_frames.hpp"

#include "ui/frame_damage.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace mirefold::ui;
using mirefold::test_support::Quad;
using mirefold::test_support::SyntheticFrame;

namespace {

constexpr std::array<float, 4> SCREEN { 0, 0, 200, 100 };
constexpr std::array<float, 4> PANEL { 100, 0, 200, 100 };
constexpr std::array<float, 4> CLEAR { 0.1f, 0.1f, 0.1f, 1.0f };

// Glyphs tell apart by colour here, as real ones do by their texture coordinates.
ImU32 glyph(int i)
{
    return IM_COL32(20 * i, 255 - 20 * i, 7, 255);
}

// A line of eight glyph-sized quads at the top, a count at the bottom in the same command, and a
// panel of its own on the right.
std::vector<std::vector<Quad>> page()
{
    std::vector<Quad> text;
    for (int i = 0; i < 8; ++i)
        text.push_back({ SCREEN, 1, 10.0f + 8.0f * static_cast<float>(i), 10, 16.0f + 8.0f * static_cast<float>(i), 20, glyph(i) });
    text.push_back({ SCREEN, 1, 10, 80, 30, 90 });
    return { text, { { PANEL, 2, 120, 10, 180, 60 } } };
}

Damage damage_of(std::vector<std::vector<Quad>> last, std::vector<std::vector<Quad>> next)
{
    SyntheticFrame a(last), b(next);
    return damage_between(FrameRecord::of(a.data(), CLEAR), FrameRecord::of(b.data(), CLEAR));
}

// Boxes merged on a 200 × 100 frame down to at most `max`, and what they should come to.
struct MergeCase {
    const char* name;
    std::vector<PixelBox> boxes;
    std::size_t max;
    Damage expected;
};

void expect_merges(const std::vector<MergeCase>& cases)
{
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Damage damage = merge_damage(c.boxes, 200, 100, c.max);
        EXPECT_EQ(damage.full, c.expected.full);
        EXPECT_EQ(damage.boxes, c.expected.boxes);
    }
}

}

TEST(FrameDamage, SameDrawDataDamagesNothing)
{
    EXPECT_TRUE(damage_of(page(), page()).none());
}

// The box of the one quad that changed, a pixel wider on each side for rounding at its edges,
// and nothing of the quads around it in the same command.
TEST(FrameDamage, OneChangedQuadDamagesOnlyItsBox)
{
    auto next = page();
    next[0].back().color = IM_COL32(255, 0, 0, 255);
    Damage damage = damage_of(page(), next);
    ASSERT_FALSE(damage.full);
    EXPECT_EQ(damage.boxes, (std::vector<PixelBox> { { 9, 79, 31, 91 } }));
}

// A glyph typed into the middle of the line moves the glyphs after it: the damage runs from it to
// the line's end, and neither the line's start nor the count below in the same command is in it.
TEST(FrameDamage, AGlyphInsertedIntoALineDamagesFromItToTheLineEnd)
{
    auto next = page();
    auto& text = next[0];
    for (int i = 4; i < 8; ++i) {
        text[static_cast<std::size_t>(i)].x0 += 8;
        text[static_cast<std::size_t>(i)].x1 += 8;
    }
    text.insert(text.begin() + 4, Quad { SCREEN, 1, 42, 10, 48, 20, glyph(9) });
    Damage damage = damage_of(page(), next);
    ASSERT_FALSE(damage.full);
    EXPECT_EQ(damage.boxes, (std::vector<PixelBox> { { 41, 9, 81, 21 } }));
}

// A command that appears (a popup in its own clip rectangle) damages what it covers; one that goes
// damages what it covered.
TEST(FrameDamage, ACommandThatAppearsOrGoesDamagesItsBounds)
{
    auto with_popup = page();
    with_popup.push_back({ { { 20, 30, 60, 70 }, 1, 0, 0, 200, 100 } });
    std::vector<PixelBox> popup { { 20, 30, 60, 70 } };
    EXPECT_EQ(damage_of(page(), with_popup).boxes, popup);
    EXPECT_EQ(damage_of(with_popup, page()).boxes, popup);
}

TEST(FrameDamage, WhatTouchesNoPixelDamagesNothing)
{
    auto next = page();
    // Outside its clip rectangle, and a clip rectangle off the screen.
    next[1].push_back({ PANEL, 2, 10, 10, 50, 50 });
    next.push_back({ { { 300, 0, 400, 100 }, 1, 300, 0, 400, 100 } });
    EXPECT_TRUE(damage_of(page(), next).none());
}

TEST(FrameDamage, AnotherFramebufferOrClearColourIsAWholeFrame)
{
    struct Case {
        const char* name;
        float width, height, scale;
        std::array<float, 4> clear;
    };
    const Case cases[] = {
        { "wider", 220, 100, 1, CLEAR },
        { "taller", 200, 120, 1, CLEAR },
        { "display scale", 200, 100, 2, CLEAR },
        { "palette", 200, 100, 1, { 1, 1, 1, 1 } },
    };
    SyntheticFrame last(page());
    FrameRecord before = FrameRecord::of(last.data(), CLEAR);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticFrame next(page(), c.width, c.height, c.scale);
        EXPECT_TRUE(damage_between(before, FrameRecord::of(next.data(), c.clear)).full);
    }
}

TEST(FrameDamage, ADrawCallbackIsAWholeFrame)
{
    SyntheticFrame last(page()), next(page());
    ImDrawCmd callback;
    callback.UserCallback = [](const ImDrawList*, const ImDrawCmd*) { };
    next.data().CmdLists[0]->CmdBuffer.push_back(callback);
    EXPECT_TRUE(damage_between(FrameRecord::of(last.data(), CLEAR), FrameRecord::of(next.data(), CLEAR)).full);
}

TEST(FrameDamage, BoxesMergeWhereTheyTouchAndDownToTheLimit)
{
    expect_merges({
        { "touching", { { 0, 0, 10, 10 }, { 10, 0, 20, 10 } }, 4, { false, { { 0, 0, 20, 10 } } } },
        { "apart", { { 0, 0, 10, 10 }, { 50, 50, 60, 60 } }, 4, { false, { { 0, 0, 10, 10 }, { 50, 50, 60, 60 } } } },
        { "the nearest two first", { { 0, 0, 10, 10 }, { 12, 0, 22, 10 }, { 150, 80, 160, 90 } }, 2,
            { false, { { 0, 0, 22, 10 }, { 150, 80, 160, 90 } } } },
        { "cut to the frame", { { -5, -5, 10, 10 } }, 4, { false, { { 0, 0, 10, 10 } } } },
        { "most of the frame", { { 0, 0, 150, 100 } }, 4, { true, {} } },
    });
}

// The rows a rewrapped paragraph damages share edges but differ in width: one box around them
// would redraw the empty corners, so they stay apart while the limit allows; boxes whose union
// costs nothing more (lined up, or overlapping) still become one.
TEST(FrameDamage, BoxesThatOnlyShareAnEdgeStayApartWhenOneBoxWouldRedrawMore)
{
    expect_merges({
        { "a row's tail over a short row", { { 120, 20, 180, 40 }, { 40, 40, 140, 60 } }, 4,
            { false, { { 120, 20, 180, 40 }, { 40, 40, 140, 60 } } } },
        { "rows of a rewrapped paragraph", { { 150, 0, 190, 20 }, { 10, 20, 190, 40 }, { 10, 40, 70, 60 } }, 4,
            { false, { { 150, 0, 190, 20 }, { 10, 20, 190, 40 }, { 10, 40, 70, 60 } } } },
        { "corners that meet", { { 0, 0, 10, 10 }, { 10, 10, 20, 20 } }, 4, { false, { { 0, 0, 10, 10 }, { 10, 10, 20, 20 } } } },
        { "rows of one width", { { 10, 20, 190, 40 }, { 10, 40, 190, 60 } }, 4, { false, { { 10, 20, 190, 60 } } } },
        { "overlapping", { { 0, 0, 30, 20 }, { 10, 0, 40, 20 } }, 4, { false, { { 0, 0, 40, 20 } } } },
        { "over the limit, the cheapest union", { { 150, 0, 190, 20 }, { 10, 20, 190, 40 }, { 10, 40, 70, 60 } }, 2,
            { false, { { 150, 0, 190, 20 }, { 10, 20, 190, 60 } } } },
    });
}

// Many small boxes (a reflowed paragraph) still come to at most the limit, covering every one.
TEST(FrameDamage, ManyBoxesComeToAFewThatCoverThemAll)
{
    std::vector<PixelBox> boxes;
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 20; ++col)
            boxes.push_back({ 300 + col * 9, 100 + row * 20, 306 + col * 9, 112 + row * 20 });
    Damage damage = merge_damage(boxes, 1000, 800);
    ASSERT_FALSE(damage.full);
    EXPECT_LE(damage.boxes.size(), MAX_DAMAGE_BOXES);
    for (auto const& b : boxes) {
        bool covered = false;
        for (auto const& d : damage.boxes)
            covered = covered || intersect(b, d) == b;
        EXPECT_TRUE(covered) << b.x0 << "," << b.y0;
    }
}

// A key that pushes a word onto the next line moves every glyph after it, hundreds of boxes: the
// damage covers them all, yet leaves out the empty ends of the first and last rows that one box
// around the paragraph would redraw.
TEST(FrameDamage, ARewrappedParagraphLeavesOutTheEmptyEndsOfItsRows)
{
    std::vector<PixelBox> glyphs;
    PixelBox around;
    for (int row = 0; row < 8; ++row) {
        int from = row == 0 ? 500 : 100, to = row == 7 ? 300 : 700;
        for (int x = from; x < to; x += 10) {
            PixelBox glyph { x, 100 + row * 26, x + 9, 118 + row * 26 };
            glyphs.push_back(glyph);
            around = unite(around, glyph);
        }
    }
    Damage damage = merge_damage(glyphs, 1000, 800);
    ASSERT_FALSE(damage.full);
    EXPECT_LE(damage.boxes.size(), MAX_DAMAGE_BOXES);
    long long redrawn = 0;
    for (auto const& d : damage.boxes)
        redrawn += d.area();
    EXPECT_LT(static_cast<double>(redrawn), 0.9 * static_cast<double>(around.area()));
    // Every pixel of every glyph lies in a box (a glyph may lie across two).
    for (auto const& g : glyphs)
        for (int y = g.y0; y < g.y1; ++y)
            for (int x = g.x0; x < g.x1; ++x) {
                bool covered = std::ranges::any_of(damage.boxes, [&](const PixelBox& d) { return !intersect(d, { x, y, x + 1, y + 1 }).empty(); });
                ASSERT_TRUE(covered) << x << "," << y;
            }
}
