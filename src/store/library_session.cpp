#include "store/library_session.hpp"

#include "core/ids.hpp"
#include "core/load.hpp"
#include "core/lookup.hpp"
#include "core/text.hpp"
#include "platform/clock.hpp"
#include "platform/random.hpp"
#include "store/atomic_write.hpp"
#include "store/library_paths.hpp"
#include "store/project_files.hpp"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <variant>

namespace mirefold::store {

namespace {

void mark_changed(LibraryStore& store)
{
    store.dirty = true;
    if (!store.error)
        store.save_state = SaveState::Edited;
    auto now = store.clock();
    if (!store.first_unsaved_at)
        store.first_unsaved_at = now;
    store.last_edit_at = now;
    ++store.change_count;
}

// Appends a manuscript word change, when not zero.
void record_word_change(LibraryStore& store, std::int64_t net)
{
    if (net == 0)
        return;
    store.pending_progress.push_back({ core::today_local_date(), store.session_id, net });
}

// The later of now and the replaced state's time plus 1 ms, so the project's modification time
// never goes backwards through undo or redo.
std::string restored_timestamp(std::string_view replaced_modified)
{
    std::int64_t now = platform::unix_millis(platform::now_utc());
    if (auto previous = core::parse_iso_millis(replaced_modified))
        now = std::max(now, *previous + 1);
    return core::iso_timestamp_from_millis(now);
}

// The state a command's undo step keeps. A settled project's document replacement changes its one
// file (with the links and the modification time) and nothing else, so only that much is copied:
// the whole project is the larger part of the frame that takes typing in after a pause.
HistoryEntry undo_entry_before(LibraryStore& store, const core::ProjectCommand& command)
{
    core::Project& project = *store.project;
    if (const auto* replace = std::get_if<core::ReplaceDocument>(&command); replace && store.project_state == core::ProjectState::Settled)
        if (const core::File* file = core::find_file_from_root(project, replace->file_id))
            return FileStep { *file, project.links, project.content_modified };
    return project;
}

// A command changes the one file it names when it is a settled project's document replacement
// (as undo_entry_before relies on); what any other command changes is not told apart here.
void forget_kept_files_of(LibraryStore& store, const core::ProjectCommand& command)
{
    if (const auto* replace = std::get_if<core::ReplaceDocument>(&command); replace && store.project_state == core::ProjectState::Settled)
        store.files_kept_current.forget(replace->file_id);
    else
        store.files_kept_current.forget_all();
}

// Swaps the kept file state with the project's; afterwards `step` holds the state swapped out.
void swap_file_state(core::Project& project, core::File& file, FileStep& step)
{
    std::swap(file, step.file);
    std::swap(project.links, step.links);
    std::swap(project.content_modified, step.content_modified);
}

// Steps to a whole kept project; `restored` holds the project stepped away from afterwards.
LibraryStatus step_to_project(LibraryStore& store, core::Project& restored)
{
    std::string kept_modified = std::exchange(restored.content_modified, restored_timestamp(store.project->content_modified));
    if (auto invalid = core::validation_error_of(restored)) {
        restored.content_modified = std::move(kept_modified);
        return library_fail(store_error_to_string(*invalid));
    }
    record_progress_event(store, restored);
    std::swap(*store.project, restored);
    return {};
}

// Steps to a kept file state; `step` holds the state stepped away from afterwards.
LibraryStatus step_to_file(LibraryStore& store, FileStep& step)
{
    core::Project& project = *store.project;
    core::File* file = core::find_file_from_root_mut(project, step.file.id);
    if (!file)
        return library_fail(std::string(PROJECT_NOT_FOUND_TEXT));
    std::string stamp = restored_timestamp(project.content_modified);
    swap_file_state(project, *file, step);
    std::string kept_modified = std::exchange(project.content_modified, std::move(stamp));
    if (auto invalid = core::validation_error_of(project)) {
        project.content_modified = std::move(kept_modified);
        swap_file_state(project, *file, step);
        return library_fail(store_error_to_string(*invalid));
    }
    record_word_change(store, core::file_word_change(step.file, *file));
    return {};
}

}

LibraryStore new_library_store(platform::FileLock lock, std::filesystem::path root, std::uint64_t max_recovery_copies,
    std::uint64_t max_recovery_bytes, MonotonicClock clock)
{
    LibraryStore store;
    store.lock.emplace(std::move(lock));
    store.root = std::move(root);
    store.max_recovery_copies = max_recovery_copies;
    store.max_recovery_bytes = max_recovery_bytes;
    if (clock)
        store.clock = std::move(clock);
    store.session_id = platform::uuid_v4();
    store.started = store.clock();
    return store;
}

LibraryResult<platform::FileLock> lock_library(const std::filesystem::path& root)
{
    for (auto folder : { PROJECTS_DIR, RECOVERY_DIR, LAYOUTS_DIR, RESEARCH_DIR })
        if (auto made = platform::create_directories(join_library_path(root, folder)); !made)
            return std::unexpected(library_io_error(made.error()));
    auto lock = platform::FileLock::try_lock_exclusive(join_library_path(root, LOCK_FILE));
    if (!lock) {
        if (lock.error().would_block())
            return std::unexpected(LibraryError::already_open());
        return std::unexpected(library_io_error(lock.error()));
    }
    // With the lock held no other writer exists, so what an interrupted write left can go.
    remove_temporary_files(root);
    for (auto folder : { PROJECTS_DIR, RECOVERY_DIR, LAYOUTS_DIR, RESEARCH_DIR, MEANING_DIR })
        remove_temporary_files(join_library_path(root, folder));
    return std::move(*lock);
}

std::uint64_t merge_time_ms(const LibraryStore& store, MonotonicInstant now)
{
    if (now < store.started)
        return 0;
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now - store.started).count());
}

