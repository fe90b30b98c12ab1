#pragma once

#include "platform/result.hpp"
#include "store/json_read.hpp"
#include "store/legacy_records.hpp"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reads one browser IndexedDB origin folder (read only) into the decoded values of the object
// stores the earlier edition kept its library and research memory in.
namespace mirefold::store {

// What one folder gave: a failure text for an unreadable folder, nothing when it holds neither of
// the earlier edition's databases, else the values with one sentence per value that failed.
struct IndexedDbFolderOutcome {
    std::optional<std::string> unreadable;
    bool known_database = false;
    LegacyRecords records; // origin and local_storage left empty
    std::vector<std::string> failures;
};

IndexedDbFolderOutcome read_indexeddb_folder(const std::filesystem::path& folder);

// The text of one encoded primary key at `pos` (strings, dates, numbers, arrays of those), or
// nothing.
std::optional<std::string> decode_indexeddb_key(std::string_view bytes, std::size_t& pos);

// Big-endian UTF-16 of even length, strictly decoded.
std::optional<std::string> decode_utf16be(std::string_view bytes);

// The shortest decimal text that reads back to the double, without exponent.
std::string indexeddb_number_text(double x);

}
