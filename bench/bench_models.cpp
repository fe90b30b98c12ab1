// The model runtime's own work around the models: cutting a generated 200k-word manuscript into
// passage pieces and encoding each with the corpus tokenizer (seconds per 100,000 words on one
// core), and scoring 200 pairs of 4,000-character excerpts through score_colour_pairs against the
// same encodings and runs called directly (the counter "ratio").
#include <benchmark/benchmark.h>

#include "models/checker_models.hpp"
#include "models/passage_finder.hpp"
#include "models/scorer.hpp"
#include "storyreaders/story_readers.hpp"
#include "continuity/scoring/reader_chapters.hpp"
#include "continuity/scan/scan_input.hpp"
#include "continuity/scan/scan_preparation.hpp"
#include "gen_project.hpp"
#include "paired_timing.hpp"
#include "platform/fs.hpp"
#include "platform/sha256.hpp"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fmt/format.h>

namespace {

using namespace mirefold;
namespace fs = std::filesystem;

const fs::path MODELS = fs::path(MIREFOLD_FIXTURES_DIR) / "models";

// Ends the whole process with status 1, so a step that fails leaves no figures that could be taken
// for a result. Being [[noreturn]], it lets callers use a checked value right after the test.
[[noreturn]] void stop(const std::string& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
    std::exit(1);
}

std::string read_or_stop(const fs::path& path)
{
    // The cap is 1 GiB (1 shifted left by 30), with the shift done in std::size_t.
    auto bytes = platform::read_file_capped(path, std::size_t(1) << 30);
    if (!bytes)
        stop(path.string() + ": " + bytes.error().text);
    return *bytes;
}

const std::vector<storyreaders::ReaderChapter>& generated_chapters()
{
    // Built on the first call and kept for the life of the process. The benchmark library may call
    // a benchmark function several times while it settles the iteration count, and the static
    // keeps generation to one run. Callers fetch the reference before their timed loop, so this
    // work stays out of the figures.
    static const std::vector<storyreaders::ReaderChapter> chapters = [] {
        const core::Project project = *gen::gen_project(200'000, 1);
        const continuity::ScanInput input = continuity::build_card_scan_input(project);
        const continuity::ScanPreparation scan =
            continuity::prepare_scan_passages(input, {}, continuity::Preferences {}, nullptr);
        return continuity::reader_chapters(scan.passages.passages).chapters;
    }();
    return chapters;
}

void BM_PassagePiecesAndEncoding200k(benchmark::State& state)
{
    auto tokenizer = models::load_pack_tokenizer(MODELS / "tokenizer-corpus.json", models::PIECE_TOKEN_LIMIT);
    if (!tokenizer)
        stop(tokenizer.error());
    // Encoding a piece reads only the piece tokenizer; no model runs here.
    const models::PassageFinder finder { *tokenizer, *tokenizer, {}, {}, {}, models::EMBEDDING_SIZE };
    const auto& chapters = generated_chapters();
    const std::size_t words = storyreaders::chapter_word_count(chapters);
    std::size_t pieces = 0;
    double seconds = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter tells the pieces of one pass, while seconds adds up
        // over all passes and is divided by the iterations at the end.
        pieces = 0;
        seconds += bench::timed([&] {
            for (const storyreaders::ReaderChapter& chapter : chapters)
                for (const std::string& text : chapter.passages)
                    for (const models::TextRange& piece : models::passage_pieces(text, models::PIECE_CHAR_LIMIT)) {
                        // The range is half-open in bytes: start 10 and end 25 give the 15 bytes
                        // from 10 to 24. The view points into the chapter's text, so no copy is
                        // timed.
                        const std::string_view piece_text = std::string_view(text).substr(piece.start, piece.end - piece.start);
                        auto encoding = models::encode_passage_piece(finder, piece_text);
                        if (!encoding)
                            stop(encoding.error());
                        benchmark::DoNotOptimize(encoding->ids.data());
                        ++pieces;
                    }
        });
    }
    state.counters["words"] = static_cast<double>(words);
    state.counters["pieces"] = static_cast<double>(pieces);
    // Average time of a pass, scaled by the words really counted: 8 s over 4 passes of 200,000
    // words is 2 s a pass, hence 1 s per 100,000 words.
    state.counters["s_per_100k_words"] = seconds / static_cast<double>(state.iterations()) * 100'000.0 / static_cast<double>(words);
}
BENCHMARK(BM_PassagePiecesAndEncoding200k)->Unit(benchmark::kMillisecond);

// A pack of the tiny checker in a scratch folder, current under a manifest of its own files.
struct BenchPack {
    fs::path folder = *platform::make_temp_dir("mirefold model bench ");
    models::PackManifest manifest;
    // A deque, because emplace_back leaves references to earlier elements valid. add still uses
    // kept_name after appending the digest, which growth of a vector could have invalidated.
    std::deque<std::string> texts;
    models::CheckerModels models;

