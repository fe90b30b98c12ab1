/*
 * Tests the meaning search worker and its handle without a model, using an embedder that answers
 * from the text's first byte. Worker tests queue questions and batches on a WorkerSession, run the
 * worker on a thread or on the test's own, and then compare replies, the shared status, the log of
 * embedder calls and the cache file. Handle tests use a spawner that never runs the worker, so
 * they see just generations, request ids and restarts. Where a worker thread runs, the log and the
 * status are shared with it, so a test reads them under their mutex or after stop().
 */
#include "assist/meaning_search.hpp"

#include "../store/temp_folder.hpp"
#include "meaning_digest.hpp"
#include "platform/sha256.hpp"
#include "platform/thread.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <set>
#include <stdexcept>
#include <thread>

namespace mirefold::assist {
namespace {

using test::MEANING_MODEL_DIGEST;
// The size of a one-piece document in the cache file, 1612 bytes: the key, a four-byte field and
// the piece.
constexpr std::size_t RECORD_BYTES = 64 + 4 + 1544;

// What the fake embedder was asked, shared with the test after the worker took the embedder.
struct FakeLog {
    std::mutex mutex;
    std::vector<std::string> calls;
    std::set<std::string> failing;
    std::set<std::string> throwing;
    // The cache file's size at each piece call, or -1 while there is none.
    std::optional<std::filesystem::path> watched;
    std::vector<long long> file_sizes;

    // Takes the mutex itself, so a caller that already holds it would deadlock.
    std::size_t count(std::string_view prefix)
    {
        std::lock_guard lock(mutex);
        return static_cast<std::size_t>(std::ranges::count_if(calls, [&](const std::string& c) { return c.starts_with(prefix); }));
    }
};

// A fixed vector per text: a one at the slot of its first byte, so that texts of one letter
// score 1 against a question of that letter and 0 against others.
models::Embedding vector_for(std::string_view text)
{
    models::Embedding vector(MEANING_VECTOR_SIZE, 0.0F);
    // The cast to unsigned char matters where char is signed, since a byte above 127 would
    // otherwise give a negative number and a wrong slot. An 'l' is byte 108 and sets slot 108.
    vector[text.empty() ? 0 : static_cast<unsigned char>(text[0]) % MEANING_VECTOR_SIZE] = 1.0F;
    return vector;
}

class FakeEmbedder final : public MeaningEmbedder {
public:
    explicit FakeEmbedder(std::shared_ptr<FakeLog> log) : m_log(std::move(log)) {}

    std::optional<std::string> model_digest() override { return MEANING_MODEL_DIGEST; }

    Result<models::Embedding> embed_question(std::string_view question) override { return answer("question:", question); }

    Result<models::Embedding> embed_piece(std::string_view passage, std::size_t start, std::size_t end) override
    {
        // Measured before the piece is answered, so entry n shows the file as it stood after n
        // earlier pieces. The error code turns an absent file into -1 instead of an exception.
        if (m_log->watched) {
            std::error_code error;
            const auto size = std::filesystem::file_size(*m_log->watched, error);
            std::lock_guard lock(m_log->mutex);
            m_log->file_sizes.push_back(error ? -1 : static_cast<long long>(size));
        }
        return answer("piece:", passage.substr(start, end - start));
    }

private:
    Result<models::Embedding> answer(const std::string& kind, std::string_view text)
    {
        std::lock_guard lock(m_log->mutex);
        // Logged before the text is looked up in either set, so calls that throw or fail are
        // counted too.
        m_log->calls.push_back(kind + std::string(text));
        if (m_log->throwing.contains(std::string(text)))
            throw std::runtime_error("the fake gave up");
        if (m_log->failing.contains(std::string(text)))
            return fail("The passage finder could not read " + std::string(text) + ".");
        return vector_for(text);
    }

    std::shared_ptr<FakeLog> m_log;
};

// One worker on the fake embedder, its channels held as the window's handle holds them.
class WorkerSession {
public:
    explicit WorkerSession(std::optional<std::filesystem::path> cache_path = std::nullopt)
        : m_cache_path(std::move(cache_path))
    {
    }

    // Ends the worker even when an assertion leaves the test early.
    ~WorkerSession() { stop(); }

