#pragma once

#include "store/data_folder.hpp"
#include "store/json_read.hpp"
#include "store/legacy_records.hpp"
#include "store/library_error.hpp"
#include "store/library_store.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Brings the earlier browser-based edition's projects, progress, recovery copies, layouts, settings
// and research memory into the library, reading that edition's browser storage read only.
namespace mirefold::store {

// Marker files in the library folder: the start-up import runs while any of them is missing.
inline constexpr std::string_view PREVIOUS_VERSION_MARKER = "previous-version-imported";
inline constexpr std::string_view PREVIOUS_RESEARCH_MARKER = "previous-research-imported";
inline constexpr std::string_view PREVIOUS_REVIEWS_MARKER = "previous-reviews-imported";

inline constexpr std::string_view LEGACY_READ_FAILED_PREFIX = "Projects from the previous version could not be read: ";

// The earlier edition's browser profile folder when it has an "IndexedDB" or a "Local Storage"
// folder; nothing otherwise. Never fails and changes nothing.
std::optional<std::filesystem::path> find_legacy_browser_data(const DataFolderPlaces& places);
std::optional<std::filesystem::path> find_legacy_browser_data();

// One record per web origin, the earlier edition's own origin first. A failure text comes back only
// when nothing at all could be read and something failed.
[[nodiscard]] LibraryResult<std::vector<LegacyRecords>> read_legacy_browser_data(const std::filesystem::path& profile);

// A Local Storage text: a first byte 1 for Latin-1, 0 for UTF-16LE; nothing when undecodable.
std::optional<std::string> decode_local_storage_text(std::string_view bytes);

// "scheme://host:port" as the profile names origins: scheme_host_port, port 0 when absent.
std::string local_storage_origin_id(std::string_view origin);

struct LegacyImportReport {
    // projectName of every project written, in the order written.
    std::vector<std::string> imported;
    // One sentence per stored project that could not be read.
    std::vector<std::string> failures;
    std::optional<Json> earlier_settings;
    // Projects whose research memory file was written.
    std::uint64_t research_projects = 0;
};

// Writes into the library folder of `library` through the store's file operations; the caller
// holds the library lock. Writes made before a failure stay.
[[nodiscard]] LibraryResult<LegacyImportReport> import_legacy_data(const LibraryStore& library,
    const std::vector<LegacyRecords>& records);

// Merges the earlier findings, aliases, source reviews and preferences into the research memory of
// each project the library holds, adding only what is missing; returns the files written.
[[nodiscard]] LibraryResult<std::uint64_t> write_legacy_records(const LibraryStore& library,
    const std::vector<LegacyRecords>& records);

// The same with the source reviews alone.
[[nodiscard]] LibraryResult<std::uint64_t> import_legacy_reviews(const LibraryStore& library,
    const std::vector<LegacyRecords>& records);

using LegacyKeyFunction = std::function<std::optional<Json>(const Json&)>;

std::optional<Json> legacy_finding_key(const Json& item);
std::optional<Json> legacy_alias_key(const Json& item);
std::optional<Json> legacy_review_key(const Json& item);

// Appends each incoming item whose key no element of the list has yet; true when one was added.
bool merge_legacy_list(Json& document, const std::string& list, const std::vector<Json>& items, const LegacyKeyFunction& key);

// A copy without "projectId" and "id".
Json legacy_item_without_ids(const Json& item);

// A source of project ids that depends only on the document, so that an earlier-form project
// brought over once is recognised when the import runs again.
std::function<std::string()> stable_legacy_id_source(const Json& document);

}
