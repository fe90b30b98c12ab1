/*
 * Supplies the building blocks for reading the earlier browser storage: listings turned into names
 * and paths, blob paths built from numbers, raw bytes turned into UTF-16 units, and maps that
 * report the value they replace. A listing is taken once and handed by value to the function that
 * picks entries from it. The map that legacy_name_id_insert fills is of the kind
 * filter_legacy_store_groups checks stores against. No state is kept here; the maps belong to the
 * caller.
 */
#include "store/legacy.hpp"

#include "core/utf8.hpp"
#include "store/library_paths.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace mirefold::store {

namespace {

struct KeptStore {
    std::string_view store;
    std::string_view database;
};

// A store name counts only together with the database that held it, so a store of the same name
// elsewhere is not picked up. Names are matched exactly, letter case included.
constexpr KeptStore KEPT_STORES[] = {
    { "projects", LEGACY_LIBRARY_DATABASE },
    { "settings", LEGACY_LIBRARY_DATABASE },
    { "recovery", LEGACY_LIBRARY_DATABASE },
    { "findings", LEGACY_MEMORY_DATABASE },
    { "aliases", LEGACY_MEMORY_DATABASE },
    { "reviews", LEGACY_MEMORY_DATABASE },
    { "continuityPreferences", LEGACY_MEMORY_DATABASE },
};

// Joins bytes in pairs: 41 00 gives 0x0041 when little-endian and 0x4100 otherwise. The bytes go
// through unsigned char first, since a negative char would spread its sign bits over the other
// half.
std::vector<char16_t> utf16_units(std::string_view bytes, bool little_endian)
{
    std::vector<char16_t> units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        auto first = static_cast<unsigned char>(bytes[i]);
        auto second = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(little_endian ? static_cast<char16_t>(first | (second << 8)) : static_cast<char16_t>((first << 8) | second));
    }
    return units;
}

// Takes the rows by value so that their ids can be moved out; equal ids collapse into one.
template<class Row>
IdSet ids_of(std::vector<Row> rows)
{
    IdSet ids;
    ids.reserve(rows.size());
    for (auto& row : rows)
        ids.insert(std::move(row.id));
    return ids;
}

}

platform::IoResult<FolderListing> open_folder_listing(const std::filesystem::path& folder)
{
    auto entries = platform::list_directory(folder);
    if (!entries)
        return std::unexpected(entries.error());
    return FolderListing { folder, std::move(*entries) };
}

std::string path_text(const std::filesystem::path& path)
{
    const std::string& raw = path.native();
    std::string text;
    text.reserve(raw.size());
    std::size_t pos = 0;
    // Each malformed byte decodes as U+FFFD, and a valid character encodes back to its own bytes.
    while (pos < raw.size())
        core::append_utf8(text, core::decode_utf8(raw, pos));
    return text;
}

// Database 1 and blob 0x12345 give 1/23/12345: the middle folder comes from bits 8 to 15 alone,
// padded to two digits, so blob 5 lies under 00.
std::filesystem::path indexeddb_blob_path(const std::filesystem::path& blob_folder, std::uint64_t database_id, std::uint64_t blob_number)
{
    return blob_folder / fmt::format("{:x}", database_id) / fmt::format("{:02x}", (blob_number >> 8) & 0xFF)
        / fmt::format("{:x}", blob_number);
}

std::optional<std::string> leveldb_entry_name(const platform::ListedEntry& entry)
{
    if (!entry || !core::is_valid_utf8(entry->name))
        return std::nullopt;
    return entry->name;
}

std::pair<int, std::filesystem::path> indexeddb_folder_sort_key(const std::filesystem::path& folder)
{
    int flag = path_text(folder).find(LEGACY_APP_HOST) != std::string::npos ? 0 : 1;
    return { flag, folder };
}

std::vector<std::filesystem::path> find_indexeddb_folders(FolderListing listing)
{
    std::vector<std::filesystem::path> found;
    for (const auto& entry : listing.entries) {
        if (!entry)
            continue;
        auto path = listing.folder / entry->name;
        if (path_text(path).ends_with(INDEXEDDB_SUFFIX))
            found.push_back(std::move(path));
    }
    return found;
}

