/*
 * Checks the interface's colour arithmetic, button and switch looks, ids, widths, text cutting and
 * shadow drawing. The plain functions are called directly and compared with worked values or with
 * a second calculation. Tests that measure or draw text build their own HeadlessGui and
 * HeadlessShell first, and where they draw, run one frame from NewFrame to Render. The two shadow
 * tests go through draw_shadowed, which turns a frame into a Raster, and compare the picture of
 * the function under test with one drawn the plain way. No test depends on another's state.
 */
#include "../support/headless_gui.hpp"
#include "../support/raster.hpp"

#include "ui/controls.hpp"
#include "ui/label.hpp"
#include "ui/widgets.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace mirefold::ui;
using Role = PaletteRole;

TEST(Widgets, ScaleColorRoundsEveryChannelIncludingAlpha)
{
    // Alpha is scaled like the colour channels: 255 * 0.4 = 102 in both blue and alpha.
    EXPECT_EQ(scale_color(rgba(100, 200, 255, 255), 0.4f), rgba(40, 80, 102, 102));
    // Halves round up: 101 gives 50.5 and becomes 51, 1 gives 0.5 and becomes 1, 255 gives 127.5
    // and becomes 128. Truncation would give 50, 0 and 127.
    EXPECT_EQ(scale_color(rgba(101, 1, 0, 255), 0.5f), rgba(51, 1, 0, 128));
    EXPECT_EQ(scale_color(rgba(10, 20, 30, 40), 1.0f), rgba(10, 20, 30, 40));
}

// Faded text (0.35) and a disabled board control (0.6) scale a premultiplied colour, alpha too.
TEST(Widgets, ScaleColorFadesAPremultipliedColour)
{
    struct Case {
        Color32 color;
        float opacity;
        Color32 expected;
    };
    // In the first case 10 * 0.35 = 3.5 becomes 4; in the second 89.25, 44.8, 22.4 and 11.2 become
    // 89, 45, 22 and 11. The last case keeps its colour at full opacity.
    const Case cases[] = {
        { rgba(10, 10, 10, 10), 0.35f, rgba(4, 4, 4, 4) },
        { rgba(255, 128, 64, 32), 0.35f, rgba(89, 45, 22, 11) },
        { rgba(138, 127, 118, 255), 0.6f, rgba(83, 76, 71, 153) },
        { rgba(16, 0, 255, 255), 1.0f, rgba(16, 0, 255, 255) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color);
        EXPECT_EQ(scale_color(c.color, c.opacity), c.expected);
    }
    // Every channel value rounds as the product itself rounds, at both opacities.
    for (float opacity : { 0.35f, 0.6f })
        for (int v = 0; v < 256; ++v) {
            // The product is taken in float, where 10 * 0.35f comes to exactly 3.5 and rounds to
            // 4. In double it would stay a hair below 3.5 and round to 3, so the precision here is
            // part of what is being checked.
            auto expected = static_cast<std::uint8_t>(std::lround(static_cast<float>(v) * opacity));
            auto c = static_cast<std::uint8_t>(v);
            // An assertion rather than an expectation, so the first wrong value ends the test
            // instead of printing up to 512 failures.
            ASSERT_EQ(scale_color(rgba(c, c, c, c), opacity), rgba(expected, expected, expected, expected)) << v << " at " << opacity;
        }
}

// A hovered accent drawn nearly white: 8% of each channel above 234.6, rounded; opaque.
TEST(Widgets, MixTowardWhiteKeepsAFractionOfEachChannel)
{
    for (int v = 0; v < 256; ++v) {
        // 234.6 is 0.92 * 255, the white part of the mix, so 0 becomes 235 and 255 stays 255. No v
        // comes nearer than 0.02 to a half, so a small difference in floating-point precision
        // can't change the rounded result.
        auto expected = static_cast<std::uint8_t>(std::lround(0.08 * v + 234.6));
        auto c = static_cast<std::uint8_t>(v);
        ASSERT_EQ(mix_color(rgba(c, c, c), rgba(255, 255, 255), 0.92f), rgba(expected, expected, expected)) << v;
    }
    const Color32 white = rgba(255, 255, 255);
    struct Case {
        Color32 color;
        Color32 expected;
    };
    // The last case starts from alpha 128 and still expects an opaque result: alpha is not mixed
    // like the colours, which would give 245. Its green is 200 * 0.08 + 234.6 = 250.6, rounded to
    // 251.
    const Case cases[] = {
        { rgba(157, 94, 142), rgba(247, 242, 246) },
        { rgba(0, 10, 20), rgba(235, 235, 236) },
        { rgba(255, 200, 0, 128), rgba(255, 251, 235) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color);
        EXPECT_EQ(mix_color(c.color, white, 0.92f), c.expected);
    }
}

