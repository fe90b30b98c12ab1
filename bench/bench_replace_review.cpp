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
#include "bench_support.hpp"
#include "paired_timing.hpp"
#include "tools_panel_bench.hpp"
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

struct Panel : bench::ToolsPanelBench {
    Panel()
        : ToolsPanelBench("mirefold-bench-replace-", 200'000)
    {
        panel.search_query = "the";
        panel.replacement_text = "THE";
        entries = core::collect_search_entries(*store->project);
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

    std::vector<core::SearchEntry> entries;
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
