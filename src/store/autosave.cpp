#include "store/library_session.hpp"

#include "core/load.hpp"
#include "platform/thread.hpp"
#include "store/atomic_write.hpp"
#include "store/project_files.hpp"
#include "store/library_settings.hpp"
#include "store/recovery.hpp"
#include "store/stored_project.hpp"

#include <algorithm>
#include <future>
#include <memory>
#include <mutex>
#include <optional>

namespace mirefold::store {

namespace {

// Copied into each worker as it starts, so what the hook holds lives as long as the worker needs it.
std::mutex save_text_hook_mutex;
std::function<void()> save_text_hook;

std::function<void()> save_text_test_hook()
{
    std::lock_guard lock(save_text_hook_mutex);
    return save_text_hook;
}

std::chrono::nanoseconds elapsed_since(MonotonicInstant now, MonotonicInstant since)
{
    return now < since ? std::chrono::nanoseconds(0) : std::chrono::nanoseconds(now - since);
}

void drop_first_events(LibraryStore& store, std::size_t count)
{
    count = std::min(count, store.pending_progress.size());
    store.pending_progress.erase(store.pending_progress.begin(),
        store.pending_progress.begin() + static_cast<std::ptrdiff_t>(count));
}

// Makes the project file's text and stages it beside the project file on a worker while the caller
// merges and writes the ledger: the flush of the new project file, the larger wait of a save, then
// overlaps the ledger's own. Nothing the worker does is visible before the caller places the staged
// file, which it does only after the ledger is written, so a reader or a crash still sees the ledger
// ahead of the project. Leaving the scope waits for the worker, which therefore never outlives what
// it reads and fills; a staged file that is not placed is removed.
// The staged file is kept here, not in the state shared with the worker: the worker drops its share
// only when its thread ends, which a busy machine may put off until after a failed save returned,
// and an unplaced file in that share would be removed only then. Kept here, it is removed on the
// saving thread before the failure is reported, and nothing the worker still holds owns a file.
class ProjectFileStager {
public:
    ProjectFileStager(const core::Project& project, std::uint64_t revision, std::filesystem::path path, std::string& text)
    {
        auto done = std::make_shared<std::promise<void>>();
        m_done = done->get_future();
        auto stage = [this, &project, revision, path = std::move(path), &text] {
            m_staged.emplace(stage_project_file(project, revision, path, text));
        };
        auto worker = [stage, done, hook = save_text_test_hook()] {
            stage();
            done->set_value();
            if (hook)
                hook();
        };
        if (!platform::spawn_named("mirefold-save-text", worker)) {
            stage();
            done->set_value();
        }
    }
    ProjectFileStager(const ProjectFileStager&) = delete;
    ProjectFileStager& operator=(const ProjectFileStager&) = delete;
    ~ProjectFileStager()
    {
        if (m_done.valid())
            m_done.wait();
    }

    LibraryResult<StagedFile> get()
    {
        m_done.get();
        return std::move(*m_staged);
    }

private:
    static LibraryResult<StagedFile> stage_project_file(const core::Project& project, std::uint64_t revision,
        const std::filesystem::path& path, std::string& text)
    {
        if (auto made = write_project_file_text(project, revision, text); !made)
            return library_fail(made.error());
        auto staged = stage_file(path, text, true);
        if (!staged)
            return std::unexpected(library_io_error(staged.error()));
        return std::move(*staged);
    }