// Expectations are built from the palette under test, so the same table serves both the light and
// the dark one.
TEST(Widgets, FramedButtonLooks)
{
    for (const Palette& p : { light_palette(), dark_palette() }) {
        SCOPED_TRACE(p.dark);
        // What disabled IconText and Colored buttons use for their text; their fill does not
        // change.
        Color32 dimmed = scale_color(p[Role::Muted], 0.7f);
        // Being disabled shows differently by kind: Compact looks the same either way, Danger
        // keeps its danger-coloured text, and Secondary keeps white text but fades its fill to
        // 0.45. Compact, Danger and Secondary expect heights of 28, 40 and 40 although 44 is
        // passed in, so they set their own.
        struct Case {
            FramedButton kind;
            bool enabled;
            Color32 text, fill;
            bool wide_padding;
            float min_height, text_size, icon_size;
        } cases[] = {
            { FramedButton::IconText, true, p[Role::Text], p[Role::Surface], true, 44, 13, 18 },
            { FramedButton::IconText, false, dimmed, p[Role::Surface], true, 44, 13, 18 },
            { FramedButton::Colored, false, dimmed, p[Role::Surface], true, 44, 13, 0 },
            { FramedButton::Compact, true, p[Role::Text], p[Role::Surface], false, 28, 11, 0 },
            { FramedButton::Compact, false, p[Role::Text], p[Role::Surface], false, 28, 11, 0 },
            { FramedButton::Danger, false, p[Role::Danger], p[Role::Surface], true, 40, 13, 0 },
            { FramedButton::Secondary, true, WHITE, p[Role::Accent], true, 40, 13, 16 },
            { FramedButton::Secondary, false, WHITE, scale_color(p[Role::Accent], 0.45f), true, 40, 13, 16 },
        };
        for (auto const& c : cases) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(c.kind) << " enabled " << c.enabled);
            FramedButtonLook look = framed_button_look(c.kind, p, c.enabled, 44);
            EXPECT_EQ(look.text, c.text);
            EXPECT_EQ(look.fill, c.fill);
            EXPECT_EQ(look.padding.has_value(), c.wide_padding);
            // The presence check above does not stop the test when it fails, so the optional must
            // be tested again before it is read.
            if (look.padding) {
                EXPECT_EQ(*look.padding, (std::pair { 16.0f, 9.0f }));
            }
            EXPECT_EQ(look.min_height, c.min_height);
            EXPECT_EQ(look.text_size, c.text_size);
            EXPECT_EQ(look.icon_size, c.icon_size);
            // Secondary's border follows its fill, faded fill included, so no separate outline
            // shows; the other kinds here use the palette's border colour.
            EXPECT_EQ(look.border, c.kind == FramedButton::Secondary ? c.fill : p[Role::Border]);
        }
    }
}

TEST(Widgets, IconButtonLook)
{
    Palette p = light_palette();
    Color32 given = p[Role::Muted];
    // A selected button keeps its soft fill even when disabled, while hovering fills only an
    // enabled one. The icon is the given colour at 0.4 when disabled, whatever else holds;
    // otherwise selection wins over hovering. The hand cursor needs both hovered and enabled.
    struct Case {
        bool selected, hovered, enabled;
        std::optional<Color32> fill;
        Color32 icon;
        bool hand;
    } cases[] = {
        { true, false, true, p[Role::AccentSoft], p[Role::Accent], false },
        { true, true, true, p[Role::AccentSoft], p[Role::Accent], true },
        { false, true, true, p[Role::Subtle], p[Role::Text], true },
        { false, false, true, std::nullopt, given, false },
        { false, true, false, std::nullopt, scale_color(given, 0.4f), false },
        { true, false, false, p[Role::AccentSoft], scale_color(given, 0.4f), false },
    };
    for (auto const& c : cases) {
        // The flags print as digits in the order selected, hovered, enabled: 101 is a selected,
        // enabled button without the pointer on it.
        SCOPED_TRACE(testing::Message() << c.selected << c.hovered << c.enabled);
        IconButtonLook look = icon_button_look(p, c.selected, c.hovered, c.enabled, given);
        EXPECT_EQ(look.fill, c.fill);
        EXPECT_EQ(look.icon, c.icon);
        EXPECT_EQ(look.hand_cursor, c.hand);
    }
}