void sort_indexeddb_folders(std::vector<std::filesystem::path>& folders)
{
    std::stable_sort(folders.begin(), folders.end(), [](const auto& a, const auto& b) {
        auto ka = indexeddb_folder_sort_key(a);
        auto kb = indexeddb_folder_sort_key(b);
        // Paths are compared only between equal flags, which keeps the own origin ahead whatever
        // its path.
        if (ka.first != kb.first)
            return ka.first < kb.first;
        return ka.second.compare(kb.second) < 0;
    });
}

std::vector<std::string> leveldb_list_file_names(FolderListing listing)
{
    std::vector<std::string> names;
    for (const auto& entry : listing.entries)
        if (auto name = leveldb_entry_name(entry))
            names.push_back(std::move(*name));
    return names;
}

std::vector<std::filesystem::path> collect_blob_file_paths(const std::optional<std::vector<std::uint64_t>>& blob_numbers,
    const std::filesystem::path& blob_folder, std::uint64_t database_id)
{
    std::vector<std::filesystem::path> paths;
    if (blob_numbers)
        for (auto number : *blob_numbers)
            paths.push_back(indexeddb_blob_path(blob_folder, database_id, number));
    return paths;
}

std::vector<char16_t> legacy_utf16le_units(std::string_view bytes) { return utf16_units(bytes, true); }
std::vector<char16_t> legacy_utf16be_units(std::string_view bytes) { return utf16_units(bytes, false); }

// Returns the id that stood under the name before, or nothing for a new name; the latest id is the
// one kept.
std::optional<std::uint64_t> legacy_name_id_insert(LegacyDatabaseIds& ids, std::string name, std::uint64_t id)
{
    auto [it, inserted] = ids.try_emplace(std::move(name), id);
    if (inserted)
        return std::nullopt;
    return std::exchange(it->second, id);
}

// Keeps an entry when its store name is in KEPT_STORES and its database id is the one recorded for
// that store's database. With ids holding only mirefold-library-v1 as 1, an entry named projects
// in database 1 stays, the same name in database 2 goes, and findings goes because its database
// has no id.
LegacyStoreNames filter_legacy_store_groups(std::vector<LegacyStoreNameEntry> entries, const LegacyDatabaseIds& ids)
{
    LegacyStoreNames kept;
    for (auto& entry : entries) {
        auto store = std::find_if(std::begin(KEPT_STORES), std::end(KEPT_STORES),
            [&](const KeptStore& k) { return k.store == entry.name; });
        if (store == std::end(KEPT_STORES))
            continue;
        auto database = ids.find(std::string(store->database));
        if (database == ids.end() || database->second != entry.database_id)
            continue;
        kept[{ entry.database_id, entry.object_store_id }] = std::move(entry.name);
    }
    return kept;
}

std::optional<std::vector<std::uint64_t>> legacy_blob_entry_insert(LegacyBlobEntries& entries, LegacyBlobKey key,
    std::vector<std::uint64_t> blob_numbers)
{
    // When the key exists, try_emplace leaves its arguments unmoved, so blob_numbers is still
    // whole for the exchange below.
    auto [it, inserted] = entries.try_emplace(std::move(key), std::move(blob_numbers));
    if (inserted)
        return std::nullopt;
    return std::exchange(it->second, std::move(blob_numbers));
}

IdSet legacy_project_ids(std::vector<ProjectSummary> projects) { return ids_of(std::move(projects)); }
IdSet legacy_recovery_copy_keys(std::vector<RecoveryCopy> copies) { return ids_of(std::move(copies)); }

// The reference stays valid while other origins are added, as std::map does not move its nodes.
std::map<std::string, std::string>& local_storage_origin_entry(LocalStorageOrigins& origins, std::string origin)
{
    return origins.try_emplace(std::move(origin)).first->second;
}

}
