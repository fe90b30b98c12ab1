// The review of a large replacement in the Tools panel over a generated 200k-word project, without
// the GL work: `ImGui::NewFrame` to `ImGui::Render` with no renderer behind it, the panel drawn as
// the window draws it, "the" replaced by "THE" in every document (some 11,000 matches).
// BM_ReplaceReviewFrame: one frame with the review open and scrolled into its rows; goal: median
// under 16 ms, one frame at 60 frames a second.
// BM_ReplaceReviewBuild: the review computed as the press of "Review replacement" computes it.
// Both run the project search alone over the same entries as their reference in every iteration
// and report `ratio` (subject over reference, medians of processor time), both medians in
// milliseconds, the matches and documents reviewed, the process's largest resident size and the
// load average of the last minute.
#include "../tests/support/headless_gui.hpp"
#include "bench_support.hpp"
#include "paired_timing.hpp"
#include "core/search.hpp"
#include "toolpanel/search_replace.hpp"
#include "toolpanel/tools_panel.hpp"
#include "ui/palette.hpp"
#include "ui/panels.hpp"
#include "ui/sections.hpp"
#include "workspace/workspace.hpp"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <imgui.h>
#include <imgui_internal.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <vector>

namespace {

using namespace mirefold;
using bench::die;

constexpr float WINDOW_WIDTH = 1440;
constexpr float WINDOW_HEIGHT = 900;

struct Panel {
    Panel()
        : dir(bench::temp_folder("mirefold-bench-replace-"))
    {
        store.emplace(bench::open_generated_library(dir, 200'000, [] { return std::chrono::steady_clock::now(); }));
        workspace.emplace(workspace::new_workspace(*store));
        workspace::refresh_after_project_change(*workspace, *store);
        ui::section_memory() = ui::SectionMemory {};
        panel.search_query = "the";
        panel.replacement_text = "THE";
        entries = core::collect_search_entries(*store->project);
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

    ImGuiWindow* scroll_area() const
    {
        for (ImGuiWindow* window : GImGui->Windows)
            if (std::string_view(window->Name).find("##tools-scroll") != std::string_view::npos)
                return window;
        die("no Tools scroll area");
    }

    // The project search alone over the same text, as the reference.
    std::size_t search()
    {
        std::size_t hits = 0;
        core::for_each_search_hit(entries, panel.search_query, panel.match_case, panel.whole_words,
            [&](const core::SearchEntry&, std::string, std::uint64_t) { ++hits; });
        benchmark::DoNotOptimize(hits);
        return hits;
    }

    void review() { panel.replace_review = toolpanel::review_replacement(panel, *store->project); }

    void report(benchmark::State& state) const
    {
        const auto& review = *panel.replace_review;
        state.counters["matches"] = static_cast<double>(review.total);
        state.counters["documents"] = static_cast<double>(review.rows.size());
        rusage usage {};
        if (getrusage(RUSAGE_SELF, &usage) == 0)
            state.counters["max_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
        double load[1] {};
        if (getloadavg(load, 1) == 1)
            state.counters["load_1min"] = load[0];
    }

    std::filesystem::path dir;
    std::optional<store::LibraryStore> store;
    std::optional<workspace::Workspace> workspace;
    toolpanel::ToolsPanelState panel;
    std::optional<int> tool_tab = 0;
    bool boards_space = false;
    std::optional<std::string> error_text;
    std::vector<core::SearchEntry> entries;
    test_support::HeadlessGui gui { WINDOW_WIDTH, WINDOW_HEIGHT };
    test_support::HeadlessShell shell { WINDOW_WIDTH, WINDOW_HEIGHT };
    ui::Palette palette = ui::light_palette();
};

void BM_ReplaceReviewFrame(benchmark::State& state)
{
    Panel p;
    p.review();
    if (p.panel.replace_review->total < 10'000)
        die("fewer than 10,000 matches to review");
    p.frame();
    // Into the middle of the review's rows, past the search's cards.
    for (int i = 0; i < 5; ++i) {
        ImGuiWindow* area = p.scroll_area();
        ImGui::SetScrollY(area, area->ScrollMax.y / 2);
        p.frame();
    }
    bench::run_against(state, [&] { p.frame(); }, [&] { p.search(); }, "frame_ms", "search_ms");
    if (!p.panel.replace_review)
        die("the review closed");
    p.report(state);
}

void BM_ReplaceReviewBuild(benchmark::State& state)
{
    Panel p;
    bench::run_against(state, [&] { p.review(); }, [&] { p.search(); }, "review_ms", "search_ms");
    p.report(state);
}

BENCHMARK(BM_ReplaceReviewFrame)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceReviewBuild)->Iterations(10)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
