#pragma once

// Program updates as the window sees them: the phases of a check and a download, and the workers that report
// back to the window thread.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "update/release_version.hpp"
#include "update/update_download.hpp"

namespace mirefold::app {

using update::APP_VERSION;
using update::AvailableRelease;
using update::CANNOT_REACH_TEXT;
// A download fails once it has gained less than the agent's body floor allows over more than this
// time: a trickle of bytes is no progress, however often it comes.
inline constexpr std::chrono::seconds DOWNLOAD_STALL_LIMIT { 30 };
inline constexpr update::RateFloor DOWNLOAD_PROGRESS_FLOOR { update::BODY_RATE_FLOOR.bytes_per_second, DOWNLOAD_STALL_LIMIT };

namespace update_outcome {
struct Latest { };
struct CheckFailed {
    std::string text;
};
struct Available {
    AvailableRelease release;
};
// Either the saved, verified installer or the download's failure sentence.
struct DownloadFinished {
    std::variant<std::filesystem::path, std::string> result;
};
}
using UpdateOutcome = std::variant<update_outcome::Latest, update_outcome::CheckFailed, update_outcome::Available, update_outcome::DownloadFinished>;

// What one update worker shares with the window thread; a worker posts exactly one outcome.
struct UpdateJob {
    std::mutex outcome_lock;
    std::optional<std::pair<std::uint64_t, UpdateOutcome>> outcome;
    std::atomic<std::uint64_t> received { 0 };
    std::atomic<std::uint64_t> total { 0 };
    std::mutex progress_lock;
    // The bytes received over time, from the job's start (none for the empty job of start-up).
    std::deque<update::ProgressSample> progress;
};

struct JobSlot {
    std::mutex lock;
    std::shared_ptr<UpdateJob> job;
};

namespace update_phase {
struct Idle { };
struct Checking { };
struct UpToDate { };
struct Available {
    AvailableRelease release;
};
struct Downloading {
    AvailableRelease release;
};
struct Failed {
    std::string text;
};
}
using UpdatePhase = std::variant<update_phase::Idle, update_phase::Checking, update_phase::UpToDate, update_phase::Available,
    update_phase::Downloading, update_phase::Failed>;

struct UpdateUi {
    UpdatePhase phase;
    std::shared_ptr<JobSlot> job_slot;
    std::uint64_t job_number = 0;
};

struct UpdateClock {
    std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
};

UpdateUi new_update_ui();

// Posts a worker's one outcome, replacing an unread earlier one.
void post_update_outcome(UpdateJob& job, std::uint64_t job_number, UpdateOutcome outcome);

// Turns the current job's outcome into the next phase. Returns the installer to hand over once a
// download finished; `repaint_after` is asked for a frame while a worker is still busy.
std::optional<std::filesystem::path> poll_update_state(UpdateUi& ui, const std::function<void(double)>& repaint_after,
    const UpdateClock& clock = {});

void set_update_failed(UpdateUi& ui, std::string text);

// Where the workers go and what they trust; tests point them at a loopback server.
struct UpdateWorkerSetup {
    update::HttpAgentHooks hooks;
    std::string manifest_url = update::update_manifest_url();
    std::string public_key = update::update_public_key();
    // Asks the window thread for a frame; safe from any thread.
    std::function<void()> wake;
};

// Start the check, or (only when a release is available) the download, on a new job with a
// worker named "mirefold-update" that posts one outcome and wakes the window thread.
void start_update_check(UpdateUi& ui, const UpdateWorkerSetup& setup, const UpdateClock& clock = {});
void start_update_download(UpdateUi& ui, const UpdateWorkerSetup& setup, const UpdateClock& clock = {});
std::string update_status_text(const UpdateUi& ui);
// The current job's bytes received and announced total (0 when none was announced).
std::pair<std::uint64_t, std::uint64_t> update_download_progress(const UpdateUi& ui);

// Starts the verified program with the hand-over's arguments; the error is the sentence to show.
std::optional<std::string> launch_installer(const std::filesystem::path& installer);

}
