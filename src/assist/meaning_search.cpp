/*
 * Runs meaning search on a worker thread that embeds passages in batches and scores questions
 * against the cached vectors. The handle and the worker share two channels and a locked status:
 * queries go in through one channel, question replies come back through the other, and batch
 * progress shows only in the status. The worker alone touches its cache, so that needs no lock.
 * Between two documents of a batch it looks for one message, which lets a question in before the
 * batch is finished. Closing the channels ends the worker, and the worker closes them itself when
 * its loop ends.
 */
#include "assist/meaning_search.hpp"

#include <algorithm>
#include <atomic>
#include <deque>
#include <limits>
#include <system_error>
#include <thread>
#include <utility>

#include "models/model_runtime.hpp"
#include "platform/sha256.hpp"
#include "platform/thread.hpp"

namespace mirefold::assist {

namespace {

// Shared by all handles of the process and raised once per started worker, so a replaced worker
// can be told from its successor.
std::atomic<std::uint64_t> g_generation{0};

// Compares component by component, so "a//b" equals "a/b". The file system is not asked: a
// relative and an absolute path to one file count as different.
bool paths_equal(const std::filesystem::path& a, const std::filesystem::path& b)
{
    return std::ranges::equal(a.begin(), a.end(), b.begin(), b.end());
}

class FinderEmbedder final : public MeaningEmbedder {
public:
    explicit FinderEmbedder(MeaningSearchConfig config) : m_config(std::move(config)) {}

    // A configured digest is used as it stands; otherwise the model file is hashed. If that fails
    // there is no digest, and the cache then stays in memory.
    std::optional<std::string> model_digest() override
    {
        if (m_config.paths.model_digest)
            return m_config.paths.model_digest;
        auto digest = platform::file_sha256_hex(m_config.paths.model);
        return digest ? std::optional<std::string>(std::move(*digest)) : std::nullopt;
    }

    Result<models::Embedding> embed_question(std::string_view question) override
    {
        return with_finder([&](const models::PassageFinder& finder) { return models::embed_query(finder, question); });
    }

    Result<models::Embedding> embed_piece(std::string_view passage, std::size_t start, std::size_t end) override
    {
        return with_finder(
            [&](const models::PassageFinder& finder) { return models::embed_piece(finder, passage, start, end); });
    }

private:
    // The slot is held for the load and one text, so that another worker can take it in between.
    template<class F>
    Result<models::Embedding> with_finder(F embed)
    {
        std::lock_guard lock(m_config.finder->mutex);
        // A failed load returns its error and leaves the slot empty, so the next text tries to
        // load again. Once filled, the slot serves everyone who shares it.
        if (!m_config.finder->finder)
            m_config.finder->finder = MF_TRY(load_meaning_model(m_config.paths));
        return embed(*m_config.finder->finder);
    }

    MeaningSearchConfig m_config;
};

// The queue holds only texts that still need vectors, while the key set covers the whole batch,
// cached texts included. The set later decides which cache entries stay.
struct Batch {
    std::deque<std::pair<std::string, std::string>> queue;
    std::unordered_set<std::string> keys;
    std::uint64_t id = 0;
};

// The change runs under the lock that readers of the status also take, so keep it short and do no
// embedding or file work in it.
template<class F>
void with_status(SharedMeaningStatus& shared, F change)
{
    std::lock_guard lock(shared.mutex);
    change(shared.status);
}

class MeaningWorker {
public:
    // Hashing the model and reading the cache file happen here, on the worker thread, because
    // run_meaning_search constructs the worker there.
    explicit MeaningWorker(MeaningWorkerInput input)
        : m_in(std::move(input))
        , m_identity{m_in.cache_path, m_in.embedder->model_digest()}
        , m_cache(read_meaning_cache(m_identity))
        , m_last_repaint(std::chrono::steady_clock::now())
    {
    }

    void run()
    {
        while (turn()) {
        }
        // The channel closed in the middle of a batch; this saves the documents added since the
        // last periodic write.
        if (m_batch && m_unsaved > 0)
            write();
    }

private:
    // One message, when there is one, then one document of the batch; false once a channel closed.
    bool turn()
    {
        // Without a batch the worker sleeps in receive, and an empty result means the channel
        // closed. With a batch it must not wait, so an empty result may just mean no message, and
        // is_closed has to settle it.
        std::optional<MeaningQuery> message = m_batch ? m_in.requests->try_receive() : m_in.requests->receive();
        if (!message && (!m_batch || m_in.requests->is_closed()))
            return false;
        if (message) {
            if (auto* prepare = std::get_if<MeaningPrepare>(&*message))
                begin_batch(std::move(*prepare));
            else if (!answer(std::get<MeaningQuestion>(std::move(*message))))
                return false;
        }
        if (m_batch)
            batch_step();
        return true;
    }