TEST(Widgets, SwitchSlidesWithinItsTimeAndMixesTrackColours)
{
    Palette p = dark_palette();
    float t = 0;
    int frames = 0;
    // The frame limit ends the loop if a step ever stops making progress, so the test fails
    // instead of hanging.
    while (t < 1 && frames < 100) {
        t = switch_step(t, true, 1.0f / 60);
        ++frames;
    }
    // Exact equality holds only if the last step is clamped to 1 rather than left a rounding error
    // away.
    EXPECT_EQ(t, 1.0f);
    // 0.15 * 60 is 9 frames; the tenth allows for the rounding of nine added ninths.
    EXPECT_LE(frames, 10) << "0.15 s at 60 frames a second";
    // The step runs backwards at the same speed: 0.075 s is half of 0.15 s, so 1 falls to 0.5.
    // Below, a whole second from 0.1 would overshoot and is stopped at 0.
    EXPECT_EQ(switch_step(1, false, 0.075f), 0.5f);
    EXPECT_EQ(switch_step(0.1f, false, 1), 0.0f);

    // The track is opaque at both ends whatever alpha the palette colour has; alpha is the top
    // byte of a Color32 and red the lowest.
    EXPECT_EQ(switch_track_color(p, 0), (p[Role::Border] | 0xff000000u));
    EXPECT_EQ(switch_track_color(p, 1), (p[Role::Accent] | 0xff000000u));
    Color32 half = switch_track_color(p, 0.5f);
    auto r = [](Color32 c) { return static_cast<int>(c & 0xff); };
    // A midpoint between two whole channel values can end in a half, which may round either way;
    // 0.51 allows that half and a little float error.
    EXPECT_NEAR(r(half), (r(p[Role::Border]) + r(p[Role::Accent])) / 2.0, 0.51);

    Rect rect { 100, 0, 136, 20 };
    // The knob's centre stays 10 points, half the height of 20, inside either end: from 100 + 10
    // to 136 - 10, with 118 midway.
    EXPECT_EQ(switch_knob_x(rect, 0), 110);
    EXPECT_EQ(switch_knob_x(rect, 1), 126);
    EXPECT_EQ(switch_knob_x(rect, 0.5f), 118);
}

TEST(Widgets, SegmentedChoiceReplacesOnlyAnotherValue)
{
    // The return value says whether the choice changed, so picking the current segment again
    // reports nothing. A value that matches no offered choice, such as "sepia" here, is still
    // replaced.
    std::string value = "light";
    EXPECT_FALSE(choose_segment(value, "light"));
    EXPECT_EQ(value, "light");
    EXPECT_TRUE(choose_segment(value, "dark"));
    EXPECT_EQ(value, "dark");
    std::string unmatched = "sepia";
    EXPECT_TRUE(choose_segment(unmatched, "light"));
    // The width is the given 40 plus 36.
    EXPECT_EQ(segment_width(40), 76);
}

TEST(Widgets, IdsAreStableAndApart)
{
    // The same parts must give the same id on repeated calls; changing only the last number or
    // only the pane must give another.
    EXPECT_EQ(editor_unit_id("pane-1", "b1", 0), editor_unit_id("pane-1", "b1", 0));
    EXPECT_NE(editor_unit_id("pane-1", "b1", 0), editor_unit_id("pane-1", "b1", 1));
    EXPECT_NE(editor_unit_id("pane-1", "b1", 0), editor_unit_id("pane-2", "b1", 0));
    // Parts are kept apart by their lengths, not run together.
    EXPECT_NE(editor_unit_id("ab", "c", 0), editor_unit_id("a", "bc", 0));
    EXPECT_EQ(id_from_str_key("binder-drag"), id_from_str_key("binder-drag"));
    EXPECT_NE(id_from_str_key("binder-drag"), id_from_str_key("tab-drag"));
    // Both the parent id and the key count: changing either one alone changes the result.
    EXPECT_NE(id_with_key(7, 1), id_with_key(7, 2));
    EXPECT_NE(id_with_key(7, 1), id_with_key(8, 1));
}

