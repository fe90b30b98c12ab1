/*
 * Gathers what the earlier edition left in a browser profile into records, each for one origin.
 * read_legacy_browser_data first turns the IndexedDB folders into records, then reads Local
 * Storage into a map of origins and joins the two by origin name. Both sides must therefore spell
 * an origin alike: origin_of_folder takes it from a folder name, local_storage_origin_id builds it
 * from a URL. Folder failures are collected as texts and become an error only when no record came
 * out.
 */
#include "store/legacy_import.hpp"

#include "core/chars.hpp"
#include "core/utf8.hpp"
#include "store/indexeddb_read.hpp"
#include "store/legacy.hpp"
#include "store/leveldb_read.hpp"
#include "store/library_paths.hpp"
#include "store/v8_value.hpp"

#include <algorithm>

namespace mirefold::store {

namespace {

constexpr std::string_view LOCAL_STORAGE_PREFIX = "mirefold-";

// Links are followed, so a link to a folder counts; a lookup that fails or gives no kind counts as
// no directory.
bool is_plain_directory(const std::filesystem::path& path)
{
    auto kind = platform::entry_kind(path, platform::FollowLinks::Yes);
    return kind && *kind && **kind == platform::EntryKind::Directory;
}

std::string join_texts(const std::vector<std::string>& texts)
{
    std::string joined;
    for (const auto& text : texts) {
        if (!joined.empty())
            joined += ' ';
        joined += text;
    }
    return joined;
}

// The folder http_mirefold.localhost_0.indexeddb.leveldb gives http_mirefold.localhost_0. A name
// that is not valid UTF-8 gives an empty origin.
std::string origin_of_folder(const std::filesystem::path& folder)
{
    std::string name = folder.filename().native();
    if (!core::is_valid_utf8(name))
        return {};
    while (name.ends_with(INDEXEDDB_SUFFIX))
        name.resize(name.size() - INDEXEDDB_SUFFIX.size());
    return name;
}

void read_indexeddb(const std::filesystem::path& profile, std::vector<LegacyRecords>& kept, std::vector<std::string>& failures)
{
    auto listing = open_folder_listing(profile / "IndexedDB");
    // A profile without a readable IndexedDB folder is no failure, as Local Storage may still hold
    // data.
    if (!listing)
        return;
    auto folders = find_indexeddb_folders(std::move(*listing));
    if (folders.size() >= 2)
        sort_indexeddb_folders(folders);
    for (const auto& folder : folders) {
        auto outcome = read_indexeddb_folder(folder);
        if (outcome.unreadable) {
            failures.push_back(std::move(*outcome.unreadable));
            continue;
        }
        if (!outcome.known_database)
            continue;
        outcome.records.origin = origin_of_folder(folder);
        // A folder with failures and no project is given up whole, its other values included; with
        // at least one project the record is kept and its failure texts go no further.
        if (outcome.records.projects.empty() && !outcome.failures.empty()) {
            failures.push_back(join_texts(outcome.failures));
            continue;
        }
        kept.push_back(std::move(outcome.records));
    }
}

LocalStorageOrigins read_local_storage(const std::filesystem::path& profile)
{
    LocalStorageOrigins origins;
    auto records = read_leveldb(profile / "Local Storage" / "leveldb");
    if (!records)
        return origins;
    for (const auto& [key, value] : *records) {
        // A data key is an underscore, the origin, a zero byte and the encoded text key; keys of
        // another shape are skipped.
        if (key.size() < 2 || key[0] != '_')
            continue;
        auto zero = key.find('\0', 1);
        if (zero == std::string::npos)
            continue;
        auto text_key = decode_local_storage_text(std::string_view(key).substr(zero + 1));
        auto text_value = decode_local_storage_text(value);
        if (!text_key || !text_value || !text_key->starts_with(LOCAL_STORAGE_PREFIX))
            continue;
        std::string origin = utf8_to_text_lossy(std::string_view(key).substr(1, zero - 1));
        local_storage_origin_entry(origins, local_storage_origin_id(origin))[std::move(*text_key)] = std::move(*text_value);
    }
    return origins;
}

}

std::optional<std::filesystem::path> find_legacy_browser_data(const DataFolderPlaces& places)
{
    auto profile = legacy_webview_profile_dir(places);
    if (!profile)
        return std::nullopt;
    if (is_plain_directory(*profile / "IndexedDB") || is_plain_directory(*profile / "Local Storage"))
        return profile;
    return std::nullopt;
}

std::optional<std::filesystem::path> find_legacy_browser_data()
{
    return find_legacy_browser_data(data_folder_places_from_environment());
}

std::optional<std::string> decode_local_storage_text(std::string_view bytes)
{
    if (bytes.empty())
        return std::nullopt;
    // The first byte names the encoding and is not part of the text: the bytes 01 61 give the text
    // a.
    auto body = bytes.substr(1);
    if (bytes[0] == 1)
        return latin1_to_text(body);
    // The length is tested here because legacy_utf16le_units would drop a final odd byte without
    // notice.
    if (bytes[0] == 0 && body.size() % 2 == 0)
        return utf16_to_text_strict(legacy_utf16le_units(body));
    return std::nullopt;
}

// Scheme http, host localhost and port 8080 give http_localhost_8080; without a port the result
// ends in _0. A colon followed by other characters than digits stays part of the host. Text
// without a scheme separator comes back unchanged.
std::string local_storage_origin_id(std::string_view origin)
{
    auto separator = origin.find("://");
    if (separator == std::string_view::npos)
        return std::string(origin);
    auto scheme = origin.substr(0, separator);
    auto rest = origin.substr(separator + 3);
    std::string_view host = rest;
    std::string_view port = "0";
    if (auto colon = rest.find(':'); colon != std::string_view::npos) {
        auto digits = rest.substr(colon + 1);
        if (std::all_of(digits.begin(), digits.end(), core::is_ascii_digit)) {
            host = rest.substr(0, colon);
            port = digits;
        }
    }
    std::string id;
    id.append(scheme).append("_").append(host).append("_").append(port);
    return id;
}

LibraryResult<std::vector<LegacyRecords>> read_legacy_browser_data(const std::filesystem::path& profile)
{
    std::vector<LegacyRecords> records;
    std::vector<std::string> failures;
    read_indexeddb(profile, records, failures);

    auto origins = read_local_storage(profile);
    // An origin's entries move to the first record that bears its name and are then erased, so the
    // loop below sees only origins without a record.
    for (auto& record : records) {
        auto found = origins.find(record.origin);
        if (found == origins.end())
            continue;
        record.local_storage = std::move(found->second);
        origins.erase(found);
    }
    for (auto& [origin, entries] : origins) {
        LegacyRecords only_local;
        only_local.origin = origin;
        only_local.local_storage = std::move(entries);
        records.push_back(std::move(only_local));
    }

    if (records.empty() && !failures.empty())
        return library_fail(join_texts(failures));
    return records;
}

}
