// The fact pattern table over a ~150k-word manuscript, beside one pass of a single simple pattern, and
// the cost of the scan's largest name alternations; the scan input of a generated 200k-word project
// beside that project's plain-text export.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "continuity/facts/fact_patterns.hpp"
#include "continuity/facts/fact_reading.hpp"
#include "continuity/scan/scan_input.hpp"
#include "continuity/scan/scan.hpp"
#include "continuity/scan/scan_preparation.hpp"
#include "continuity/facts/value_builders.hpp"
#include "export/scope.hpp"
#include "export/text.hpp"
#include "gen_project.hpp"
#include "paired_timing.hpp"
#include "pattern/js_regex.hpp"

using namespace mirefold::continuity;
using namespace mirefold::pattern;

namespace {

// The budget is checked before a paragraph is counted, so the last one goes in whole: at 149,990
// words a 200-word paragraph is still taken, and the total ends at 150,190.
constexpr std::size_t MANUSCRIPT_WORDS = 150'000;

// Paragraphs of the corpus novels, in file-name order, until the word budget is spent.
const std::vector<std::string>& manuscript()
{
    // Read on the first call and kept for the life of the process, so the benchmarks that call
    // this share one list of passages.
    static const std::vector<std::string> passages = [] {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(MIREFOLD_CORPUS_DIR))
            if (entry.path().extension() == ".txt")
                files.push_back(entry.path());
        // directory_iterator gives entries in no specified order. Sorting makes the budget fall on
        // the same paragraphs in every run over the same corpus.
        std::sort(files.begin(), files.end());
        std::vector<std::string> out;
        std::size_t words = 0;
        for (const auto& file : files) {
            std::ifstream in(file);
            std::string line, paragraph;
            // Ends the current paragraph: it is kept while the budget lasts and dropped after. The
            // clear is needed in both cases, since a moved-from string has no specified content.
            auto flush = [&] {
                if (!paragraph.empty() && words < MANUSCRIPT_WORDS) {
                    std::istringstream count(paragraph);
                    std::string w;
                    while (count >> w)
                        ++words;
                    out.push_back(std::move(paragraph));
                }
                paragraph.clear();
            };
            // Lines wrapped inside a paragraph are joined by one space, so a pattern can match
            // across the wrap. A line of only blanks, tabs or a carriage return ends the
            // paragraph.
            while (std::getline(in, line)) {
                if (line.find_first_not_of(" \t\r") == std::string::npos)
                    flush();
                else
                    paragraph += (paragraph.empty() ? "" : " ") + line;
            }
            // A file whose last paragraph has no blank line after it would lose that paragraph
            // without this call.
            flush();
            // Tested between files only. Once the budget is spent inside a file, the rest of its
            // lines are still read, but flush drops them.
            if (words >= MANUSCRIPT_WORDS)
                break;
        }
        return out;
    }();
    return passages;
}

std::size_t manuscript_bytes()
{
    std::size_t n = 0;
    for (const auto& p : manuscript())
        n += p.size();
    return n;
}

// Counts the matches of one pattern. Each passage is searched on its own, so no match spans two
// paragraphs, and the captures of every match are built because captures_all returns them all.
std::size_t run_over_manuscript(const Regex& re)
{
    std::size_t hits = 0;
    for (const auto& passage : manuscript())
        hits += re.captures_all(passage).size();
    return hits;
}

void BM_FactTableOverManuscript(benchmark::State& state)
{
    // Each accessor is called once ahead of the loop, which keeps any work it does only on its
    // first call out of the timing.
    for (const auto& entry : fact_pattern_table())
        entry.accessor();
    std::size_t hits = 0;
    for (auto _ : state) {
        for (const auto& entry : fact_pattern_table())
            hits += run_over_manuscript(entry.accessor());
        benchmark::DoNotOptimize(hits);
    }
    state.counters["patterns"] = static_cast<double>(fact_pattern_table().size());
    state.counters["passages"] = static_cast<double>(manuscript().size());
    // The manuscript counts once per iteration although every pattern reads it, so the throughput
    // is that of the whole table, not of a single pattern.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * manuscript_bytes()));
}
BENCHMARK(BM_FactTableOverManuscript)->Unit(benchmark::kMillisecond);

