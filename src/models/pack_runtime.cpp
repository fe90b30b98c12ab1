#include "models/pack_runtime.hpp"

#include "models/pack_download.hpp"
#include "platform/clock.hpp"
#include "platform/thread.hpp"

#include <algorithm>
#include <thread>

namespace mirefold::models {

namespace {

constexpr unsigned MAX_MODEL_THREADS = 4;
constexpr unsigned UNKNOWN_PROCESSOR_THREADS = 2;

// Closes a job's channel however its thread ends, so that a thread that died without answering
// is told apart from one still at work.
template<class T>
class CloseOnExit {
public:
    explicit CloseOnExit(platform::SharedChannel<T> channel) : m_channel(std::move(channel)) {}
    CloseOnExit(const CloseOnExit&) = delete;
    CloseOnExit& operator=(const CloseOnExit&) = delete;
    ~CloseOnExit() { m_channel->close(); }

private:
    platform::SharedChannel<T> m_channel;
};

void reread_status(PackSlot& slot)
{
    slot.install_status = pack_install_status(slot.installed);
    slot.status_read_at = platform::monotonic_millis();
}

}

unsigned model_thread_count(unsigned processors)
{
    return processors == 0 ? UNKNOWN_PROCESSOR_THREADS : std::min(processors, MAX_MODEL_THREADS);
}

PackRuntime new_pack_runtime(const InstalledPack& pack, unsigned processors)
{
    PackRuntime runtime;
    runtime.checker_models.pack = pack;
    runtime.checker_models.threads = model_thread_count(processors);
    return runtime;
}

SharedPackRuntime::Guard::~Guard()
{
    if (m_lock.owns_lock() && std::uncaught_exceptions() > m_exceptions)
        m_owner->m_poisoned.store(true);
}

std::expected<SharedPackRuntime::Guard, SharedPackRuntime::LockError> SharedPackRuntime::lock()
{
    std::unique_lock held(m_mutex);
    if (m_poisoned.load())
        return std::unexpected(LockError::Poisoned);
    return Guard(*this, std::move(held));
}

std::expected<SharedPackRuntime::Guard, SharedPackRuntime::LockError> SharedPackRuntime::try_lock()
{
    std::unique_lock held(m_mutex, std::try_to_lock);
    if (!held.owns_lock())
        return std::unexpected(LockError::Busy);
    if (m_poisoned.load())
        return std::unexpected(LockError::Poisoned);
    return Guard(*this, std::move(held));
}

ContinuityPackState create_pack_runtime(const std::filesystem::path& data_dir, PackFileWriter write)
{
    return create_pack_runtime(data_dir, std::move(write), std::thread::hardware_concurrency());
}

ContinuityPackState create_pack_runtime(const std::filesystem::path& data_dir, PackFileWriter write,
    unsigned processors)
{
    InstalledPack installed = pack_folder(CONTINUITY_PACK, data_dir);
    auto runtime = std::make_shared<SharedPackRuntime>(new_pack_runtime(installed, processors));
    // Nobody else holds the new runtime, so the lock is free.
    if (auto held = runtime->try_lock())
        (*held)->checker_models.write = write;
    return { start_pack_load(std::move(installed), std::move(write)), std::move(runtime) };
}

PackSlot start_pack_load(InstalledPack installed, PackFileWriter write)
{
    PackSlot slot;
    if (pack_has_unverified_files(installed)) {
        auto done = std::make_shared<platform::Channel<Unit>>();
        const std::string name = std::string(installed.manifest->display_name) + " check";
        // A thread that cannot start is not reported: the pack stays usable, its files simply go
        // unrecorded this run.
        if (platform::spawn_named(name, [done, installed, write] { run_pack_job(done, installed, write); }))
            slot.check_job = done;
    }
    slot.installed = std::move(installed);
    slot.write = std::move(write);
    reread_status(slot);
    return slot;
}

void run_pack_job(platform::SharedChannel<Unit> done, InstalledPack pack, PackFileWriter write)
{
    CloseOnExit closer(done);
    try {
        // A failure only leaves digests unrecorded; the next start tries again.
        (void)record_present_file_digests(pack, write);
        done->send(Unit {});
    } catch (...) {
        // Ends without a message; the poll notices the closed channel.
    }
}

void start_pack_download(PackSlot& slot, RepaintRequest repaint)
{
    if (slot.download)
        return;
    PackDownloadJob job { std::make_shared<platform::Channel<Status>>(), std::make_shared<std::atomic<bool>>(false) };
    const std::string name = std::string(slot.installed.manifest->display_name) + " download";
    auto started = platform::spawn_named(name,
        [results = job.results, pack = slot.installed, cancel = job.cancel, write = slot.write,
            repaint = std::move(repaint)] { run_pack_download(results, pack, cancel, write, repaint); });
    if (!started) {
        slot.error_text = "The download could not start (" + started.error() + ").";
        return;
    }
    slot.error_text.clear();
    slot.download = std::move(job);
}

void run_pack_download(platform::SharedChannel<Status> results, InstalledPack pack,
    std::shared_ptr<std::atomic<bool>> cancel, PackFileWriter write, RepaintRequest repaint)
{
    {
        CloseOnExit closer(results);
        try {
            results->send(download_pack_files(pack, *cancel, write));
        } catch (...) {
            // The poll shows this sentence; a thread that ends without one reports that it stopped.
            results->send(fail("The download stopped unexpectedly (" + platform::current_exception_text() + ")."));
        }
    }
    if (repaint)
        repaint();
}

std::optional<std::chrono::milliseconds> poll_pack_download(PackSlot& slot)
{
    // The frame that takes a job's outcome has drawn the slot as it was: one more frame, at once,
    // shows the outcome, or a failed download would go on saying it downloads until the pointer
    // moved.
    constexpr std::chrono::milliseconds AT_ONCE { 0 };
    std::optional<std::chrono::milliseconds> wait;
    if (slot.check_job) {
        auto& done = *slot.check_job;
        if (!done->try_receive() && !done->is_closed())
            return PACK_POLL_DELAY;
        slot.check_job.reset();
        reread_status(slot);
        wait = AT_ONCE;
    }
    if (slot.download) {
        auto outcome = slot.download->results->try_receive();
        if (!outcome) {
            if (!slot.download->results->is_closed())
                return PACK_POLL_DELAY;
            slot.download.reset();
            slot.error_text = "The download stopped unexpectedly.";
            return AT_ONCE;
        }
        const bool cancelled = slot.download->cancel->load();
        slot.download.reset();
        reread_status(slot);
        if (*outcome || cancelled)
            slot.error_text.clear();
        else
            slot.error_text = outcome->error();
        wait = AT_ONCE;
    }
    return wait;
}

void pack_busy_error(PackSlot& slot, SharedPackRuntime& runtime)
{
    if (slot.download)
        slot.download->cancel->store(true);
    auto held = runtime.try_lock();
    if (!held) {
        slot.error_text = "A continuity check is using the pack. Try again in a moment.";
        reread_status(slot);
        return;
    }
    unload_checker_models((*held)->checker_models);
    remove_pack(slot.installed);
    slot.error_text.clear();
    reread_status(slot);
}

}
