/*
 * Runs the passage finder on a tiny fixture model, first through the search worker in this process
 * and then through the development command in a child process. TinyFinder lays out the model
 * folder that both routes load. The worker test starts two workers in turn on one cache file and
 * counts embedder calls, to prove that the second lives off what the first wrote. The command
 * tests work out the expected order from separately printed embeddings and compare it with what
 * the research command prints, then check the exit code for a model that cannot load.
 */
#include "assist/meaning_search.hpp"

#include "../store/temp_folder.hpp"
#include "platform/sha256.hpp"
#include "platform/thread.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include <sys/wait.h>

namespace mirefold::assist {
namespace {

const std::filesystem::path MODELS = std::filesystem::path(MIREFOLD_FIXTURES_DIR) / "models";
const std::filesystem::path MEANING_PROJECT = std::filesystem::path(MIREFOLD_FIXTURES_DIR) / "meaning" / "project.json";
const std::vector<std::string> PASSAGES = {"Anna's hair were green.", "Her eyes are blue.", "The hair.",
                                           "Blue eyes were the one."};

// A passage-finder folder of the tiny embedder, with a manifest of its files.
struct TinyFinder {
    // Must stay ahead of pack, whose initializer uses it: members are initialized in the order of
    // their declaration.
    test::TempFolder folder;
    std::filesystem::path pack = folder / "finder";

    TinyFinder()
    {
        test::put_bytes(pack / "tokenizer.json", test::read_bytes(MODELS / "pack_tokenizer.json"));
        test::put_bytes(pack / "model.fp16-weights.onnx", test::read_bytes(MODELS / "embedder.onnx"));
        test::put_bytes(pack / "passage.json", test::read_bytes(std::filesystem::path(MIREFOLD_FIXTURES_DIR) / "meaning" / "passage.json"));
        // Digests and sizes are taken from the copied files, so the manifest fits the pack as it
        // stands at construction. Overwriting a pack file afterwards does not update it.
        nlohmann::json manifest = nlohmann::json::array();
        for (const char* name : {"tokenizer.json", "model.fp16-weights.onnx", "passage.json"}) {
            const std::string bytes = test::read_bytes(pack / name);
            manifest.push_back({{"name", name}, {"digest", platform::sha256_hex(bytes)}, {"size", bytes.size()}});
        }
        test::put_bytes(folder / "manifest.json", manifest.dump());
    }

