#include "app/frame.hpp"

#include <gtest/gtest.h>

using namespace mirefold::app;

TEST(Frame, EdgeResizeDirections)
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

TEST(Frame, NoticeExpiresAfterNineSeconds)
{
    using namespace std::chrono;
    auto set = steady_clock::time_point(seconds(100));
    EXPECT_TRUE(notice_visible(set, set + milliseconds(9000)));
    EXPECT_FALSE(notice_visible(set, set + milliseconds(9001)));
    EXPECT_TRUE(notice_visible(set, set - seconds(5))) << "a clock reading earlier counts as no time passed";
}

TEST(Frame, SidebarFollowsWidthAndSetting)
{
    EXPECT_EQ(sidebar_kind(899, false, false), SidebarKind::Slim);
    EXPECT_EQ(sidebar_kind(899, true, true), SidebarKind::Full);
    EXPECT_EQ(sidebar_kind(900, false, false), SidebarKind::Full);
    EXPECT_EQ(sidebar_kind(900, true, true), SidebarKind::Slim);
    EXPECT_EQ(frame_time_line(12.345), "  ui took 12.3 ms\n");
}
