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

TEST(Frame, TheFrameThatTakesANoticeAwayIsDueWhenItExpires)
{
    using namespace std::chrono;
    auto set = steady_clock::time_point(seconds(100));
    const struct {
        steady_clock::duration since;
        double left;
    } cases[] = {
        { milliseconds(0), 9.0 },
        { milliseconds(2500), 6.5 },
        { milliseconds(9000), 0.0 },
        { seconds(20), 0.0 },
        { -seconds(5), 9.0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(duration<double>(c.since).count());
        EXPECT_DOUBLE_EQ(notice_seconds_left(set, set + c.since), c.left);
        // The frame asked for at that moment finds the notice gone (a clock reading earlier than the
        // stored instant only asks again later).
        if (c.since >= steady_clock::duration::zero()) {
            EXPECT_FALSE(notice_visible(set, set + c.since + duration_cast<steady_clock::duration>(duration<double>(c.left + 0.010))));
        }
    }
}

TEST(Frame, SidebarFollowsWidthAndSetting)
{
    EXPECT_EQ(sidebar_kind(899, false, false), SidebarKind::Slim);
    EXPECT_EQ(sidebar_kind(899, true, true), SidebarKind::Full);
    EXPECT_EQ(sidebar_kind(900, false, false), SidebarKind::Full);
    EXPECT_EQ(sidebar_kind(900, true, true), SidebarKind::Slim);
    EXPECT_EQ(frame_time_line(12.345), "  ui took 12.3 ms\n");
}
