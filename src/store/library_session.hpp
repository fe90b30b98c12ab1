#pragma once

// The open library's session: its lock, the commands run on the open project with undo and redo,
// autosave timing and the progress ledger.

#include "core/commands.hpp"
#include "core/model.hpp"
#include "core/progress.hpp"
#include "platform/result.hpp"
#include "store/library_error.hpp"
#include "store/library_store.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::store {

inline constexpr std::string_view WAIT_FOR_OPEN_TEXT = "Wait for the project to finish opening.";
inline constexpr std::string_view PROJECT_EXISTS_TEXT = "A project with this id already exists.";
inline constexpr std::string_view HTML_REMOVED_TEXT = "Unsafe or unsupported HTML was removed from the imported copy.";
inline constexpr std::string_view RECOVERY_NOT_SAVED_TEXT = " Recovery could not be saved: ";
inline constexpr std::string_view EXPORT_DRAFT_TEXT = " Export your draft now.";
inline constexpr std::string_view NOT_YET_DURABLE_TEXT =
    "Your work was saved, but the disk did not confirm it; it may not survive a power loss.";

inline constexpr std::chrono::nanoseconds AUTOSAVE_PAUSE = std::chrono::milliseconds(600);
inline constexpr std::chrono::nanoseconds AUTOSAVE_LIMIT = std::chrono::seconds(4);

// Creates the library folder with its subfolders and takes the exclusive lock on library.lock
// without waiting; another holder gives AlreadyOpen. Once the lock is held, removes the temporary
// files that interrupted writes left in the library's folders.
[[nodiscard]] LibraryResult<platform::FileLock> lock_library(const std::filesystem::path& root);

// Runs the command on the open project; keeps the earlier state for undo unless the change merges
// into the previous step (same key within the merge window) and records the word change. Returns
// the copied ids of DuplicateItem and PasteCards.
[[nodiscard]] LibraryResult<core::CopiedIds> apply_project_command(LibraryStore& store,
    const core::ProjectCommand& command, std::optional<std::string> merge_key = std::nullopt);

enum class HistoryStep : std::uint8_t { Undo, Redo };

// Steps back (undo) or forth (redo) through the kept states; nothing to step is a success. A
// step that fails leaves the project and both histories as they were.
[[nodiscard]] LibraryStatus undo_or_redo(LibraryStore& store, HistoryStep step);

// Appends the manuscript word change from the open project to `next`, when not zero.
void record_progress_event(LibraryStore& store, const core::Project& next);

// Milliseconds on the store's clock since it was made; a reading before that counts as 0.
std::uint64_t merge_time_ms(const LibraryStore& store, MonotonicInstant now);

// Saves the open project as the next revision after checking that no other window saved a newer
// one; a conflict keeps the draft as a protected recovery copy. Nothing unsaved writes nothing. A
// revision written whose folder flush failed fails with NOT_YET_DURABLE_TEXT but counts as written:
// the store goes on from that revision with its events in the ledger, and stays dirty so that the
// next save writes the draft again.
[[nodiscard]] LibraryStatus save_project_checked(LibraryStore& store);

// What write_project_revision got done before it failed.
struct RevisionWrite {
    // The project file holds the new revision, but its folder flush failed.
    bool not_yet_durable = false;
};

// Validates, checks the stored revision, merges the events into settings.json, then writes the
// project file at `expected` + 1. The ledger keeps what the merge added under `expected` + 1; what an
// earlier save of that same revision added, whose project file never got there, is taken back
// first, and a save without events writes settings.json only to take such a share back.
[[nodiscard]] LibraryResult<std::uint64_t> write_project_revision(LibraryStore& store, const core::Project& project,
    std::uint64_t expected, const std::vector<core::ProgressEvent>& events, RevisionWrite* done = nullptr);

// Installs, for the whole process, what each save-text worker calls right after it has handed the
// staged project text to the saving thread and before it ends (an empty function removes it), so a
// test can hold a worker where a busy machine may leave it. The program itself never installs one.
void set_save_text_test_hook(std::function<void()> hook);