    // A new batch replaces a running one: texts still queued there are dropped, but vectors
    // already made stay in the cache and are saved first.
    void begin_batch(MeaningPrepare prepare)
    {
        if (m_batch && m_unsaved > 0)
            write();
        Batch batch{{}, {}, prepare.request_id};
        for (std::string& text : prepare.texts) {
            std::string key = platform::sha256_hex(text);
            // Equal texts count once. Five texts with one repeat and one already cached give four
            // keys and three queued documents, so progress starts at 1 of 4.
            if (!batch.keys.insert(key).second)
                continue;
            if (!m_cache.contains(key))
                batch.queue.emplace_back(std::move(key), std::move(text));
        }
        // Replaces the whole status, which also clears the message of an earlier failure. The
        // counts are taken before the batch is moved away.
        with_status(*m_in.status, [&](MeaningStatus& status) {
            status = {"", batch.id, batch.keys.size() - batch.queue.size(), batch.keys.size(), false};
        });
        m_batch = std::move(batch);
        m_unsaved = 0;
    }

    void batch_step()
    {
        // A batch whose texts were all cached arrives with an empty queue and ends at once.
        // Otherwise the step that embeds the last document also ends the batch.
        if (!m_batch->queue.empty()) {
            auto [key, text] = std::move(m_batch->queue.front());
            m_batch->queue.pop_front();
            Result<CachedDocument> document = embed_document(text);
            if (!document) {
                fail_batch(document.error());
                return;
            }
            add_document(std::move(key), std::move(*document));
            if (!m_batch->queue.empty())
                return;
        }
        end_batch();
    }

    void add_document(std::string key, CachedDocument document)
    {
        m_cache.insert_or_assign(std::move(key), std::move(document));
        ++m_unsaved;
        with_status(*m_in.status, [](MeaningStatus& status) { ++status.done; });
        // Saving at intervals limits how much embedding is lost if the process stops before the
        // batch ends.
        if (m_unsaved >= WRITE_EVERY_ADDITIONS) {
            write();
            m_unsaved = 0;
        }
        const auto now = std::chrono::steady_clock::now();
        // Progress is counted for every document, but repaints are spaced out so that quick
        // documents do not flood the window.
        if (now - m_last_repaint >= REPAINT_INTERVAL) {
            repaint();
            m_last_repaint = now;
        }
    }

    // Keeps what was embedded so far and leaves ready false; the worker lives on and a later
    // prepare queues only what is still missing. The unsaved count may stay above zero, which is
    // harmless because its readers outside a batch step test for a batch first, and begin_batch
    // resets it.
    void fail_batch(const std::string& failure)
    {
        if (m_unsaved > 0)
            write();
        with_status(*m_in.status, [&](MeaningStatus& status) { status.message = failure; });
        m_batch.reset();
        repaint();
    }

    void end_batch()
    {
        const std::size_t before = m_cache.size();
        // Drops entries for texts no longer in the batch, so a prepare must name every text whose
        // vectors should be kept. Vectors added for a question go too unless their text is in it.
        std::erase_if(m_cache, [&](const auto& entry) { return !m_batch->keys.contains(entry.first); });
        // An unchanged cache is not written again, unless its file has disappeared.
        if (m_unsaved > 0 || m_cache.size() != before || file_missing())
            write();
        with_status(*m_in.status, [&](MeaningStatus& status) {
            if (status.batch_id == m_batch->id)
                status.ready = true;
        });
        m_batch.reset();
        m_unsaved = 0;
        repaint();
    }

    // False when the reply cannot be sent: the window has dropped its handle.
    bool answer(MeaningQuestion question)
    {
        MeaningReply reply{question.request_id, {}};
        try {
            Result<std::vector<research::PassageScore>> scores = score_question(question);
            if (scores)
                reply.outcome = std::move(*scores);
            else
                reply.outcome = std::move(scores.error());
        } catch (...) {
            // An exception becomes the reply's text, so the asker still gets an answer and the
            // thread goes on.
            reply.outcome = meaning_panic_text();
        }
        if (!m_in.replies->send(std::move(reply)))
            return false;
        repaint();
        return true;
    }

