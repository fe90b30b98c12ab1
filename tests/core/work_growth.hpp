#pragma once

// How the processor time of some work grows with its input, for tests that keep a reader linear
// without depending on how fast or how busy the machine is.

#include "generated_input.hpp"

#include <algorithm>
#include <cstddef>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::testing {

// Processor time of the whole process: a busy machine does not stretch it.
inline double process_cpu_seconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The least processor time of a few runs of `work` on `input`.
inline double least_cpu_seconds(const std::function<void(const std::string&)>& work, const std::string& input)
{
    double least = 0;
    for (int run = 0; run < 3; ++run) {
        double start = process_cpu_seconds();
        work(input);
        double spent = process_cpu_seconds() - start;
        least = run == 0 ? spent : std::min(least, spent);
    }
    return least;
}

inline constexpr std::size_t SMALL_INPUT = 3000;
inline constexpr std::size_t LARGE_INPUT = 16 * SMALL_INPUT;

// Work that grows linearly takes about 16 times as long on an input 16 times larger, quadratic work
// up to 256 times, less where a linear part is large; the bound between them leaves room for noise.
inline constexpr double LINEAR_GROWTH_BOUND = 32;

// Time on the large input over time on the small one, `make` building the input of a size.
inline double sixteenfold_growth(const std::function<std::string(std::size_t)>& make,
    const std::function<void(const std::string&)>& work)
{
    std::string small = make(SMALL_INPUT);
    std::string large = make(LARGE_INPUT);
    work(small);
    double small_time = std::max(least_cpu_seconds(work, small), 1e-4);
    return least_cpu_seconds(work, large) / small_time;
}

// One paragraph's HTML that opens `count` inline elements and closes none of them.
inline std::string unclosed_inline_html(std::string_view opening, std::size_t count)
{
    std::string html = "x";
    html.reserve(1 + opening.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        html += opening;
    return html;
}

// Openings of inline elements that nest without end: formatting elements, one with text after
// each, and another inline element.
inline constexpr std::string_view UNCLOSED_OPENINGS[] = { "<b>", "<i>x", "<span>x" };

// Time on 16 times `small` tags over time on `small` tags, `make` building the input of a count.
inline double sixteenfold_growth_from(std::size_t small_count, const std::function<std::string(std::size_t)>& make,
    const std::function<void(const std::string&)>& work)
{
    std::string small = make(small_count);
    std::string large = make(16 * small_count);
    work(small);
    double small_time = std::max(least_cpu_seconds(work, small), 1e-4);
    return least_cpu_seconds(work, large) / small_time;
}

inline constexpr std::size_t SMALL_TAG_COUNT = 12000;

// Block HTML of about `tags` tags that keeps many elements open while more tags follow, each paragraph
// beginning with "x": the parser's work at each later tag grew with what was still open.
struct OpenRunShape {
    std::string_view name;
    std::string (*make)(std::size_t tags);
};

inline const std::vector<OpenRunShape>& open_run_shapes()
{
    using core::testing::repeated;
    static const std::vector<OpenRunShape> shapes = {
        { "<b>* x</b>", [](std::size_t n) { return "x" + repeated("<b>", n) + "x</b>"; } },
        { "<b>* x</i>", [](std::size_t n) { return "x" + repeated("<b>", n) + "x</i>"; } },
        { "<b>* (x<span>y</span>)*",
            [](std::size_t n) { return "x" + repeated("<b>", n / 2) + repeated("x<span>y</span>", n / 4); } },
        { "<b>* (x<br>y)*", [](std::size_t n) { return "x" + repeated("<b>", n / 2) + repeated("x<br>y", n / 2); } },
        { "<font>*", [](std::size_t n) { return "x" + repeated("<font>", n) + "y"; } },
        { "(<b><i>x</i>)*", [](std::size_t n) { return "x" + repeated("<b><i>x</i>", n / 3); } },
    };
    return shapes;
}

}
