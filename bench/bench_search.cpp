// Whole-process project search: `mirefold-dev search FILE QUERY` less `mirefold-dev load FILE` (the
// part of the search beyond reading the project) against `rg -F -c` on the same plain text, at
// 200k, 800k and 1.6M generated words. Every process runs on the one processor this program is
// pinned to, the three in turn in each iteration, so a busy machine slows them alike; the counters
// are medians of processor time (user plus system) and `ratio` is search beyond load over ripgrep.

#include "core/json_parse.hpp"
#include "core/json_write.hpp"
#include "core/search.hpp"
#include "bench_support.hpp"
#include "process_time.hpp"
#include "paired_timing.hpp"
#include "store/atomic_write.hpp"
#include "toolpanel/project_search.hpp"
#include "toolpanel/tools_state.hpp"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace mirefold;
using bench::process_seconds;

namespace {

constexpr const char* QUERY = "the";

// Keeps this program and every process it starts on the processor it runs on now.
void pin_to_one_core()
{
    static const bool pinned = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(sched_getcpu(), &set);
        return sched_setaffinity(0, sizeof(set), &set) == 0;
    }();
    if (!pinned)
        bench::die("cannot pin the benchmark to one processor");
}


struct Files {
    std::filesystem::path project;
    std::filesystem::path plain;
    std::size_t plain_bytes = 0;
    // The entries as the window keeps them for one revision of the project.
    std::vector<core::SearchEntry> entries;
};

// The generated project as stored JSON and the texts of its search entries one to a line, written
// once per size into a folder removed at exit.
const Files& files_for(std::size_t words)
{
    static const std::filesystem::path dir = [] {
        static const std::filesystem::path made = bench::temp_folder("mirefold-bench-search-");
        std::atexit([] { std::filesystem::remove_all(made); });
        return made;
    }();
    static std::map<std::size_t, Files> made;
    if (auto it = made.find(words); it != made.end())
        return it->second;
    auto project = gen::gen_project(words, 7);
    if (!project)
        bench::die(project.error());
    Files out { dir / ("project-" + std::to_string(words) + ".json"), dir / ("plain-" + std::to_string(words) + ".txt"), 0,
        core::collect_search_entries(*project) };
    std::string plain;
    for (const core::SearchEntry& entry : out.entries)
        plain.append(entry.text).append("\n");
    out.plain_bytes = plain.size();
    if (auto written = store::write_file_atomic(out.project, core::to_compact_json(core::project_to_json(*project))); !written)
        bench::die(written.error().text);
    if (auto written = store::write_file_atomic(out.plain, plain); !written)
        bench::die(written.error().text);
    return made.emplace(words, std::move(out)).first->second;
}

std::vector<std::string> ripgrep_argv(const Files& f, bool match_case)
{
    std::vector<std::string> rg { "rg", "-F", "-c", QUERY, f.plain.string() };
    if (!match_case)
        rg.insert(rg.begin() + 1, "-i");
    return rg;
}

void report_load_average(benchmark::State& state)
{
    double load_average[3] {};
    if (getloadavg(load_average, 3) > 0)
        state.counters["load_average"] = load_average[0];
}

// Arguments: the word count, and 1 for a search that matches case.
void BM_SearchBeyondLoadVsRipgrep(benchmark::State& state)
{
    pin_to_one_core();
    const auto words = static_cast<std::size_t>(state.range(0));
    const bool match_case = state.range(1) != 0;
    const Files& f = files_for(words);
    std::vector<std::string> search { MIREFOLD_DEV_BIN, "search", f.project.string(), QUERY };
    std::vector<std::string> load { MIREFOLD_DEV_BIN, "load", f.project.string() };
    const std::vector<std::string> rg = ripgrep_argv(f, match_case);
    if (match_case)
        search.push_back("--case");
    // One untimed run of each brings the files and the programs into the page cache.
    process_seconds(search);
    process_seconds(load);
    process_seconds(rg);
    std::vector<double> search_times;
    std::vector<double> load_times;
    std::vector<double> rg_times;
    for (auto _ : state) {
        search_times.push_back(process_seconds(search));
        load_times.push_back(process_seconds(load));
        rg_times.push_back(process_seconds(rg));
    }
    const double beyond = bench::median(search_times) - bench::median(load_times);
    state.counters["ratio"] = beyond / bench::median(rg_times);
    state.counters["search_ms"] = bench::median(search_times) * 1e3;
    state.counters["load_ms"] = bench::median(load_times) * 1e3;
    state.counters["beyond_load_ms"] = beyond * 1e3;
    state.counters["rg_ms"] = bench::median(rg_times) * 1e3;
    state.counters["plain_bytes"] = static_cast<double>(f.plain_bytes);
    report_load_average(state);
}

// The window's search of a query over the entries it keeps for the project's revision, as the Tools
// panel runs it after a change (processor time of this thread), against the same ripgrep process;
// arguments as above.
void BM_KeptEntriesSearchVsRipgrep(benchmark::State& state)
{
    pin_to_one_core();
    const auto words = static_cast<std::size_t>(state.range(0));
    const Files& f = files_for(words);
    const std::vector<std::string> rg = ripgrep_argv(f, state.range(1) != 0);
    const std::filesystem::path dir = bench::temp_folder("mirefold-bench-search-library-");
    {
        store::LibraryStore store = bench::open_generated_library(dir, words, [] { return std::chrono::steady_clock::now(); });
        toolpanel::ToolsPanelState panel;
        panel.search_query = QUERY;
        panel.match_case = state.range(1) != 0;
        if (toolpanel::cached_search_entries(panel, store) != f.entries)
            bench::die("the library's project is not the generated one");
        process_seconds(rg);
        std::size_t hits = 0;
        std::vector<double> search_times;
        std::vector<double> rg_times;
        for (auto _ : state) {
            // The panel keeps the hits until the query, an option or the project changes: each round
            // times the search that such a change runs.
            panel.search_hits.reset();
            search_times.push_back(bench::timed([&] {
                const auto& found = toolpanel::project_search_hits(panel, store);
                hits = found.total;
                benchmark::DoNotOptimize(found);
            }));
            rg_times.push_back(process_seconds(rg));
        }
        state.counters["ratio"] = bench::median(search_times) / bench::median(rg_times);
        state.counters["search_ms"] = bench::median(search_times) * 1e3;
        state.counters["rg_ms"] = bench::median(rg_times) * 1e3;
        state.counters["hits"] = static_cast<double>(hits);
        report_load_average(state);
    }
    std::filesystem::remove_all(dir);
}

}

BENCHMARK(BM_SearchBeyondLoadVsRipgrep)
    ->ArgsProduct({ { 200'000, 800'000, 1'600'000 }, { 0, 1 } })
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_KeptEntriesSearchVsRipgrep)
    ->ArgsProduct({ { 200'000, 800'000, 1'600'000 }, { 0, 1 } })
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
