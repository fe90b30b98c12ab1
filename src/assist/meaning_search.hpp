#pragma once

// Meaning search: the worker thread that embeds the project's passages and questions with the passage finder
// and ranks passages by meaning.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>
#include <vector>

#include "models/passage_finder.hpp"
#include "assist/meaning_cache.hpp"
#include "research/research_index.hpp"
#include "platform/channel.hpp"
#include "platform/result.hpp"
#include "research/meaning_ranking.hpp"

namespace mirefold::assist {

inline constexpr std::string_view MEANING_SEARCH_THREAD = "meaning search";
inline constexpr std::string_view MEANING_SEARCH_STOPPED = "Meaning search stopped.";
inline constexpr std::size_t QUESTION_EMBED_LIMIT = 200;
inline constexpr std::uint64_t WRITE_EVERY_ADDITIONS = 200;
inline constexpr std::chrono::milliseconds REPAINT_INTERVAL{250};

// What loading the passage finder needs. Each file with a digest is used only as bytes of that
// digest (the runtime library, the model, the tokenizer and the settings); the model digest also
// names the cache file's model and is computed when absent.
struct PassageFinderPaths {
    std::filesystem::path model;
    std::filesystem::path tokenizer;
    std::filesystem::path settings;
    std::filesystem::path runtime_library;
    std::optional<std::string> runtime_digest;
    std::optional<std::string> model_digest;
    std::optional<std::string> tokenizer_digest = {};
    std::optional<std::string> settings_digest = {};
};

// The process's one loaded passage finder, shared by every meaning-search worker and used under
// its lock, one text at a time.
struct PassageFinderSlot {
    std::mutex mutex;
    std::optional<models::PassageFinder> finder;
};
using SharedPassageFinder = std::shared_ptr<PassageFinderSlot>;

struct MeaningSearchConfig {
    PassageFinderPaths paths;
    SharedPassageFinder finder;
};

// Equal paths component by component, the same model digest and the same shared slot.
[[nodiscard]] bool same_meaning_config(const MeaningSearchConfig& a, const MeaningSearchConfig& b);

// Turns texts into vectors for the worker. The real one loads the passage finder on first need;
// tests give fixed vectors.
class MeaningEmbedder {
public:
    virtual ~MeaningEmbedder() = default;
    // The model file's digest for the cache file, or nothing when it cannot be known.
    virtual std::optional<std::string> model_digest() = 0;
    [[nodiscard]] virtual Result<models::Embedding> embed_question(std::string_view question) = 0;
    [[nodiscard]] virtual Result<models::Embedding> embed_piece(std::string_view passage, std::size_t start,
                                                                  std::size_t end) = 0;
};

// The passage finder of the configuration, loaded through the model runtime's loader into the
// shared slot.
std::unique_ptr<MeaningEmbedder> passage_finder_embedder(const MeaningSearchConfig& config);
[[nodiscard]] Result<models::PassageFinder> load_meaning_model(const PassageFinderPaths& paths);

struct MeaningPrepare {
    std::uint64_t request_id = 0;
    std::vector<std::string> texts;
};

struct MeaningQuestion {
    std::uint64_t request_id = 0;
    std::string question;
    std::vector<std::string> passages;
};

using MeaningQuery = std::variant<MeaningPrepare, MeaningQuestion>;

// One score per passage of the question in its order, or a sentence to show.
struct MeaningReply {
    std::uint64_t request_id = 0;
    std::variant<std::vector<research::PassageScore>, std::string> outcome;
};

struct MeaningStatus {
    std::string message;
    std::uint64_t batch_id = 0;
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    bool ready = false;
    friend bool operator==(const MeaningStatus&, const MeaningStatus&) = default;
};

struct SharedMeaningStatus {
    std::mutex mutex;
    MeaningStatus status;
};

using MeaningEmbedderFactory = std::function<std::unique_ptr<MeaningEmbedder>(const MeaningSearchConfig&)>;

// The window thread's end of a worker. Dropping it closes both channels, which ends the worker.
class MeaningSearchHandle {
public:
    MeaningSearchHandle(MeaningSearchConfig config, std::uint64_t generation);
    MeaningSearchHandle(MeaningSearchHandle&&) noexcept = default;
    MeaningSearchHandle& operator=(MeaningSearchHandle&&) = delete;
    ~MeaningSearchHandle();

    platform::SharedChannel<MeaningQuery> requests;
    platform::SharedChannel<MeaningReply> replies;
    MeaningSearchConfig config;
    std::shared_ptr<SharedMeaningStatus> status;
    std::uint64_t generation = 0;
    std::uint64_t last_request_id = 0;
};

// What the worker thread is handed.
struct MeaningWorkerInput {
    std::unique_ptr<MeaningEmbedder> embedder;
    std::optional<std::filesystem::path> cache_path;
    platform::SharedChannel<MeaningQuery> requests;
    platform::SharedChannel<MeaningReply> replies;
    std::shared_ptr<SharedMeaningStatus> status;
    std::function<void()> request_repaint;
};

// The body of the "meaning search" thread; returns once either channel is closed.
void run_meaning_search(MeaningWorkerInput input);

// Keeps the worker of an equal configuration, starts one for a new configuration (a new
// generation, request ids again from 1) and drops it without one. A thread that cannot start
// leaves no handle; the next call tries again.
void start_meaning_search(std::optional<MeaningSearchHandle>& slot, const std::optional<MeaningSearchConfig>& config,
                          const std::optional<std::filesystem::path>& cache_path,
                          const std::function<void()>& request_repaint, const MeaningEmbedderFactory& make_embedder,
                          const research::ThreadSpawner& spawn);
void start_meaning_search(std::optional<MeaningSearchHandle>& slot, const std::optional<MeaningSearchConfig>& config,
                          const std::optional<std::filesystem::path>& cache_path,
                          const std::function<void()>& request_repaint);

// Sends a question with the next request id and gives that id; a worker that has ended leaves
// "Meaning search stopped." in the status.
std::uint64_t send_meaning_query(MeaningSearchHandle& handle, std::string question, std::vector<std::string> passages);
// Sends a prepare message with the next request id; a worker that has ended is not reported.
std::uint64_t send_meaning_prepare(MeaningSearchHandle& handle, std::vector<std::string> texts);
MeaningStatus read_meaning_status(const MeaningSearchHandle& handle);

// The text for a fault caught in the worker: "Meaning search stopped: {}".
std::string meaning_panic_text();

// The best piece of a cached passage for the question vector; minus infinity and no piece without
// vectors.
research::PassageScore score_cached_document(const CachedDocument* document, const models::Embedding& question);

}
