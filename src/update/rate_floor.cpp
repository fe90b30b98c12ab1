#include "update/rate_floor.hpp"

#include <algorithm>
#include <iterator>

namespace mirefold::update {

bool below_rate_floor(const std::deque<ProgressSample>& samples, std::chrono::steady_clock::time_point now,
    const RateFloor& floor)
{
    if (samples.empty())
        return false;
    const auto cutoff = now - floor.window;
    if (!(samples.front().at < cutoff))
        return false;
    // The count just before the window opened; everything counted since is the window's gain.
    const auto opened = std::ranges::find_if(samples, [&](const ProgressSample& s) { return !(s.at < cutoff); });
    const std::uint64_t base = std::prev(opened)->bytes;
    const std::uint64_t latest = samples.back().bytes;
    const std::uint64_t gained = latest > base ? latest - base : 0;
    const auto seconds = static_cast<std::uint64_t>(std::max<std::chrono::seconds::rep>(floor.window.count(), 0));
    return gained < floor.bytes_per_second * seconds;
}

void add_progress_sample(std::deque<ProgressSample>& samples, ProgressSample sample, const RateFloor& floor)
{
    const auto resolution = std::chrono::duration_cast<std::chrono::steady_clock::duration>(floor.window) / 32;
    // The first sample marks the start and is never moved; a later one close behind its
    // predecessor is overwritten, which can only under-count the bytes at the times in between.
    if (samples.size() >= 2 && sample.at - samples[samples.size() - 2].at < resolution)
        samples.back() = sample;
    else
        samples.push_back(sample);
    const auto oldest_needed = sample.at - floor.window;
    while (samples.size() >= 2 && samples[1].at < oldest_needed)
        samples.pop_front();
}

}
