// Export of the generated 200k-word project in every format. The Markdown it produces is written to
// $MIREFOLD_BENCH_MARKDOWN (when set) so an outside converter can be timed on the same text.

#include "export/publication.hpp"
#include "export/scope.hpp"
#include "export/markdown.hpp"
#include "export/text.hpp"
#include "gen_project.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>

namespace {

using namespace mirefold;

// Kept for the whole run, so every benchmark exports the same project and generation is paid for
// once.
const core::Project& bench_project()
{
    static const core::Project project = *gen::gen_project(200000, 1);
    return project;
}

const exporter::ExportDocument& bench_document()
{
    // The lambda runs on the first call only, so the Markdown file is written at most once per
    // run. BM_BuildExportDocument does not come through here; run alone, it writes no file.
    static const exporter::ExportDocument document = [] {
        auto doc = exporter::build_export_document(bench_project(), bench_project().tree.id, false);
        // getenv returns null when the variable is not set, and the write is then skipped.
        if (const char* path = std::getenv("MIREFOLD_BENCH_MARKDOWN"))
            std::ofstream(path, std::ios::binary) << exporter::export_markdown(*doc);
        return *doc;
    }();
    return document;
}

void BM_BuildExportDocument(benchmark::State& state)
{
    const core::Project& project = bench_project();
    for (auto _ : state)
        benchmark::DoNotOptimize(exporter::build_export_document(project, project.tree.id, false));
}

// The document is fetched before the loop, which keeps its construction and the Markdown file out
// of the timing. The writer must return something that converts to a string; the counter holds the
// size of the last output.
template<class Write>
void run_writer(benchmark::State& state, Write write)
{
    const exporter::ExportDocument& document = bench_document();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string out = write(document);
        bytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["output_bytes"] = static_cast<double>(bytes);
}

void BM_PlainText(benchmark::State& state)
{
    run_writer(state, [](const auto& d) { return exporter::export_plain_text(d); });
}

void BM_Markdown(benchmark::State& state)
{
    run_writer(state, [](const auto& d) { return exporter::export_markdown(d); });
}

void BM_HtmlPage(benchmark::State& state)
{
    // The result is dereferenced inside the lambda, so run_writer receives the page text itself.
    // The print preview differs only in passing true as the second argument.
    run_writer(state, [](const auto& d) { return *exporter::build_publication_html(d, false, "a4"); });
}

void BM_PrintPreview(benchmark::State& state)
{
    run_writer(state, [](const auto& d) { return *exporter::build_publication_html(d, true, "a4"); });
}

BENCHMARK(BM_BuildExportDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Markdown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintPreview)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