void BM_SimplePatternOverManuscript(benchmark::State& state)
{
    // Compiled outside the loop, so the figure is matching alone.
    const RegexPtr re = compile_js_regex("\\bthe\\b", "");
    for (auto _ : state)
        benchmark::DoNotOptimize(run_over_manuscript(*re));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * manuscript_bytes()));
}
BENCHMARK(BM_SimplePatternOverManuscript)->Unit(benchmark::kMillisecond);

// One row per fact pattern, to see which ones dominate.
void BM_EachFactPattern(benchmark::State& state)
{
    const auto& entry = fact_pattern_table().at(static_cast<std::size_t>(state.range(0)));
    state.SetLabel(std::string(entry.name));
    for (auto _ : state)
        benchmark::DoNotOptimize(run_over_manuscript(entry.accessor()));
}
// DenseRange includes both ends, so this makes 69 rows, for indexes 0 to 68. The bound is written
// by hand and has to follow the table: entries past index 68 get no row.
BENCHMARK(BM_EachFactPattern)->DenseRange(0, 68)->Unit(benchmark::kMillisecond);

// `count` distinct capitalised names of about `length` letters, as the scan's NAME placeholder.
std::string name_placeholder(std::size_t count, std::size_t length)
{
    // The fixed seed gives the same names in every run, so the timings of two builds are for the
    // same pattern.
    std::mt19937 rng(7);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
        std::string n(1, static_cast<char>('A' + rng() % 26));
        // Lengths over 6 are cut by 0 to 3 letters: a length of 10 gives 7 to 10 letters, and with
        // the digit added below 8 to 11 characters.
        const std::size_t len = length > 6 ? length - rng() % 4 : length;
        while (n.size() < len)
            n += static_cast<char>('a' + rng() % 26);
        names.push_back(n + std::to_string(i % 10));
    }
    // Alternatives are tried from left to right, so longer names come before shorter ones. Names
    // of equal length are put in byte order.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return a.size() != b.size() ? a.size() > b.size() : a < b; });
    std::string joined;
    for (const auto& n : names) {
        if (!joined.empty())
            joined += '|';
        joined += caseless_char_pattern(n);
    }
    // The lookarounds stand in for \b, which in JavaScript patterns counts only ASCII letters,
    // digits and the underscore as word characters. \p{L} and \p{N} are property classes only
    // under the "u" flag, so a caller must compile the result with it.
    std::string out = "(?<![\\p{L}\\p{N}])(?:";
    // The generic pattern goes last, so the listed names are tried first. `count` must be at least
    // 1: with no names the group would open with an empty alternative, which matches before the
    // generic one is tried.
    out.append(joined).append("|").append(GENERIC_NAME_PATTERN).append(")(?![\\p{L}\\p{N}])");
    return out;
}

// The template's own capture groups are, in order, the possessive name or pronoun, the optional
// kind of parent, the parent word and the parent's name. `name` is inserted twice, so 4,000 names
// put 8,000 name alternatives into the source.
std::string parent_template(const std::string& name)
{
    return "((?:" + name + "['’]s|\\b(?:his|her|their)\\b))\\s+(?:(biological|adoptive|step)\\s+)?(father|dad|mother|"
           "mum|mom)\\s+(?:is|was)\\s+(" + name + ")";
}

void BM_CompileNameTemplate(benchmark::State& state)
{
    // The arguments are the number of names and their length. The source is built before the loop,
    // so only the compilation is timed.
    const std::string source =
        parent_template(name_placeholder(static_cast<std::size_t>(state.range(0)), static_cast<std::size_t>(state.range(1))));
    for (auto _ : state) {
        RegexPtr re = compile_js_regex(source, "u");
        if (re->compile_error())
            state.SkipWithError(re->compile_error()->c_str());
        benchmark::DoNotOptimize(re);
    }
    state.counters["source_bytes"] = static_cast<double>(source.size());
}
BENCHMARK(BM_CompileNameTemplate)->Args({300, 10})->Args({4000, 10})->Args({4000, 120})->Unit(benchmark::kMillisecond);