    std::shared_ptr<FakeLog> log = std::make_shared<FakeLog>();
    platform::SharedChannel<MeaningQuery> requests = std::make_shared<platform::Channel<MeaningQuery>>();
    platform::SharedChannel<MeaningReply> replies = std::make_shared<platform::Channel<MeaningReply>>();
    std::shared_ptr<SharedMeaningStatus> status = std::make_shared<SharedMeaningStatus>();

    void start()
    {
        // The input owns its embedder through a unique_ptr and cannot be copied. Holding it in a
        // shared_ptr leaves the lambda copyable, as a std::function requires, and the thread moves
        // the input out when it runs.
        auto input = std::make_shared<MeaningWorkerInput>(MeaningWorkerInput{
            std::make_unique<FakeEmbedder>(log), m_cache_path, requests, replies, status, {}});
        ASSERT_TRUE(platform::spawn_named(std::string(MEANING_SEARCH_THREAD), [input] { run_meaning_search(std::move(*input)); }));
        m_started = true;
    }

    // Runs the worker on this thread over what is queued, as a closed window leaves it.
    void run_queued()
    {
        // Must come before the run: closing lets the worker return once the queue is empty, where
        // an open channel would leave this thread waiting for more. Requests already sent are
        // still handled, and their replies wait in the channel to be read afterwards.
        requests->close();
        run_meaning_search({std::make_unique<FakeEmbedder>(log), m_cache_path, requests, replies, status, {}});
    }

    MeaningReply reply()
    {
        // A channel that ends without a reply fails the test and yields a default reply, so the
        // caller does not read an empty optional.
        std::optional<MeaningReply> reply = replies->receive();
        EXPECT_TRUE(reply.has_value());
        return reply ? std::move(*reply) : MeaningReply{};
    }

