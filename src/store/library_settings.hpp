#pragma once

// The library's own settings file: the project opened at start-up and each project's progress ledger.

#include "core/progress.hpp"
#include "platform/result.hpp"
#include "store/json_read.hpp"
#include "store/library_error.hpp"
#include "store/library_store.hpp"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace mirefold::store {

// The library's settings.json: the project to open at start-up and each project's ledger, keyed by
// project id in byte order.
struct LibrarySettings {
    std::optional<std::string> active;
    std::map<std::string, core::Progress> progress;
    // What the last save with progress events added to each project's ledger. Stored as the
    // `lastSave` member of the project's ledger object, which readers without it ignore; kept only
    // for a project that has a ledger.
    std::map<std::string, core::LedgerContribution> last_saves;

    bool operator==(const LibrarySettings&) const = default;
};

// The file grows by one day record per project and writing day; this is far above any real library
// and only keeps a damaged or foreign file from being read whole.
inline constexpr std::size_t MAX_SETTINGS_BYTES = 32 * 1024 * 1024;

inline constexpr std::string_view DAILY_GOAL_RANGE_TEXT = "Choose a daily goal from 1 to 1,000,000 words.";

// Pretty form: two-space indentation, line feeds, no line feed after the closing brace.
[[nodiscard]] Result<std::string> library_settings_text(const LibrarySettings& settings);
[[nodiscard]] Result<LibrarySettings> parse_library_settings(std::string_view text);

// Held across each read, change and write of settings.json. The window's save thread merges its
// ledger while the window may change another setting; holding this, neither write loses the other.
[[nodiscard]] std::unique_lock<std::recursive_mutex> lock_settings_file();

// Missing or unreadable settings read as the defaults; nothing is reported.
LibrarySettings read_library_settings(const std::filesystem::path& root);

// An existing settings.json that does not read is first renamed beside itself (see
// kept_aside_settings_name), so that the ledgers it may still hold are not lost to the new file.
[[nodiscard]] LibraryStatus write_library_settings(const std::filesystem::path& root, const LibrarySettings& settings);

// Reads settings.json once, lets `change` alter it and writes the result as write_library_settings
// does, an unreadable file read as the defaults and kept aside; nothing is written or moved when
// `change` fails.
[[nodiscard]] LibraryStatus update_library_settings(const std::filesystem::path& root,
    const std::function<LibraryStatus(LibrarySettings&)>& change);

// The name an unreadable settings.json is kept under: "settings.unreadable-" plus the UTC time as
// "%Y%m%d-%H%M%S" and ".json", with "-2", "-3"... before ".json" when that name is taken.
std::string kept_aside_settings_name(const std::filesystem::path& root);

core::Progress project_progress(const LibraryStore& store, std::string_view project_id);
[[nodiscard]] LibraryStatus set_daily_goal(const LibraryStore& store, std::string_view project_id, std::int64_t goal);
[[nodiscard]] LibraryStatus set_project_progress(const LibraryStore& store, std::string_view project_id, core::Progress progress);
[[nodiscard]] LibraryStatus set_active_project_if_unset(const LibraryStore& store, std::string_view project_id);

// Readers of in-memory values (the earlier edition's stored progress); objects or arrays.
[[nodiscard]] Result<core::Progress> progress_from_json_value(Json value);
[[nodiscard]] Result<core::ProgressDay> progress_day_from_json_value(Json value);

}
