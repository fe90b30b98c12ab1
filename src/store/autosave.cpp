#include "store/autosave.hpp"

#include "store/library_session.hpp"

#include "core/load.hpp"
#include "core/validate.hpp"
#include "platform/thread.hpp"
#include "store/atomic_write.hpp"
#include "store/project_files.hpp"
#include "store/project_json.hpp"
#include "store/library_settings.hpp"
#include "store/recovery.hpp"
#include "store/stored_project.hpp"

#include <algorithm>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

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
    // `make_text` fills `text` with the project file's text, or says why it cannot.
    ProjectFileStager(std::function<Status(PiecedText&)> make_text, std::filesystem::path path, PiecedText& text)
    {
        auto done = std::make_shared<std::promise<void>>();
        m_done = done->get_future();
        auto stage = [this, make_text = std::move(make_text), path = std::move(path), &text] {
            m_staged.emplace(stage_project_file(make_text, path, text));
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
    static LibraryResult<StagedFile> stage_project_file(const std::function<Status(PiecedText&)>& make_text,
        const std::filesystem::path& path, PiecedText& text)
    {
        if (auto made = make_text(text); !made)
            return library_fail(made.error());
        // Written from its pieces: the chapters the cache keeps go to the disk from where it keeps them.
        auto staged = stage_file(path, text.pieces(), true);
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

// Whether a project is sure to validate, reusing the checks of earlier saves: a file that the cache
// keeps as it is (named in `kept`, the ids of the files it keeps as the project has them, or else
// found equal to the one it keeps) and that an earlier save checked is checked only against the rest
// of the project; the files checked whole are left in `checked_anew`, for the cache to note once it
// keeps them. False says nothing: the whole validation decides, and words the refusal.
template<class FileIdSet>
bool known_valid_reusing_cache(const core::Project& project, const FileTextCache& cache, const FileIdSet& kept,
    std::vector<const core::File*>& checked_anew)
{
    auto checked_before = [&](const core::File& file) {
        core::CheckedFile checked = kept.contains(file.id) ? cache.checked(file.id) : cache.checked_as(file);
        if (!checked.ids)
            checked_anew.push_back(&file);
        return checked;
    };
    if (core::known_valid_reusing_files(project, checked_before))
        return true;
    checked_anew.clear();
    return false;
}

// Where a revision is written and what writing it keeps: the library's folder, the project file
// last written there (so the next save need not read it back), and the memory of the text's own
// bytes (those not taken from the cache).
struct RevisionTarget {
    const std::filesystem::path& root;
    std::optional<WrittenProjectFile>& last_written;
    std::string& save_text;
};

RevisionTarget revision_target(LibraryStore& store) { return { store.root, store.last_written, store.save_text }; }

// What writing a revision got done before it failed.
struct RevisionWrite {
    // The project file holds the new revision, but its folder flush failed.
    bool not_yet_durable = false;
};

// Checks the stored revision, merges the events into settings.json, then writes the project file
// at `expected` + 1, for a project known to be valid, whose file text `make_text` gives on a worker
// of its own into the target's text. The ledger keeps what the merge added under `expected` + 1;
// what an earlier save of that same revision added, whose project file never got there, is taken
// back first, and a save without events writes settings.json only to take such a share back.
LibraryResult<std::uint64_t> write_revision_files(const RevisionTarget& target, const std::string& project_id,
    std::uint64_t expected, const std::vector<core::ProgressEvent>& events, std::function<Status(PiecedText&)> make_text,
    RevisionWrite& done)
{
    if (MF_TRY(stored_revision(target.root, target.last_written, project_id)) != expected)
        return std::unexpected(LibraryError::conflict());
    auto path = MF_TRY(project_file_path(target.root, project_id));
    PiecedText text(target.save_text);
    ProjectFileStager stager(std::move(make_text), path, text);

    if (!events.empty() || holds_unplaced_save(target.root, project_id, expected)) {
        MF_TRY_STATUS(update_library_settings(target.root, [&](LibrarySettings& settings) {
            return merge_revision_events(settings, project_id, expected, events);
        }));
    }
    auto staged = MF_TRY(stager.get());
    target.last_written.reset();
    std::optional<platform::FileIdentity> placed;
    auto placing = place_staged_file(staged, &placed);
    if (!placing)
        return std::unexpected(library_io_error(placing.error()));
    if (placed)
        target.last_written = WrittenProjectFile { project_id, expected + 1, *placed };
    if (*placing == Durability::NotYetDurable)
        done.not_yet_durable = true;
    return expected + 1;
}

// What a save of the draft taken at `taken` leaves in the store. Edits made after the draft was
// taken keep the store dirty, with their events pending, so the next save writes them.
LibraryStatus apply_save_outcome(LibraryStore& store, LibraryResult<std::uint64_t> written, bool not_yet_durable,
    const BackgroundSave::Taken& taken)
{
    const bool edited_since = store.change_count != taken.change_count;
    if (written && not_yet_durable) {
        // Revision r + 1 is in the file and its events are in the ledger, so the next save must
        // write r + 2 and count nothing twice; being dirty, the draft is written again by it.
        drop_first_events(store, taken.events);
        store.revision = *written;
        store.save_state = SaveState::SaveFailed;
        store.error = std::string(NOT_YET_DURABLE_TEXT);
        return library_fail(std::string(NOT_YET_DURABLE_TEXT));
    }
    if (written) {
        drop_first_events(store, taken.events);
        store.revision = *written;
        store.error.reset();
        if (edited_since) {
            // The first edit not written came after the draft was taken.
            store.save_state = SaveState::Edited;
            store.first_unsaved_at = taken.at;
        } else {
            store.dirty = false;
            store.save_state = SaveState::Saved;
            store.first_unsaved_at.reset();
        }
        return {};
    }
    LibraryError failure = std::move(written.error());
    std::string text = failure.to_string();
    if (failure.kind == LibraryError::Kind::Conflict) {
        // The draft as it is now, with any edit made while the save was under way.
        if (store.project) {
            auto kept = create_recovery_copy(store, *store.project, REASON_WINDOW_CONFLICT, true);
            if (!kept) {
                text += RECOVERY_NOT_SAVED_TEXT;
                text += kept.error().to_string();
                text += EXPORT_DRAFT_TEXT;
            }
        }
        store.save_state = SaveState::WindowConflict;
    } else {
        store.save_state = SaveState::SaveFailed;
    }
    store.error = std::move(text);
    return std::unexpected(std::move(failure));
}

BackgroundSave::Taken taken_now(const LibraryStore& store)
{
    return { store.change_count, store.pending_progress.size(), store.clock(), 0 };
}

// What the window's save thread is given: all its own, so edits made meanwhile do not reach it. The
// draft is the project with the manuscript files the cache keeps as they are standing by their ids
// alone, so that handing it over copies only what changed since the cache last took it.
struct BackgroundWork {
    std::filesystem::path root;
    core::Project draft;
    FileIds from_cache;
    FileTextCache cache;
    std::uint64_t expected = 0;
    std::vector<core::ProgressEvent> events;
    std::optional<WrittenProjectFile> last_written;
    std::string text;
    std::function<void()> on_done;
    std::promise<BackgroundSaveResult> result;
    // The files of the draft given whole that passed validation anew, to be noted in the cache as
    // checked once their text, and so their copy in it, is made.
    std::vector<const core::File*> checked_copies;
};

// Trades each file of the draft that stands by its id alone, and that `traded` answers true for,
// with the file the cache keeps for it, which is the file as the project has it now. Trading twice
// puts both back, so the whole project can be validated without copying a chapter.
template<class Traded>
void trade_kept_files(core::Folder& folder, BackgroundWork& work, const Traded& traded)
{
    for (core::ManuscriptNode& node : folder.children) {
        if (auto* sub = std::get_if<core::Folder>(&node)) {
            trade_kept_files(*sub, work, traded);
            continue;
        }
        core::File& file = std::get<core::File>(node);
        if (work.from_cache.contains(file.id) && traded(file))
            work.cache.trade_file(file);
    }
}

// The sentence that refuses a draft that does not validate, if it does not; the cache notes every
// file of a draft that does as checked. A file the cache keeps as it is, checked by an earlier save,
// is checked only against the rest of the draft, where the cache keeps it: the rules that look
// inside one file see only the files changed since. Any doubt goes to the whole validation, which
// words the refusal and sees every file in the draft.
std::optional<std::string> draft_refusal(BackgroundWork& work)
{
    std::vector<const core::File*> checked_anew;
    auto unchecked = [&](const core::File& file) { return !work.cache.checked(file.id).ids; };
    trade_kept_files(work.draft.tree, work, unchecked);
    const bool known = known_valid_reusing_cache(work.draft, work.cache, work.from_cache, checked_anew);
    trade_kept_files(work.draft.tree, work, unchecked);
    if (!known) {
        auto every = [](const core::File&) { return true; };
        trade_kept_files(work.draft.tree, work, every);
        auto refusal = core::validation_error_of(work.draft);
        trade_kept_files(work.draft.tree, work, every);
        if (refusal)
            return refusal;
    }
    for (const core::File* file : checked_anew) {
        if (work.from_cache.contains(file->id))
            work.cache.mark_checked(file->id);
        else
            work.checked_copies.push_back(file);
    }
    return std::nullopt;
}

// The revision files of the draft, its text made and written on the save's threads into what the
// work carries: the library's folder, the project file last written and the text's memory. A draft
// that does not validate is refused with nothing written.
BackgroundSaveResult write_in_background(BackgroundWork& work)
{
    if (auto invalid = draft_refusal(work))
        return { library_fail(store_error_to_string(*invalid)), false, std::move(work.last_written), std::move(work.text),
            std::move(work.cache), false };
    // False until the text is made: a save that fails before it (a conflict) kept nothing either.
    bool text_made = false;
    auto make_text = [&work, &text_made, revision = work.expected + 1](PiecedText& text) {
        Status made = write_project_file_text(work.draft, revision, text, &work.cache, &work.from_cache);
        text_made = made.has_value();
        return made;
    };
    RevisionWrite done;
    const RevisionTarget target { work.root, work.last_written, work.text };
    auto written = write_revision_files(target, work.draft.id, work.expected, work.events, make_text, done);
    for (const core::File* file : work.checked_copies)
        work.cache.mark_checked_as(*file);
    return { std::move(written), done.not_yet_durable, std::move(work.last_written), std::move(work.text),
        std::move(work.cache), text_made };
}

// A manuscript file of the draft: whole, or, when the cache keeps it as it is, its id alone.
core::File draft_file(const core::File& file, const LibraryStore& store, BackgroundWork& work, std::size_t& copied)
{
    if (store.files_kept_current.contains(file.id) && store.save_text_cache.holds(file.id)) {
        work.from_cache.insert(file.id);
        core::File by_id;
        by_id.id = file.id;
        return by_id;
    }
    ++copied;
    return file;
}

core::Folder draft_folder(const core::Folder& folder, const LibraryStore& store, BackgroundWork& work, std::size_t& copied)
{
    core::Folder draft { folder.id, folder.title, folder.created, folder.modified, {}, folder.publication };
    draft.children.reserve(folder.children.size());
    for (const core::ManuscriptNode& node : folder.children) {
        if (const auto* sub = std::get_if<core::Folder>(&node))
            draft.children.emplace_back(draft_folder(*sub, store, work, copied));
        else
            draft.children.emplace_back(draft_file(std::get<core::File>(node), store, work, copied));
    }
    return draft;
}

// Visits the manuscript files below `folder` in tree order while `visit` returns true; false once
// it has returned false.
template<class Visit> bool for_each_file(const core::Folder& folder, Visit& visit)
{
    for (const core::ManuscriptNode& node : folder.children) {
        if (const auto* sub = std::get_if<core::Folder>(&node)) {
            if (!for_each_file(*sub, visit))
                return false;
        } else if (!visit(std::get<core::File>(node))) {
            return false;
        }
    }
    return true;
}

// Every file of `project`, as the project has it now, is in the store's text cache.
void keep_every_file_current(LibraryStore& store, const core::Project& project)
{
    auto keep_current = [&](const core::File& file) {
        store.files_kept_current.insert(file.id);
        return true;
    };
    for_each_file(project.tree, keep_current);
    store.files_kept_current.set_every();
}

// The project without its manuscript tree.
core::Project project_without_tree(const core::Project& project)
{
    core::Project copy;
    copy.version = project.version;
    copy.id = project.id;
    copy.project_name = project.project_name;
    copy.created = project.created;
    copy.content_modified = project.content_modified;
    copy.whiteboards = project.whiteboards;
    copy.wb_folder_tree = project.wb_folder_tree;
    copy.links = project.links;
    copy.publication = project.publication;
    return copy;
}

enum class AutosaveDue : std::uint8_t { No, Now, Later };

struct AutosaveCheck {
    AutosaveDue due = AutosaveDue::No;
    std::chrono::nanoseconds wait {};
};

AutosaveCheck check_autosave(const LibraryStore& store)
{
    if (!store.dirty)
        return {};
    if (store.save_state == SaveState::SaveFailed || store.save_state == SaveState::WindowConflict)
        return {};
    auto now = store.clock();
    auto since_last = store.last_edit_at ? elapsed_since(now, *store.last_edit_at) : std::chrono::nanoseconds(0);
    auto since_first = store.first_unsaved_at ? elapsed_since(now, *store.first_unsaved_at) : std::chrono::nanoseconds(0);
    if (!store.last_edit_at || since_last >= AUTOSAVE_PAUSE || since_first >= AUTOSAVE_LIMIT)
        return { AutosaveDue::Now, {} };
    return { AutosaveDue::Later, std::min(AUTOSAVE_PAUSE - since_last, AUTOSAVE_LIMIT - since_first) };
}

std::optional<std::chrono::nanoseconds> wait_of(const AutosaveCheck& check)
{
    return check.due == AutosaveDue::Later ? std::optional(check.wait) : std::nullopt;
}

}

void set_save_text_test_hook(std::function<void()> hook)
{
    std::lock_guard lock(save_text_hook_mutex);
    save_text_hook = std::move(hook);
}

LibraryStatus save_project_checked(LibraryStore& store)
{
    (void)finish_background_save(store, SaveWait::Yes);
    if (!store.dirty || !store.project)
        return {};
    const core::Project& draft = *store.project;
    store.save_state = SaveState::Saving;

    // All pending events go in, also those an earlier save merged before its project write failed:
    // this save writes the same revision, so the ledger takes that save's share back first.
    const std::vector<core::ProgressEvent> events = store.pending_progress;
    const BackgroundSave::Taken taken = taken_now(store);

    // Every way into store.project validates it, and the save checks again before anything is
    // written: a project that fails is refused whole rather than written as the next revision.
    std::vector<const core::File*> checked_anew;
    if (!known_valid_reusing_cache(draft, store.save_text_cache, store.files_kept_current, checked_anew))
        if (auto invalid = core::validation_error_of(draft))
            return apply_save_outcome(store, library_fail(store_error_to_string(*invalid)), false, taken);
    RevisionWrite done;
    bool text_made = false;
    // The files the cache keeps as the project has them are written from what it keeps, without
    // comparing each chapter with its copy again.
    auto make_text = [&draft, &text_made, revision = store.revision + 1, cache = &store.save_text_cache,
                         kept = &store.files_kept_current.ids()](PiecedText& text) {
        Status made = write_project_file_text(draft, revision, text, cache, kept);
        text_made = made.has_value();
        return made;
    };
    auto written = write_revision_files(revision_target(store), draft.id, store.revision, events, make_text, done);
    for (const core::File* file : checked_anew)
        store.save_text_cache.mark_checked_as(*file);
    // Made through the cache, the text left it keeping every file as the project has it now.
    if (text_made)
        keep_every_file_current(store, draft);
    return apply_save_outcome(store, std::move(written), done.not_yet_durable, taken);
}

bool start_background_save(LibraryStore& store, std::function<void()> on_done)
{
    if (store.background_save || !store.dirty || !store.project)
        return false;
    store.save_state = SaveState::Saving;
    BackgroundSave::Taken taken = taken_now(store);
    // The draft is the project as it is now: edits made while the thread writes it change the
    // project, not the draft. Its text is made on the save's thread, through the cache, which goes
    // with it and comes back with the outcome.
    const core::Project& project = *store.project;
    auto work = std::make_shared<BackgroundWork>();
    work->root = store.root;
    work->draft = project_without_tree(project);
    work->draft.tree = draft_folder(project.tree, store, *work, taken.files_copied);
    work->cache = std::move(store.save_text_cache);
    work->expected = store.revision;
    work->events = store.pending_progress;
    work->last_written = store.last_written;
    work->text = std::move(store.save_text);
    work->on_done = std::move(on_done);
    // The save keeps every file of the draft in the cache as the draft has it, which is the
    // project as it is now until an edit takes a file out again.
    keep_every_file_current(store, project);
    store.background_save.emplace(work->result.get_future(), taken);
    auto job = [work] {
        // On a single processor a save of equal standing takes the rest of the frame that started
        // it, and of the frames it overlaps; its text's own worker, started from here, stays below
        // the window as well.
        platform::lower_this_thread_priority();
        work->result.set_value(write_in_background(*work));
        if (work->on_done)
            work->on_done();
    };
    if (auto started = platform::spawn_named("mirefold-save", job); !started)
        job();
    return true;
}

std::optional<LibraryStatus> finish_background_save(LibraryStore& store, SaveWait wait)
{
    if (!store.background_save || (wait == SaveWait::No && !store.background_save->done()))
        return std::nullopt;
    BackgroundSave save = std::move(*store.background_save);
    store.background_save.reset();
    BackgroundSaveResult result = save.take();
    store.save_text = std::move(result.text);
    store.last_written = std::move(result.last_written);
    store.save_text_cache = std::move(result.cache);
    if (!result.text_made)
        store.files_kept_current.forget_all();
    return apply_save_outcome(store, std::move(result.written), result.not_yet_durable, save.taken());
}

std::optional<std::chrono::nanoseconds> autosave_in_background(LibraryStore& store, std::function<void()> on_done)
{
    (void)finish_background_save(store, SaveWait::No);
    if (store.background_save)
        return std::nullopt;
    AutosaveCheck check = check_autosave(store);
    if (check.due == AutosaveDue::Now)
        // A failed save keeps its sentence and state in the store, which the window shows once
        // a later frame has taken the outcome.
        (void)start_background_save(store, std::move(on_done));
    return wait_of(check);
}

bool prepare_save_text(LibraryStore& store, std::chrono::nanoseconds budget)
{
    if (!store.project || store.background_save || store.files_kept_current.every())
        return false;
    // Only copies: the texts are made by the save's thread, the first time a save asks for them.
    const auto deadline = std::chrono::steady_clock::now() + budget;
    auto keep = [&](const core::File& file) {
        if (store.files_kept_current.contains(file.id))
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        store.save_text_cache.keep_file(file);
        store.files_kept_current.insert(file.id);
        return true;
    };
    if (!for_each_file(store.project->tree, keep))
        return true;
    store.files_kept_current.set_every();
    return false;
}

std::optional<std::chrono::nanoseconds> autosave_if_due(LibraryStore& store)
{
    AutosaveCheck check = check_autosave(store);
    if (check.due == AutosaveDue::Now)
        // A failed save keeps its sentence and state in the store, which the window shows.
        (void)save_project_checked(store);
    return wait_of(check);
}

}
