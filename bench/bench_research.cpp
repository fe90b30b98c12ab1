// Keyword queries over the index of a generated 200k-word project on one core: one word, a resolved
// character name with its expansion, and a quoted phrase. Each reports its median in milliseconds.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/text.hpp"
#include "export/scope.hpp"
#include "export/text.hpp"
#include "gen_project.hpp"
#include "paired_timing.hpp"
#include "research/keyword_search.hpp"
#include "research/lexical_stats.hpp"
#include "research/research_snapshot.hpp"

using namespace mirefold;
using namespace mirefold::research;

namespace {

// A plain snapshot of the manuscript and the cards: enough for the index and the search.
void add_folder(const core::Folder& folder, ResearchSnapshot& snapshot, SnapshotScope& root)
{
    for (const core::ManuscriptNode& node : folder.children) {
        if (const auto* child = std::get_if<core::Folder>(&node)) {
            add_folder(*child, snapshot, root);
            continue;
        }
        const auto& file = std::get<core::File>(node);
        SnapshotDocument document{.id = file.id, .title = file.title, .path = file.title, .folder_ids = {},
                                  .passages = {}, .pages = {}};
        for (std::size_t i = 0; i < file.blocks.size(); ++i) {
            const core::Block& block = file.blocks[i];
            ResearchSourceRef source{.position = i + 1, .kind = "block", .id = block.id, .document_id = file.id,
                                     .board_id = {}, .label = file.title + " · Passage " + std::to_string(i + 1)};
            document.passages.push_back({source, block.id, core::html_to_plain_text(block.html)});
        }
        root.document_ids.push_back(file.id);
        snapshot.documents.push_back(std::move(document));
    }
}

struct Fixture {
    ResearchSnapshot snapshot;
    PassageIndex index;
    std::string name;
};

const Fixture& fixture()
{
    static const Fixture built = [] {
        const core::Project project = *gen::gen_project(200'000, 1);
        Fixture f;
        f.snapshot.project_id = project.id;
        f.snapshot.content_modified = project.content_modified;
        f.snapshot.manuscript_id = project.tree.id;
        SnapshotScope root{project.tree.id, "folder", project.tree.title, project.tree.title, {}};
        add_folder(project.tree, f.snapshot, root);
        f.snapshot.scopes.push_back(std::move(root));
        for (const core::Whiteboard& board : project.whiteboards)
            for (const core::Card& card : board.nodes) {
                ResearchSourceRef source{.position = {}, .kind = "node", .id = card.id, .document_id = {},
                                         .board_id = board.id, .label = board.title + " · " + card.title};
                f.snapshot.entities.push_back({source, card.id, card.type, card.title, card.tags, card.content});
                if (f.name.empty() && card.type == "character")
                    f.name = card.title;
            }
        f.index = build_passage_index(f.snapshot, {});
        return f;
    }();
    return built;
}

void run_query(benchmark::State& state, const std::string& query)
{
    const Fixture& f = fixture();
    std::vector<double> samples;
    for (auto _ : state) {
        samples.push_back(bench::timed([&] {
            auto result = search_passage_index(f.index, f.snapshot, query, std::nullopt, {"manuscript", "card"}, 20);
            benchmark::DoNotOptimize(result);
        }));
    }
    state.counters["median_ms"] = bench::median(samples) * 1e3;
    state.counters["records"] = static_cast<double>(f.index.passages.size());
}

void BM_KeywordOneWord(benchmark::State& state)
{
    run_query(state, "lantern");
}

void BM_KeywordResolvedName(benchmark::State& state)
{
    run_query(state, "Where is " + fixture().name + "?");
}

void BM_KeywordQuotedPhrase(benchmark::State& state)
{
    run_query(state, "\"in the morning\"");
}

// Every block's markup through the parser to plain text. Not `file_plain_text`, which reads the text
// the blocks keep once derived: the yardstick is the parse itself.
void plain_text_of(const core::Folder& folder, std::size_t& bytes)
{
    for (const core::ManuscriptNode& node : folder.children) {
        if (const auto* child = std::get_if<core::Folder>(&node)) {
            plain_text_of(*child, bytes);
            continue;
        }
        for (const core::Block& block : std::get<core::File>(node).blocks)
            bytes += core::html_to_plain_text(block.html).size() + 1;
    }
}

// Lexical statistics of the whole manuscript with a term and the default echo window; the figure to
// read is ms_per_100k_words (goal: under 50).
void BM_LexicalStatsManuscript(benchmark::State& state)
{
    const Fixture& f = fixture();
    const nlohmann::json arguments{{"term", "lantern"}};
    std::vector<double> samples;
    std::uint64_t words = 0;
    for (auto _ : state) {
        samples.push_back(bench::timed([&] {
            auto result = run_query_lexical_stats(f.snapshot, arguments);
            words = result ? result->total_words : 0;
            benchmark::DoNotOptimize(result);
        }));
    }
    state.counters["median_ms"] = bench::median(samples) * 1e3;
    state.counters["words"] = static_cast<double>(words);
    state.counters["ms_per_100k_words"] = bench::median(samples) * 1e3 * 100'000.0 / static_cast<double>(words);
}

// Words split on white space alone: the least any word count must do with the same text.
std::size_t white_space_words(std::string_view text)
{
    std::size_t words = 0;
    bool in_word = false;
    for (const char c : text) {
        const bool white = c == ' ' || c == '\n' || c == '\t' || c == '\r';
        words += !white && !in_word ? 1 : 0;
        in_word = !white;
    }
    return words;
}

// The manuscript's first passages, in order, up to 100,000 words split on white space.
const std::vector<ScopeExcerpt>& hundred_thousand_words()
{
    static const std::vector<ScopeExcerpt> excerpts = [] {
        std::vector<ScopeExcerpt> out;
        std::size_t words = 0;
        for (const SnapshotDocument& document : fixture().snapshot.documents)
            for (const SnapshotPassage& passage : document.passages) {
                if (words >= 100'000)
                    return out;
                out.push_back({passage.source, passage.text, passage.id, document.id});
                words += white_space_words(passage.text);
            }
        return out;
    }();
    return excerpts;
}

// Lexical statistics (a term, the default echo window) of 100,000 words against a bare pass that
// only splits the same excerpts on white space; the figure to read is lexical_ms (goal: at most 50).
void BM_LexicalStats100kWords(benchmark::State& state)
{
    const std::vector<ScopeExcerpt>& excerpts = hundred_thousand_words();
    const LexicalOptions options{.term = "lantern"};
    std::uint64_t words = 0;
    bench::run_against(
        state,
        [&] {
            const LexicalStatsResult result = lexical_statistics(excerpts, options);
            words = result.total_words;
            benchmark::DoNotOptimize(result);
        },
        [&] {
            std::size_t split = 0;
            for (const ScopeExcerpt& excerpt : excerpts)
                split += white_space_words(excerpt.text);
            benchmark::DoNotOptimize(split);
        },
        "lexical_ms", "split_ms");
    state.counters["words"] = static_cast<double>(words);
}

// The research snapshot (passages and A4 pages) and its keyword index, against the plain text of
// every manuscript file; the goal is a ratio of at most 3.
// The generated manuscript the snapshot benchmarks read, and one snapshot and index build of it.
const core::Project& snapshot_project()
{
    static const core::Project project = *gen::gen_project(200'000, 1);
    return project;
}

void build_snapshot_and_index(const core::Project& project)
{
    const ResearchSnapshot snapshot = research::build_research_snapshot(project, false);
    PassageIndex index = build_passage_index(snapshot, {});
    benchmark::DoNotOptimize(index);
}

void BM_SnapshotAndIndexBuild(benchmark::State& state)
{
    const core::Project& project = snapshot_project();
    bench::run_against(
        state,
        [&] { build_snapshot_and_index(project); },
        [&] {
            std::size_t bytes = 0;
            plain_text_of(project.tree, bytes);
            benchmark::DoNotOptimize(bytes);
        },
        "build_ms", "plain_text_ms");
}

// The same snapshot and index against the plain-text export of the whole manuscript (its export
// document built, then written as plain text): the export a writer runs on the same text, beside the
// bare parse that BM_SnapshotAndIndexBuild reads against.
void BM_SnapshotAndIndexBuildVsPlainExport(benchmark::State& state)
{
    const core::Project& project = snapshot_project();
    bench::run_against(
        state,
        [&] { build_snapshot_and_index(project); },
        [&] {
            auto document = exporter::build_export_document(project, project.tree.id, false);
            if (!document) {
                state.SkipWithError(document.error().c_str());
                return;
            }
            std::string text = exporter::export_plain_text(*document);
            benchmark::DoNotOptimize(text);
        },
        "build_ms", "plain_export_ms");
}

}

BENCHMARK(BM_LexicalStatsManuscript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LexicalStats100kWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapshotAndIndexBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapshotAndIndexBuildVsPlainExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeywordOneWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeywordResolvedName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeywordQuotedPhrase)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
