/*
 * Checks that a local date follows the time zone in force, that the current time converts to
 * milliseconds, and that the sooner of two optional waits is chosen.
 */
#include "platform/clock.hpp"

#include "../support/time_zone.hpp"

#include <gtest/gtest.h>

#include <optional>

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
    // The bound lies in 2020 when counted in milliseconds; a count in seconds would be about a
    // thousand times too small and fail.
    EXPECT_GT(unix_millis(a), 1'600'000'000'000);
}

TEST(Clock, EarlierTakesTheSoonerWaitAndNoneOnlyWhenNeitherIsSet)
{
    struct Case {
        std::optional<double> a, b, sooner;
    };
    // A wait of 0.0 is set and wins over 3.0; it must not be taken for a missing one.
    const Case cases[] = {
        { std::nullopt, std::nullopt, std::nullopt },
        { 0.5, std::nullopt, 0.5 },
        { std::nullopt, 0.5, 0.5 },
        { 0.2, 0.7, 0.2 },
        { 0.7, 0.2, 0.2 },
        { 0.0, 3.0, 0.0 },
    };
    for (const Case& c : cases) {
        // Here -1 only marks an unset wait in the failure message.
        SCOPED_TRACE(testing::Message() << c.a.value_or(-1) << " / " << c.b.value_or(-1));
        EXPECT_EQ(earlier(c.a, c.b), c.sooner);
    }
}