void record_progress_event(LibraryStore& store, const core::Project& next)
{
    if (!store.project)
        return;
    record_word_change(store, core::net_word_change(*store.project, next));
}

LibraryResult<core::CopiedIds> apply_project_command(LibraryStore& store, const core::ProjectCommand& command,
    std::optional<std::string> merge_key)
{
    if (!store.project)
        return library_fail(std::string(WAIT_FOR_OPEN_TEXT));
    std::uint64_t now = merge_time_ms(store, store.clock());
    bool merges = merge_key && store.merge_key && *merge_key == *store.merge_key && now >= store.merge_at_ms
        && now - store.merge_at_ms <= store.merge_window_ms;
    // The command edits the open project itself; only a step of its own needs the state before it.
    std::optional<HistoryEntry> before;
    if (!merges)
        before = undo_entry_before(store, command);
    // Before the command runs, while the state it starts from is known; a failed command leaves
    // the files as they were, which costs the next save no more than a copy of them.
    forget_kept_files_of(store, command);
    auto effect = core::execute_command_in_place(*store.project, store.project_state, command);
    if (!effect)
        return library_fail(store_error_to_string(effect.error()));
    store.project_state = core::ProjectState::Settled;
    if (!effect->changed)
        return std::move(effect->copied_ids);

    if (before) {
        store.undo.push_back(std::move(*before));
        if (store.undo.size() > store.undo_limit)
            store.undo.erase(store.undo.begin(),
                store.undo.begin() + static_cast<std::ptrdiff_t>(store.undo.size() - store.undo_limit));
    }
    store.merge_key = std::move(merge_key);
    store.merge_at_ms = now;
    store.redo.clear();
    record_word_change(store, effect->word_change);
    mark_changed(store);
    return std::move(effect->copied_ids);
}

LibraryStatus undo_or_redo(LibraryStore& store, HistoryStep step)
{
    const bool redo = step == HistoryStep::Redo;
    if (!store.project)
        return {};
    auto& source = redo ? store.redo : store.undo;
    auto& target = redo ? store.undo : store.redo;
    if (source.empty())
        return {};

    // The kept state is taken out rather than copied and swapped with the project's, so that it
    // then holds the state to step back to; one that fails to validate goes back as it was.
    HistoryEntry entry = std::move(source.back());
    source.pop_back();
    if (const auto* file_step = std::get_if<FileStep>(&entry))
        store.files_kept_current.forget(file_step->file.id);
    else
        store.files_kept_current.forget_all();
    LibraryStatus stepped = std::visit(
        [&](auto& kept) {
            if constexpr (std::is_same_v<std::decay_t<decltype(kept)>, FileStep>)
                return step_to_file(store, kept);
            else
                return step_to_project(store, kept);
        },
        entry);
    if (!stepped) {
        source.push_back(std::move(entry));
        return stepped;
    }
    target.push_back(std::move(entry));
    store.merge_key.reset();
    store.project_state = core::ProjectState::Unchecked;
    mark_changed(store);
    return {};
}

}
