#include "core/block_html.hpp"
#include "core/commands.hpp"
#include "core/json_parse.hpp"
#include "core/json_write.hpp"
#include "core/load.hpp"
#include "gen_project.hpp"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fmt/format.h>

using namespace mirefold;

namespace {

constexpr std::size_t WORDS = 200000;
constexpr std::uint64_t SEED = 7;

struct Sample {
    core::Project project;
    std::string json_text;
    core::ReplaceDocument edit;
};

// A chapter of the generated project and an edited copy of its blocks, as the editor would send it.
const Sample& sample()
{
    static const Sample s = [] {
        auto generated = gen::gen_project(WORDS, SEED);
        if (!generated) {
            fmt::print(stderr, "gen_project failed: {}\n", generated.error());
            std::exit(1);
        }
        Sample out { std::move(*generated), {}, {} };
        out.json_text = core::to_compact_json(core::project_to_json(out.project));
        std::vector<const core::File*> files;
        core::collect_files(out.project.tree.children, files);
        const core::File* chapter = files.at(files.size() / 2);
        out.edit = core::ReplaceDocument { chapter->id, chapter->blocks };
        for (core::Block& block : out.edit.blocks)
            if (block.tag == "p") {
                block.html += " And one more sentence.";
                break;
            }
        return out;
    }();
    return s;
}

void BM_ReplaceDocumentOneChapter(benchmark::State& state)
{
    const Sample& s = sample();
    for (auto _ : state) {
        auto outcome = core::apply_command(s.project, s.edit, "2026-06-01T12:00:00.000Z", [] { return core::new_uuid_text(); });
        if (!outcome || !outcome->changed)
            state.SkipWithError("the command failed");
        benchmark::DoNotOptimize(outcome);
    }
    state.counters["bytes"] = static_cast<double>(s.json_text.size());
}

void BM_FullLoadSameProject(benchmark::State& state)
{
    const Sample& s = sample();
    for (auto _ : state) {
        auto loaded = core::load_project_json_text(s.json_text);
        if (!loaded)
            state.SkipWithError("the load failed");
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["bytes"] = static_cast<double>(s.json_text.size());
}

}

BENCHMARK(BM_ReplaceDocumentOneChapter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullLoadSameProject)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
