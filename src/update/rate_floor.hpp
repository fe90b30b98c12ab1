#pragma once

// The least progress a transfer must keep up before it counts as stalled.

#include <chrono>
#include <cstdint>
#include <deque>

namespace mirefold::update {

// A transfer's byte count at one moment.
struct ProgressSample {
    std::chrono::steady_clock::time_point at;
    std::uint64_t bytes = 0;
};

// The least progress a transfer must keep up: `bytes_per_second` on average over any `window`.
// A zero rate or window never judges a transfer slow.
struct RateFloor {
    std::uint64_t bytes_per_second = 0;
    std::chrono::seconds window { 0 };

    friend bool operator==(const RateFloor&, const RateFloor&) = default;
};

// Whether a transfer whose byte count was sampled as `samples` (oldest first, the first taken when
// it started) is below the floor at `now`: it has run for more than one window, and over the last
// window it gained fewer than bytes_per_second × window bytes. Bytes counted at exactly one window
// before `now` still belong to that window. No samples, or a `now` before them, is no delay.
[[nodiscard]] bool below_rate_floor(const std::deque<ProgressSample>& samples,
    std::chrono::steady_clock::time_point now, const RateFloor& floor);

// Appends a sample taken no earlier than the last one, keeping only what below_rate_floor needs for
// any later `now`: older samples are dropped once a newer one lies a whole window back, and samples
// closer together than a 32nd of the window are merged. Merging only ever makes a judgement come
// later, never sooner, and keeps the list at a few dozen samples however fast bytes arrive.
void add_progress_sample(std::deque<ProgressSample>& samples, ProgressSample sample, const RateFloor& floor);

}
