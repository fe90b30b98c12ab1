/*
 * Provides two commands that run models from a pack folder and print their raw numbers on standard
 * output. Both split their arguments the same way and use a built-in manifest unless --manifest
 * names a file. Scoring reads its pairs from standard input and hands them to one checker in a
 * single call. Embedding loads a passage finder first, then handles either one query or a passage
 * piece by piece. A failing step prints its error and ends the command.
 */
#include "pack_manifest_file.hpp"
#include "registry.hpp"

#include "models/checker_models.hpp"
#include "models/pack_runtime.hpp"
#include "models/passage_finder.hpp"
#include "models/scorer.hpp"
#include "core/json_parse.hpp"
#include "store/atomic_write.hpp"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <sstream>
#include <thread>

namespace {

using namespace mirefold;

constexpr const char* SCORE_USAGE = "usage: mirefold-dev score PACK_DIR SLOT [--manifest FILE]";
constexpr const char* EMBED_USAGE = "usage: mirefold-dev embed PACK_DIR [--manifest FILE] (--query TEXT | --passage FILE)";

using mirefold::dev::print_error;

struct PackArguments {
    std::string folder;
    std::optional<std::string> manifest;
    std::vector<std::string> rest;
};

// Only --manifest with a following value is recognised; other words are positional, the first
// becoming the folder and later ones going to rest in order. So "PACK --query hi" leaves "--query"
// and "hi" in rest, while "--query hi PACK" takes "--query" as the folder and then fails the check
// in run_embed.
std::optional<PackArguments> split_arguments(std::span<const std::string> args)
{
    PackArguments out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--manifest" && i + 1 < args.size())
            out.manifest = args[++i];
        else if (out.folder.empty())
            out.folder = args[i];
        else
            out.rest.push_back(args[i]);
    }
    if (out.folder.empty())
        return std::nullopt;
    return out;
}

// Takes one JSON object per line and skips empty lines. The first bad line fails the whole batch,
// so no pair is scored unless they all parse.
Result<std::vector<models::ScorerPair>> read_pairs()
{
    std::vector<models::ScorerPair> pairs;
    std::istringstream lines(dev::read_stdin());
    for (std::string line; std::getline(lines, line);) {
        if (line.empty())
            continue;
        const core::Json pair = MF_TRY(core::parse_json_text(line));
        auto text = [&](const char* key) -> Result<std::string> {
            // An absent key yields the null default, which is not a string, so it fails the same
            // way as a value of the wrong type. The plain lookup below relies on this test having
            // found the key.
            if (!pair.is_object() || !pair.value(key, core::Json()).is_string())
                return fail(std::string("a pair needs the text ") + key);
            return pair[key].get<std::string>();
        };
        pairs.push_back({ MF_TRY(text("subject")), MF_TRY(text("kind")), MF_TRY(text("excerpt_a")), MF_TRY(text("excerpt_b")) });
    }
    return pairs;
}

// Nine significant digits are enough to read back the exact float. The comma goes before each
// value but the first, so 0.5 and 0.25 print as [0.5,0.25] and a count of zero prints [].
void print_floats(const float* values, std::size_t count)
{
    std::printf("[");
    for (std::size_t i = 0; i < count; ++i)
        std::printf(i ? ",%.9g" : "%.9g", static_cast<double>(values[i]));
    std::printf("]");
}

// Scores the pairs on stdin with one checker of the pack: a line of three probabilities per pair,
// then the threshold.
int run_score(std::span<const std::string> args)
{
    const auto parsed = split_arguments(args);
    if (!parsed || parsed->rest.size() != 1)
        return print_error(SCORE_USAGE);
    const models::ScoringEntry entry = models::scoring_entry_for_slot(parsed->rest[0]);
    if (!entry)
        return print_error(SCORE_USAGE);
    // Stays null without --manifest, which selects the built-in pack below. Otherwise models.pack
    // points into this object, so it must live until scoring is done.
    std::unique_ptr<dev::ManifestFile> manifest;
    if (parsed->manifest) {
        auto read = dev::read_manifest(*parsed->manifest);
        if (!read)
            return print_error(read.error());
        manifest = std::move(*read);
    }
    models::CheckerModels models;
    models.pack = { parsed->folder, manifest ? &manifest->manifest : &models::CONTINUITY_PACK };
    models.runtime_path = dev::developer_runtime();
    models.threads = models::model_thread_count(std::thread::hardware_concurrency());
    models.write = store::write_file_atomic;
    // Standard input is read only once the slot and manifest have been accepted, so a wrong
    // argument fails without waiting for input.
    auto pairs = read_pairs();
    if (!pairs)
        return print_error(pairs.error());
    auto scored = entry(models, *pairs);
    if (!scored)
        return print_error(scored.error());
    for (const models::Probabilities& triple : scored->scores) {
        print_floats(triple.data(), triple.size());
        std::printf("\n");
    }
    std::printf("threshold %.9g\n", static_cast<double>(scored->threshold));
    return 0;
}

