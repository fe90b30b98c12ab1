#pragma once

#include "platform/fs.hpp"
#include "store/project_summary.hpp"
#include "store/recovery_copy.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

// Small services for reading the earlier browser-based edition's storage, read only.
namespace mirefold::store {

// The host under which the earlier edition served its own pages; its IndexedDB folders carry it in
// their names, and they are read first.
inline constexpr std::string_view LEGACY_APP_HOST = "mirefold.localhost";

// The ending of every IndexedDB origin folder's name.
inline constexpr std::string_view INDEXEDDB_SUFFIX = ".indexeddb.leveldb";

inline constexpr std::string_view LEGACY_LIBRARY_DATABASE = "mirefold-library-v1";
inline constexpr std::string_view LEGACY_MEMORY_DATABASE = "mirefold-assistant-memory";

// A folder with the entries of one listing of it.
struct FolderListing {
    std::filesystem::path folder;
    std::vector<platform::ListedEntry> entries;
};

[[nodiscard]] platform::IoResult<FolderListing> open_folder_listing(const std::filesystem::path& folder);

// Reads a whole regular file of at most `max_bytes` from the earlier edition's folders. A FIFO,
// socket or device standing under a storage file's name gives nothing instead of blocking or
// streaming forever; a folder fails as any unreadable file does.
[[nodiscard]] platform::IoResult<std::optional<std::string>> read_legacy_file(const std::filesystem::path& path,
    std::size_t max_bytes);

struct LegacyStoreNameEntry {
    std::string name;
    std::uint64_t database_id = 0;
    std::uint64_t object_store_id = 0;
};

using LegacyDatabaseIds = std::map<std::string, std::uint64_t>;
using LegacyStoreNames = std::map<std::pair<std::uint64_t, std::uint64_t>, std::string>;
using LegacyBlobKey = std::tuple<std::uint64_t, std::uint64_t, std::string>;
using LegacyBlobEntries = std::map<LegacyBlobKey, std::vector<std::uint64_t>>;
using LocalStorageOrigins = std::map<std::string, std::map<std::string, std::string>>;
using IdSet = std::unordered_set<std::string>;

// The path as text, every part that is not valid UTF-8 replaced by U+FFFD.
std::string path_text(const std::filesystem::path& path);

// The blob folder joined with the database id in hex, the second-lowest byte of the blob number as
// two hex digits, and the blob number in hex.
std::filesystem::path indexeddb_blob_path(const std::filesystem::path& blob_folder, std::uint64_t database_id, std::uint64_t blob_number);

// The entry's name, or nothing for a listing error or a name that is not valid UTF-8.
std::optional<std::string> leveldb_entry_name(const platform::ListedEntry& entry);

// 0 and the path for folders of the earlier edition's own origin, 1 and the path for the others.
std::pair<int, std::filesystem::path> indexeddb_folder_sort_key(const std::filesystem::path& folder);

// Entries whose path text ends with ".indexeddb.leveldb", in listing order.
std::vector<std::filesystem::path> find_indexeddb_folders(FolderListing listing);

// Stable: the own origin's folders first, then by path, component by component.
void sort_indexeddb_folders(std::vector<std::filesystem::path>& folders);

std::vector<std::string> leveldb_list_file_names(FolderListing listing);

std::vector<std::filesystem::path> collect_blob_file_paths(const std::optional<std::vector<std::uint64_t>>& blob_numbers,
    const std::filesystem::path& blob_folder, std::uint64_t database_id);

// A final odd byte is ignored; units are not examined.
std::vector<char16_t> legacy_utf16le_units(std::string_view bytes);
std::vector<char16_t> legacy_utf16be_units(std::string_view bytes);

std::optional<std::uint64_t> legacy_name_id_insert(LegacyDatabaseIds& ids, std::string name, std::uint64_t id);

LegacyStoreNames filter_legacy_store_groups(std::vector<LegacyStoreNameEntry> entries, const LegacyDatabaseIds& ids);

std::optional<std::vector<std::uint64_t>> legacy_blob_entry_insert(LegacyBlobEntries& entries, LegacyBlobKey key,
    std::vector<std::uint64_t> blob_numbers);

IdSet legacy_project_ids(std::vector<ProjectSummary> projects);
IdSet legacy_recovery_copy_keys(std::vector<RecoveryCopy> copies);

// The origin's key map, created empty when the origin is new.
std::map<std::string, std::string>& local_storage_origin_entry(LocalStorageOrigins& origins, std::string origin);

}
