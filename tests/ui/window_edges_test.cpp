#include "ui/window_shell.hpp"

#include <gtest/gtest.h>

using namespace mirefold::ui;

TEST(WindowEdges, ResizeDirections)
{
    struct Case {
        float x, y;
        ResizeDirection expected;
    } cases[] = {
        { 4.9f, 400, ResizeDirection::West },
        { 5.0f, 400, ResizeDirection::None },
        { 2, 2, ResizeDirection::NorthWest },
        { 2, 858, ResizeDirection::SouthWest },
        { 1318, 2, ResizeDirection::NorthEast },
        { 1318, 858, ResizeDirection::SouthEast },
        { 1316, 400, ResizeDirection::East },
        { 600, 1, ResizeDirection::North },
        { 600, 857, ResizeDirection::South },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(resize_direction(c.x, c.y, 1320, 860), c.expected);
    }
}