    Result<std::vector<research::PassageScore>> score_question(const MeaningQuestion& question)
    {
        // Embedded first, so a failing model ends the question before any passage is hashed.
        const models::Embedding vector = MF_TRY(m_in.embedder->embed_question(question.question));
        std::vector<std::string> keys;
        keys.reserve(question.passages.size());
        std::vector<std::size_t> missing;
        std::unordered_set<std::string> kept;
        for (std::size_t i = 0; i < question.passages.size(); ++i) {
            keys.push_back(platform::sha256_hex(question.passages[i]));
            // Passages with equal text share a key, and only the first of them is listed as
            // missing.
            if (!m_cache.contains(keys.back()) && kept.insert(keys.back()).second)
                missing.push_back(i);
        }
        // All or nothing: one missing text above the limit and none is embedded, which keeps the
        // answer quick. Those passages then score minus infinity. Vectors made here do not raise
        // the unsaved count; they reach the file only with a later write.
        if (missing.size() <= QUESTION_EMBED_LIMIT) {
            for (const std::size_t i : missing)
                m_cache.insert_or_assign(keys[i], MF_TRY(ask_passage_finder(question.passages[i])));
        }
        std::vector<research::PassageScore> scores;
        scores.reserve(keys.size());
        // Gives one score per passage in the order asked, repeats included, so the caller can
        // match them by index.
        for (const std::string& key : keys) {
            const auto found = m_cache.find(key);
            scores.push_back(score_cached_document(found == m_cache.end() ? nullptr : &found->second, vector));
        }
        return scores;
    }

    // Turns an exception into an ordinary error, so that batch_step ends the batch through
    // fail_batch instead of losing the thread.
    Result<CachedDocument> embed_document(const std::string& text)
    {
        try {
            return ask_passage_finder(text);
        } catch (...) {
            return fail(meaning_panic_text());
        }
    }

    Result<CachedDocument> ask_passage_finder(std::string_view text)
    {
        CachedDocument document;
        for (const models::TextRange& piece : models::passage_pieces(text, MEANING_PIECE_CHARS)) {
            const models::Embedding vector = MF_TRY(m_in.embedder->embed_piece(text, piece.start, piece.end));
            // The floats lie in one flat list addressed by piece * 384, so a vector of another
            // length would shift all that follow it.
            if (vector.size() != MEANING_VECTOR_SIZE)
                return fail(std::string(models::FINDER_BAD_SHAPE));
            document.pieces.push_back({piece.start, piece.end});
            document.vectors.insert(document.vectors.end(), vector.begin(), vector.end());
        }
        // A text that yields no pieces gives an empty document. It is cached as well, so it is not
        // tried again.
        return document;
    }

    // If the check itself fails, exists returns false and the file counts as missing, which leads
    // to a write attempt. Without a path nothing is missing.
    bool file_missing() const
    {
        std::error_code error;
        return m_identity.path && !std::filesystem::exists(*m_identity.path, error);
    }

    void write() const { write_meaning_cache(m_identity, m_cache); }

    void repaint() const
    {
        if (m_in.request_repaint)
            m_in.request_repaint();
    }

