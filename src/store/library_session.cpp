#include "store/library_session.hpp"

#include "core/ids.hpp"
#include "core/load.hpp"
#include "core/text.hpp"
#include "platform/clock.hpp"
#include "platform/random.hpp"
#include "store/atomic_write.hpp"
#include "store/library_paths.hpp"

#include <algorithm>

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

// The later of now and the replaced state's time plus 1 ms, so the project's modification time
// never goes backwards through undo or redo.
std::string restored_timestamp(const core::Project& replaced)
{
    std::int64_t now = platform::unix_millis(platform::now_utc());
    if (auto previous = core::parse_iso_millis(replaced.content_modified))
        now = std::max(now, *previous + 1);
    return core::iso_timestamp_from_millis(now);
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
    std::int64_t net = core::net_word_change(*store.project, next);
    if (net == 0)
        return;
    store.pending_progress.push_back({ core::today_local_date(), store.session_id, net });
}

LibraryResult<core::CopiedIds> apply_project_command(LibraryStore& store, const core::ProjectCommand& command,
    std::optional<std::string> merge_key)
{
    if (!store.project)
        return library_fail(std::string(WAIT_FOR_OPEN_TEXT));
    auto outcome = core::execute_command(*store.project, command);
    if (!outcome)
        return library_fail(store_error_to_string(outcome.error()));
    if (!outcome->changed)
        return std::move(outcome->copied_ids);

    std::uint64_t now = merge_time_ms(store, store.clock());
    bool merges = merge_key && store.merge_key && *merge_key == *store.merge_key && now >= store.merge_at_ms
        && now - store.merge_at_ms <= store.merge_window_ms;
    if (!merges) {
        store.undo.push_back(*store.project);
        if (store.undo.size() > store.undo_limit)
            store.undo.erase(store.undo.begin(),
                store.undo.begin() + static_cast<std::ptrdiff_t>(store.undo.size() - store.undo_limit));
    }
    store.merge_key = std::move(merge_key);
    store.merge_at_ms = now;
    store.redo.clear();
    record_progress_event(store, outcome->project);
    store.project = std::move(outcome->project);
    mark_changed(store);
    return std::move(outcome->copied_ids);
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

    // Everything that can fail happens on a copy before either list is touched.
    core::Project restored = source.back();
    restored.content_modified = restored_timestamp(*store.project);
    if (auto invalid = core::validation_error_of(restored))
        return library_fail(store_error_to_string(*invalid));

    record_progress_event(store, restored);
    source.pop_back();
    target.push_back(std::move(*store.project));
    store.merge_key.reset();
    store.project = std::move(restored);
    mark_changed(store);
    return {};
}

}
