// Spell checking a 200k-word project: building the checker, checking every paragraph with an
// empty span cache, and re-checking one edited paragraph among cached ones (what a keystroke
// costs the underlines). The closing lines give the figures.
#include "core/block_html.hpp"
#include "editor/session.hpp"
#include "editor/spell_checker.hpp"
#include "editor/spell_dictionaries.hpp"
#include "gen_project.hpp"
#include "paired_timing.hpp"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fmt/format.h>
#include <string>
#include <vector>

using namespace mirefold;

namespace {

constexpr std::size_t WORDS = 200000;
constexpr std::uint64_t SEED = 7;

[[noreturn]] void fail(const std::string& what)
{
    fmt::print(stderr, "{}\n", what);
    std::exit(1);
}

// The texts of every unit the editor checks, in manuscript order.
const std::vector<std::string>& paragraphs()
{
    // The static is filled by the lambda on the first call and kept for the whole run, so later
    // calls return the same vector without generating the project again.
    static const std::vector<std::string> texts = [] {
        auto project = gen::gen_project(WORDS, SEED);
        if (!project)
            fail("gen_project failed: " + project.error());
        // These pointers lead into `project`, which dies when the lambda returns, so the unit
        // texts are copied into `out` before that.
        std::vector<const core::File*> files;
        core::collect_files(project->tree.children, files);
        std::vector<std::string> out;
        for (const auto* file : files)
            for (const auto& block : editor::new_editor_document(*file, 0).blocks)
                if (block.kind != document::BlockKind::Code && block.kind != document::BlockKind::Rule
                    && block.kind != document::BlockKind::Kept)
                    for (const auto& unit : block.units)
                        out.push_back(unit.text);
        return out;
    }();
    return texts;
}

editor::SpellingState ready_state()
{
    // A state without an engine ends the run here, so the benchmarks that call this don't time
    // checks against a checker that failed to load.
    editor::SpellingState state;
    editor::load_spelling_dictionary(state.checker, editor::spelling_word_list("en-GB"), {});
    if (!state.checker->engine())
        fail("the checker could not be built");
    return state;
}

// The benchmarks write these and `main` prints them after the run. A benchmark left out by a
// command-line filter leaves its figures at zero.
struct Figures {
    double build_ms = 0;
    double cold_ms = 0;
    double edit_us = 0;
    std::size_t misspelt = 0;
};
Figures figures;

void BM_BuildBritishChecker(benchmark::State& state)
{
    for (auto _ : state) {
        editor::CheckerSlot slot;
        const double start = bench::thread_seconds();
        // The slot lives on the stack, so the shared pointer gets a deleter that does nothing; the
        // default one would delete an object that was never allocated with new.
        editor::load_spelling_dictionary(std::shared_ptr<editor::CheckerSlot>(&slot, [](auto*) {}),
            editor::spelling_word_list("en-GB"), {});
        figures.build_ms = (bench::thread_seconds() - start) * 1e3;
        benchmark::DoNotOptimize(slot.engine());
    }
}

void BM_CheckWholeProjectFromCold(benchmark::State& state)
{
    const auto& texts = paragraphs();
    auto spelling = ready_state();
    for (auto _ : state) {
        // Without this, the second and third iterations would find the spans of the first. It
        // stands before the clock starts, so emptying the cache isn't counted.
        spelling.span_cache.clear();
        std::size_t misspelt = 0;
        const double start = bench::thread_seconds();
        for (const auto& text : texts)
            misspelt += editor::check_spelling_words(spelling, text)->size();
        // Assigned, not summed: the last iteration's time is the one printed.
        figures.cold_ms = (bench::thread_seconds() - start) * 1e3;
        figures.misspelt = misspelt;
    }
    state.counters["paragraphs"] = static_cast<double>(texts.size());
}

void BM_RecheckOneEditedParagraph(benchmark::State& state)
{
    const auto& texts = paragraphs();
    auto spelling = ready_state();
    // The paragraphs on screen are cached; the edited one is new text every time.
    const std::size_t middle = texts.size() / 2;
    // The window runs from `middle - 20` to `middle + 19`, so it needs at least 40 texts; with
    // exactly 40, `middle` is 20 and the indices are 0 to 39.
    for (std::size_t i = middle - 20; i < middle + 20; ++i)
        (void)editor::check_spelling_words(spelling, texts[i]);
    std::string edited = texts[middle];
    std::size_t keystrokes = 0;
    double total = 0;
    for (auto _ : state) {
        // Each pass adds one letter, cycling from a to z, at the midpoint. The text grows by a
        // byte every time, so it never equals an earlier one and can't be answered from the cache.
        edited.insert(edited.size() / 2, 1, static_cast<char>('a' + keystrokes % 26));
        const double start = bench::thread_seconds();
        for (std::size_t i = middle - 20; i < middle + 20; ++i)
            benchmark::DoNotOptimize(editor::check_spelling_words(spelling, i == middle ? edited : texts[i]));
        total += bench::thread_seconds() - start;
        ++keystrokes;
    }
    // The mean over all passes: 0.02 s in total over 100 keystrokes gives 200 us.
    figures.edit_us = total / static_cast<double>(keystrokes) * 1e6;
    state.counters["paragraph_bytes"] = static_cast<double>(texts[middle].size());
}

}

BENCHMARK(BM_BuildBritishChecker)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CheckWholeProjectFromCold)->Unit(benchmark::kMillisecond)->Iterations(3);
// With no fixed iteration count, the library chooses one and may call the function several times;
// the last call's mean is what stays in `figures`.
BENCHMARK(BM_RecheckOneEditedParagraph)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fmt::print("building the en-GB checker: {:.0f} ms\n", figures.build_ms);
    fmt::print("checking all {} paragraphs of the {}-word project from cold: {:.0f} ms ({} misspelt words)\n",
        paragraphs().size(), WORDS, figures.cold_ms, figures.misspelt);
    fmt::print("a frame of 40 visible paragraphs after one keystroke in one of them: {:.0f} us\n", figures.edit_us);
    return 0;
}
