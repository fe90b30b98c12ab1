/*
 * Pins the tint of a board tool's icon: accent when both flags hold, muted without the first,
 * dimmed muted without either.
 */
#include "boards/draw_common.hpp"

#include "ui/widgets.hpp"

#include <gtest/gtest.h>

using namespace mirefold;
using namespace mirefold::boards;

TEST(Controls, BoardToolTint)
{
    ui::Palette p = ui::light_palette();
    EXPECT_EQ(board_tool_tint(p, true, true), p[Role::Accent]);
    EXPECT_EQ(board_tool_tint(p, false, true), p[Role::Muted]);
    EXPECT_EQ(board_tool_tint(p, false, false), ui::scale_color(p[Role::Muted], 0.45f));
}