    MeaningStatus wait_for_batch(std::uint64_t id)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            MeaningStatus now;
            {
                // The status is copied under the lock and judged outside it, so the worker is held
                // up for the copy alone.
                std::lock_guard lock(status->mutex);
                now = status->status;
            }
            if ((now.batch_id == id && now.ready) || !now.message.empty() || std::chrono::steady_clock::now() > deadline)
                return now;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // Closes the window's end and waits until the worker has let go of its own.
    void stop()
    {
        // Closing the requests tells the worker to finish. Receiving until nothing comes then
        // serves as the join, and throws away replies nobody read. Without a started thread there
        // is nobody to wait for, hence the flag; clearing it makes a second call, as from the
        // destructor, harmless.
        requests->close();
        if (m_started)
            while (replies->receive()) {
            }
        m_started = false;
    }

private:
    std::optional<std::filesystem::path> m_cache_path;
    bool m_started = false;
};

// Gives distinct texts such as "a 0." and "a 1.", so none is merged as a repeat. They share the
// stem's first letter and so get the same vector from the fake.
std::vector<std::string> numbered(std::size_t count, const std::string& stem)
{
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < count; ++i)
        texts.push_back(stem + " " + std::to_string(i) + ".");
    return texts;
}

std::vector<research::PassageScore> scores_of(const MeaningReply& reply)
{
    const auto* scores = std::get_if<std::vector<research::PassageScore>>(&reply.outcome);
    EXPECT_NE(scores, nullptr) << (scores ? "" : std::get<std::string>(reply.outcome));
    return scores ? *scores : std::vector<research::PassageScore>{};
}

TEST(MeaningWorker, AQuestionEmbedsAtMostTwoHundredMissingPassages)
{
    struct Case {
        std::size_t missing;
        std::size_t embedded;
    };
    // The limit is all or nothing: with 200 missing passages each is embedded, with 201 not even
    // the first 200 are. The question is embedded and answered in both cases.
    for (const Case c : {Case{200, 200}, Case{201, 0}}) {
        WorkerSession worker;
        worker.requests->send(MeaningQuestion{7, "lantern", numbered(c.missing, "lantern")});
        worker.run_queued();
        const MeaningReply reply = worker.reply();
        EXPECT_EQ(reply.request_id, 7U);
        const auto scores = scores_of(reply);
        ASSERT_EQ(scores.size(), c.missing);
        EXPECT_EQ(worker.log->count("piece:"), c.embedded) << c.missing;
        EXPECT_EQ(worker.log->count("question:"), 1U);
        for (const research::PassageScore& score : scores) {
            if (c.embedded > 0) {
                EXPECT_EQ(score.score, 1.0F);
                EXPECT_TRUE(score.piece.has_value());
            } else {
                // Passages without a vector keep their place in the reply, with a score of minus
                // infinity and no piece, so scores still line up with the passages sent.
                EXPECT_EQ(score.score, -std::numeric_limits<float>::infinity());
                EXPECT_FALSE(score.piece.has_value());
            }
        }
    }
}

TEST(MeaningWorker, RepeatedTextsEmbedOnceAndScoreAlike)
{
    WorkerSession worker;
    // The third text repeats the first and the last one is empty. The batch that follows asks for
    // the same two texts again, which by then are in the worker's memory.
    worker.requests->send(MeaningQuestion{1, "harbour", {"harbour lights.", "a lantern.", "harbour lights.", ""}});
    worker.requests->send(MeaningPrepare{2, {"harbour lights.", "harbour lights.", "a lantern."}});
    worker.run_queued();
    const auto scores = scores_of(worker.reply());
    ASSERT_EQ(scores.size(), 4U);
    EXPECT_EQ(scores[0], scores[2]);
    EXPECT_EQ(scores[0].score, 1.0F);
    // The whole text of 15 bytes is one piece.
    EXPECT_EQ(scores[0].piece, (research::ByteRange{0, 15}));
    EXPECT_EQ(scores[1].score, 0.0F);
    EXPECT_EQ(scores[3].score, -std::numeric_limits<float>::infinity());
    EXPECT_FALSE(scores[3].piece.has_value());
    // Two calls serve both requests: neither the repeats nor the later batch embed anything again.
    EXPECT_EQ(worker.log->count("piece:"), 2U);
    std::lock_guard lock(worker.status->mutex);
    // The batch listed three texts but counts two, since repeats are merged before the total is
    // set.
    EXPECT_EQ(worker.status->status, (MeaningStatus{"", 2, 2, 2, true}));
}

TEST(MeaningWorker, FailuresAndFaultsOfAQuestionBecomeItsAnswer)
{
    WorkerSession worker;
    worker.log->failing.insert("broken passage.");
    worker.log->throwing.insert("thrown");
    worker.requests->send(MeaningQuestion{1, "where", {"broken passage."}});
    // No passages are given, yet the question is still embedded, which is how the exception is
    // reached.
    worker.requests->send(MeaningQuestion{2, "thrown", {}});
    worker.requests->send(MeaningQuestion{3, "where", {}});
    worker.run_queued();
    // The doubled full stop is right: the fake ends its sentence with one after a text that has
    // its own. A returned failure is passed on as it is, while an exception gets a prefix.
    EXPECT_EQ(std::get<std::string>(worker.reply().outcome), "The passage finder could not read broken passage..");
    EXPECT_EQ(std::get<std::string>(worker.reply().outcome), "Meaning search stopped: the fake gave up");
    // The third question is answered normally, so neither fault ended the worker. An empty passage
    // list gives empty scores, not a failure.
    EXPECT_TRUE(scores_of(worker.reply()).empty());
}

TEST(MeaningWorker, AQuestionIsAnsweredBeforeTheBatchsNextDocument)
{
    WorkerSession worker;
    // Both requests are queued before the start, which makes the order certain: the worker takes
    // the batch, embeds one document, and looks at the queue again before the next.
    worker.requests->send(MeaningPrepare{1, {"alpha.", "beta.", "gamma."}});
    worker.requests->send(MeaningQuestion{2, "omega", {"omega."}});
    worker.start();
    EXPECT_EQ(scores_of(worker.reply()).front().score, 1.0F);
    EXPECT_TRUE(worker.wait_for_batch(1).ready);
    // The worker is still alive here, so the log is read under its lock.
    std::lock_guard lock(worker.log->mutex);
    EXPECT_EQ(worker.log->calls,
              (std::vector<std::string>{"piece:alpha.", "question:omega", "piece:omega.", "piece:beta.", "piece:gamma."}));
}

TEST(MeaningWorker, TheCacheFileIsWrittenEveryTwoHundredAdditionsAndAtTheBatchEnd)
{
    test::TempFolder folder;
    const auto path = folder / "p1.bin";
    WorkerSession worker(path);
    worker.log->watched = path;
    // None of the 450 texts is cached, so each adds one record; the file should be written after
    // 200, after 400 and at the end.
    worker.requests->send(MeaningPrepare{1, numbered(450, "a")});
    worker.start();
    const MeaningStatus status = worker.wait_for_batch(1);
    EXPECT_EQ(status, (MeaningStatus{"", 1, 450, 450, true}));
    worker.stop();
    ASSERT_EQ(worker.log->file_sizes.size(), 450U);
    // Entry 199 belongs to the 200th call, made when 199 documents were held and nothing had been
    // written. The next call already finds 200 records, 322,518 bytes, and that size stays until
    // the 401st call.
    EXPECT_EQ(worker.log->file_sizes[199], -1);
    EXPECT_EQ(worker.log->file_sizes[200], static_cast<long long>(118 + 200 * RECORD_BYTES));
    EXPECT_EQ(worker.log->file_sizes[399], static_cast<long long>(118 + 200 * RECORD_BYTES));
    EXPECT_EQ(worker.log->file_sizes[400], static_cast<long long>(118 + 400 * RECORD_BYTES));
    EXPECT_EQ(read_meaning_cache({path, MEANING_MODEL_DIGEST}).size(), 450U);
}

TEST(MeaningWorker, ABatchEndPrunesTheCacheAndWritesIt)
{
    test::TempFolder folder;
    const auto path = folder / "p1.bin";
    const CachedDocument one_piece{{{0, 5}}, vector_for("kept")};
    // Keys are the digests of the passage texts, so the worker finds "kept." by its text alone.
    write_meaning_cache({path, MEANING_MODEL_DIGEST}, {{platform::sha256_hex("gone."), one_piece}, {platform::sha256_hex("kept."), one_piece}});
    WorkerSession worker(path);
    worker.requests->send(MeaningPrepare{1, {"kept.", "new."}});
    worker.start();
    EXPECT_EQ(worker.wait_for_batch(1), (MeaningStatus{"", 1, 2, 2, true}));
    worker.stop();
    const MeaningCache cache = read_meaning_cache({path, MEANING_MODEL_DIGEST});
    // The entry for "gone." was left out because the batch did not name it, while "kept." was
    // reused, so the one piece embedded is "new.".
    EXPECT_EQ(cache.size(), 2U);
    EXPECT_TRUE(cache.contains(platform::sha256_hex("kept.")));
    EXPECT_TRUE(cache.contains(platform::sha256_hex("new.")));
    EXPECT_EQ(worker.log->count("piece:"), 1U);
}

TEST(MeaningWorker, ABatchWhollyCachedLeavesTheFileAlone)
{
    test::TempFolder folder;
    const auto path = folder / "p1.bin";
    write_meaning_cache({path, MEANING_MODEL_DIGEST}, {{platform::sha256_hex("kept."), {{{0, 5}}, vector_for("kept")}}});
    // Taken before the worker starts, so that a rewrite with identical contents could still be
    // told from no write at all.
    const auto before = platform::file_identity(path);
    ASSERT_TRUE(before);
    WorkerSession worker(path);
    worker.requests->send(MeaningPrepare{1, {"kept.", "kept."}});
    worker.start();
    // The text is given twice but counted once, and it counts as done although nothing was
    // embedded.
    EXPECT_EQ(worker.wait_for_batch(1), (MeaningStatus{"", 1, 1, 1, true}));
    worker.stop();
    const auto after = platform::file_identity(path);
    ASSERT_TRUE(after);
    EXPECT_EQ(*after, *before);
    EXPECT_EQ(worker.log->count("piece:"), 0U);
}

TEST(MeaningWorker, ABackgroundFailureEndsTheBatchWithItsSentence)
{
    test::TempFolder folder;
    const auto path = folder / "p1.bin";
    WorkerSession worker(path);
    worker.log->failing.insert("b.");
    worker.requests->send(MeaningPrepare{1, {"a.", "b.", "c."}});
    worker.start();
    const MeaningStatus status = worker.wait_for_batch(1);
    // One of three documents was done when the second failed. The batch never becomes ready, so
    // the wait ends on the message.
    EXPECT_EQ(status, (MeaningStatus{"The passage finder could not read b..", 1, 1, 3, false}));
    worker.stop();
    // The document finished before the failure is still saved, so its work is not lost; the third
    // is never tried.
    EXPECT_EQ(read_meaning_cache({path, MEANING_MODEL_DIGEST}).size(), 1U);
    EXPECT_EQ(worker.log->count("piece:c."), 0U);
}

// Configurations whose workers never run: the handle's rules only.
struct HandleRules : ::testing::Test {
    std::optional<MeaningSearchHandle> slot;
    // Shared by the configurations that config() builds, so two of them compare equal unless a
    // test changes something.
    SharedPassageFinder finder = std::make_shared<PassageFinderSlot>();
    int spawned = 0;
    bool refuse = false;

