/*
 * Decides, once a frame is drawn, whether a close request may go through. The project is saved
 * first; if unwritten work remains, the window is kept open and a dialog is put in the state,
 * whose answer comes back through the choice function. Copies for the user and for a termination
 * request are built by the same function, which lays the edits the store refused over its project.
 * The close flag and the presence of the dialog carry the progress of a close from one frame to
 * the next.
 */
#include "app/unsaved_close.hpp"

#include "app/command_bar.hpp"
#include "app/dialog.hpp"
#include "app/frame.hpp"
#include "core/ids.hpp"
#include "core/load.hpp"
#include "export/file_name.hpp"
#include "toolpanel/tool_files.hpp"
#include "platform/fs.hpp"
#include "platform/private_dir.hpp"
#include "store/atomic_write.hpp"
#include "store/library_error.hpp"
#include "store/long_blocks.hpp"
#include "store/stored_project.hpp"
#include "workspace/save.hpp"

#include <algorithm>
#include <cstdio>
#include <fmt/format.h>

namespace mirefold::app {

namespace {

// Null when no dialog is open or a different one is. The pointer leads into the state, so it must
// not be kept across a change of dialog.
dialog::UnsavedClose* unsaved_close_dialog(AppState& state)
{
    return state.dialog ? std::get_if<dialog::UnsavedClose>(&*state.dialog) : nullptr;
}

const workspace::Workspace* workspace_of(const AppState& state)
{
    return state.views.workspace ? &*state.views.workspace : nullptr;
}

void flush_workspace(AppState& state)
{
    if (state.store && state.views.workspace)
        workspace::save_workspace(*state.views.workspace, *state.store);
}

// The open project with the documents of `workspace` whose edits the store refused, as the window
// shows them; nothing when there are none.
std::optional<core::Project> with_refused_edits(const store::LibraryStore& store, const workspace::Workspace* workspace)
{
    if (!store.project || !workspace || !workspace::holds_refused_edits(*workspace))
        return std::nullopt;
    // Works on a copy, so the store's own project stays free of edits it did not accept.
    core::Project project = *store.project;
    workspace::put_refused_edits(*workspace, project);
    return project;
}

// Why the work could not be saved: the store's last failure, else the store's refusal of the
// edits the window holds (which the workspace showed once, and does not keep).
std::string unsaved_reason(const AppState& state)
{
    // Needs an open store. It is reached only after the test for unwritten work has said yes.
    if (state.store->error && !state.store->error->empty())
        return *state.store->error;
    // Checking the project with the refused edits put back brings up the refusal again, so its
    // reason can be told.
    if (auto project = with_refused_edits(*state.store, workspace_of(state)))
        if (auto invalid = core::validation_error_of(*project))
            return store::store_error_to_string(*invalid);
    return std::string(UNSAVED_REASON_UNKNOWN);
}

// The copy in the cache folder, made before anything else: the system that asked may not wait.
void keep_copy_for_termination(const AppState& state)
{
    std::string sentence = unsaved_reason(state);
    // Starts as a failure, so the report has a reason to give when no cache folder is found.
    Result<std::filesystem::path> copy = std::unexpected(std::string("no cache folder is known for this user"));
    if (auto cache = platform::user_cache_dir())
        copy = write_unsaved_copy(*state.store, *cache, core::now_iso_timestamp(), workspace_of(state));
    std::fputs(unsaved_copy_report(sentence, copy).c_str(), stderr);
}

// Must be called with the dialog open, because the dialog is used without a null test when an
// error is stored in it.
void save_copy_elsewhere(AppState& state, ui::Shell& shell)
{
    // The copy is built from the store's project, so edits still waiting in the workspace are
    // saved there first.
    flush_workspace(state);
    auto bytes = unsaved_copy_bytes(*state.store, workspace_of(state));
    // Built before the file dialog opens, so the user is not asked for a place when there is
    // nothing to write.
    if (!bytes) {
        unsaved_close_dialog(state)->copy_error = bytes.error();
        return;
    }
    std::string name = exporter::export_file_name(state.store->project->project_name, toolpanel::RECOVERY_COPY_EXTENSION);
    auto outcome = toolpanel::save_file_with_dialog(name, *bytes, toolpanel::BACKUP_FILTER_LABEL, "json");
    if (auto* failed = std::get_if<toolpanel::saved::Failed>(&outcome))
        unsaved_close_dialog(state)->copy_error = failed->sentence;
    else if (std::holds_alternative<toolpanel::saved::Path>(outcome))
        shell.close();
}

}

bool holds_unwritten_work(const AppState& state)
{
    if (!has_open_project(state))
        return false;
    // Two separate ways to lose words: a save that failed, or edits the store would not take.
    // Changes whose save has not failed do not count, which is why the close rule saves before
    // asking this.
    return (state.store->dirty && state.store->save_state == store::SaveState::SaveFailed) || edits_refused(state);
}

void apply_close_request(AppState& state, ui::Shell& shell, ui::FrameInput& input)
{
    if (!ui::close_requested(input))
        return;
    // Read before the dialog is replaced below, as it tells a first request from a repeated one.
    bool asked = unsaved_close_dialog(state) != nullptr;
    // The flag limits saving to once per close attempt; it is cleared again only when the window
    // is kept open.
    if (!state.close_handled) {
        state.close_handled = true;
        save_project_now(state);
    }
    if (!holds_unwritten_work(state))
        return;
    bool termination = ui::termination_requested(input);
    if (termination)
        keep_copy_for_termination(state);
    // Returning without keeping the window open lets the close go ahead. The copy has just been
    // written again, so it includes what was typed since the first request.
    if (termination && asked)
        return;
    ui::keep_window_open(input);
    // The window stays, so the next close request saves and asks again.
    state.close_handled = false;
    // A dialog already waiting is left alone: a fresh one would wipe the copy error it may be
    // showing.
    if (!asked) {
        close_dialog(state);
        state.dialog = dialog::UnsavedClose {};
    }
    // The dialog was set after this frame was drawn, so another frame is needed to show it.
    shell.request_repaint();
}

void choose_on_unsaved_close(AppState& state, ui::Shell& shell, UnsavedCloseChoice choice)
{
    // A choice that arrives after the dialog has gone does nothing.
    if (!unsaved_close_dialog(state))
        return;
    switch (choice) {
    case UnsavedCloseChoice::SaveCopyElsewhere:
        if (has_open_project(state))
            save_copy_elsewhere(state, shell);
        break;
    case UnsavedCloseChoice::KeepWriting:
        state.dialog.reset();
        break;
    case UnsavedCloseChoice::CloseWithoutSaving:
        shell.close();
        break;
    }
}

Result<std::string> unsaved_copy_bytes(const store::LibraryStore& store, const workspace::Workspace* workspace)
{
    if (!store.project)
        return std::unexpected(std::string("No project is open."));
    std::optional<core::Project> with_refused = with_refused_edits(store, workspace);
    // The store refused those edits for a paragraph too long to keep: cut into paragraphs that
    // fit, the copy can be imported with every word.
    if (with_refused)
        store::split_overlong_blocks(*with_refused);
    std::string bytes;
    // Without refused edits the store's project is written directly, with no copy made.
    if (auto written = store::write_project_json(with_refused ? *with_refused : *store.project, bytes); !written)
        return std::unexpected(written.error());
    return bytes;
}

// The first 19 characters drop the fraction and the zone letter; a shorter text is taken whole.
// Two copies of one project within the same second therefore share a name, and the later replaces
// the earlier.
std::string unsaved_copy_file_name(std::string_view project_name, std::string_view timestamp)
{
    // "2026-12-17T18:04:05.123Z" as "2026-12-17 18.04.05": no characters a file name may not hold.
    std::string stamp(timestamp.substr(0, 19));
    std::ranges::replace(stamp, 'T', ' ');
    std::ranges::replace(stamp, ':', '.');
    return exporter::export_file_name(fmt::format("{} unsaved {}", project_name, stamp), toolpanel::RECOVERY_COPY_EXTENSION);
}

Result<std::filesystem::path> write_unsaved_copy(const store::LibraryStore& store, const std::filesystem::path& cache,
    std::string_view timestamp, const workspace::Workspace* workspace)
{
    if (!store.project)
        return std::unexpected(std::string("No project is open."));
    // The contents are made before any folder, so a project that cannot be written out leaves no
    // empty folders behind.
    auto bytes = unsaved_copy_bytes(store, workspace);
    if (!bytes)
        return std::unexpected(bytes.error());
    std::filesystem::path folder = cache;
    for (std::string_view name : UNSAVED_COPIES_FOLDERS)
        folder /= std::string(name);
    auto made = platform::private_folders_below(cache, UNSAVED_COPIES_FOLDERS);
    std::filesystem::path target = folder / unsaved_copy_file_name(store.project->project_name, timestamp);
    // Tested only once the target is known, so the message can name the file that was meant to be
    // written.
    if (!made)
        return std::unexpected(fmt::format("{} could not be written: {}", target.string(), made.error().text));
    if (auto written = store::replace_file_atomic(target, *bytes, nullptr, platform::FilePermissions::OwnerOnly); !written)
        return std::unexpected(fmt::format("{} could not be written: {}", target.string(), written.error().text));
    return target;
}

std::string unsaved_copy_report(std::string_view save_error, const Result<std::filesystem::path>& copy)
{
    // An empty reason would leave a bare pair of brackets in the sentence. The view can point at
    // the fallback because that is a constant with the lifetime of the program.
    if (save_error.empty())
        save_error = UNSAVED_REASON_UNKNOWN;
    if (copy)
        return fmt::format("Mirefold was asked to close while your latest changes could not be saved ({}). A copy of them is in {}; "
                           "use Import project as a separate copy to bring it back.\n",
            save_error, copy->string());
    // Both forms end with their own line break, since the call that prints them adds none.
    return fmt::format("Mirefold was asked to close while your latest changes could not be saved ({}), and no copy could be kept either: {}\n",
        save_error, copy.error());
}

}
