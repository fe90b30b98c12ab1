#pragma once

// What the continuity checks share of the continuity pack while it is loaded, behind one lock.

#include "models/checker_models.hpp"
#include "models/pack_files.hpp"
#include "models/score_cache.hpp"
#include "platform/channel.hpp"
#include "platform/result.hpp"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace mirefold::models {

// What the continuity checks share about the continuity pack: its checker models and one score
// cache per scoring kind, in ScoreKind order.
struct PackRuntime {
    CheckerModels checker_models;
    std::array<ScoreCache, SCORE_KIND_COUNT> score_caches;

    ScoreCache& cache(ScoreKind kind) { return score_caches[static_cast<std::size_t>(kind)]; }
};

// Threads per checker session: the processor count, at most 4; 2 when the count is unknown (0).
unsigned model_thread_count(unsigned processors);

// A runtime with every model slot and score cache empty.
PackRuntime new_pack_runtime(const InstalledPack& pack, unsigned processors);

// The runtime behind its lock. A holder that leaves by an exception poisons the lock for good:
// the state it left may be half changed, so every later taker is refused, and the feature reports
// that it stopped.
class SharedPackRuntime {
public:
    enum class LockError { Busy, Poisoned };

    class Guard {
    public:
        Guard(Guard&&) noexcept = default;
        Guard& operator=(Guard&&) noexcept = default;
        ~Guard();
        PackRuntime& operator*() const { return m_owner->m_value; }
        PackRuntime* operator->() const { return &m_owner->m_value; }

    private:
        friend class SharedPackRuntime;
        Guard(SharedPackRuntime& owner, std::unique_lock<std::mutex> lock)
            : m_owner(&owner), m_lock(std::move(lock)), m_exceptions(std::uncaught_exceptions()) {}
        SharedPackRuntime* m_owner;
        std::unique_lock<std::mutex> m_lock;
        int m_exceptions;
    };

    explicit SharedPackRuntime(PackRuntime value) : m_value(std::move(value)) {}

    // Waits for the lock; fails only when it is poisoned.
    [[nodiscard]] std::expected<Guard, LockError> lock();
    // Never waits.
    [[nodiscard]] std::expected<Guard, LockError> try_lock();
    bool is_poisoned() const { return m_poisoned.load(); }

private:
    std::mutex m_mutex;
    std::atomic<bool> m_poisoned { false };
    PackRuntime m_value;
};

using PackRuntimeHandle = std::shared_ptr<SharedPackRuntime>;

// Asks the window thread for a frame; safe from any thread.
using RepaintRequest = std::function<void()>;

struct PackDownloadJob {
    // One message: the download's outcome. Closed without one when the thread died.
    platform::SharedChannel<Status> results;
    std::shared_ptr<std::atomic<bool>> cancel;
};

// The window thread's record of one optional pack.
struct PackSlot {
    std::optional<PackDownloadJob> download;
    // One empty message when the digest-recording thread is done.
    std::optional<platform::SharedChannel<Unit>> check_job;
    InstalledPack installed;
    std::string error_text;
    // platform::monotonic_millis() when install_status was read.
    std::int64_t status_read_at = 0;
    PackInstallStatus install_status;
    // How the pack's threads write checksums.txt.
    PackFileWriter write;
};

struct ContinuityPackState {
    PackSlot slot;
    PackRuntimeHandle runtime;
};

inline constexpr std::chrono::milliseconds PACK_POLL_DELAY { 500 };

// The continuity pack's slot under the data folder and a new runtime for it; starts the pack's
// digest check when files without recorded digests are present.
ContinuityPackState create_pack_runtime(const std::filesystem::path& data_dir, PackFileWriter write);
ContinuityPackState create_pack_runtime(const std::filesystem::path& data_dir, PackFileWriter write,
    unsigned processors);

// A slot for the pack, with a "{} check" thread started when a present file has no recorded digest.
PackSlot start_pack_load(InstalledPack installed, PackFileWriter write);

// Starts a "{} download" thread unless one runs; a thread that cannot start leaves the reason in
// error_text.
void start_pack_download(PackSlot& slot, RepaintRequest repaint);

// Each frame: ends the finished jobs, rereading the install status, and gives the repaint delay
// while a job still runs, or none (a frame at once) when it ended one, so that its outcome is drawn.
std::optional<std::chrono::milliseconds> poll_pack_download(PackSlot& slot);

// The continuity pack's Remove: cancels a running download, then removes the pack unless a check
// holds the runtime (or it stopped working), in which case error_text says so.
void pack_busy_error(PackSlot& slot, SharedPackRuntime& runtime);

// Thread bodies. Each closes its channel when it ends, after its message when it has one.
void run_pack_job(platform::SharedChannel<Unit> done, InstalledPack pack, PackFileWriter write);
void run_pack_download(platform::SharedChannel<Status> results, InstalledPack pack,
    std::shared_ptr<std::atomic<bool>> cancel, PackFileWriter write, RepaintRequest repaint);

}
