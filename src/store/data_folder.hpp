#pragma once

// Where the library's data folder is, and how it is brought over from the folder the earlier edition used.

#include "platform/fs.hpp"

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace mirefold::store {

inline constexpr std::string_view DATA_DIR_ENV = "MIREFOLD_DATA_DIR";
inline constexpr std::string_view DATA_FOLDER_NAME = "Mirefold";
inline constexpr std::string_view PREVIOUS_FOLDER_NAME = "com.tallowmere.mirefold.quillstead";
inline constexpr std::string_view COPYING_SUFFIX = ".copying";
inline constexpr std::string_view WINDOW_STATE_FILE = "window.ron";

// Where the data folder may be: MIREFOLD_DATA_DIR when set and not empty, and the per-user data
// folder when one is known.
struct DataFolderPlaces {
    std::optional<std::filesystem::path> override_dir;
    std::optional<std::filesystem::path> user_data;
};

DataFolderPlaces data_folder_places_from_environment();

// Holds the earlier installation folder for the rest of a run whose copy from it failed. Filled at
// most once.
class PinnedDataDir {
public:
    void pin(const std::filesystem::path& folder);
    std::optional<std::filesystem::path> get() const;

private:
    mutable std::mutex m_mutex;
    std::optional<std::filesystem::path> m_folder;
};

PinnedDataDir& pinned_data_dir();

struct DataFolderChoice {
    std::optional<std::string> message;
    bool copied = false;
};

std::optional<std::filesystem::path> default_data_dir(const DataFolderPlaces& places, const PinnedDataDir& pinned);
std::optional<std::filesystem::path> window_state_path(const DataFolderPlaces& places, const PinnedDataDir& pinned);
std::optional<std::filesystem::path> legacy_webview_profile_dir(const DataFolderPlaces& places);
DataFolderChoice resolve_data_dir(const DataFolderPlaces& places, PinnedDataDir& pinned);

// The same for this process: its environment and its pinned folder.
std::optional<std::filesystem::path> default_data_dir();
std::optional<std::filesystem::path> window_state_path();
std::optional<std::filesystem::path> legacy_webview_profile_dir();
DataFolderChoice resolve_data_dir();

// The copy of one regular file; replaceable so that tests can make a copy fail.
using FileCopier = std::function<platform::IoStatus(const std::filesystem::path& from, const std::filesystem::path& to)>;

// Copies app-settings.json, models/checkers, exports and last library from the earlier installation
// folder when the data folder has no library yet; false when nothing was to be copied.
[[nodiscard]] platform::IoResult<bool> copy_data_from_previous_folder(const std::filesystem::path& old_folder,
    const std::filesystem::path& new_folder, const FileCopier& copier = platform::copy_file);

// Copies a file or folder to a destination that does not exist yet, through the destination's
// name plus ".copying", so that a half-done copy never stands under the real name.
[[nodiscard]] platform::IoStatus copy_path_if_missing(const std::filesystem::path& source,
    const std::filesystem::path& destination, const FileCopier& copier = platform::copy_file);

// Copies a folder's files and folders; "library.lock", symbolic links and anything that is neither a
// regular file nor a folder are left out.
[[nodiscard]] platform::IoStatus copy_dir_recursive(const std::filesystem::path& source,
    const std::filesystem::path& destination, const FileCopier& copier = platform::copy_file);

}
