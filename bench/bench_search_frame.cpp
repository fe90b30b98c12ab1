// The Search tab's whole frame over a generated project, without the GL work: `ImGui::NewFrame` to
// `ImGui::Render` with no renderer behind it, the Tools panel drawn as the window draws it, the
// query "the" with case ignored. Each iteration times, on this thread's processor clock:
//   new_ms   the frame right after the query arrived (no hits kept for it);
//   same_ms  the frame after it, the same query over the unchanged project;
// and runs `rg -F -c -i the` over the same plain text (one entry's text a line) as a process on the
// same processor (user plus system time), rg_ms. `ratio` is new_ms over rg_ms, `beyond_ratio` is
// new_ms less same_ms (what the new hits cost beyond the panel's other frames) over rg_ms; all are
// medians. Run it pinned to one processor (taskset -c N): every process it starts runs there too.
#include "../tests/support/headless_gui.hpp"
#include "bench_support.hpp"
#include "paired_timing.hpp"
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

extern char** environ;

namespace {

using namespace mirefold;
using bench::die;

constexpr float WINDOW_WIDTH = 1440;
constexpr float WINDOW_HEIGHT = 900;

// Processor seconds (user plus system) of one run of `argv`, its output thrown away.
double process_seconds(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        die("cannot start " + argv[0]);
    int status = 0;
    rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        die(argv[0] + " failed");
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Panel {
    explicit Panel(std::size_t words)
        : dir(bench::temp_folder("mirefold-bench-search-frame-"))
    {
        store.emplace(bench::open_generated_library(dir, words, [] { return std::chrono::steady_clock::now(); }));
        workspace.emplace(workspace::new_workspace(*store));
        workspace::refresh_after_project_change(*workspace, *store);
        ui::section_memory() = ui::SectionMemory {};
        std::string plain;
        for (const core::SearchEntry& entry : core::collect_search_entries(*store->project))
            plain.append(entry.text).append("\n");
        plain_path = dir / "plain.txt";
        if (auto written = store::write_file_atomic(plain_path, plain); !written)
            die(written.error().text);
    }

    ~Panel()
    {
        workspace.reset();
        store.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    void frame()
    {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(WINDOW_WIDTH, WINDOW_HEIGHT));
        ImGui::Begin("##window", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        ui::PanelLayout layout({ 0, 0, WINDOW_WIDTH, WINDOW_HEIGHT });
        toolpanel::ToolHost host { store, workspace, panel, tool_tab, boards_space, error_text, [](std::string) { }, [](const std::string&) { },
            nullptr, {}, {}, {} };
        toolpanel::show_project_tools(shell, layout, host, palette, 0);
        ImGui::End();
        ImGui::Render();
        if (!tool_tab)
            die("the Tools panel closed");
    }

    std::filesystem::path dir;
    std::filesystem::path plain_path;
    std::optional<store::LibraryStore> store;
    std::optional<workspace::Workspace> workspace;
    toolpanel::ToolsPanelState panel;
    std::optional<int> tool_tab = 0;
    bool boards_space = false;
    std::optional<std::string> error_text;
    test_support::HeadlessGui gui { WINDOW_WIDTH, WINDOW_HEIGHT };
    test_support::HeadlessShell shell { WINDOW_WIDTH, WINDOW_HEIGHT };
    ui::Palette palette = ui::light_palette();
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
