/*
 * Times sanitizing, text extraction, word counting and searching over one generated 200,000-word
 * project, with ripgrep as an outside yardstick for the search. The project is built on first use
 * and shared by all benchmarks, so derived text stored in its blocks by one pass is still there
 * for the next. Benchmarks that need a fresh state work on a copy made while the clock is stopped.
 * The markup benchmarks report throughput against the total size of the stored HTML, while the
 * counting and searching ones report counters.
 */
#include "core/block_html.hpp"
#include "core/derived_text.hpp"
#include "core/sanitize.hpp"
#include "core/search.hpp"
#include "core/text.hpp"
#include "gen_project.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using namespace mirefold;

constexpr std::size_t WORDS = 200000;

const core::Project& project()
{
    // The error is checked before the result is moved out, so a failed generation ends the process
    // with its message.
    static const core::Project p = [] {
        auto generated = gen::gen_project(WORDS, 7);
        if (!generated) {
            std::fprintf(stderr, "%s\n", generated.error().c_str());
            std::exit(1);
        }
        return std::move(*generated);
    }();
    return p;
}

// The pointers lead into the static project, so they stay valid for the whole run. The blocks keep
// the order in which collect_files lists their files.
std::vector<const core::Block*> manuscript_blocks()
{
    std::vector<const core::File*> files;
    core::collect_files(project().tree.children, files);
    std::vector<const core::Block*> blocks;
    for (const auto* file : files)
        for (const auto& block : file->blocks)
            blocks.push_back(&block);
    return blocks;
}

std::size_t html_bytes()
{
    std::size_t bytes = 0;
    for (const auto* block : manuscript_blocks())
        bytes += block->html.size();
    return bytes;
}

void BM_SanitizeProject(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration sanitizes a copy of its own; working on the shared project could leave
        // later iterations with markup that has already been through it.
        core::Project copy = project();
        state.ResumeTiming();
        benchmark::DoNotOptimize(core::sanitize_project_html(copy));
    }
    // One pass covers all the markup, so the bytes processed are the iterations times the total.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html_bytes()));
}

// Every block through the parser, as for imported markup that is not yet in stored form.
void BM_SanitizeEveryBlockParsed(benchmark::State& state)
{
    auto blocks = manuscript_blocks();
    for (auto _ : state)
        for (const auto* block : blocks) {
            // Starts empty for every block, so the serialized result holds that block's nodes
            // alone.
            core::HtmlNodes clean;
            core::sanitize_html_nodes(core::parse_html_fragment(block->html), clean, 0);
            benchmark::DoNotOptimize(core::serialize_html_nodes(clean));
        }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html_bytes()));
}

void BM_PlainText(benchmark::State& state)
{
    auto blocks = manuscript_blocks();
    for (auto _ : state)
        for (const auto* block : blocks)
            benchmark::DoNotOptimize(core::html_to_plain_text(block->html));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html_bytes()));
}

// A copy of the project whose blocks hold no derived text yet, as after a load.
core::Project underived_copy()
{
    core::Project copy = project();
    // A stack of pointers stands in for recursion. No children vector changes size during the
    // walk, so the pointers stay valid. The last child pushed is visited first, which does no harm
    // because each block is reset independently.
    std::vector<core::ManuscriptNode*> pending;
    for (auto& child : copy.tree.children)
        pending.push_back(&child);
    while (!pending.empty()) {
        core::ManuscriptNode* node = pending.back();
        pending.pop_back();
        if (auto* folder = std::get_if<core::Folder>(node)) {
            for (auto& child : folder->children)
                pending.push_back(&child);
            continue;
        }
        // Whatever is not a folder must be a file here; std::get would throw for any other
        // alternative.
        for (auto& block : std::get<core::File>(*node).blocks)
            block.derived = {};
    }
    return copy;
}

// The count the window shows after every change: blocks derived before are read from their slots.
void BM_ManuscriptWordCount(benchmark::State& state)
{
    std::uint64_t words = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(words = core::manuscript_word_count(project()));
    state.counters["words"] = static_cast<double>(words);
    // What the kept derived text costs in memory, beside the markup it comes from.
    std::size_t derived = 0;
    // Runs after the timed loop, when the blocks have been counted, and adds up what their derived
    // text occupies.
    for (const auto* block : manuscript_blocks())
        derived += core::derived_text_bytes(*core::derived_text(*block));
    state.counters["derived_bytes"] = static_cast<double>(derived);
    state.counters["html_bytes"] = static_cast<double>(html_bytes());
}

// The first count after a load, deriving every block.
void BM_ManuscriptWordCountCold(benchmark::State& state)
{
    std::uint64_t words = 0;
    for (auto _ : state) {
        state.PauseTiming();
        core::Project copy = underived_copy();
        state.ResumeTiming();
        benchmark::DoNotOptimize(words = core::manuscript_word_count(copy));
        state.PauseTiming();
        // Emptied while the clock is stopped, so that freeing a whole project is not counted as
        // part of the word count.
        copy = {};
        state.ResumeTiming();
    }
    state.counters["words"] = static_cast<double>(words);
}

void BM_CollectSearchEntries(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(core::collect_search_entries(project()));
}

void BM_ProjectSearchCommonWord(benchmark::State& state)
{
    // Gathered once outside the loop, so this measures the search alone;
    // BM_ProjectSearchWithEntries includes the gathering.
    auto entries = core::collect_search_entries(project());
    // Argument 0 ignores case and 1 matches it, so each search benchmark is registered with both.
    bool match_case = state.range(0) != 0;
    std::size_t hits = 0;
    for (auto _ : state) {
        auto found = core::search_project_text(entries, "the", match_case, false);
        hits = found.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["hits"] = static_cast<double>(hits);
}

// A whole project search as the tools panel runs it: the entries gathered again, then searched.
void BM_ProjectSearchWithEntries(benchmark::State& state)
{
    bool match_case = state.range(0) != 0;
    for (auto _ : state) {
        auto found = core::search_project_text(core::collect_search_entries(project()), "the", match_case, false);
        benchmark::DoNotOptimize(found);
    }
}

// The same plain text, counted by ripgrep as a yardstick for the search above.
void BM_RipgrepCountOnPlainText(benchmark::State& state)
{
    auto path = std::filesystem::temp_directory_path() / "mirefold-bench-plain.txt";
    {
        // The enclosing braces close the stream, and so flush it, before ripgrep reads the file.
        std::ofstream out(path, std::ios::binary);
        for (const auto& entry : core::collect_search_entries(project()))
            out << entry.text << '\n';
    }
    // Argument 0 adds -i, matching the case setting of the searches above. With -c ripgrep counts
    // matching lines and not occurrences: a line with "the" twice counts once. The output is
    // discarded, as only the time matters.
    std::string command = std::string("rg -F -c ") + (state.range(0) ? "" : "-i ") + "the '" + path.string() + "' > /dev/null";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(command.c_str()));
    std::filesystem::remove(path);
}

// What starting a command through the shell costs, to read the ripgrep figure against.
void BM_ShellSpawnBaseline(benchmark::State& state)
{
    // Asks only for the version, so no text is searched and the time is that of the shell and the
    // process start.
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system("rg --version > /dev/null"));
}

BENCHMARK(BM_SanitizeProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SanitizeEveryBlockParsed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManuscriptWordCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManuscriptWordCountCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollectSearchEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectSearchCommonWord)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectSearchWithEntries)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RipgrepCountOnPlainText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShellSpawnBaseline)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