TEST(Controls, ButtonWidths)
{
    // The flag adds 21 points here, from 60 to 81; without it the width is the given 40 plus 20.
    EXPECT_EQ(view_mode_button_width(40, false), 60);
    EXPECT_EQ(view_mode_button_width(40, true), 81);
    // Without the flag 36 points are added to the given width, with it 42.
    EXPECT_EQ(tool_tab_button_width(0, false), 36);
    EXPECT_EQ(tool_tab_button_width(50, true), 92);
}

TEST(Controls, CreateProjectNeedsANameBeyondSpaces)
{
    EXPECT_FALSE(can_create_project(""));
    // A tab counts as blank like a space, while spaces around a real name are allowed.
    EXPECT_FALSE(can_create_project("   \t "));
    EXPECT_TRUE(can_create_project(" A "));
}

TEST(Controls, DragAreaLeavesWidgetsOut)
{
    Rect area { 0, 0, 100, 50 };
    // Overlapping pieces are counted twice here, so a sum that comes out right, together with the
    // point probes below, speaks for pieces without overlap or gaps.
    auto area_of = [](const std::vector<Rect>& rects) {
        float sum = 0;
        for (auto const& r : rects)
            sum += (r.max_x - r.min_x) * (r.max_y - r.min_y);
        return sum;
    };
    // Edges are half-open: a point on the left or top edge is inside, one on the right or bottom
    // edge is not, so an edge shared by two pieces belongs to one of them.
    auto covers = [](const std::vector<Rect>& rects, float x, float y) {
        for (auto const& r : rects)
            if (x >= r.min_x && x < r.max_x && y >= r.min_y && y < r.max_y)
                return true;
        return false;
    };
    EXPECT_EQ(subtract_rects(area, {}), std::vector<Rect> { area });

    // The field takes 80 * 10 = 800 and the button 20 * 10 = 200 from the area's 100 * 50 = 5000.
    // The third hole lies outside the area and must take nothing.
    Rect field { 10, 20, 90, 30 }, button { 80, 0, 100, 10 }, outside { 200, 0, 210, 10 };
    std::vector<Rect> holes { field, button, outside };
    auto pieces = subtract_rects(area, holes);
    EXPECT_FLOAT_EQ(area_of(pieces), 5000 - 800 - 200) << "pieces do not overlap";
    EXPECT_FALSE(covers(pieces, 50, 25)) << "a press on the field reaches the field";
    EXPECT_FALSE(covers(pieces, 95, 5));
    EXPECT_TRUE(covers(pieces, 5, 25));
    EXPECT_TRUE(covers(pieces, 50, 40));
    EXPECT_TRUE(covers(pieces, 50, 5));
    // A hole larger than the area on every side leaves no pieces, not empty or inverted ones.
    EXPECT_TRUE(subtract_rects(area, std::vector<Rect> { { -1, -1, 101, 51 } }).empty());
}

namespace {

// A title block drawn alone in a headless frame; returns its height.
float title_block_height(std::string_view second_line)
{
    mirefold::test_support::HeadlessGui gui { 400, 300 };
    mirefold::test_support::HeadlessShell shell { 400, 300 };
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(400, 300));
    ImGui::Begin("##title", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    draw_title_with_subtitle(shell, light_palette(), "Typewriter sounds", second_line, 300);
    // Must be read straight after the draw call: it reports the last item submitted, so another
    // item in between would be measured instead.
    float height = ImGui::GetItemRectSize().y;
    ImGui::End();
    ImGui::Render();
    return height;
}

}

TEST(Widgets, TitleWithSubtitleLeavesNoLineForAnEmptySecondLine)
{
    // One 20-point title line; with a second line 2 points and one 17-point line more.
    EXPECT_FLOAT_EQ(title_block_height(""), 20);
    EXPECT_FLOAT_EQ(title_block_height("Plays a soft key sound while you type."), 39);
}

