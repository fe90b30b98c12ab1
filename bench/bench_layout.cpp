// Laying out a 10,000-word chapter of real prose with the paragraph layouter: from scratch, and
// per frame once every paragraph is cached.

#include "ui/font_library.hpp"
#include "ui/rich_paragraph.hpp"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <fstream>
#include <sstream>

using namespace mirefold::ui;
using namespace mirefold::document;

namespace {

// Builds paragraphs from the corpus text by joining lines until a blank one, and stops reading
// once the word target is met.
std::vector<TextUnit> chapter_paragraphs(std::size_t words)
{
    std::ifstream in(std::string(MIREFOLD_CORPUS_DIR) + "/pride_and_prejudice.txt");
    std::stringstream all;
    all << in.rdbuf();
    std::vector<TextUnit> paragraphs;
    std::string current;
    std::size_t count = 0;
    std::string line;
    std::istringstream lines(all.str());
    // Does nothing while no text is gathered, so several blank lines in a row do not produce empty
    // paragraphs.
    auto flush = [&] {
        if (current.empty())
            return;
        TextUnit unit = plain_text_unit(current);
        // A few marks per paragraph, as real chapters have.
        if (unit.text.size() > 40) {
            // Both ranges end by offset 30, so the length test above keeps them inside the text.
            set_mark_in_range(unit, 4, 12, MARK_ITALIC, true);
            set_mark_in_range(unit, 20, 30, MARK_BOLD, true);
        }
        paragraphs.push_back(std::move(unit));
        current.clear();
    };
    // The count is tested after each line, so the last paragraph may be cut short; the flush after
    // the loop still keeps it.
    while (std::getline(lines, line) && count < words) {
        std::size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos) {
            flush();
            continue;
        }
        // Trims both ends: in a tab, a space, "Hi" and a carriage return, the text runs from 2 to
        // 3, giving a length of 2.
        std::string text = line.substr(start, line.find_last_not_of(" \t\r") - start + 1);
        if (!current.empty())
            current += ' ';
        current += text;
        // Counts words as spaces plus one: "It is a truth" has 3 spaces and gives 4.
        count += static_cast<std::size_t>(std::count(text.begin(), text.end(), ' ')) + 1;
    }
    flush();
    return paragraphs;
}

// The families are installed once, before the first layout, and the library is never freed. Both
// benchmarks share it.
FontLibrary& fonts()
{
    static FontLibrary* library = [] {
        auto* l = new FontLibrary;
        install_font_families(*l);
        return l;
    }();
    return *library;
}

ParagraphInput input_for(const TextUnit& unit)
{
    ParagraphInput in;
    // Keeps a pointer to the unit, so the unit must outlive the input; the paragraphs vector does.
    in.stored = &unit;
    in.text = unit.text;
    in.style.size = 18.0f;
    in.style.line_factor = 1.5f;
    in.accent = rgba(0x7f, 0x4f, 0x8f);
    in.hover_fill = rgba(0xf1, 0xef, 0xf7);
    return in;
}

void BM_ChapterFromScratch(benchmark::State& state)
{
    auto paragraphs = chapter_paragraphs(10000);
    for (auto _ : state) {
        float height = 0;
        // No cache is passed, so nothing is kept from one iteration to the next.
        for (auto const& p : paragraphs)
            height += rich_text_font_family(fonts(), input_for(p), 720.0f)->height;
        benchmark::DoNotOptimize(height);
    }
    state.counters["paragraphs"] = static_cast<double>(paragraphs.size());
}
BENCHMARK(BM_ChapterFromScratch)->Unit(benchmark::kMillisecond);

void BM_ChapterUnchangedFrame(benchmark::State& state)
{
    auto paragraphs = chapter_paragraphs(10000);
    ParagraphCache cache;
    // This untimed pass fills the cache. It uses the same inputs and width as the loop, so the
    // frames below ask for paragraphs already laid out.
    for (auto const& p : paragraphs)
        rich_text_font_family(fonts(), input_for(p), 720.0f, &cache);
    for (auto _ : state) {
        // Called ahead of the paragraphs in each iteration, so that one iteration stands for one
        // frame.
        cache.begin_frame();
        float height = 0;
        for (auto const& p : paragraphs)
            height += rich_text_font_family(fonts(), input_for(p), 720.0f, &cache)->height;
        benchmark::DoNotOptimize(height);
    }
    state.counters["layouts"] = static_cast<double>(cache.layouts);
}
BENCHMARK(BM_ChapterUnchangedFrame)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
