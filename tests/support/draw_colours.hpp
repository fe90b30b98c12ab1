#pragma once

// Where a frame drew in one colour: the box around every vertex of its draw data in exactly that
// colour, for tests of fills, borders and shadows.
#include "ui/text_layout.hpp"
#include "ui/widgets.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <imgui.h>
#include <limits>
#include <optional>

namespace mirefold::test_support {

inline std::optional<ui::Rect> colour_box(const ImDrawData& data, ui::Color32 color)
{
    constexpr float BIG = std::numeric_limits<float>::max();
    ui::Rect box { BIG, BIG, -BIG, -BIG };
    bool any = false;
    for (int l = 0; l < data.CmdListsCount; ++l)
        for (const ImDrawVert& v : data.CmdLists[l]->VtxBuffer) {
            if (v.col != color)
                continue;
            any = true;
            box = { std::min(box.min_x, v.pos.x), std::min(box.min_y, v.pos.y), std::max(box.max_x, v.pos.x),
                std::max(box.max_y, v.pos.y) };
        }
    if (!any)
        return std::nullopt;
    return box;
}

// Where a frame drew the outermost layer of a floating shadow in the theme's shadow colour.
inline std::optional<ui::Rect> shadow_box(const ImDrawData& data, bool dark)
{
    ui::Color32 shadow = dark ? ui::rgba(0, 0, 0, 51) : ui::rgba(3, 4, 5, 18);
    return colour_box(data, ui::scale_color(shadow, 0.2f));
}

// The floating shadow (16 down, blurred 50) of a surface at `surface`: the outermost of its layers
// reaches 25 points beyond the moved surface on every side.
inline void expect_floating_shadow(std::optional<ui::Rect> blur, ui::Rect surface)
{
    ASSERT_TRUE(blur) << "no shadow";
    EXPECT_NEAR(blur->min_x, surface.min_x - 25, 1);
    EXPECT_NEAR(blur->max_x, surface.max_x + 25, 1);
    EXPECT_NEAR(blur->min_y, surface.min_y + 16 - 25, 1);
    EXPECT_NEAR(blur->max_y, surface.max_y + 16 + 25, 1);
}

}
