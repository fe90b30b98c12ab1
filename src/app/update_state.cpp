/*
 * Runs the update phases on the window thread and the network work on named worker threads.
 * Starting a check or a download sets the phase, puts a fresh numbered job in the slot and spawns
 * a worker that holds its own reference to that job. The worker posts an outcome there and wakes
 * the window, where poll_update_state takes it and moves the phase on. Workers do not touch
 * UpdateUi; they share only the job, through its atomics and two locks. An outcome counts only if
 * its number still equals ui.job_number, which each new job and each call of set_update_failed
 * raises.
 */
#include "app/update_state.hpp"

#include "platform/desktop_open.hpp"
#include "platform/thread.hpp"
#include "update/update_download.hpp"

#include <fmt/format.h>

namespace mirefold::app {

namespace {

std::shared_ptr<UpdateJob> current_job(const UpdateUi& ui)
{
    // The lock covers just the copy of the pointer. The caller's reference then keeps the job
    // alive even if the slot is given another one meanwhile.
    std::lock_guard guard(ui.job_slot->lock);
    return ui.job_slot->job;
}

// Replaces the slot's job with a new one for job number `ui.job_number + 1`.
std::shared_ptr<UpdateJob> new_job(UpdateUi& ui, const UpdateClock& clock)
{
    ++ui.job_number;
    auto job = std::make_shared<UpdateJob>();
    // A zero sample at the start lets the rate be measured from the job's beginning, even if no
    // byte arrives. No progress lock is needed, as no other thread can see the job yet.
    job->progress.push_back({ clock.now(), 0 });
    std::lock_guard guard(ui.job_slot->lock);
    ui.job_slot->job = job;
    return job;
}

void start_worker(UpdateUi& ui, std::function<void()> body)
{
    // The caller has already set a busy phase, so a failed spawn must replace it, or the row would
    // wait for a worker that does not exist.
    if (auto started = platform::spawn_named("mirefold-update", std::move(body)); !started)
        set_update_failed(ui, "The update could not start (" + started.error() + ").");
}

void post_and_wake(UpdateJob& job, std::uint64_t number, UpdateOutcome outcome, const UpdateWorkerSetup& setup)
{
    // Posted before the wake, so the frame the wake asks for finds the outcome in place.
    post_update_outcome(job, number, std::move(outcome));
    if (setup.wake)
        setup.wake();
}

std::string megabytes(std::uint64_t bytes)
{
    // 1048576 is 1024 * 1024, so 1572864 bytes read "1.5 MB".
    return fmt::format("{:.1f} MB", static_cast<double>(bytes) / 1048576.0);
}

}

UpdateUi new_update_ui()
{
    UpdateUi ui;
    ui.job_slot = std::make_shared<JobSlot>();
    // An empty job from the start means current_job has something to return before any check. The
    // phase begins as Idle, the variant's first alternative.
    ui.job_slot->job = std::make_shared<UpdateJob>();
    return ui;
}

void post_update_outcome(UpdateJob& job, std::uint64_t job_number, UpdateOutcome outcome)
{
    std::lock_guard guard(job.outcome_lock);
    job.outcome.emplace(job_number, std::move(outcome));
}

std::optional<std::filesystem::path> poll_update_state(UpdateUi& ui, const std::function<void(double)>& repaint_after,
    const UpdateClock& clock)
{
    bool downloading = std::holds_alternative<update_phase::Downloading>(ui.phase);
    if (!downloading && !std::holds_alternative<update_phase::Checking>(ui.phase))
        return std::nullopt;
    auto job = current_job(ui);
    std::optional<std::pair<std::uint64_t, UpdateOutcome>> taken;
    {
        std::lock_guard guard(job->outcome_lock);
        // Swapping empties the job's outcome under the lock, so it is handled at most once and the
        // worker is not held up while the phase changes.
        taken.swap(job->outcome);
    }
    // An outcome with another number is dropped, and the poll goes on as if none had come.
    if (taken && taken->first == ui.job_number) {
        auto& outcome = taken->second;
        if (std::holds_alternative<update_outcome::Latest>(outcome))
            ui.phase = update_phase::UpToDate {};
        else if (auto* failed = std::get_if<update_outcome::CheckFailed>(&outcome))
            ui.phase = update_phase::Failed { std::move(failed->text) };
        else if (auto* available = std::get_if<update_outcome::Available>(&outcome))
            ui.phase = update_phase::Available { std::move(available->release) };
        else if (auto* finished = std::get_if<update_outcome::DownloadFinished>(&outcome)) {
            // The phase stays Downloading when the path is returned, which keeps the button
            // disabled while the caller hands over. The outcome is already taken, so later polls
            // will not return the path again.
            if (auto* path = std::get_if<std::filesystem::path>(&finished->result))
                return std::move(*path);
            set_update_failed(ui, std::move(std::get<std::string>(finished->result)));
        }
        return std::nullopt;
    }
    bool stalled = false;
    if (downloading) {
        std::lock_guard guard(job->progress_lock);
        // Measured against the present time on the window thread, so a worker stuck waiting for
        // bytes is noticed too. The lock is needed because the worker adds samples to the same
        // deque.
        stalled = update::below_rate_floor(job->progress, clock.now(), DOWNLOAD_PROGRESS_FLOOR);
    }
    if (stalled)
        set_update_failed(ui, std::string(CANNOT_REACH_TEXT));
    else if (repaint_after)
        repaint_after(0.25);
    return std::nullopt;
}

void start_update_check(UpdateUi& ui, const UpdateWorkerSetup& setup, const UpdateClock& clock)
{
    ui.phase = update_phase::Checking {};
    auto job = new_job(ui, clock);
    // Captured by value after new_job has raised the number, so the worker carries its own job's
    // number and needs nothing from ui.
    start_worker(ui, [job, number = ui.job_number, setup] {
        const update::HttpAgent agent = update::build_http_agent(30, setup.hooks);
        UpdateOutcome outcome = std::visit(
            [](auto&& result) -> UpdateOutcome {
                using Result = std::decay_t<decltype(result)>;
                if constexpr (std::is_same_v<Result, update::check_result::Latest>)
                    return update_outcome::Latest {};
                else if constexpr (std::is_same_v<Result, update::check_result::Failed>)
                    return update_outcome::CheckFailed { std::move(result.text) };
                else
                    return update_outcome::Available { std::move(result) };
            },
            update::check_for_update(agent, setup.manifest_url));
        post_and_wake(*job, number, std::move(outcome), setup);
    });
}

void start_update_download(UpdateUi& ui, const UpdateWorkerSetup& setup, const UpdateClock& clock)
{
    auto* available = std::get_if<update_phase::Available>(&ui.phase);
    if (!available)
        return;
    // Copied before the phase is assigned: that assignment destroys the Available value this
    // pointer refers to.
    AvailableRelease release = available->release;
    ui.phase = update_phase::Downloading { available->release };
    auto job = new_job(ui, clock);
    start_worker(ui, [job, number = ui.job_number, setup, release = std::move(release), clock] {
        const update::HttpAgent agent = update::build_http_agent(update::DOWNLOAD_BODY_SECONDS, setup.hooks);
        // The pointers lead into the job, which the captured shared pointer keeps alive for the
        // whole download.
        const update::DownloadProgress progress { &job->received, &job->total, [&] {
                                                     std::lock_guard guard(job->progress_lock);
                                                     update::add_progress_sample(job->progress,
                                                         { clock.now(), job->received.load() }, DOWNLOAD_PROGRESS_FLOOR);
                                                 } };
        auto result = update::download_update(agent, release, setup.public_key, progress);
        post_and_wake(*job, number, update_outcome::DownloadFinished { std::move(result) }, setup);
    });
}

void set_update_failed(UpdateUi& ui, std::string text)
{
    // Raising the number makes an outcome still on its way from the current job stale. Callers
    // pass just the reason, as the opening sentence is added here; a failed check sets its phase
    // directly and goes without it.
    ++ui.job_number;
    ui.phase = update_phase::Failed { "The update was not installed. " + text };
}

std::string update_status_text(const UpdateUi& ui)
{
    return std::visit(
        [&](const auto& phase) -> std::string {
            using Phase = std::decay_t<decltype(phase)>;
            if constexpr (std::is_same_v<Phase, update_phase::Idle>)
                return fmt::format("You have version {}; Mirefold only goes online when you press this button.", APP_VERSION);
            else if constexpr (std::is_same_v<Phase, update_phase::Checking>)
                return "Looking for a newer version\xE2\x80\xA6";
            else if constexpr (std::is_same_v<Phase, update_phase::UpToDate>)
                return fmt::format("You have version {}, the latest.", APP_VERSION);
            else if constexpr (std::is_same_v<Phase, update_phase::Available>)
                return fmt::format("Version {} is available (you have {}).", phase.release.version, APP_VERSION);
            else if constexpr (std::is_same_v<Phase, update_phase::Downloading>) {
                auto job = current_job(ui);
                std::uint64_t received = job->received, total = job->total;
                // With 1572864 of 3145728 bytes this gives "1.5 MB of 3.0 MB". Once all bytes are
                // in, or when no total is known, the plain sentence below is used, which also
                // covers the checking after the last byte.
                if (total != 0 && received < total)
                    return fmt::format("Downloading\xE2\x80\xA6 {} of {}", megabytes(received), megabytes(total));
                return "Downloading and checking the update\xE2\x80\xA6";
            } else
                return fmt::format("You have version {}.", APP_VERSION);
        },
        ui.phase);
}

std::pair<std::uint64_t, std::uint64_t> update_download_progress(const UpdateUi& ui)
{
    auto job = current_job(ui);
    // The two loads are separate, so the pair may mix two moments of a running download; that is
    // enough for drawing a bar.
    return { job->received.load(), job->total.load() };
}

std::optional<std::string> launch_installer(const std::filesystem::path& installer)
{
    // An empty result means the program was started; a value is the error number for the sentence.
    if (auto error = platform::start_program({ installer.string(), "/P", "/UPDATE", "/R", "/ARGS" }))
        return fmt::format("The installer could not be started (error {}).", *error);
    return std::nullopt;
}

}
