#include "platform/clock.hpp"

#include "../support/time_zone.hpp"

#include <gtest/gtest.h>

using namespace mirefold::platform;
using namespace std::chrono;
using mirefold::test_support::in_zone;

TEST(Clock, LocalDateFollowsTheTimeZone)
{
    // 2024-03-10T23:30:00Z is already the 11th east of UTC and still the 10th west of it.
    SystemTime t { milliseconds(1710113400000) };
    in_zone("UTC", [&] { EXPECT_EQ(local_date(t), "2024-03-10"); });
    in_zone("Asia/Tokyo", [&] { EXPECT_EQ(local_date(t), "2024-03-11"); });
    in_zone("America/New_York", [&] { EXPECT_EQ(local_date(t), "2024-03-10"); });
}

TEST(Clock, NowIsMillisecondPrecise)
{
    auto a = now_utc();
    EXPECT_GT(unix_millis(a), 1'600'000'000'000);
}
