// Loading a project of about 16 MiB: the full load (direct reading, or bounded parse, input limits
// and reader, then validation) next to a bare parse of the same bytes, and writing the project back.
// Also the direct reading of a library's project file of 200,000 words, the size the start-up reads.
#include "core/json_parse.hpp"
#include "core/json_write.hpp"
#include "core/json_read.hpp"
#include "core/load.hpp"
#include "core/project_text.hpp"
#include "core/validate.hpp"
#include "gen_project.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace mirefold;

constexpr std::size_t TARGET_BYTES = 16'000'000;

std::string make_text()
{
    // Scale the word count once from a first try so the compact text lands just under the limit.
    std::size_t words = 1'800'000;
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto project = gen::gen_project(words, 42);
        if (!project) {
            std::fprintf(stderr, "%s\n", project.error().c_str());
            std::exit(1);
        }
        std::string text = core::to_compact_json(core::project_to_json(*project));
        if (text.size() <= core::MAX_JSON_COMPACT_BYTES && text.size() + 500'000 >= TARGET_BYTES)
            return text;
        words = static_cast<std::size_t>(static_cast<double>(words) * TARGET_BYTES / static_cast<double>(text.size()));
    }
    std::fprintf(stderr, "could not size the generated project\n");
    std::exit(1);
}

const std::string& project_text()
{
    static const std::string text = make_text();
    return text;
}

void BM_bare_parse(benchmark::State& state)
{
    const std::string& text = project_text();
    for (auto _ : state) {
        auto value = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_full_load(benchmark::State& state)
{
    const std::string& text = project_text();
    for (auto _ : state) {
        auto project = core::load_project_json_text(text);
        if (!project)
            state.SkipWithError(project.error().c_str());
        benchmark::DoNotOptimize(project);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["MiB"] = static_cast<double>(text.size()) / (1024.0 * 1024.0);
}

void BM_write(benchmark::State& state)
{
    auto project = core::load_project_json_text(project_text()).value();
    for (auto _ : state) {
        std::string out = core::to_compact_json(core::project_to_json(project));
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * project_text().size()));
}

// Where the time of a load and a write goes.
void BM_stage_bounded_parse(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(core::parse_json_text(project_text()));
}

// The direct reading alone: the scan of the text and the records it fills, with no validation.
void BM_stage_read_text(benchmark::State& state)
{
    const std::string& text = project_text();
    for (auto _ : state) {
        auto project = core::read_project_text(text);
        if (!project)
            state.SkipWithError("the direct reading stepped aside");
        benchmark::DoNotOptimize(project);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// A library's project file as the start-up reads it, for a book of 200,000 words.
void BM_stored_200k_words(benchmark::State& state)
{
    static const std::string text = [] {
        auto project = gen::gen_project(200'000, 42);
        if (!project) {
            std::fprintf(stderr, "%s\n", project.error().c_str());
            std::exit(1);
        }
        return "{\"id\":\"" + project->id + "\",\"revision\":7,\"project\":" + core::to_compact_json(core::project_to_json(*project)) + "}";
    }();
    for (auto _ : state) {
        auto stored = core::read_stored_project_text(text);
        if (!stored)
            state.SkipWithError("the direct reading stepped aside");
        benchmark::DoNotOptimize(stored);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["MiB"] = static_cast<double>(text.size()) / (1024.0 * 1024.0);
}

void BM_stage_limits(benchmark::State& state)
{
    auto value = core::parse_json_text(project_text()).value();
    for (auto _ : state)
        benchmark::DoNotOptimize(core::check_json_input_limits(value));
}

void BM_stage_read(benchmark::State& state)
{
    auto value = core::parse_json_text(project_text()).value();
    for (auto _ : state)
        benchmark::DoNotOptimize(core::project_from_json_ref(value));
}

void BM_stage_validate(benchmark::State& state)
{
    auto project = core::load_project_json_text(project_text()).value();
    for (auto _ : state)
        benchmark::DoNotOptimize(core::validate_project(project));
}

void BM_stage_to_json(benchmark::State& state)
{
    auto project = core::load_project_json_text(project_text()).value();
    for (auto _ : state)
        benchmark::DoNotOptimize(core::project_to_json(project));
}

void BM_stage_dump(benchmark::State& state)
{
    auto value = core::parse_json_text(project_text()).value();
    for (auto _ : state)
        benchmark::DoNotOptimize(core::to_compact_json(value));
}

BENCHMARK(BM_stage_bounded_parse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_stage_read_text)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_stage_limits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_stage_read)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_stage_validate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_stage_to_json)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_stage_dump)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_bare_parse)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_full_load)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_write)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_stored_200k_words)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}

int main(int argc, char** argv)
{
    // Generate the project before timing anything.
    std::fprintf(stderr, "project text: %zu bytes\n", project_text().size());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
