/*
 * Reads the system and steady clocks as whole milliseconds and formats an instant as a local day;
 * the functions keep no state of their own.
 */
#include "platform/clock.hpp"

#include <algorithm>
#include <ctime>
#include <fmt/format.h>

namespace mirefold::platform {

SystemTime now_utc()
{
    return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

std::int64_t unix_millis(SystemTime t)
{
    return t.time_since_epoch().count();
}

std::string local_date(SystemTime t)
{
    std::time_t seconds = static_cast<std::time_t>(unix_millis(t) / 1000);
    // Division truncates toward zero, so a part second before the epoch steps down by one: -1500
    // ms gives -1, then -2, the second that holds it.
    if (unix_millis(t) < 0 && unix_millis(t) % 1000 != 0)
        --seconds;
    std::tm local {};
    localtime_r(&seconds, &local);
    return fmt::format("{:04}-{:02}-{:02}", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::int64_t monotonic_millis()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::optional<double> earlier(std::optional<double> a, std::optional<double> b)
{
    if (a && b)
        return std::min(*a, *b);
    return a ? a : b;
}

}