// A form's confirming button: the given width and height exactly, its text at 12 points.
TEST(Widgets, FullWidthTextButtonTakesTheAreasWidth)
{
    Palette p = light_palette();
    FramedButtonLook look = framed_button_look(FramedButton::FullWidth, p, true, 34);
    EXPECT_EQ(look.text_size, 12);
    EXPECT_EQ(look.text, p[Role::Text]);
    EXPECT_EQ(look.fill, p[Role::Surface]);
    EXPECT_EQ(look.border, p[Role::Border]);
    // Stops the test if there is no padding, since the next line reads through the optional.
    ASSERT_TRUE(look.padding);
    EXPECT_EQ(look.padding->second, 7);
    EXPECT_EQ(framed_button_look(FramedButton::FullWidth, p, false, 34).text, scale_color(p[Role::Muted], 0.7f));

    mirefold::test_support::HeadlessGui gui { 400, 300 };
    mirefold::test_support::HeadlessShell shell { 400, 300 };
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(400, 300));
    ImGui::Begin("##full-width", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    // The short label needs far less than 317 points, so the measured rectangle shows that the
    // width comes from the argument and not from the text.
    Response r = full_width_text_button(shell, p, "Attach note", 317, 34);
    ImGui::End();
    ImGui::Render();
    EXPECT_FLOAT_EQ(r.rect.max_x - r.rect.min_x, 317);
    EXPECT_FLOAT_EQ(r.rect.max_y - r.rect.min_y, 34);
}

