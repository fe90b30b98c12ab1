#pragma once

// The system's dialogs for choosing a file to open or a name to save under.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mirefold::platform {

enum class FileDialogKind : std::uint8_t { Open, Save };

// What the writer is asked: open one file or name one to save, offering one filter (a display
// name and its extensions without dots) and, for saving, a suggested file name.
struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    std::string filter_name;
    std::vector<std::string> extensions;
    std::string suggested_name;
};

// The chosen path, or nothing when the writer cancelled.
using FileChooser = std::function<std::optional<std::filesystem::path>(const FileDialogRequest&)>;

// Environment variable that answers every dialog without showing one: its value is the chosen
// path, an empty value cancels. The window tests drive the dialogs through it.
inline constexpr const char* FILE_DIALOG_ANSWER_ENV = "MIREFOLD_FILE_DIALOG_ANSWER";

// Shows the desktop's own file chooser, modal, and waits for the writer's answer; an installed
// chooser or the answer variable takes its place.
std::optional<std::filesystem::path> choose_file(const FileDialogRequest& request);

// Installs a chooser in place of the desktop's one; an empty function puts the desktop's back.
void set_file_chooser(FileChooser chooser);

}
