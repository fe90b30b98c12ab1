#pragma once

// Where a frame drew in one colour: the box around every vertex of its draw data in exactly that
// colour, for tests of fills, borders and shadows.
#include "ui/text_layout.hpp"

#include <algorithm>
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

}
