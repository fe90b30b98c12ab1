// Word document export of a generated 200k-word project, next to an outside converter turning the
// same manuscript, written as Markdown, into a Word document. The closing line gives the ratio.

#include "export/docx.hpp"
#include "export/scope.hpp"
#include "export/markdown.hpp"
#include "export/text.hpp"
#include "gen_project.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using namespace mirefold;

struct Fixture {
    exporter::ExportDocument document;
    std::string markdown;
    std::filesystem::path folder;
};

// Built once, on the first call. Both benchmarks call it ahead of their loops, so generating the
// project and writing the Markdown stay out of the timings.
const Fixture& fixture()
{
    static const Fixture f = [] {
        Fixture f;
        auto project = gen::gen_project(200'000, 7);
        if (!project) {
            std::fprintf(stderr, "gen_project: %s\n", project.error().c_str());
            std::exit(1);
        }
        auto document = exporter::build_export_document(*project, project->tree.id, false);
        if (!document) {
            std::fprintf(stderr, "build_export_document: %s\n", document.error().c_str());
            std::exit(1);
        }
        f.document = std::move(*document);
        f.markdown = exporter::export_markdown(f.document);
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/mirefold-bench-docx-XXXXXX";
        f.folder = mkdtemp(pattern);
        // The temporary stream closes at the end of the statement, which leaves the file complete
        // before pandoc opens it.
        std::ofstream(f.folder / "manuscript.md", std::ios::binary) << f.markdown;
        return f;
    }();
    return f;
}

// Carry the two timings from the benchmarks to main. Zero means that no result was stored, because
// the benchmark was filtered out or failed.
double docx_seconds = 0;
double pandoc_seconds = 0;

void BM_ExportDocx(benchmark::State& state)
{
    auto const& f = fixture();
    std::size_t bytes = 0;
    double total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        auto docx = exporter::export_docx(f.document, "2026-03-01T09:05:07.250Z");
        // The clock is read before the error check and the size, so only export_docx is counted;
        // the sum is divided by the iterations after the loop.
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!docx) {
            state.SkipWithError(docx.error().c_str());
            return;
        }
        bytes = docx->size();
        benchmark::DoNotOptimize(docx);
    }
    docx_seconds = total / static_cast<double>(state.iterations());
    state.counters["docx_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ExportDocx)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_PandocMarkdownToDocx(benchmark::State& state)
{
    auto const& f = fixture();
    // Single quotes keep each path a single word for the shell.
    auto const command = "pandoc --quiet -f markdown -t docx -o '" + (f.folder / "pandoc.docx").string() + "' '"
        + (f.folder / "manuscript.md").string() + "'";
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("pandoc failed");
            return;
        }
        // Assigned and not summed, which fits the single iteration registered below. It includes
        // starting the shell and pandoc.
        pandoc_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["markdown_bytes"] = static_cast<double>(f.markdown.size());
}
BENCHMARK(BM_PandocMarkdownToDocx)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Needs both timings, or the division has no meaning: 0.05 s and 2 s would print 40.0 times.
    if (docx_seconds > 0 && pandoc_seconds > 0)
        std::printf("docx export %.1f ms, pandoc %.1f ms: pandoc takes %.1f times as long\n", docx_seconds * 1e3,
            pandoc_seconds * 1e3, pandoc_seconds / docx_seconds);
    std::error_code ignored;
    // If no benchmark ran, this call builds the fixture just to remove its folder. The error_code
    // overload reports failure without throwing.
    std::filesystem::remove_all(fixture().folder, ignored);
    return 0;
}
