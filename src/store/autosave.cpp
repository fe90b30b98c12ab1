#include "store/library_session.hpp"

#include "core/load.hpp"
#include "platform/thread.hpp"
#include "store/project_files.hpp"
#include "store/library_settings.hpp"
#include "store/recovery.hpp"
#include "store/stored_project.hpp"

#include <algorithm>
#include <future>
#include <memory>

namespace mirefold::store {

namespace {

std::chrono::nanoseconds elapsed_since(MonotonicInstant now, MonotonicInstant since)
{
    return now < since ? std::chrono::nanoseconds(0) : std::chrono::nanoseconds(now - since);
}

void drop_first_events(LibraryStore& store, std::size_t count)
{
    count = std::min(count, store.pending_progress.size());
    store.pending_progress.erase(store.pending_progress.begin(),
        store.pending_progress.begin() + static_cast<std::ptrdiff_t>(count));
    store.ledgered_progress -= std::min(store.ledgered_progress, count);
}

// Makes the project file's text on a worker while the caller goes on with the ledger: the worker
// only reads the project and fills the buffer, so every file operation stays on the calling thread
// in the order it always had. Leaving the scope waits for the worker, which therefore never
// outlives what it reads and fills.
class ProjectTextMaker {
public:
    ProjectTextMaker(const core::Project& project, std::uint64_t revision, std::string& text)
    {
        auto promise = std::make_shared<std::promise<Status>>();
        m_result = promise->get_future();
        auto make = [promise, &project, revision, &text] {
            promise->set_value(write_project_file_text(project, revision, text));
        };
        if (!platform::spawn_named("mirefold-save-text", make))
            make();
    }
    ProjectTextMaker(const ProjectTextMaker&) = delete;
    ProjectTextMaker& operator=(const ProjectTextMaker&) = delete;
    ~ProjectTextMaker()
    {
        if (m_result.valid())
            m_result.wait();
    }

    Status get() { return m_result.get(); }

private:
    std::future<Status> m_result;
};

// write_project_revision for a project known to be valid.
LibraryResult<std::uint64_t> write_valid_revision(LibraryStore& store, const core::Project& project,
    std::uint64_t expected, const std::vector<core::ProgressEvent>& events, RevisionWrite* done)
{
    if (MF_TRY(stored_revision(store, project.id)) != expected)
        return std::unexpected(LibraryError::conflict());
    ProjectTextMaker text(project, expected + 1, store.save_text);

    if (!events.empty()) {
        auto settings = read_library_settings(store.root);
        auto found = settings.progress.find(project.id);
        core::Progress ledger = found != settings.progress.end() ? found->second : core::Progress {};
        auto merged = core::apply_progress_events(ledger, events);
        if (!merged)
            return library_fail(merged.error());
        settings.progress[project.id] = std::move(*merged);
        MF_TRY_STATUS(write_library_settings(store.root, settings));
        if (done)
            done->progress_written = true;
    }
    if (auto made = text.get(); !made)
        return library_fail(made.error());
    auto path = MF_TRY(project_file_path(store.root, project.id));
    store.last_written.reset();
    std::optional<platform::FileIdentity> placed;
    auto durability = MF_TRY(replace_library_file(path, store.save_text, &placed));
    if (placed)
        store.last_written = WrittenProjectFile { project.id, expected + 1, *placed };
    if (done && durability == Durability::NotYetDurable)
        done->not_yet_durable = true;
    return expected + 1;
}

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

    // Events that an earlier save already merged into the ledger, before its project write failed,
    // are not merged again.
    std::size_t ledgered = std::min(store.ledgered_progress, store.pending_progress.size());
    std::vector<core::ProgressEvent> events(store.pending_progress.begin() + static_cast<std::ptrdiff_t>(ledgered),
        store.pending_progress.end());
    std::size_t count = store.pending_progress.size();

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
    if (done.progress_written)
        store.ledgered_progress = count;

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
