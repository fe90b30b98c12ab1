/*
 * Checks the exact limits of small functions that take their inputs as plain arguments, so no
 * window or waiting is needed.
 */
#include "app/frame.hpp"

#include <gtest/gtest.h>

using namespace mirefold::app;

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
    // With both flags false, 899 gives the slim sidebar and 900 the full one; with both true, each
    // width gives the opposite.
    EXPECT_EQ(sidebar_kind(899, false, false), SidebarKind::Slim);
    EXPECT_EQ(sidebar_kind(899, true, true), SidebarKind::Full);
    EXPECT_EQ(sidebar_kind(900, false, false), SidebarKind::Full);
    EXPECT_EQ(sidebar_kind(900, true, true), SidebarKind::Slim);
    EXPECT_EQ(frame_time_line(12.345), "  ui took 12.3 ms\n");
}
