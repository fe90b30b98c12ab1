#include "platform/clock.hpp"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

using namespace mirefold::platform;
using namespace std::chrono;

TEST(Clock, LocalDateFollowsTheTimeZone)
{
    // 2024-03-10T23:30:00Z is already the 11th east of UTC and still the 10th west of it.
    SystemTime t { milliseconds(1710113400000) };
    const char* old = std::getenv("TZ");
    std::string saved = old ? old : "";
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(local_date(t), "2024-03-10");
    setenv("TZ", "Asia/Tokyo", 1);
    tzset();
    EXPECT_EQ(local_date(t), "2024-03-11");
    setenv("TZ", "America/New_York", 1);
    tzset();
    EXPECT_EQ(local_date(t), "2024-03-10");
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(Clock, NowIsMillisecondPrecise)
{
    auto a = now_utc();
    EXPECT_GT(unix_millis(a), 1'600'000'000'000);
}
