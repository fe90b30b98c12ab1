#include "update/http_agent.hpp"
#include "update/rate_floor.hpp"
#include "update/update_download.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

using namespace mirefold::update;
using namespace std::chrono_literals;

namespace {

const std::chrono::steady_clock::time_point FLOOR_T0 = std::chrono::steady_clock::time_point(1000s);

struct FloorPoint {
    std::chrono::milliseconds at;
    std::uint64_t bytes;
};

std::deque<ProgressSample> floor_samples(const std::vector<FloorPoint>& points)
{
    std::deque<ProgressSample> out;
    for (const FloorPoint& p : points)
        out.push_back({ FLOOR_T0 + p.at, p.bytes });
    return out;
}

// The first moment, in whole milliseconds after the start, at which a transfer fed by `bytes_at`
// (cumulative bytes at each millisecond) is judged below the floor; nothing within `horizon`.
template<class BytesAt>
std::optional<std::chrono::milliseconds> first_cut(const RateFloor& floor, BytesAt bytes_at,
    std::chrono::milliseconds step, std::chrono::milliseconds horizon)
{
    std::deque<ProgressSample> samples { { FLOOR_T0, 0 } };
    for (auto at = step; at <= horizon; at += step) {
        add_progress_sample(samples, { FLOOR_T0 + at, bytes_at(at) }, floor);
        if (below_rate_floor(samples, FLOOR_T0 + at, floor))
            return at;
    }
    return std::nullopt;
}

}

TEST(RateFloor, AWindowMustGainTheFloorsBytes)
{
    const RateFloor floor { 100, 10s };
    struct Case {
        const char* name;
        std::vector<FloorPoint> samples;
        std::chrono::milliseconds now;
        bool below;
    };
    const Case cases[] = {
        { "no samples", {}, 60s, false },
        { "exactly one window without a byte", { { 0s, 0 } }, 10s, false },
        { "a moment more", { { 0s, 0 } }, 10'001ms, true },
        { "a clock before the start", { { 0s, 0 } }, -5s, false },
        { "the floor's bytes within the window", { { 0s, 0 }, { 5s, 1000 } }, 14s, false },
        { "one byte short", { { 0s, 0 }, { 5s, 999 } }, 14s, true },
        { "bytes counted exactly a window ago still count", { { 0s, 0 }, { 5s, 1000 } }, 15s, false },
        { "and then they are out of the window", { { 0s, 0 }, { 5s, 1000 } }, 15'001ms, true },
        { "what came before the window does not count", { { 0s, 0 }, { 1s, 100'000 }, { 12s, 100'500 } }, 20s, true },
        { "a steady trickle", { { 0s, 0 }, { 3s, 30 }, { 6s, 60 }, { 9s, 90 }, { 12s, 120 } }, 12s, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(below_rate_floor(floor_samples(c.samples), FLOOR_T0 + c.now, floor), c.below) << c.name;
    EXPECT_FALSE(below_rate_floor(floor_samples({ { 0s, 0 } }), FLOOR_T0 + 60s, RateFloor { 0, 10s })) << "no floor";
    EXPECT_FALSE(below_rate_floor(floor_samples({ { 0s, 0 } }), FLOOR_T0 + 60s, RateFloor { 100, 0s })) << "no window";
}

// Merged and dropped samples never make the judgement come sooner than the full record would.
TEST(RateFloor, KeptSamplesStayFewAndNeverJudgeSooner)
{
    const RateFloor floor { 1024, 4s };
    std::deque<ProgressSample> kept { { FLOOR_T0, 0 } };
    std::deque<ProgressSample> full = kept;
    std::uint64_t bytes = 0;
    std::size_t most_kept = 0;
    bool ever_below = false;
    for (int ms = 10; ms <= 60'000; ms += 10) {
        // Bursts of 64 KiB a second for ten seconds, then a slow trickle for ten, in turn.
        const bool fast = (ms / 10'000) % 2 == 0;
        if (fast ? ms % 1000 == 0 : ms % 700 == 0)
            bytes += fast ? 65'536 : 7;
        const ProgressSample sample { FLOOR_T0 + std::chrono::milliseconds(ms), bytes };
        add_progress_sample(kept, sample, floor);
        // Everything within reach of a window, unmerged.
        full.push_back(sample);
        while (full.size() >= 2 && full[1].at < sample.at - floor.window)
            full.pop_front();
        most_kept = std::max(most_kept, kept.size());
        const bool kept_below = below_rate_floor(kept, sample.at, floor);
        if (kept_below) {
            ASSERT_TRUE(below_rate_floor(full, sample.at, floor)) << ms << " ms";
        }
        ever_below = ever_below || kept_below;
    }
    EXPECT_TRUE(ever_below) << "the trickles fall below the floor";
    EXPECT_LE(most_kept, 40u);
}

// The values the program runs with: a server that drips a byte a second is cut within a minute,
// one that keeps up the floor exactly is never cut, and the window's check watches the same rate.
TEST(RateFloor, TheBodyFloorIsAKibibyteASecondOverHalfAMinute)
{
    EXPECT_EQ(BODY_RATE_FLOOR, (RateFloor { 1024, 30s }));
    EXPECT_EQ(build_http_agent(DOWNLOAD_BODY_SECONDS).limits().body_floor, BODY_RATE_FLOOR);
    EXPECT_EQ(build_http_agent(30).limits().body_floor, BODY_RATE_FLOOR);
    EXPECT_EQ(HttpLimits {}.body_floor, BODY_RATE_FLOOR);

    const auto drip = first_cut(
        BODY_RATE_FLOOR, [](std::chrono::milliseconds at) { return static_cast<std::uint64_t>(at / 1s); }, 100ms, 3h);
    ASSERT_TRUE(drip);
    EXPECT_GT(*drip, 30s);
    EXPECT_LT(*drip, 60s);
    const auto at_floor = first_cut(
        BODY_RATE_FLOOR, [](std::chrono::milliseconds at) { return static_cast<std::uint64_t>(at / 1s) * 1024; }, 100ms,
        10min);
    EXPECT_FALSE(at_floor) << at_floor->count() << " ms";
}
