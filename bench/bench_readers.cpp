// Every story reader with its candidate pairs, and the people index they share, over the manuscript of
// a generated 200k-word project; the counter gives the seconds per 100,000 words.
#include <benchmark/benchmark.h>

#include <chrono>

#include "storyreaders/story_readers.hpp"
#include "continuity/scoring/reader_chapters.hpp"
#include "continuity/scan/scan_input.hpp"
#include "continuity/scan/scan_preparation.hpp"
#include "gen_project.hpp"

namespace {

using namespace mirefold;

const std::vector<storyreaders::ReaderChapter>& generated_chapters()
{
    // Generated once, on the first call, and reused when the benchmark library calls the benchmark
    // again with another iteration count. The project, input and scan are dropped when the lambda
    // returns; only the chapters stay.
    static const std::vector<storyreaders::ReaderChapter> chapters = [] {
        const core::Project project = *gen::gen_project(200'000, 1);
        const continuity::ScanInput input = continuity::build_card_scan_input(project);
        const continuity::ScanPreparation scan =
            continuity::prepare_scan_passages(input, {}, continuity::Preferences{}, nullptr);
        return continuity::reader_chapters(scan.passages.passages).chapters;
    }();
    return chapters;
}

void BM_StoryReaders200k(benchmark::State& state)
{
    const auto& chapters = generated_chapters();
    const std::size_t words = storyreaders::chapter_word_count(chapters);
    // Declared outside the loop so that the counters below can read the last pass's result.
    storyreaders::StoryReading reading;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The assignment also releases the previous pass's reading, so from the second pass on
        // that cost falls inside the measured time.
        reading = storyreaders::read_story(chapters);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(reading);
    }
    state.counters["words"] = static_cast<double>(words);
    state.counters["people"] = static_cast<double>(reading.people.size());
    // Sums the eight lists of findings; people are left out because they have their own counter.
    state.counters["hits"] =
        static_cast<double>(reading.ages.size() + reading.relations.size() + reading.deaths.size() + reading.acts.size() +
                            reading.limits.size() + reading.skill_acts.size() + reading.places.size() +
                            reading.objects.size());
    // Wall time of an average pass, scaled to 100,000 words: 6 s over 3 passes of 200,000 words
    // gives 1.
    state.counters["s_per_100k_words"] =
        seconds / static_cast<double>(state.iterations()) * 100'000.0 / static_cast<double>(words);
}
BENCHMARK(BM_StoryReaders200k)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