Result<models::PassageFinder> load_finder(const PackArguments& parsed, const models::PackManifest& manifest)
{
    const models::InstalledPack pack { parsed.folder, &manifest };
    // Stays unset when a developer runtime replaces the pack's own library. For the pack's library
    // it holds the manifest's sha256, or an empty string if the manifest does not list the file,
    // which keeps that case distinct from having no digest.
    std::optional<std::string> digest;
    std::filesystem::path library;
    if (auto own = dev::developer_runtime()) {
        library = *own;
    } else {
        library = models::pack_file_path(pack, models::RUNTIME_LIBRARY_FILE);
        const auto entry = std::ranges::find(manifest.files, models::RUNTIME_LIBRARY_FILE, &models::PackFile::name);
        digest = entry == manifest.files.end() ? std::string() : std::string(entry->sha256);
    }
    const auto runtime = MF_TRY(models::load_runtime(library, digest));
    return models::load_passage_finder(runtime, models::pack_file_path(pack, "model.fp16-weights.onnx"),
        models::pack_file_path(pack, models::PACK_TOKENIZER_FILE), models::pack_file_path(pack, "passage.json"),
        models::passage_finder_thread_count(std::thread::hardware_concurrency()), models::EMBEDDING_SIZE);
}

// Prints one JSON object per piece, with start and end as offsets into the text as read from the
// file. Lines are printed as they are computed, so a failure part way leaves the earlier ones in
// the output.
int print_passage(const models::PassageFinder& finder, const std::string& path)
{
    std::string text;
    std::string error;
    if (!dev::read_file(path, text, error))
        return print_error(error);
    for (const models::TextRange& piece : models::passage_pieces(text, models::PIECE_CHAR_LIMIT)) {
        auto vector = models::embed_piece(finder, text, piece.start, piece.end);
        if (!vector)
            return print_error(vector.error());
        std::printf("{\"start\":%zu,\"end\":%zu,\"embedding\":", piece.start, piece.end);
        print_floats(vector->data(), vector->size());
        std::printf("}\n");
    }
    return 0;
}

// Embeds a query, or every piece of a passage file, with the pack's passage finder.
int run_embed(std::span<const std::string> args)
{
    const auto parsed = split_arguments(args);
    if (!parsed || parsed->rest.size() != 2 || (parsed->rest[0] != "--query" && parsed->rest[0] != "--passage"))
        return print_error(EMBED_USAGE);
    std::unique_ptr<dev::ManifestFile> manifest;
    if (parsed->manifest) {
        auto read = dev::read_manifest(*parsed->manifest);
        if (!read)
            return print_error(read.error());
        manifest = std::move(*read);
    }
    auto finder = load_finder(*parsed, manifest ? manifest->manifest : models::PASSAGE_FINDER_PACK);
    if (!finder)
        return print_error(finder.error());
    if (parsed->rest[0] == "--passage")
        return print_passage(*finder, parsed->rest[1]);
    auto vector = models::embed_query(*finder, parsed->rest[1]);
    if (!vector)
        return print_error(vector.error());
    print_floats(vector->data(), vector->size());
    std::printf("\n");
    return 0;
}

// These objects are built during static initialisation, which is how the commands get registered
// without a call from elsewhere in this file. Their help strings repeat the usage constants
// without the "usage: mirefold-dev" prefix, so change both together.
const dev::Registrar score_command("score", "score PACK_DIR SLOT [--manifest FILE]", run_score);
const dev::Registrar embed_command("embed", "embed PACK_DIR [--manifest FILE] (--query TEXT | --passage FILE)", run_embed);

}
