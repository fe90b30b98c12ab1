#pragma once

// Saving the Tools panel's backups, recovery copies and exports through the save dialog, and opening the
// print preview.

#include "platform/desktop_open.hpp"
#include "platform/result.hpp"

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

namespace mirefold::toolpanel {

// Backups and saved recovery copies share one filter of the save dialog.
inline constexpr std::string_view BACKUP_FILTER_LABEL = "Mirefold backup";
inline constexpr std::string_view BACKUP_EXTENSION = "mirefold.json";
inline constexpr std::string_view RECOVERY_COPY_EXTENSION = "recovery.mirefold.json";
inline constexpr std::string_view PRINT_PREVIEW_FILE_NAME = "Mirefold print preview.html";
// The folder of the print preview inside the user's private runtime or cache folder.
inline constexpr std::string_view PRIVATE_FOLDER_NAME = "mirefold";

namespace saved {
struct Cancelled { };
struct Failed {
    std::string sentence;
};
struct Path {
    std::filesystem::path path;
};
}
using SaveResult = std::variant<saved::Cancelled, saved::Failed, saved::Path>;

// Asks where to save with the save dialog (one filter: the label and the one extension) and writes
// the bytes there atomically; a cancelled dialog writes nothing.
SaveResult save_file_with_dialog(std::string_view suggested_name, std::string_view bytes, std::string_view filter_label,
    std::string_view extension);

// Hands the file to the desktop's opener; the sentence to show when it could not.
[[nodiscard]] Status open_with_shell(const std::filesystem::path& file);

// What the writer is told when the desktop's opener ended without opening a file it was given.
std::string opener_failure_text(const platform::OpenerFailure& failure);

// Writes the print preview page, replacing the one before, where only this user can read it: a
// file of mode 0600 in a folder of mode 0700, never the shared temporary folder, where another
// user could read it or put a file of that name first. Gives the file's path.
[[nodiscard]] Result<std::filesystem::path> write_print_preview(std::string_view html);

}