    BenchPack()
    {
        add(models::PACK_TOKENIZER_FILE, read_or_stop(MODELS / "pack_tokenizer.json"));
        add(models::COLOUR_CHECKER.model, read_or_stop(MODELS / "checker.onnx"));
        add(models::COLOUR_CHECKER.labels,
            R"({"labels":["conflict","explained","no_conflict"],"inputs":["input_ids","attention_mask"],"max_len":512,"temperature":1,"threshold":0.5})");
        // Points at this object's own manifest member, so a BenchPack must not be copied: the copy
        // would refer to the first one's manifest, and both destructors would remove the same
        // folder.
        models.pack = { folder, &manifest };
        models.runtime_path = MIREFOLD_ORT_LIBRARY;
        models.threads = 1;
    }
    ~BenchPack() { (void)platform::remove_all(folder); }

    // Writes one file and enters its name, digest and size in the manifest. The name may hold a
    // subfolder, so the parent is created first; that result is dropped because a missing parent
    // makes the write below fail and stop the run.
    void add(std::string_view name, const std::string& bytes)
    {
        const fs::path path = folder / name;
        (void)platform::create_directories(path.parent_path());
        if (!platform::write_file_synced(path, bytes))
            stop("cannot write " + path.string());
        const std::string& kept_name = texts.emplace_back(name);
        const std::string& digest = texts.emplace_back(platform::sha256_hex(bytes));
        manifest.files.push_back({ kept_name, digest, bytes.size() });
        // Recorded up front, so the scoring call never hashes.
        (void)models::record_pack_checksum(folder, name, digest, [](const fs::path& p, std::string_view b) {
            return platform::write_file_synced(p, b);
        });
    }
};

// Steps through the words by 7 modulo 9, which share no factor, so all nine appear before one
// repeats: seed 0 gives anna, the, her, hair, eyes, one, were, green, blue. Seeds 9 apart give the
// same text. The longest word with its space is 6 characters, so the loop ends at 3,990 to 3,995
// characters.
std::string excerpt(std::size_t seed)
{
    static constexpr std::string_view WORDS[] = { "anna", "eyes", "blue", "hair", "green", "her", "were", "the", "one" };
    std::string out;
    while (out.size() < 3990)
        out += std::string(WORDS[(seed++ * 7) % std::size(WORDS)]) + " ";
    return out.substr(0, 4000);
}

void BM_ScoreColourPairsAgainstDirectRuns(benchmark::State& state)
{
    BenchPack pack;
    std::vector<models::ScorerPair> pairs;
    // Even pairs ask about hair and odd ones about eyes. Seeds 3 apart start at different words,
    // so the two excerpts of a pair differ.
    for (std::size_t i = 0; i < models::MAX_PAIRS; ++i)
        pairs.push_back({ "Anna", i % 2 ? "eyes" : "hair", excerpt(i), excerpt(i + 3) });
    // Has to come before the dereference of colours below, which BenchPack leaves unset. Its
    // scores are also what the direct runs are checked against.
    const auto warm = models::score_colour_pairs(pack.models, pairs);
    if (!warm)
        stop(warm.error());
    const models::CheckerModel& model = *pack.models.colours;
    // The direct side makes each pair's encoding and runs it inside its own timing, as the entry
    // has to: encodings made once beforehand would leave the tokenizer's work to the entry alone.
    const auto direct = [&](const models::ScorerPair& pair) {
        // The first text reads "Anna | hair | " followed by the first excerpt. It must match what
        // the entry encodes, or the score check below stops the benchmark.
        auto encoding = model.tokenizer->encode_pair(fmt::format("{} | {} | {}", pair.subject, pair.kind, pair.excerpt_a), pair.excerpt_b);
        if (!encoding)
            stop(encoding.error());
        const std::vector<models::ModelInput> inputs { { "input_ids", models::widen_token_values(encoding->ids) },
            { "attention_mask", models::widen_token_values(encoding->attention_mask) } };
        return models::run_model(model.session, inputs, "logits");
    };
    // Proves before timing that both sides do the same work. The scores are compared exactly, with
    // no tolerance, so a change to the prompt, inputs or temperature on one side alone ends the
    // run here. A failed run is caught first and never dereferenced.
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const auto logits = direct(pairs[i]);
        if (!logits || models::temperature_softmax(logits->floats, model.temperature) != warm->scores[i])
            stop(fmt::format("the direct run of pair {} does not give the entry's scores", i));
    }
    (void)bench::run_against(
        state,
        [&] {
            auto scored = models::score_colour_pairs(pack.models, pairs);
            benchmark::DoNotOptimize(scored);
        },
        [&] {
            // Stops at the logits, so turning them into scores counts as the entry's own work in
            // the ratio.
            for (const models::ScorerPair& pair : pairs) {
                auto logits = direct(pair);
                benchmark::DoNotOptimize(logits);
            }
        },
        "entry_ms", "direct_ms");
}
BENCHMARK(BM_ScoreColourPairsAgainstDirectRuns)->Unit(benchmark::kMillisecond)->Iterations(20);

}

BENCHMARK_MAIN();
