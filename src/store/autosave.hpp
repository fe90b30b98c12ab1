#pragma once

// Saving the open project: now, when the writer pauses, or on a thread of its own while the window
// goes on, each save written as the next revision after checking that no other window saved one.

#include "store/library_error.hpp"
#include "store/library_store.hpp"

#include <chrono>
#include <functional>
#include <optional>
#include <string_view>

namespace mirefold::store {

inline constexpr std::string_view NOT_YET_DURABLE_TEXT =
    "Your work was saved, but the disk did not confirm it; it may not survive a power loss.";

inline constexpr std::chrono::nanoseconds AUTOSAVE_PAUSE = std::chrono::milliseconds(600);
inline constexpr std::chrono::nanoseconds AUTOSAVE_LIMIT = std::chrono::seconds(4);

// Saves the open project as the next revision after checking that no other window saved a newer
// one; a conflict keeps the draft as a protected recovery copy. Nothing unsaved writes nothing. A
// revision written whose folder flush failed fails with NOT_YET_DURABLE_TEXT but counts as written:
// the store goes on from that revision with its events in the ledger, and stays dirty so that the
// next save writes the draft again.
[[nodiscard]] LibraryStatus save_project_checked(LibraryStore& store);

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

}
