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
        // Exactly 5 from the right or bottom edge is inside the window, as it is from the left.
        { 1315, 400, ResizeDirection::None },
        { 600, 855, ResizeDirection::None },
        { 1315.1f, 855.1f, ResizeDirection::SouthEast },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(resize_direction(c.x, c.y, 1320, 860), c.expected);
    }
}