// A text cut to its space keeps as much of its start as fits with the closing "…", never more.
TEST(Label, TextThatDoesNotFitIsCutWithAnEllipsisWithinItsWidth)
{
    mirefold::test_support::HeadlessGui gui { 800, 600 };
    mirefold::test_support::HeadlessShell shell { 800, 600 };
    const TextFace face = FACE_LABEL;
    const std::string long_title = std::string(200, 'w');
    struct Case {
        std::string text;
        float width;
        std::string expected;
    };
    // Measured with the same shell and face as the cut itself, so the first case sits exactly on
    // the limit: text as wide as its space is not cut.
    const float short_width = text_width(shell, "Harbour", face);
    // The second case has room for "Harbour", a space and the ellipsis, yet the space is dropped
    // before the ellipsis. A line break becomes a space. With 1 point of room the ellipsis alone
    // remains. An empty expectation means the exact text is not compared; the long title is
    // checked after the loop.
    const Case cases[] = {
        { "Harbour", short_width, "Harbour" },
        { "Harbour lights", text_width(shell, "Harbour \u2026", face), "Harbour\u2026" },
        { "two\nlines", 1000, "two lines" },
        { "Harbour", 1, "\u2026" },
        { long_title, 150, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        std::string fitted = fit_with_ellipsis(shell, c.text, face, c.width);
        if (!c.expected.empty()) {
            EXPECT_EQ(fitted, c.expected);
        }
        // The ellipsis is kept even where it does not fit itself, so the width limit is checked
        // only when there is room for it; the 1-point case is left out.
        if (c.width > text_width(shell, "\u2026", face)) {
            EXPECT_LE(text_width(shell, fitted, face), c.width);
        }
    }
    std::string fitted = fit_with_ellipsis(shell, long_title, face, 150);
    // The next line subtracts the ellipsis's length, which would be wrong, or wrap below zero, for
    // a text without one.
    ASSERT_TRUE(fitted.ends_with("\u2026"));
    // Sizes here are in bytes and the ellipsis takes more than one, so its length is taken from
    // the string.
    std::string kept = fitted.substr(0, fitted.size() - std::string("\u2026").size());
    // The title is all "w", so the next character that could have been kept is known: adding it
    // must go past 150, which shows the cut keeps as much as fits.
    EXPECT_GT(text_width(shell, kept + "w\u2026", face), 150) << "one more character would fit: " << kept.size();
}

namespace {

// The one size shared by the window, the raster and the full-screen clip, so a point in the frame
// is a pixel in the picture.
constexpr float SHADOW_W = 200, SHADOW_H = 150;

// One frame that draws `paint` into a window's list under the clip `clip`.
template<class Paint>
mirefold::test_support::Raster draw_shadowed(Rect clip, Paint&& paint)
{
    mirefold::test_support::HeadlessGui gui { SHADOW_W, SHADOW_H };
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(SHADOW_W, SHADOW_H));
    // Without a background the window adds no fill of its own, so the blends counted come from
    // what `paint` draws.
    ImGui::Begin("##shadowed", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
    ImDrawList& list = *ImGui::GetWindowDrawList();
    // The final false makes this clip replace the window's own instead of being intersected with
    // it; the window's inner clip would otherwise cut shapes near the edges.
    list.PushClipRect(ImVec2(clip.min_x, clip.min_y), ImVec2(clip.max_x, clip.max_y), false);
    paint(list);
    list.PopClipRect();
    ImGui::End();
    ImGui::Render();
    mirefold::test_support::Raster raster(static_cast<int>(SHADOW_W), static_cast<int>(SHADOW_H));
    // The draw data belongs to the GUI library's context and is valid after Render, so it is
    // rasterised here, while `gui` is still alive.
    raster.draw(*ImGui::GetDrawData());
    return raster;
}

}

// A surface's shadow is five layers 5 to 25 points wider than the surface, 16 down, each a fifth
// of the theme's shadow colour, under the surface's fill. Where the fill is opaque, the layers it
// hides are left out, and the picture is the same to the last pixel, wherever the surface and the
// clip fall; a page then blends far less than five whole layers do.
TEST(Widgets, AShadowUnderAnOpaqueFillGivesThePictureOfItsWholeLayersWithFewerBlends)
{
    const Color32 opaque = rgba(250, 248, 240), translucent = rgba(120, 130, 140, 200);
    struct Case {
        const char* what;
        Rect rect;
        float rounding;
        Color32 fill;
        Rect clip;
        ShadowClip shadow_clip;
        // The most of the whole layers' blends it may take; 1 where nothing may be left out.
        double share;
    };
    const Rect screen { 0, 0, SHADOW_W, SHADOW_H };
    // Nothing may be left out (share 1) when the current clip falls on fractions, the fill is
    // translucent, or the surface is smaller than its corners: 10 by 8 with a rounding of 6. With
    // WholeScreen a fractional clip still allows savings. In the last case the page ends at 110,
    // above the clip's top at 120, but its shadow reaches 110 + 16 + 25 = 151 and still shows.
    const Case cases[] = {
        { "a square page", { 30, 15, 170, 110 }, 0, opaque, screen, ShadowClip::Current, 0.75 },
        { "a card, rounded, at fractions", { 30.3f, 15.7f, 169.6f, 109.2f }, 12, opaque, screen, ShadowClip::Current, 0.75 },
        { "a page cut by the clip", { 30, 15, 170, 400 }, 0, opaque, { 20, 0, 180, 140 }, ShadowClip::Current, 0.75 },
        { "a clip at fractions", { 30, 15, 170, 110 }, 0, opaque, { 20.5f, 0, 180, 140.25f }, ShadowClip::Current, 1 },
        { "a framed notice over a clip that would cut its shadow", { 40.5f, 30, 160, 100.5f }, 8, opaque, { 50, 40, 150, 90 },
            ShadowClip::WholeScreen, 0.95 },
        { "a framed notice under a clip at fractions", { 40.5f, 30, 160, 100.5f }, 8, opaque, { 50.5f, 40, 150.2f, 90.6f }, ShadowClip::WholeScreen,
            0.95 },
        { "a dragged label smaller than its rounding", { 80, 60, 90, 68 }, 6, opaque, screen, ShadowClip::Current, 1 },
        { "a translucent fill", { 30, 15, 170, 110 }, 12, translucent, screen, ShadowClip::Current, 1 },
        { "a surface off the clip", { 30, 15, 170, 110 }, 0, opaque, { 0, 120, SHADOW_W, SHADOW_H }, ShadowClip::Current, 1 },
    };
    for (bool dark : { false, true })
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (dark ? ", dark" : ", light"));
            auto drawn = draw_shadowed(c.clip, [&](ImDrawList& list) { shadowed_fill(list, c.rect, c.rounding, dark, c.fill, c.shadow_clip); });
            // The reference picture: five complete layers, then the fill, with nothing left out.
            auto whole = draw_shadowed(c.clip, [&](ImDrawList& list) {
                // A fifth is taken with the same rounding as elsewhere: the dark alpha 51 becomes
                // 10 and the light 18 becomes 4.
                Color32 layer = scale_color(dark ? rgba(0, 0, 0, 51) : rgba(3, 4, 5, 18), 0.2f);
                // Only the layers escape the clip; it is restored before the fill, which stays
                // cut.
                if (c.shadow_clip == ShadowClip::WholeScreen)
                    list.PushClipRectFullScreen();
                // For the square page the widest layer is { 5, 6, 195, 151 }: 25 out on every
                // side, then 16 down. The rounding grows by the same amount, so the layers'
                // corners share a centre.
                for (float grow : { 25.0f, 20.0f, 15.0f, 10.0f, 5.0f })
                    list.AddRectFilled(ImVec2(c.rect.min_x - grow, c.rect.min_y + 16 - grow), ImVec2(c.rect.max_x + grow, c.rect.max_y + 16 + grow), layer,
                        c.rounding + grow);
                if (c.shadow_clip == ShadowClip::WholeScreen)
                    list.PopClipRect();
                list.AddRectFilled(ImVec2(c.rect.min_x, c.rect.min_y), ImVec2(c.rect.max_x, c.rect.max_y), c.fill, c.rounding);
            });
            // Two empty pictures would match, so the reference must have drawn something.
            ASSERT_GT(whole.blends, 0);
            EXPECT_EQ(drawn.pixels_apart(whole), 0u);
            // A share of 1 asks for exactly the same number of blends, not merely no more.
            if (c.share < 1)
                EXPECT_LT(static_cast<double>(drawn.blends), c.share * static_cast<double>(whole.blends));
            else
                EXPECT_EQ(drawn.blends, whole.blends);
        }
}

