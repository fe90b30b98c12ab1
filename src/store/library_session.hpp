#pragma once

// The open library's session: its lock, the commands run on the open project with undo and redo,
// the progress ledger, and opening projects (saving them is in store/autosave.hpp).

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

// Opens the project recorded as active; failures end up in `error` with no project open. Whether
// the anchor pass would leave the project as it is (which lets the first command run in place) is
// left to settle_open_project, so that start-up shows the window without that pass over the book.
void open_active_project(LibraryStore& store);

inline constexpr std::string_view SETTLE_THREAD = "mirefold-settle";

// Starts a detached thread; fails with the system's text when it cannot. Tests replace it.
using SettleSpawner = std::function<Status(std::string name, std::function<void()> body)>;

// Markup the look's copy takes a call: a millisecond or so of copying.
inline constexpr std::size_t SETTLE_FRAME_BYTES = 256 * 1024;

// Looks whether the project open_active_project opened is settled, once; until then it is Unchecked,
// and a command run before takes the longer way that settles it. The look is a pass over the whole
// book: here the frames only copy the documents' blocks and notes, `frame_bytes` of their markup a
// call (a long book over many frames), and a worker started through `spawn` looks at the copy;
// collect_settled_state takes its outcome. A change while the copy is taken starts it again, unless
// a command settled the project. When no thread can start, the look is made here and then. `done`
// runs on the worker once the outcome is sent. True while the copy is still being taken: the next
// frame takes more of it.
bool settle_open_project(LibraryStore& store, const SettleSpawner& spawn, std::function<void()> done = {},
    std::size_t frame_bytes = SETTLE_FRAME_BYTES);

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
