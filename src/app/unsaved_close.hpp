#pragma once

// Closing the window while work is unsaved: the dialog that asks what to do, and the copies kept when the
// system ends the program.

#include "app/app_state.hpp"
#include "platform/result.hpp"
#include "store/library_store.hpp"
#include "ui/input.hpp"
#include "ui/window_shell.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mirefold::app {

inline constexpr std::string_view UNSAVED_CLOSE_TITLE = "Your latest writing is not saved";
inline constexpr std::string_view UNSAVED_CLOSE_CHOICES
    = "You can save a copy elsewhere, keep writing, or close without saving. Closing without saving loses the words that are not saved.";
inline constexpr std::string_view SAVE_COPY_LABEL = "Save a copy elsewhere\u2026";
inline constexpr std::string_view KEEP_WRITING_LABEL = "Keep writing";
inline constexpr std::string_view CLOSE_WITHOUT_SAVING_LABEL = "Close without saving";
// The folders, one inside the other in the user's cache folder, that keep the copies made when the
// system ends the program while its work cannot be saved.
inline constexpr std::array<std::string_view, 2> UNSAVED_COPIES_FOLDERS { "mirefold", "unsaved" };

// The reason the termination line gives when neither the store nor its refusal of the window's
// edits tells one.
inline constexpr std::string_view UNSAVED_REASON_UNKNOWN = "the reason is not known";

enum class UnsavedCloseChoice : std::uint8_t { SaveCopyElsewhere, KeepWriting, CloseWithoutSaving };

// The open project holds changes that its last save could not write: closing now would lose them.
bool holds_unwritten_work(const AppState& state);

// The frame's close rule, run once the frame is drawn. The first close request saves the open
// project. When changes remain that no save could write, the window stays open and the dialog asks
// what to do with them; a termination request first keeps a copy in the user's cache folder and
// says where on standard error, and a second one while the dialog still waits for an answer ends
// the program: whoever sent it is not waiting for the writer. Everything else closes as before.
void apply_close_request(AppState& state, ui::Shell& shell, ui::FrameInput& input);

// What each button of the dialog does. A copy saved elsewhere closes the window, since every word
// is then on disk; a cancelled or failed save leaves the dialog open, a failure with its sentence.
void choose_on_unsaved_close(AppState& state, ui::Shell& shell, UnsavedCloseChoice choice);

// The open project as a file that "Import project as a separate copy" reads back, with the
// documents of `workspace` whose edits the store refused as the window shows them.
[[nodiscard]] Result<std::string> unsaved_copy_bytes(const store::LibraryStore& store, const workspace::Workspace* workspace = nullptr);

// "{project} unsaved {YYYY-MM-DD HH.MM.SS}.recovery.mirefold.json" for a UTC timestamp text.
std::string unsaved_copy_file_name(std::string_view project_name, std::string_view timestamp);

// Writes the open project (with the refused edits of `workspace`, as unsaved_copy_bytes) under
// unsaved_copy_file_name into the unsaved-copies folders inside `cache`; gives the file's path. A
// manuscript is private: the copy is readable by its owner alone (0600) and so are the two folders
// (0700), also when they were there before.
[[nodiscard]] Result<std::filesystem::path> write_unsaved_copy(const store::LibraryStore& store, const std::filesystem::path& cache,
    std::string_view timestamp, const workspace::Workspace* workspace = nullptr);

// The standard-error line of a termination request that found work no save could write: where its
// copy went, or why there is none.
std::string unsaved_copy_report(std::string_view save_error, const Result<std::filesystem::path>& copy);

}
