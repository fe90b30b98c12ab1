#include "store/library_session.hpp"

#include "core/backup.hpp"
#include "core/commands.hpp"
#include "core/ids.hpp"
#include "core/load.hpp"
#include "core/block_html.hpp"
#include "core/sanitize.hpp"
#include "platform/channel.hpp"
#include "platform/memory.hpp"
#include "platform/thread.hpp"
#include "store/autosave.hpp"
#include "store/library_settings.hpp"
#include "store/project_files.hpp"
#include "store/recovery.hpp"
#include "store/stored_project.hpp"

#include <algorithm>
#include <memory>
#include <utility>
#include <fmt/format.h>

namespace mirefold::store {

namespace {

// Saves the draft and keeps a copy of it before the store leaves the open project.
LibraryStatus switch_preamble(LibraryStore& store)
{
    (void)finish_background_save(store, SaveWait::Yes);
    if (store.dirty)
        MF_TRY_STATUS(save_project_checked(store));
    if (!store.project)
        return {};
    if (auto kept = create_recovery_copy(store, *store.project, REASON_BEFORE_SWITCH, false); !kept)
        return std::unexpected(std::move(kept.error()));
    return {};
}

// Whether opening checks that the anchor pass leaves the project as it is, or leaves that to
// settle_open_project.
enum class SettleCheck : bool { Now, Later };

void open_tail(LibraryStore& store, core::Project project, std::uint64_t revision, SettleCheck settle = SettleCheck::Now)
{
    store.undo.clear();
    store.redo.clear();
    store.merge_key.reset();
    store.pending_progress.clear();
    store.files_kept_current.forget_all();
    store.settle_look.reset();
    store.settle_copy.reset();
    store.project = std::move(project);
    // Every project opened here has been validated; one the anchor pass leaves as it is takes the
    // first command in place, as after any command.
    store.settle_pending = settle == SettleCheck::Later;
    store.project_state = store.settle_pending ? core::ProjectState::Unchecked : core::state_of_valid_project(*store.project);
    store.revision = revision;
    store.dirty = false;
    store.save_state = SaveState::Saved;
    store.error.reset();
    store.first_unsaved_at.reset();
    ++store.change_count;
}

LibraryStatus open_project_with(LibraryStore& store, std::string_view project_id, SettleCheck settle)
{
    MF_TRY_STATUS(switch_preamble(store));
    // Taken before the read: a file replaced while it is read then differs from what is recorded,
    // and the first save reads it back rather than trust the revision read here. While it stays as
    // read, that save need not parse the whole project again to learn its revision.
    std::optional<platform::FileIdentity> identity;
    if (auto path = project_file_path(store.root, project_id))
        if (auto found = platform::file_identity(*path))
            identity = *found;
    // One read serves both the open and the check that recording the id asks for.
    auto stored = MF_TRY(read_stored_project(store, project_id));
    MF_TRY_STATUS(record_active_project(store, project_id));
    std::uint64_t revision = stored.revision;
    open_tail(store, std::move(stored.project), revision, settle);
    store.last_written.reset();
    if (identity)
        store.last_written = WrittenProjectFile { std::string(project_id), revision, *identity };
    return {};
}

}

LibraryStatus open_project(LibraryStore& store, std::string_view project_id)
{
    return open_project_with(store, project_id, SettleCheck::Now);
}

bool settle_open_project(LibraryStore& store, const SettleSpawner& spawn, std::function<void()> done, std::size_t frame_bytes)
{
    bool wanted = std::exchange(store.settle_pending, false) || store.settle_copy;
    // Every project the store holds has been validated, so the check holds for it as it is now; a
    // command since the open has settled it already.
    if (!wanted || !store.project || store.project_state != core::ProjectState::Unchecked) {
        store.settle_copy.reset();
        return false;
    }
    // An undo or a redo since the copy was begun leaves the project Unchecked but not as copied.
    if (!store.settle_copy || store.settle_copy->change_count != store.change_count)
        store.settle_copy = SettleCopy { store.change_count, core::DocumentsCopier(*store.project, core::WithNotes::Yes) };
    if (!store.settle_copy->copier.copy_more(*store.project, frame_bytes))
        return true;
    auto copy = std::make_shared<const core::Project>(store.settle_copy->copier.take());
    store.settle_copy.reset();
    auto channel = std::make_shared<platform::Channel<core::ProjectState>>();
    auto closer = std::make_shared<platform::ChannelCloser<core::ProjectState>>(channel);
    auto started = spawn(std::string(SETTLE_THREAD), [closer, copy, done = std::move(done)]() mutable {
        // On a single processor a worker of equal standing would take half of each frame it overlaps.
        platform::lower_this_thread_priority();
        core::ProjectState state = core::state_of_valid_project(*copy);
        copy.reset();
        // The copy was made on the window thread and is freed here: its memory goes back to the
        // system rather than stay with the allocator as free space the window never uses again.
        platform::release_free_memory();
        closer->channel->send(state);
        closer.reset();
        if (done)
            done();
    });
    if (!started) {
        store.project_state = core::state_of_valid_project(*store.project);
        return false;
    }
    store.settle_look = SettleLook { store.change_count, std::move(channel) };
    return false;
}

bool collect_settled_state(LibraryStore& store)
{
    if (!store.settle_look)
        return false;
    const SettleLook& look = *store.settle_look;
    std::optional<core::ProjectState> state = look.channel->try_receive();
    if (!state && !look.channel->is_closed())
        return false;
    // An edit, an undo or another project since the copy was taken moved the change count: the
    // outcome is of a project no longer open, and the commands since have settled it or will.
    if (state && store.project && store.change_count == look.change_count && store.project_state == core::ProjectState::Unchecked)
        store.project_state = *state;
    store.settle_look.reset();
    return true;
}

void open_active_project(LibraryStore& store)
{
    auto settings = read_library_settings(store.root);
    if (!settings.active) {
        store.save_state = SaveState::NoProject;
        return;
    }
    if (auto opened = open_project_with(store, *settings.active, SettleCheck::Later); !opened) {
        store.save_state = SaveState::NoProject;
        store.error = opened.error().to_string();
    }
}

LibraryResult<std::uint64_t> add_project_file(LibraryStore& store, const core::Project& project)
{
    if (auto invalid = core::validation_error_of(project))
        return library_fail(store_error_to_string(*invalid));
    auto path = MF_TRY(project_file_path(store.root, project.id));
    auto found = platform::entry_kind(path, platform::FollowLinks::No);
    if (found && *found)
        return library_fail(std::string(PROJECT_EXISTS_TEXT));
    MF_TRY_STATUS(write_project_file(store.root, project, 1));
    auto locked = lock_settings_file();
    auto settings = read_library_settings(store.root);
    settings.active = project.id;
    MF_TRY_STATUS(write_library_settings(store.root, settings));
    return 1;
}

std::string imported_copy_name(const std::string& name, const std::vector<std::string>& library_names)
{
    auto taken = [&](const std::string& candidate) { return std::ranges::find(library_names, candidate) != library_names.end(); };
    if (!taken(name))
        return name;
    std::string candidate = name + " (copy)";
    for (int n = 2; taken(candidate); ++n)
        candidate = fmt::format("{} (copy {})", name, n);
    return candidate;
}

LibraryStatus create_and_open_project(LibraryStore& store, std::string_view name)
{
    MF_TRY_STATUS(switch_preamble(store));
    core::Project project = core::new_project(std::string(name), core::new_uuid_text);
    auto revision = MF_TRY(add_project_file(store, project));
    open_tail(store, std::move(project), revision);
    return {};
}

LibraryResult<std::vector<std::string>> import_backup_and_open(LibraryStore& store, std::string_view text)
{
    auto imported = core::read_backup(text, core::new_uuid_text);
    if (!imported)
        return library_fail(imported.error());
    core::Project project = std::move(imported->project);
    bool sanitised = core::sanitize_project_html(project);
    project.id = core::new_uuid_text();
    std::string own_name = project.project_name;
    if (auto listed = list_projects(store)) {
        std::vector<std::string> names;
        for (auto& summary : *listed)
            names.push_back(std::move(summary.name));
        project.project_name = imported_copy_name(own_name, names);
    }
    auto invalid = core::validation_error_of(project);
    if (invalid && project.project_name != own_name) {
        // A name near the length limit keeps its own form rather than fail the import.
        project.project_name = own_name;
        invalid = core::validation_error_of(project);
    }
    if (invalid)
        return library_fail(store_error_to_string(*invalid));

    MF_TRY_STATUS(switch_preamble(store));
    auto revision = MF_TRY(add_project_file(store, project));
    open_tail(store, std::move(project), revision);

    std::vector<std::string> report = std::move(imported->report);
    if (sanitised)
        report.emplace_back(HTML_REMOVED_TEXT);
    return report;
}

}