// Called every frame: saves when the pause after the last change or the limit after the first
// unsaved one has passed, otherwise returns the wait until it will be due.
std::optional<std::chrono::nanoseconds> autosave_if_due(LibraryStore& store);

// Starts saving the open project as save_project_checked does, on a thread of its own: the project
// as it is now is handed over here, with the manuscript files the text cache keeps as they are by
// their ids alone and the cache itself; its text is made there, the stored revision check, the
// ledger and the project file are written there, in the same order and with the same bytes. The
// store shows Saving until finish_background_save takes the outcome, and the cache back. Nothing
// unsaved, or a save already under way, starts nothing (false). `on_done` is called on the save's
// thread once its outcome is ready.
bool start_background_save(LibraryStore& store, std::function<void()> on_done = {});

enum class SaveWait : bool { No, Yes };

// Takes the outcome of the save under way into the store as save_project_checked would have, when
// there is one and it is done or `wait` says to wait for it; otherwise nothing (and no outcome).
// An edit made after the save took the project's text keeps the store dirty, its events pending.
// A failure sets the store's sentence and state; a conflict keeps the project as it is now as a
// protected recovery copy. save_project_checked and opening another project wait for it first.
std::optional<LibraryStatus> finish_background_save(LibraryStore& store, SaveWait wait);

// autosave_if_due for the window, which must not wait on the disk: takes a finished save's outcome,
// then starts one in the background when due; a save still under way starts nothing.
std::optional<std::chrono::nanoseconds> autosave_in_background(LibraryStore& store, std::function<void()> on_done);

// Keeps in the text cache, for at most `budget`, copies of the manuscript files it does not keep as
// they are, so that the save's own frame hands over no more than the files changed since; the texts
// are made by the save's thread. True while some are left. A save under way holds the cache, and
// nothing is done then.
bool prepare_save_text(LibraryStore& store, std::chrono::nanoseconds budget);

// Opens the project recorded as active; failures end up in `error` with no project open. Whether
// the anchor pass would leave the project as it is (which lets the first command run in place) is
// left to settle_open_project, so that start-up shows the window without that pass over the book.
void open_active_project(LibraryStore& store);

inline constexpr std::string_view SETTLE_THREAD = "mirefold-settle";

// Starts a detached thread; fails with the system's text when it cannot. Tests replace it.
using SettleSpawner = std::function<Status(std::string name, std::function<void()> body)>;

// Looks whether the project open_active_project opened is settled, once; until then it is Unchecked,
// and a command run before takes the longer way that settles it. The look is a pass over the whole
// book: here the frame only copies the documents' blocks and notes, and a worker started through
// `spawn` looks at the copy; collect_settled_state takes its outcome. When no thread can start, the
// look is made here and then. `done` runs on the worker once the outcome is sent.
void settle_open_project(LibraryStore& store, const SettleSpawner& spawn, std::function<void()> done = {});

// Takes the outcome of the look under way once its worker sent it, as settle_open_project in place
// would have set it: only while the project is still the one looked at, unchanged since and
// Unchecked; an outcome for an older change, or another project, is dropped. True when an outcome
// was taken (applied or dropped), or the worker ended without one.
bool collect_settled_state(LibraryStore& store);

// Saves and keeps a recovery copy of the open project, then opens the stored project.
[[nodiscard]] LibraryStatus open_project(LibraryStore& store, std::string_view project_id);

[[nodiscard]] LibraryStatus create_and_open_project(LibraryStore& store, std::string_view name);

// The name an imported copy takes beside the library's projects: its own, or, when a project of
// the library already has that name, the name followed by " (copy)", " (copy 2)" and so on.
std::string imported_copy_name(const std::string& name, const std::vector<std::string>& library_names);

// Imports a backup or project file text as a new project (sanitised, with a fresh id, named as a
// copy when its name is taken) and opens it; returns the sentences to show.
[[nodiscard]] LibraryResult<std::vector<std::string>> import_backup_and_open(LibraryStore& store, std::string_view text);

// Stores a project that has no file yet at revision 1 and makes it the active project.
[[nodiscard]] LibraryResult<std::uint64_t> add_project_file(LibraryStore& store, const core::Project& project);

}
