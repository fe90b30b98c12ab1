/*
 * Checks how a model pack is loaded, downloaded, polled and removed, mostly with a one-file pack
 * in a temporary folder, so nothing is fetched. A PackSlot holds the state of the background jobs:
 * a job posts its outcome to a channel and closes it, and poll_pack_download later moves that
 * outcome into the slot and says how soon to poll again. Some tests start the real threads; others
 * fill the channels by hand or call the thread bodies directly, which makes the order of events
 * fixed. The loaded models and score caches sit behind a SharedPackRuntime lock, which removal
 * must obtain before it unloads and deletes anything.
 */
#include "models/pack_runtime.hpp"
#include "pack_test_support.hpp"
#include "platform/clock.hpp"
#include "platform/sha256.hpp"
#include "platform/thread.hpp"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>

using namespace mirefold;
using namespace mirefold::models;
using namespace mirefold::models::testing;
using namespace std::chrono_literals;

namespace {

const PackManifest& tiny_pack()
{
    // Hashing HELLO itself keeps the manifest in step with the bytes the tests write, so a file
    // put in place with HELLO counts as current. The digest must be initialised before the
    // manifest that uses it.
    static const std::string digest = platform::sha256_hex(HELLO);
    static const PackManifest manifest {
        .id = "tiny-1",
        .root = "models",
        .folder = "checkers",
        .base_url = "unused:",
        .files = { { "one/model.onnx", digest, HELLO.size() } },
        .old_files = {},
        .subfolders = { "one" },
        .display_name = "tiny pack",
    };
    return manifest;
}

PackSlot idle_slot(const std::filesystem::path& dir)
{
    // Neither job is set, and install_status keeps its default because the disk is not read here.
    // A test that later sees it complete therefore knows that the code under test read the folder.
    PackSlot slot;
    slot.installed = pack_folder(tiny_pack(), dir);
    slot.write = atomic_writer();
    return slot;
}

PackDownloadJob job()
{
    // No thread stands behind this job: the test itself sends, closes and sets the cancel flag, in
    // that order of constructor arguments: results, then cancel.
    return { std::make_shared<platform::Channel<Status>>(), std::make_shared<std::atomic<bool>>(false) };
}

TEST(PackRuntime, ThreadCountFollowsTheProcessorCount)
{
    // An unknown count, given as 0, yields 2 threads; counts from 1 to 4 are used as they are, and
    // 16 is capped at 4.
    const std::pair<unsigned, unsigned> cases[] = { { 0, 2 }, { 1, 1 }, { 3, 3 }, { 4, 4 }, { 16, 4 } };
    for (auto [processors, threads] : cases) {
        SCOPED_TRACE(processors);
        EXPECT_EQ(model_thread_count(processors), threads);
    }
}

TEST(PackRuntime, CreatedWithEmptySlotsAndCachesForTheContinuityPack)
{
    Scratch tmp;
    for (auto [processors, threads] : { std::pair(0u, 2u), std::pair(16u, 4u) }) {
        auto state = create_pack_runtime(tmp.path, atomic_writer(), processors);
        ASSERT_TRUE(state.runtime);
        // The result wraps a guard, hence the double dereference below. It is declared after the
        // state, so the lock is released before the runtime it belongs to is destroyed.
        auto held = state.runtime->try_lock();
        ASSERT_TRUE(held);
        const PackRuntime& runtime = **held;
        EXPECT_EQ(runtime.checker_models.threads, threads);
        EXPECT_FALSE(any_checker_model_loaded(runtime.checker_models));
        EXPECT_FALSE(runtime.checker_models.runtime);
        EXPECT_FALSE(runtime.checker_models.runtime_path);
        EXPECT_EQ(runtime.checker_models.pack.folder, tmp.path / "models/checkers/character-details-2");
        EXPECT_EQ(runtime.checker_models.pack.manifest, &CONTINUITY_PACK);
        ASSERT_EQ(runtime.score_caches.size(), 11u);
        for (const ScoreCache& cache : runtime.score_caches) {
            EXPECT_TRUE(cache.order.empty());
            EXPECT_TRUE(cache.scores.empty());
            EXPECT_FALSE(cache.learned_threshold);
            EXPECT_EQ(cache.max_entries, 4000u);
        }
        EXPECT_EQ(state.slot.installed.folder, runtime.checker_models.pack.folder);
        EXPECT_FALSE(state.slot.check_job);
        EXPECT_FALSE(state.slot.download);
        EXPECT_EQ(state.slot.install_status.id, "character-details-2");
        EXPECT_EQ(state.slot.install_status.total_bytes, 2'138'834'336ULL);
    }
}

TEST(PackRuntime, AHolderThatThrowsPoisonsTheLock)
{
    SharedPackRuntime shared(PackRuntime {});
    try {
        auto held = shared.lock();
        ASSERT_TRUE(held);
        // The guard is still alive here, so unwinding destroys it during an exception, and that is
        // what marks the lock as poisoned.
        throw std::runtime_error("scoring failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(shared.is_poisoned());
    auto again = shared.lock();
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), SharedPackRuntime::LockError::Poisoned);
    // A poisoned lock is reported as such by try_lock too, although no one holds it any more.
    EXPECT_EQ(shared.try_lock().error(), SharedPackRuntime::LockError::Poisoned);
}

TEST(PollPackDownload, DownloadOutcomes)
{
    struct Case {
        const char* name;
        // Empty when the job ends, or is still going, without having posted an outcome.
        std::optional<Status> message;
        bool close;
        bool cancelled;
        std::optional<std::chrono::milliseconds> delay;
        bool still_running;
        std::string error_text;
        // Expected both for a fresh status_read_at and for a complete install, since the file is
        // on disk in every case.
        bool status_reread;
    };
    const Case cases[] = {
        { "nothing yet", std::nullopt, false, false, 500ms, true, "old", false },
        // A job's end asks for a frame at once, which draws its outcome.
        { "thread died", std::nullopt, true, false, 0ms, false, "The download stopped unexpectedly.", false },
        { "success", Status {}, true, false, 0ms, false, "", true },
        { "failure", fail("The download failed. "), true, false, 0ms, false, "The download failed. ", true },
        { "failure after a cancel", fail("Download cancelled."), true, true, 0ms, false, "", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch tmp;
        PackSlot slot = idle_slot(tmp.path);
        slot.error_text = "old";
        // A value no real reading is expected to leave, so any change shows that the poll read the
        // folder again.
        slot.status_read_at = -1;
        put_file(pack_file_path(slot.installed, "one/model.onnx"), HELLO);
        slot.download = job();
        auto channel = slot.download->results;
        if (c.message)
            channel->send(*c.message);
        if (c.close)
            channel->close();
        // With the flag set, the failure message is consumed but error_text ends up empty: a stop
        // the user asked for is not shown as an error. The folder is still read again, as the last
        // case expects.
        slot.download->cancel->store(c.cancelled);

        // Traced for "thread died": the channel is closed and empty, so the poll returns 0ms,
        // drops the download and writes its own sentence in place of "old". For "nothing yet" the
        // channel is open, so it returns 500ms and leaves the slot alone.
        EXPECT_EQ(poll_pack_download(slot), c.delay);
        EXPECT_EQ(slot.download.has_value(), c.still_running);
        EXPECT_EQ(slot.error_text, c.error_text);
        EXPECT_EQ(slot.status_read_at != -1, c.status_reread);
        EXPECT_EQ(slot.install_status.complete, c.status_reread);
    }
}

TEST(PollPackDownload, ARunningDigestCheckHoldsBackTheDownloadsOutcome)
{
    Scratch tmp;
    PackSlot slot = idle_slot(tmp.path);
    auto check = std::make_shared<platform::Channel<Unit>>();
    slot.check_job = check;
    slot.download = job();
    slot.download->results->send(fail("The download failed. x"));
    slot.download->results->close();

    // The download's outcome is already waiting, yet the poll leaves it in the channel while the
    // check is open. Had it been consumed here, the next poll could not report it.
    EXPECT_EQ(poll_pack_download(slot), 500ms);
    EXPECT_TRUE(slot.download);
    EXPECT_TRUE(slot.error_text.empty());

    check->send(Unit {});
    check->close();
    // One poll settles both jobs: the check ends first, which frees the download's outcome to be
    // taken in the same call.
    EXPECT_EQ(poll_pack_download(slot), 0ms);
    EXPECT_FALSE(slot.check_job);
    EXPECT_FALSE(slot.download);
    EXPECT_EQ(slot.error_text, "The download failed. x");
    EXPECT_EQ(poll_pack_download(slot), std::nullopt) << "nothing runs: no more frames";

    // A digest thread that ended without its message is done as well.
    auto died = std::make_shared<platform::Channel<Unit>>();
    died->close();
    slot.check_job = died;
    EXPECT_EQ(poll_pack_download(slot), 0ms);
    EXPECT_FALSE(slot.check_job);
}

TEST(PackLoad, PresentFilesWithoutDigestsStartTheCheckThread)
{
    Scratch tmp;
    const InstalledPack pack = pack_folder(tiny_pack(), tmp.path);
    // With no file on disk there is nothing to hash, so no check starts.
    PackSlot idle = start_pack_load(pack, atomic_writer());
    EXPECT_FALSE(idle.check_job);
    EXPECT_EQ(idle.install_status.present_bytes, 0u);

    put_file(pack_file_path(pack, "one/model.onnx"), HELLO);
    PackSlot slot = start_pack_load(pack, atomic_writer());
    ASSERT_TRUE(slot.check_job);
    // The 12 bytes of HELLO count as present before their digest has been verified.
    EXPECT_EQ(slot.install_status.present_bytes, HELLO.size());
    // Copies the shared pointer, because the poll below clears check_job. Waiting for the close,
    // not just the message, ensures that the poll finds the job finished.
    auto done = *slot.check_job;
    ASSERT_TRUE(eventually([&] { return done->is_closed(); }));
    const auto before = slot.status_read_at;
    EXPECT_EQ(poll_pack_download(slot), 0ms);
    EXPECT_FALSE(slot.check_job);
    // Not strictly greater, since both readings may fall within the same tick of the clock.
    EXPECT_GE(slot.status_read_at, before);
    EXPECT_EQ(read_pack_checksums(pack.folder).at("one/model.onnx"), platform::sha256_hex(HELLO));
    EXPECT_FALSE(pack_has_unverified_files(pack));
}

TEST(PackDownloadThread, RunsUnderItsNameAndPostsItsOutcome)
{
    Scratch tmp;
    PackSlot slot = idle_slot(tmp.path);
    slot.error_text = "earlier failure";
    std::promise<void> repainted;
    // The curl on PATH is not reached: the only file is present and current.
    put_file(pack_file_path(slot.installed, "one/model.onnx"), HELLO);
    // The callback refers to a local promise, so the test must not leave before it has run; the
    // wait below sees to that. It may run only once, as setting a promise twice throws.
    start_pack_download(slot, [&] { repainted.set_value(); });
    ASSERT_TRUE(slot.download);
    EXPECT_TRUE(slot.error_text.empty());
    auto results = slot.download->results;

    // A second press while it runs changes nothing.
    start_pack_download(slot, [] { FAIL() << "a second download started"; });
    // The same channel shows that the running job was kept, not replaced by a new one.
    EXPECT_EQ(slot.download->results, results);

    ASSERT_EQ(repainted.get_future().wait_for(10s), std::future_status::ready);
    // The repaint alone does not prove that the channel is closed, so both are awaited before
    // polling.
    ASSERT_TRUE(eventually([&] { return results->is_closed(); }));
    EXPECT_EQ(poll_pack_download(slot), 0ms);
    EXPECT_FALSE(slot.download);
    EXPECT_TRUE(slot.error_text.empty());
    EXPECT_TRUE(slot.install_status.complete);
}

TEST(PackThreads, BodiesCloseTheirChannelAfterTheirMessage)
{
    Scratch tmp;
    const InstalledPack pack = pack_folder(tiny_pack(), tmp.path);
    auto done = std::make_shared<platform::Channel<Unit>>();
    // Called directly, the body runs on this thread and has finished on return, so the checks need
    // no waiting.
    run_pack_job(done, pack, atomic_writer());
    EXPECT_TRUE(done->try_receive());
    EXPECT_TRUE(done->is_closed());

    auto results = std::make_shared<platform::Channel<Status>>();
    // Cancelled before it begins, so the body must report the cancellation instead of trying to
    // fetch the missing file.
    auto cancel = std::make_shared<std::atomic<bool>>(true);
    bool repainted = false;
    run_pack_download(results, pack, cancel, atomic_writer(), [&] { repainted = true; });
    auto outcome = results->try_receive();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, fail("Download cancelled."));
    EXPECT_TRUE(results->is_closed());
    EXPECT_TRUE(repainted);
}

// A download that throws still reports, and its sentence keeps what went wrong.
TEST(PackThreads, ADownloadThatThrowsKeepsTheCause)
{
    Scratch tmp;
    const InstalledPack pack = pack_folder(tiny_pack(), tmp.path);
    // Present and current but not yet recorded, so the first thing the download does is write.
    put_file(pack_file_path(pack, "one/model.onnx"), HELLO);
    // Throws instead of returning a failed IoStatus, to reach the path where an exception leaves
    // the download. Its text must reappear in the brackets of the posted sentence.
    PackFileWriter throwing = [](const std::filesystem::path&, std::string_view) -> platform::IoStatus {
        throw std::runtime_error("the disk went away");
    };
    auto results = std::make_shared<platform::Channel<Status>>();
    run_pack_download(results, pack, std::make_shared<std::atomic<bool>>(false), throwing, {});
    auto outcome = results->try_receive();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, fail("The download stopped unexpectedly (the disk went away)."));
    EXPECT_TRUE(results->is_closed());
}

// Holds the runtime's lock on another thread, as a continuity check would, until released.
class CheckHoldingTheLock {
public:
    // Returns only once the thread has passed its lock call; without that wait the caller could
    // take the lock first and the test would depend on timing. The thread keeps pointers to this
    // object and to the shared runtime, so the runtime must outlive it.
    explicit CheckHoldingTheLock(SharedPackRuntime& shared)
    {
        m_thread = std::thread([this, runtime = &shared] {
            auto held = runtime->lock();
            m_locked.set_value();
            m_release.get_future().wait();
        });
        m_locked.get_future().wait();
    }
    // Releasing must come before joining: the thread waits for the release, so the other order
    // would never finish.
    ~CheckHoldingTheLock()
    {
        m_release.set_value();
        m_thread.join();
    }

private:
    std::promise<void> m_locked;
    std::promise<void> m_release;
    std::thread m_thread;
};

TEST(RemoveContinuityPack, RefusedWhileACheckHoldsTheRuntime)
{
    Scratch tmp;
    PackSlot slot = idle_slot(tmp.path);
    put_file(pack_file_path(slot.installed, "one/model.onnx"), HELLO);
    slot.download = job();
    SharedPackRuntime shared(PackRuntime {});
    {
        CheckHoldingTheLock check(shared);
        // Despite its name, this call carries out the removal when it gets the lock, and sets the
        // busy sentence when it does not.
        pack_busy_error(slot, shared);
    }
    EXPECT_EQ(slot.error_text, "A continuity check is using the pack. Try again in a moment.");
    EXPECT_TRUE(regular_file_size(pack_file_path(slot.installed, "one/model.onnx")));
    // The slot began with a default status, so a complete one shows that even a refused removal
    // reads the folder again.
    EXPECT_TRUE(slot.install_status.complete);
    // The download is told to stop all the same; the poll ends it later.
    ASSERT_TRUE(slot.download);
    EXPECT_TRUE(slot.download->cancel->load());
}

TEST(RemoveContinuityPack, RefusedWhenTheRuntimeStoppedWorking)
{
    Scratch tmp;
    PackSlot slot = idle_slot(tmp.path);
    put_file(pack_file_path(slot.installed, "one/model.onnx"), HELLO);
    SharedPackRuntime shared(PackRuntime {});
    try {
        auto held = shared.lock();
        throw std::runtime_error("model run failed");
    } catch (const std::runtime_error&) {
    }
    pack_busy_error(slot, shared);
    // A poisoned lock gives the same sentence as a held one, and again no file is deleted.
    EXPECT_EQ(slot.error_text, "A continuity check is using the pack. Try again in a moment.");
    EXPECT_TRUE(regular_file_size(pack_file_path(slot.installed, "one/model.onnx")));
}

TEST(RemoveContinuityPack, UnloadsTheModelsAndDeletesTheFiles)
{
    Scratch tmp;
    PackSlot slot = idle_slot(tmp.path);
    put_file(pack_file_path(slot.installed, "one/model.onnx"), HELLO);
    slot.error_text = "earlier failure";
    slot.download = job();
    // Kept apart from the slot so that the flag can be checked whatever becomes of slot.download.
    auto cancel = slot.download->cancel;
    PackRuntime runtime;
    // Empty model objects are enough to give the unload something to clear; two different members
    // are filled so that clearing just one would not pass.
    runtime.checker_models.ages = CheckerModel {};
    runtime.checker_models.extra = ListedModel {};
    runtime.cache(ScoreKind::Ages).learned_threshold = 0.5F;
    SharedPackRuntime shared(std::move(runtime));

    pack_busy_error(slot, shared);

    EXPECT_TRUE(slot.error_text.empty());
    EXPECT_TRUE(cancel->load());
    EXPECT_FALSE(regular_file_size(pack_file_path(slot.installed, "one/model.onnx")));
    // The subfolder named in the manifest goes along with its file, while the pack's own folder
    // stays.
    EXPECT_FALSE(std::filesystem::exists(slot.installed.folder / "one"));
    EXPECT_TRUE(std::filesystem::exists(slot.installed.folder));
    EXPECT_EQ(slot.install_status.present_bytes, 0u);
    // Succeeds only if the removal has let go of the lock.
    auto held = shared.try_lock();
    ASSERT_TRUE(held);
    EXPECT_FALSE(any_checker_model_loaded((*held)->checker_models));
    // The caches outlive the removal.
    EXPECT_EQ((*held)->cache(ScoreKind::Ages).learned_threshold, 0.5F);
}

}
