// The Search tab's whole frame over a generated project, without the GL work: `ImGui::NewFrame` to
// `ImGui::Render` with no renderer behind it, the Tools panel drawn as the window draws it, the
// query "the" with case ignored. Each iteration times, on this thread's processor clock:
//   new_ms   the frame right after the query arrived (no hits kept for it);
//   same_ms  the frame after it, the same query over the unchanged project;
// and runs `rg -F -c -i the` over the same plain text (one entry's text a line) as a process on the
// same processor (user plus system time), rg_ms. `ratio` is new_ms over rg_ms, `beyond_ratio` is
// new_ms less same_ms (what the new hits cost beyond the panel's other frames) over rg_ms; all are
// medians. Run it pinned to one processor (taskset -c N): every process it starts runs there too.
#include "bench_support.hpp"
#include "process_time.hpp"
#include "paired_timing.hpp"
#include "tools_panel_bench.hpp"
#include "core/search.hpp"
#include "store/atomic_write.hpp"
#include "toolpanel/tools_panel.hpp"
#include "ui/palette.hpp"
#include "ui/panels.hpp"
#include "ui/sections.hpp"
#include "workspace/workspace.hpp"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <imgui.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

namespace {

using namespace mirefold;
using bench::process_seconds;
using bench::die;

struct Panel : bench::ToolsPanelBench {
    explicit Panel(std::size_t words)
        : ToolsPanelBench("mirefold-bench-search-frame-", words)
    {
        std::string plain;
        for (const core::SearchEntry& entry : core::collect_search_entries(*store->project))
            plain.append(entry.text).append("\n");
        plain_path = dir / "plain.txt";
        if (auto written = store::write_file_atomic(plain_path, plain); !written)
            die(written.error().text);
    }

    std::filesystem::path plain_path;
};

// Argument: the word count.
void BM_SearchTabFrameVsRipgrep(benchmark::State& state)
{
    Panel p(static_cast<std::size_t>(state.range(0)));
    const std::vector<std::string> rg { "rg", "-F", "-c", "-i", "the", p.plain_path.string() };
    // The tab with an empty query first, so the entries are kept as they are between keystrokes.
    p.frame();
    p.panel.search_query = "the";
    p.frame();
    p.frame();
    process_seconds(rg);
    std::vector<double> new_times;
    std::vector<double> same_times;
    std::vector<double> rg_times;
    for (auto _ : state) {
        // As if the query had just been typed: the hits kept are for another query.
        p.panel.search_query = "th";
        p.frame();
        p.panel.search_query = "the";
        new_times.push_back(bench::timed([&] { p.frame(); }));
        same_times.push_back(bench::timed([&] { p.frame(); }));
        state.PauseTiming();
        rg_times.push_back(process_seconds(rg));
        state.ResumeTiming();
    }
    const double new_ms = bench::median(new_times) * 1e3;
    const double same_ms = bench::median(same_times) * 1e3;
    const double rg_ms = bench::median(rg_times) * 1e3;
    state.counters["ratio"] = new_ms / rg_ms;
    state.counters["beyond_ratio"] = (new_ms - same_ms) / rg_ms;
    state.counters["new_ms"] = new_ms;
    state.counters["same_ms"] = same_ms;
    state.counters["rg_ms"] = rg_ms;
    state.counters["searches_run"] = static_cast<double>(p.panel.searches_run);
    if (p.panel.search_hits)
        state.counters["hits"] = static_cast<double>(p.panel.search_hits->hits.total);
    double load[1] {};
    if (getloadavg(load, 1) == 1)
        state.counters["load_1min"] = load[0];
}

}

BENCHMARK(BM_SearchTabFrameVsRipgrep)->Arg(200'000)->Arg(800'000)->Arg(1'600'000)->Iterations(15)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