    PassageFinderPaths paths() const
    {
        return {pack / "model.fp16-weights.onnx", pack / "tokenizer.json", pack / "passage.json",
                MIREFOLD_ORT_LIBRARY, std::nullopt, std::nullopt};
    }
};

// Shared by the test and the embedder that the worker takes over, so the numbers outlive that
// embedder. They are atomic because the worker's thread adds to them while the test's thread may
// read.
struct Counts {
    std::atomic<int> questions{0};
    std::atomic<int> pieces{0};
};

// The real embedder with its calls counted.
class CountingEmbedder final : public MeaningEmbedder {
public:
    CountingEmbedder(std::unique_ptr<MeaningEmbedder> inner, std::shared_ptr<Counts> counts)
        : m_inner(std::move(inner)), m_counts(std::move(counts))
    {
    }
    std::optional<std::string> model_digest() override { return m_inner->model_digest(); }
    Result<models::Embedding> embed_question(std::string_view question) override
    {
        // Counted ahead of the inner call, so an embedding that fails counts too.
        ++m_counts->questions;
        return m_inner->embed_question(question);
    }
    Result<models::Embedding> embed_piece(std::string_view passage, std::size_t start, std::size_t end) override
    {
        ++m_counts->pieces;
        return m_inner->embed_piece(passage, start, end);
    }

private:
    std::unique_ptr<MeaningEmbedder> m_inner;
    std::shared_ptr<Counts> m_counts;
};

// Polls until the given batch is ready, a message appears or 120 seconds pass. Whichever comes
// first, the latest status is returned, so a failure or a timeout shows up as a mismatch in the
// caller's comparison and not as a hang.
MeaningStatus wait_for_batch(const MeaningSearchHandle& handle, std::uint64_t id)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (;;) {
        const MeaningStatus status = read_meaning_status(handle);
        if ((status.batch_id == id && status.ready) || !status.message.empty() ||
            std::chrono::steady_clock::now() > deadline)
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TEST(MeaningFinder, ARestartedWorkerReadsTheCacheItWroteAndEmbedsNoPassage)
{
    TinyFinder finder;
    const auto cache_path = finder.folder / "library" / "meaning" / "p1.bin";
    ASSERT_TRUE(platform::create_directories(cache_path.parent_path()));
    std::optional<MeaningSearchHandle> slot;
    const auto start = [&](const std::shared_ptr<Counts>& counts) {
        // Captures the counts by value, so the factory keeps them alive on its own.
        const MeaningEmbedderFactory counted = [counts](const MeaningSearchConfig& config) -> std::unique_ptr<MeaningEmbedder> {
            return std::make_unique<CountingEmbedder>(passage_finder_embedder(config), counts);
        };
        // A new PassageFinderSlot on each start makes the configuration differ from the last one.
        // With an equal configuration the running worker would be kept, and the test would never
        // see the cache being read from disk.
        start_meaning_search(slot, MeaningSearchConfig{finder.paths(), std::make_shared<PassageFinderSlot>()},
                             cache_path, {}, counted, platform::spawn_named);
        ASSERT_TRUE(slot);
    };

    const auto first = std::make_shared<Counts>();
    start(first);
    const std::uint64_t batch = send_meaning_prepare(*slot, PASSAGES);
    // Four passages of one piece each: batch 1, 4 done of 4, no message, ready.
    EXPECT_EQ(wait_for_batch(*slot, batch), (MeaningStatus{"", 1, 4, 4, true}));
    EXPECT_EQ(first->pieces, 4);
    const std::string written = test::read_bytes(cache_path);
    const std::string model_digest = platform::sha256_hex(test::read_bytes(MODELS / "embedder.onnx"));
    // The header carries the digest of the model file's own bytes from byte 12 on; that digest
    // ties a cache to its model.
    EXPECT_EQ(written.substr(12, 64), model_digest);
    EXPECT_EQ(written.size(), 118 + 4 * (64 + 4 + 1544U));

    const auto second = std::make_shared<Counts>();
    start(second);
    // Ids begin again at 1 with the new handle, so the same number now names a different batch.
    EXPECT_EQ(send_meaning_prepare(*slot, PASSAGES), 1U);
    EXPECT_EQ(wait_for_batch(*slot, 1), (MeaningStatus{"", 1, 4, 4, true}));
    send_meaning_query(*slot, "blue eyes", PASSAGES);
    const std::optional<MeaningReply> reply = slot->replies->receive();
    ASSERT_TRUE(reply);
    const auto* scores = std::get_if<std::vector<research::PassageScore>>(&reply->outcome);
    // An outcome is either scores or a sentence of failure; the sentence is printed when the
    // scores are absent.
    ASSERT_NE(scores, nullptr) << std::get<std::string>(reply->outcome);
    ASSERT_EQ(scores->size(), 4U);
    for (const research::PassageScore& score : *scores) {
        EXPECT_TRUE(std::isfinite(score.score));
        EXPECT_TRUE(score.piece.has_value());
    }
    // The passages' vectors came from the file, while the question still had to be embedded. The
    // unchanged bytes below show that a fully cached batch alters nothing on disk.
    EXPECT_EQ(second->pieces, 0);
    EXPECT_EQ(second->questions, 1);
    EXPECT_EQ(test::read_bytes(cache_path), written);
}

struct DevCommandRun {
    int status = -1;
    std::string out;
};

// Runs the command through the shell and collects its standard output; standard error is dropped,
// so a test sees printed results only. Callers put single quotes around paths and questions, which
// therefore must not contain one. The status is the raw value from pclose, or -1 if the pipe could
// not be opened.
DevCommandRun run_dev(const std::string& arguments)
{
    const std::string command =
        std::string("ORT_DYLIB_PATH='") + MIREFOLD_ORT_LIBRARY + "' " + MIREFOLD_DEV_BIN + " " + arguments + " 2>/dev/null";
    DevCommandRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    // A line longer than the buffer arrives in several reads and is joined again by the appending.
    while (std::fgets(buffer, sizeof buffer, pipe))
        run.out += buffer;
    run.status = ::pclose(pipe);
    return run;
}

// Parses without exceptions: output that is not a JSON array gives an empty list, which the
// caller's size check then reports.
std::vector<double> numbers(const std::string& line)
{
    const nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
    return parsed.is_array() ? parsed.get<std::vector<double>>() : std::vector<double>{};
}

// The order the tiny embedder's weights give: each passage's one piece against the question.
std::vector<std::string> order_by_embeddings(const TinyFinder& finder, const std::string& question)
{
    const std::string common =
        "embed '" + finder.pack.string() + "' --manifest '" + (finder.folder / "manifest.json").string() + "' ";
    const std::vector<double> query = numbers(run_dev(common + "--query '" + question + "'").out);
    EXPECT_EQ(query.size(), MEANING_VECTOR_SIZE);
    std::vector<std::pair<double, std::string>> scored;
    for (std::size_t i = 0; i < PASSAGES.size(); ++i) {
        const auto file = finder.folder / ("passage" + std::to_string(i));
        test::put_bytes(file, PASSAGES[i]);
        const nlohmann::json piece = nlohmann::json::parse(run_dev(common + "--passage '" + file.string() + "'").out, nullptr, false);
        const std::vector<double> vector = piece.is_object() ? piece["embedding"].get<std::vector<double>>() : std::vector<double>{};
        EXPECT_EQ(vector.size(), query.size());
        double dot = 0;
        // Bounded by the shorter vector, so a failed run with no numbers gives a dot product of 0
        // and no read past the end.
        for (std::size_t k = 0; k < std::min(vector.size(), query.size()); ++k)
            dot += vector[k] * query[k];
        // Negated so that an ascending sort puts the best match first: 0.9 is stored as -0.9 and
        // comes before -0.2. The sort is stable, so equal scores keep the passages' own order.
        scored.emplace_back(-dot, "block:b" + std::to_string(i + 1));
    }
    std::ranges::stable_sort(scored, {}, &std::pair<double, std::string>::first);
    std::vector<std::string> order;
    for (const auto& entry : scored)
        order.push_back(entry.second);
    return order;
}

TEST(MeaningFinder, TheResearchCommandPrintsTheOrderTheWeightsGive)
{
    TinyFinder finder;
    // No passage holds a word of the question, so the order is the meaning order alone.
    const std::string question = "where is the kilo?";
    const std::vector<std::string> expected = order_by_embeddings(finder, question);
    ASSERT_EQ(expected.size(), 4U);
    // The expected order must differ from the document order, or a command that ranked nothing
    // would pass as well.
    EXPECT_NE(expected, (std::vector<std::string>{"block:b1", "block:b2", "block:b3", "block:b4"}));

    const DevCommandRun run = run_dev("research '" + MEANING_PROJECT.string() + "' '" + question + "' --finder '" +
                                      finder.pack.string() + "' --manifest '" + (finder.folder / "manifest.json").string() + "'");
    ASSERT_EQ(run.status, 0) << run.out;
    // The output is two JSON values: one line that states the mode, then the tool call with its
    // result. They are split at the first newline because together they are not valid JSON.
    const std::size_t first_end = run.out.find('\n');
    ASSERT_NE(first_end, std::string::npos) << run.out;
    EXPECT_EQ(nlohmann::json::parse(run.out.substr(0, first_end))["mode"], "meaning");
    const nlohmann::json call = nlohmann::json::parse(run.out.substr(first_end + 1), nullptr, false);
    ASSERT_TRUE(call.is_object()) << run.out;
    EXPECT_EQ(call["tool"], "find_passages");
    std::vector<std::string> printed;
    for (const auto& passage : call["result"]["passages"]) {
        printed.push_back(passage["ref"].get<std::string>());
        // No word of the question occurs in the passages, so a word match here would mean that
        // something other than meaning shaped the order.
        EXPECT_FALSE(passage["word_match"].get<bool>());
    }
    EXPECT_EQ(printed, expected);
}

TEST(MeaningFinder, TheResearchCommandReportsAFinderThatCannotLoad)
{
    TinyFinder finder;
    // Spoils the model after the pack was built; the command below is given no manifest, so the
    // bad bytes are left for the loading itself to meet.
    test::put_bytes(finder.pack / "model.fp16-weights.onnx", "not a model");
    const DevCommandRun run = run_dev("research '" + MEANING_PROJECT.string() + "' 'where is the kilo?' --finder '" +
                                      finder.pack.string() + "'");
    // pclose returns a wait status, not an exit code, so the code has to be extracted before it is
    // compared with 1.
    EXPECT_EQ(WEXITSTATUS(run.status), 1);
    EXPECT_TRUE(run.out.empty()) << run.out;
}

}
}
