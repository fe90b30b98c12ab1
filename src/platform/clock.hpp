#pragma once

// Wall-clock and monotonic time, and the local dates the progress ledger counts in.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace mirefold::platform {

using SystemTime = std::chrono::sys_time<std::chrono::milliseconds>;

// Current UTC time, to the millisecond.
SystemTime now_utc();

// Milliseconds since the Unix epoch.
std::int64_t unix_millis(SystemTime t);

// A local calendar date as "%Y-%m-%d" for the given instant, in the machine's time zone.
std::string local_date(SystemTime t);

// Monotonic milliseconds for timing deadlines (autosave, repaint), unaffected by clock changes.
std::int64_t monotonic_millis();

// The sooner of two waits, in seconds; none only when neither is set.
std::optional<double> earlier(std::optional<double> a, std::optional<double> b);

}
