#pragma once

// Paired timing for benchmarks that have a reference: the subject and the reference run one after
// the other in every iteration, so a busy machine slows both alike and their ratio stays readable.

#include <algorithm>
#include <chrono>
#include <benchmark/benchmark.h>
#include <ctime>
#include <string>
#include <vector>

namespace mirefold::bench {

// Processor time of this thread: other programs on the machine then disturb the figures less.
inline double thread_seconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Wall-clock seconds of one call, for work whose waits (a disk's flush) are part of what it costs.
template<class F>
double wall_seconds(F&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template<class F>
double timed(F&& work)
{
    const double start = thread_seconds();
    work();
    return thread_seconds() - start;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Wall-clock and processor times of the frames a benchmark draws, reported as the median, 90th
// percentile and longest frame (wall clock) and the median processor time, in milliseconds.
struct FrameTimes {
    std::vector<double> wall;
    std::vector<double> cpu;

    template<class F>
    void time(F&& work)
    {
        double cpu_start = thread_seconds();
        wall.push_back(wall_seconds(work));
        cpu.push_back(thread_seconds() - cpu_start);
    }

    void report(benchmark::State& state) const
    {
        std::vector<double> sorted = wall;
        std::sort(sorted.begin(), sorted.end());
        state.counters["median_ms"] = median(wall) * 1e3;
        state.counters["p90_ms"] = sorted[sorted.size() * 9 / 10] * 1e3;
        state.counters["max_ms"] = sorted.back() * 1e3;
        state.counters["median_cpu_ms"] = median(cpu) * 1e3;
    }
};

// Times `subject` as the benchmark and `reference` right after it (outside the benchmark's own
// timing), and reports the ratio of their medians as the counter "ratio" beside both medians in
// milliseconds, under the names given. Returns the ratio.
template<class Subject, class Reference>
double run_against(benchmark::State& state, Subject subject, Reference reference,
                   const std::string& subject_name = "subject_ms", const std::string& reference_name = "reference_ms")
{
    std::vector<double> subject_times;
    std::vector<double> reference_times;
    for (auto _ : state) {
        subject_times.push_back(timed(subject));
        state.PauseTiming();
        reference_times.push_back(timed(reference));
        state.ResumeTiming();
    }
    const double ratio = median(subject_times) / median(reference_times);
    state.counters["ratio"] = ratio;
    state.counters[subject_name] = median(subject_times) * 1e3;
    state.counters[reference_name] = median(reference_times) * 1e3;
    return ratio;
}

}