// A surface reaching far past the clip is cut to a little past it: the picture is the same, with
// its border and shadow, and its triangles stay the same wherever its far ends lie, so a page
// that grows below the view changes nothing in the frame.
TEST(Widgets, ASurfaceCutToItsClipLooksTheSameAndKeepsItsShapeWhereverItsFarEndsLie)
{
    const Color32 fill = rgba(250, 248, 240), border = rgba(90, 80, 70);
    struct Case {
        const char* what;
        Rect rect;
        float rounding;
        Rect clip;
    };
    const Rect screen { 0, 0, SHADOW_W, SHADOW_H };
    const Case cases[] = {
        { "a card past both ends", { 30, -400, 170, 900 }, 12, screen },
        { "a card past the bottom of a clip inside the screen", { 30.5f, 20.25f, 169.5f, 700 }, 12, { 10, 30, 190, 120 } },
        { "a square page past the top", { 20, -900, 180, 110 }, 0, { 0, 5.5f, SHADOW_W, 140 } },
    };
    for (bool dark : { false, true })
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (dark ? ", dark" : ", light"));
            // Draws fill, shadow and border for the rectangle it is given, so the whole and the
            // cut surface differ in nothing else.
            auto surface = [&](ImDrawList& list, Rect r) {
                shadowed_fill(list, r, c.rounding, dark, fill);
                list.AddRect(ImVec2(r.min_x, r.min_y), ImVec2(r.max_x, r.max_y), border, c.rounding);
            };
            // Filled in while the second picture is drawn, because surface_in_clip works from the
            // list's current clip, which exists only inside the callback; read after draw_shadowed
            // returns.
            Rect cut, cut_further;
            auto whole = draw_shadowed(c.clip, [&](ImDrawList& list) { surface(list, c.rect); });
            auto drawn = draw_shadowed(c.clip, [&](ImDrawList& list) {
                cut = surface_in_clip(list, c.rect, c.rounding);
                // Only the ends that lie far past the clip move: one near it shows its corners or
                // its shadow, and is drawn where it is.
                Rect further = c.rect;
                // The first card goes from -400 and 900 to -700 and 1200. The second moves only
                // its bottom, from 700 to 1000, and the square page only its top, from -900 to
                // -1200.
                if (further.min_y < c.clip.min_y - 100)
                    further.min_y -= 300;
                if (further.max_y > c.clip.max_y + 100)
                    further.max_y += 300;
                cut_further = surface_in_clip(list, further, c.rounding);
                surface(list, cut);
            });
            // Without this, returning the surface uncut would pass the picture check.
            EXPECT_LT(cut.max_y - cut.min_y, c.rect.max_y - c.rect.min_y);
            EXPECT_EQ(drawn.pixels_apart(whole), 0u);
            // Exact equality: the cut ends may depend on the clip and the rounding, but not on how
            // far away the real ends are.
            EXPECT_EQ(cut, cut_further);
        }
    // A surface that lies within the clip, or wholly outside it, is left as it is.
    for (Rect r : { Rect { 30, 20, 170, 120 }, Rect { 30, 400, 170, 900 }, Rect { 30, -900, 170, -400 } })
        draw_shadowed(screen, [&](ImDrawList& list) { EXPECT_EQ(surface_in_clip(list, r, 12), r); });
}