    // The order of these members matters: the identity is built from the input, and the cache is
    // read with the identity.
    MeaningWorkerInput m_in;
    MeaningCacheIdentity m_identity;
    MeaningCache m_cache;
    std::optional<Batch> m_batch;
    std::uint64_t m_unsaved = 0;
    std::chrono::steady_clock::time_point m_last_repaint;
};

}

// Digests and the finder slot count as well as paths, so a changed model digest at the same path
// makes a different config.
bool same_meaning_config(const MeaningSearchConfig& a, const MeaningSearchConfig& b)
{
    return paths_equal(a.paths.model, b.paths.model) && paths_equal(a.paths.tokenizer, b.paths.tokenizer) &&
           paths_equal(a.paths.settings, b.paths.settings) &&
           paths_equal(a.paths.runtime_library, b.paths.runtime_library) &&
           a.paths.runtime_digest == b.paths.runtime_digest && a.paths.model_digest == b.paths.model_digest &&
           a.paths.tokenizer_digest == b.paths.tokenizer_digest && a.paths.settings_digest == b.paths.settings_digest &&
           a.finder == b.finder;
}

std::unique_ptr<MeaningEmbedder> passage_finder_embedder(const MeaningSearchConfig& config)
{
    return std::make_unique<FinderEmbedder>(config);
}

Result<models::PassageFinder> load_meaning_model(const PassageFinderPaths& paths)
{
    const models::RuntimeHandle runtime = MF_TRY(models::load_runtime(paths.runtime_library, paths.runtime_digest));
    const unsigned threads = models::passage_finder_thread_count(std::thread::hardware_concurrency());
    // The views point into the strings of paths, which must therefore outlive the load; an absent
    // digest stays absent rather than becoming an empty one.
    const auto view = [](const std::optional<std::string>& digest) {
        return digest ? std::optional<std::string_view>(*digest) : std::nullopt;
    };
    const models::PassageFinderDigests digests{view(paths.model_digest), view(paths.tokenizer_digest),
                                               view(paths.settings_digest)};
    return models::load_passage_finder(runtime, std::filesystem::absolute(paths.model),
                                         std::filesystem::absolute(paths.tokenizer),
                                         std::filesystem::absolute(paths.settings), threads,
                                         models::EMBEDDING_SIZE, digests);
}

MeaningSearchHandle::MeaningSearchHandle(MeaningSearchConfig config_, std::uint64_t generation_)
    : requests(std::make_shared<platform::Channel<MeaningQuery>>())
    , replies(std::make_shared<platform::Channel<MeaningReply>>())
    , config(std::move(config_))
    , status(std::make_shared<SharedMeaningStatus>())
    , generation(generation_)
{
}

// Moving a handle leaves null channel pointers behind, so destroying the emptied one must not
// touch them. Closing requests wakes an idle worker and ends it.
MeaningSearchHandle::~MeaningSearchHandle()
{
    if (requests)
        requests->close();
    if (replies)
        replies->close();
}

void run_meaning_search(MeaningWorkerInput input)
{
    // Copied before the input is moved into the worker, so both channels can still be closed after
    // it is gone. From then on a send fails instead of queueing for nobody.
    const auto requests = input.requests;
    const auto replies = input.replies;
    MeaningWorker(std::move(input)).run();
    requests->close();
    replies->close();
}

void start_meaning_search(std::optional<MeaningSearchHandle>& slot, const std::optional<MeaningSearchConfig>& config,
                          const std::optional<std::filesystem::path>& cache_path,
                          const std::function<void()>& request_repaint, const MeaningEmbedderFactory& make_embedder,
                          const research::ThreadSpawner& spawn)
{
    if (!config) {
        slot.reset();
        return;
    }
    // Only the config is compared: a new cache path or repaint callback alone leaves the running
    // worker as it is.
    if (slot && same_meaning_config(slot->config, *config))
        return;
    MeaningSearchHandle handle(*config, 0);
    // The input owns a move-only embedder; holding it through a shared pointer keeps the lambda
    // copyable.
    auto input = std::make_shared<MeaningWorkerInput>(MeaningWorkerInput{
        make_embedder(*config), cache_path, handle.requests, handle.replies, handle.status, request_repaint});
    // When no thread starts, the previous worker is given up too, so the slot does not go on
    // serving an outdated config.
    if (!spawn(std::string(MEANING_SEARCH_THREAD), [input] { run_meaning_search(std::move(*input)); })) {
        slot.reset();
        return;
    }
    handle.generation = ++g_generation;
    slot.reset();
    slot.emplace(std::move(handle));
}

void start_meaning_search(std::optional<MeaningSearchHandle>& slot, const std::optional<MeaningSearchConfig>& config,
                          const std::optional<std::filesystem::path>& cache_path,
                          const std::function<void()>& request_repaint)
{
    start_meaning_search(slot, config, cache_path, request_repaint, passage_finder_embedder, platform::spawn_named);
}

std::uint64_t send_meaning_query(MeaningSearchHandle& handle, std::string question, std::vector<std::string> passages)
{
    // Questions and prepares draw from one counter, so an id is unique within its handle. It is
    // returned even if the send fails, and the status then carries the message.
    const std::uint64_t id = ++handle.last_request_id;
    if (!handle.requests->send(MeaningQuestion{id, std::move(question), std::move(passages)}))
        with_status(*handle.status, [](MeaningStatus& status) { status.message = MEANING_SEARCH_STOPPED; });
    return id;
}

std::uint64_t send_meaning_prepare(MeaningSearchHandle& handle, std::vector<std::string> texts)
{
    // This id becomes the batch id in the status, which tells the caller whose progress it is
    // reading.
    const std::uint64_t id = ++handle.last_request_id;
    (void)handle.requests->send(MeaningPrepare{id, std::move(texts)});
    return id;
}

MeaningStatus read_meaning_status(const MeaningSearchHandle& handle)
{
    // The copy is made while the lock is held, so message, counts and ready flag belong together.
    std::lock_guard lock(handle.status->mutex);
    return handle.status->status;
}

std::string meaning_panic_text()
{
    return "Meaning search stopped: " + research::fault_text();
}

research::PassageScore score_cached_document(const CachedDocument* document, const models::Embedding& question)
{
    // Minus infinity ranks a passage without vectors below every finite score, and the missing
    // range says there is nothing to point at.
    if (!document || document->pieces.empty())
        return {-std::numeric_limits<float>::infinity(), std::nullopt};
    // All pieces are assigned to passage 0 of 1: three pieces give {0, 0, 0}. The result then has
    // one entry, the best piece of this document.
    const std::vector<std::size_t> passage_of(document->pieces.size(), 0);
    const models::BestPiece best = models::best_piece_per_passage(document->vectors, passage_of, 1, question).front();
    if (!best.piece)
        return {-std::numeric_limits<float>::infinity(), std::nullopt};
    return {best.score, document->pieces[*best.piece]};
}

}