    MeaningSearchConfig config(std::string library = "/opt/ort/lib.so") const
    {
        return {{"/pack/model.onnx", "/pack/tokenizer.json", "/pack/passage.json", std::move(library), std::nullopt, std::nullopt},
                finder};
    }

    void start(const std::optional<MeaningSearchConfig>& c)
    {
        // Stands in for the thread system: it drops the function without running it, counts the
        // start, or refuses when told to. Requests sent to such a handle therefore stay unread.
        const research::ThreadSpawner spawn = [this](std::string name, std::function<void()>) -> Status {
            EXPECT_EQ(name, MEANING_SEARCH_THREAD);
            if (refuse)
                return fail("no threads left");
            ++spawned;
            return {};
        };
        const MeaningEmbedderFactory fake = [](const MeaningSearchConfig&) {
            return std::make_unique<FakeEmbedder>(std::make_shared<FakeLog>());
        };
        start_meaning_search(slot, c, std::nullopt, {}, fake, spawn);
    }
};

TEST_F(HandleRules, ARestartedHandleHasANewGenerationAndIdsFromOne)
{
    start(config());
    ASSERT_TRUE(slot);
    const std::uint64_t first = slot->generation;
    EXPECT_EQ(send_meaning_query(*slot, "q", {}), 1U);
    EXPECT_EQ(send_meaning_prepare(*slot, {}), 2U);
    // A doubled slash names the same library path, so the handle is kept: same generation, and the
    // ids go on to 3.
    start(config("/opt/ort//lib.so"));
    EXPECT_EQ(slot->generation, first);
    EXPECT_EQ(send_meaning_query(*slot, "q", {}), 3U);

    auto with_digest = config();
    with_digest.paths.model_digest = MEANING_MODEL_DIGEST;
    auto other_finder = config();
    other_finder.finder = std::make_shared<PassageFinderSlot>();
    // Each of these differs from the configuration in force just before it, so each replaces the
    // handle, raises the generation by one and starts the ids at 1 again.
    const MeaningSearchConfig restarts[] = {config("/opt/other/lib.so"), with_digest, other_finder};
    std::uint64_t generation = first;
    for (const MeaningSearchConfig& c : restarts) {
        start(c);
        ASSERT_TRUE(slot);
        EXPECT_EQ(slot->generation, ++generation);
        EXPECT_EQ(send_meaning_query(*slot, "q", {}), 1U);
    }
    // The first start and the three restarts; the start with the doubled slash spawned nothing.
    EXPECT_EQ(spawned, 4);
}

TEST_F(HandleRules, AFailedStartLeavesNoHandleAndTheGenerationUnmoved)
{
    start(config());
    const std::uint64_t first = slot->generation;
    refuse = true;
    start(config("/opt/other/lib.so"));
    // The old handle is gone although its replacement could not start, so a failed change does not
    // leave the former worker in use.
    EXPECT_FALSE(slot);
    refuse = false;
    start(config("/opt/other/lib.so"));
    ASSERT_TRUE(slot);
    // The count went on from the old handle even though the slot was empty in between, and the
    // refused start used up no number.
    EXPECT_EQ(slot->generation, first + 1);
    // Starting without a configuration is the way to switch the search off.
    start(std::nullopt);
    EXPECT_FALSE(slot);
}

TEST_F(HandleRules, ASendToAnEndedWorkerStillGivesAFreshId)
{
    start(config());
    // Closing the channel from this side gives the send the same view as a worker that has ended.
    slot->requests->close();
    EXPECT_EQ(send_meaning_query(*slot, "q", {}), 1U);
    // The send reports the trouble through the status and not through its return value, so a
    // caller has to read the message to learn that no reply will come.
    EXPECT_EQ(read_meaning_status(*slot).message, MEANING_SEARCH_STOPPED);
    EXPECT_EQ(send_meaning_query(*slot, "q", {}), 2U);
}

}
}