    std::future<void> m_done;
    // Filled by the worker before it sets m_done; read only after waiting on it.
    std::optional<LibraryResult<StagedFile>> m_staged;
};

// A last save written for the revision after `expected` is one whose project file never got there:
// the stored file still holds `expected`, so the program ended, or the project write failed, after
// the ledger was placed.
const core::LedgerContribution* unplaced_save(const LibrarySettings& settings, const std::string& project_id,
    std::uint64_t expected)
{
    auto found = settings.last_saves.find(project_id);
    if (found == settings.last_saves.end() || found->second.revision != expected + 1)
        return nullptr;
    return &found->second;
}

// Asked only by a save without events, which otherwise leaves settings.json alone.
bool holds_unplaced_save(const std::filesystem::path& root, const std::string& project_id, std::uint64_t expected)
{
    return unplaced_save(read_library_settings(root), project_id, expected) != nullptr;
}

// The ledger change of a save of revision `expected` + 1: what an earlier save of that revision
// added is taken back first, so saving the revision again counts its words once.
LibraryStatus merge_revision_events(LibrarySettings& settings, const std::string& project_id, std::uint64_t expected,
    const std::vector<core::ProgressEvent>& events)
{
    auto found = settings.progress.find(project_id);
    core::Progress ledger = found != settings.progress.end() ? found->second : core::Progress {};
    if (const auto* unplaced = unplaced_save(settings, project_id, expected))
        ledger = core::withdraw_contribution(ledger, *unplaced);
    auto merged = core::apply_progress_events_for(ledger, events, expected + 1);
    if (!merged)
        return library_fail(merged.error());
    settings.progress[project_id] = std::move(merged->ledger);
    if (merged->contribution.days.empty())
        settings.last_saves.erase(project_id);
    else
        settings.last_saves[project_id] = std::move(merged->contribution);
    return {};
}

// write_project_revision for a project known to be valid.
LibraryResult<std::uint64_t> write_valid_revision(LibraryStore& store, const core::Project& project,
    std::uint64_t expected, const std::vector<core::ProgressEvent>& events, RevisionWrite* done)
{
    if (MF_TRY(stored_revision(store, project.id)) != expected)
        return std::unexpected(LibraryError::conflict());
    auto path = MF_TRY(project_file_path(store.root, project.id));
    ProjectFileStager stager(project, expected + 1, path, store.save_text);

    if (!events.empty() || holds_unplaced_save(store.root, project.id, expected)) {
        MF_TRY_STATUS(update_library_settings(store.root, [&](LibrarySettings& settings) {
            return merge_revision_events(settings, project.id, expected, events);
        }));
    }
    auto staged = MF_TRY(stager.get());
    store.last_written.reset();
    std::optional<platform::FileIdentity> placed;
    auto placing = place_staged_file(staged, &placed);
    if (!placing)
        return std::unexpected(library_io_error(placing.error()));
    if (placed)
        store.last_written = WrittenProjectFile { project.id, expected + 1, *placed };
    if (done && *placing == Durability::NotYetDurable)
        done->not_yet_durable = true;
    return expected + 1;
}

}

void set_save_text_test_hook(std::function<void()> hook)
{
    std::lock_guard lock(save_text_hook_mutex);
    save_text_hook = std::move(hook);
}

LibraryResult<std::uint64_t> write_project_revision(LibraryStore& store, const core::Project& project,
    std::uint64_t expected, const std::vector<core::ProgressEvent>& events, RevisionWrite* done)
{
    if (auto invalid = core::validation_error_of(project))
        return library_fail(store_error_to_string(*invalid));
    return write_valid_revision(store, project, expected, events, done);
}

LibraryStatus save_project_checked(LibraryStore& store)
{
    if (!store.dirty || !store.project)
        return {};
    const core::Project& draft = *store.project;
    store.save_state = SaveState::Saving;

    // All pending events go in, also those an earlier save merged before its project write failed:
    // this save writes the same revision, so the ledger takes that save's share back first.
    const std::vector<core::ProgressEvent> events = store.pending_progress;
    const std::size_t count = events.size();

    RevisionWrite done;
    // The open project is valid: every way into store.project (opening, a command, undo and redo,
    // creating or importing) validates it first, so it is not validated again on each save.
    auto written = write_valid_revision(store, draft, store.revision, events, &done);
    if (written && done.not_yet_durable) {
        // Revision r + 1 is in the file and its events are in the ledger, so the next save must
        // write r + 2 and count nothing twice; being dirty, the draft is written again by it.
        drop_first_events(store, count);
        store.revision = *written;
        store.save_state = SaveState::SaveFailed;
        store.error = std::string(NOT_YET_DURABLE_TEXT);
        return library_fail(std::string(NOT_YET_DURABLE_TEXT));
    }
    if (written) {
        drop_first_events(store, count);
        store.revision = *written;
        store.dirty = false;
        store.save_state = SaveState::Saved;
        store.error.reset();
        store.first_unsaved_at.reset();
        return {};
    }
    LibraryError failure = std::move(written.error());
    std::string text = failure.to_string();
    if (failure.kind == LibraryError::Kind::Conflict) {
        auto kept = create_recovery_copy(store, draft, REASON_WINDOW_CONFLICT, true);
        if (!kept) {
            text += RECOVERY_NOT_SAVED_TEXT;
            text += kept.error().to_string();
            text += EXPORT_DRAFT_TEXT;
        }
        store.save_state = SaveState::WindowConflict;
    } else {
        store.save_state = SaveState::SaveFailed;
    }
    store.error = std::move(text);
    return std::unexpected(std::move(failure));
}

std::optional<std::chrono::nanoseconds> autosave_if_due(LibraryStore& store)
{
    if (!store.dirty)
        return std::nullopt;
    if (store.save_state == SaveState::SaveFailed || store.save_state == SaveState::WindowConflict)
        return std::nullopt;
    auto now = store.clock();
    auto since_last = store.last_edit_at ? elapsed_since(now, *store.last_edit_at) : std::chrono::nanoseconds(0);
    auto since_first = store.first_unsaved_at ? elapsed_since(now, *store.first_unsaved_at) : std::chrono::nanoseconds(0);
    if (!store.last_edit_at || since_last >= AUTOSAVE_PAUSE || since_first >= AUTOSAVE_LIMIT) {
        // A failed save keeps its sentence and state in the store, which the window shows.
        (void)save_project_checked(store);
        return std::nullopt;
    }
    return std::min(AUTOSAVE_PAUSE - since_last, AUTOSAVE_LIMIT - since_first);
}

}