void BM_NameTemplateOverManuscript(benchmark::State& state)
{
    const std::string source =
        parent_template(name_placeholder(static_cast<std::size_t>(state.range(0)), static_cast<std::size_t>(state.range(1))));
    RegexPtr re = compile_js_regex(source, "u");
    // A failed compilation is told by the returned object. SkipWithError only marks the run and
    // does not leave the function, so the return is what keeps a broken pattern from being run.
    if (re->compile_error()) {
        state.SkipWithError(re->compile_error()->c_str());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(run_over_manuscript(*re));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * manuscript_bytes()));
}
BENCHMARK(BM_NameTemplateOverManuscript)->Args({300, 10})->Args({4000, 10})->Args({4000, 120})->Unit(benchmark::kMillisecond);

// Generated once and shared by the benchmarks below. It is const, so one that edits the project
// has to take a copy.
const mirefold::core::Project& generated_project()
{
    static const mirefold::core::Project project = *mirefold::gen::gen_project(200'000, 1);
    return project;
}

// The reference: the whole manuscript as an export document, written as plain text.
void BM_PlainTextExport200k(benchmark::State& state)
{
    // Fetched ahead of the loop, so that generating the project is not timed. The root folder's id
    // makes the scope the whole manuscript.
    const auto& project = generated_project();
    for (auto _ : state) {
        auto document = mirefold::exporter::build_export_document(project, project.tree.id, false);
        benchmark::DoNotOptimize(mirefold::exporter::export_plain_text(*document));
    }
}
BENCHMARK(BM_PlainTextExport200k)->Unit(benchmark::kMillisecond);

// The sources alone: copying the project's texts under the limits.
void BM_ScanSources200k(benchmark::State& state)
{
    const auto& project = generated_project();
    for (auto _ : state)
        benchmark::DoNotOptimize(build_card_scan_input(project));
}
BENCHMARK(BM_ScanSources200k)->Unit(benchmark::kMillisecond);

// The whole scan input as a first scan builds it: sources, passages with plain text, digests and
// classified sentences, and the entity registry; ratio: against the plain-text export above.
void BM_ScanInput200k(benchmark::State& state)
{
    const auto& project = generated_project();
    std::size_t sentences = 0;
    const auto scan_input = [&] {
        const ScanInput input = build_card_scan_input(project);
        const ScanPreparation scan = prepare_scan_passages(input, {}, Preferences{}, nullptr);
        // Reset on each run, so the counter holds the sentences of one scan input and not a sum
        // over the iterations.
        sentences = 0;
        for (const auto& passage : scan.passages.passages)
            sentences += passage.sentences->size();
        benchmark::DoNotOptimize(scan);
    };
    const auto plain_text = [&] {
        auto document = mirefold::exporter::build_export_document(project, project.tree.id, false);
        benchmark::DoNotOptimize(mirefold::exporter::export_plain_text(*document));
    };
    mirefold::bench::run_against(state, scan_input, plain_text, "scan_input_ms", "plain_text_ms");
    state.counters["sentences"] = static_cast<double>(sentences);
}
BENCHMARK(BM_ScanInput200k)->Unit(benchmark::kMillisecond);

// A later scan of the unchanged project: every passage is taken over from the reuse map.
void BM_ScanInputReused200k(benchmark::State& state)
{
    const auto& project = generated_project();
    const ScanInput first = build_card_scan_input(project);
    PassageReuseMap reuse;
    // Filled once before the timing, from a preparation that had no reuse map itself.
    index_passages_by_ref(prepare_scan_passages(first, {}, Preferences{}, nullptr).passages.passages, reuse);
    for (auto _ : state) {
        // The input is built anew in each iteration, so the figure holds the copying of the
        // sources as well as the reuse.
        const ScanInput input = build_card_scan_input(project);
        benchmark::DoNotOptimize(prepare_scan_passages(input, {}, Preferences{}, &reuse));
    }
}
BENCHMARK(BM_ScanInputReused200k)->Unit(benchmark::kMillisecond);

// The facts of the generated 200k-word project on one core, from a prepared scan input; the
// per-100,000-word figure is the one to hold under 0.5 s.
void BM_Facts200k(benchmark::State& state)
{
    const auto& project = generated_project();
    const ScanInput input = build_card_scan_input(project);
    const ScanPreparation scan = prepare_scan_passages(input, {}, Preferences{}, nullptr);
    std::size_t facts = 0;
    std::size_t colour_facts = 0;
    std::size_t link_requests = 0;
    for (auto _ : state) {
        // Only the reading of facts is timed. The counts are overwritten in each iteration and so
        // describe a single pass.
        const FactContext context = read_scan_facts(scan.registry, input, scan.passages, Preferences{});
        facts = context.facts.size();
        colour_facts = context.colour_facts.size();
        link_requests = context.pronoun_requests.size();
        benchmark::DoNotOptimize(facts);
    }
    state.counters["facts"] = static_cast<double>(facts);
    state.counters["colour_facts"] = static_cast<double>(colour_facts);
    state.counters["link_requests"] = static_cast<double>(link_requests);
    // The project holds two lots of 100,000 words, hence the 2.0. kIsRate divides by the elapsed
    // time and kInvert turns the result over: 10 iterations in 8 s give 20 / 8 = 2.5, reported as
    // 0.4 s.
    state.counters["s_per_100k_words"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 2.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Facts200k)->Unit(benchmark::kMillisecond);

// The whole scan of the generated 200k-word project on one core from its scan input, with no
// earlier state; per 100,000 words the goal is under 1 s.
void BM_FullScan200k(benchmark::State& state)
{
    const ScanInput input = build_card_scan_input(generated_project());
    std::size_t findings = 0;
    for (auto _ : state) {
        auto outcome = run_continuity_scan(input, ScanSettings{}, nullptr, [] { return false; });
        // std::get throws if the scan ended in any other outcome, so an incomplete scan cannot
        // pass as a full one.
        findings = std::get<ScanCompleted>(outcome).result.findings.size();
        benchmark::DoNotOptimize(findings);
    }
    state.counters["findings"] = static_cast<double>(findings);
    state.counters["s_per_100k_words"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 2.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FullScan200k)->Unit(benchmark::kMillisecond);

// Searches depth first in manuscript order, passing over files without blocks, and returns null if
// none has any. The pointer leads into the caller's own tree, so an edit through it changes that
// project.
mirefold::core::File* first_file_with_blocks(std::vector<mirefold::core::ManuscriptNode>& nodes)
{
    for (auto& node : nodes) {
        if (auto* file = std::get_if<mirefold::core::File>(&node); file && !file->blocks.empty())
            return file;
        if (auto* folder = std::get_if<mirefold::core::Folder>(&node))
            if (auto* found = first_file_with_blocks(folder->children))
                return found;
    }
    return nullptr;
}

// The rescan after one block of the first chapter changed, from the full scan's state; ratio:
// against the full scan, the goal is under 0.1.
void BM_RescanAfterOneBlockEdit200k(benchmark::State& state)
{
    // A copy, because the edit below must not reach the project the other benchmarks share.
    mirefold::core::Project project = generated_project();
    const ScanInput before = build_card_scan_input(project);
    // Held outside the lambdas because every rescan reads its state through a pointer.
    const auto first = std::get<ScanCompleted>(run_continuity_scan(before, ScanSettings{}, nullptr, [] { return false; }));
    // Edited after `before` was built and scanned, so the saved state and `edited` differ by this
    // one block.
    first_file_with_blocks(project.tree.children)->blocks.front().html += " The wind turned.";
    const ScanInput edited = build_card_scan_input(project);
    std::uint64_t read = 0;
    const auto rescan = [&] {
        // Each iteration starts from the first scan's state, not from the rescan before it, which
        // would already have seen the edit and leave nothing changed to read.
        auto outcome = run_continuity_scan(edited, ScanSettings{}, &*first.state, [] { return false; });
        read = std::get<ScanCompleted>(outcome).result.sources_read;
        benchmark::DoNotOptimize(read);
    };
    // Scans the same edited input, so the two sides differ only in having an earlier state or
    // none.
    const auto full = [&] { benchmark::DoNotOptimize(run_continuity_scan(edited, ScanSettings{}, nullptr, [] { return false; })); };
    mirefold::bench::run_against(state, rescan, full, "rescan_ms", "full_scan_ms");
    state.counters["sources_read"] = static_cast<double>(read);
    state.counters["sources"] = static_cast<double>(edited.sources.size());
}
BENCHMARK(BM_RescanAfterOneBlockEdit200k)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
