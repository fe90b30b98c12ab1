#pragma once

// What the earlier edition's browser storage held for one web origin, as the import reads it.

#include "store/json_read.hpp"

#include <map>
#include <string>
#include <vector>

namespace mirefold::store {

// What the earlier edition's browser storage held for one web origin: the decoded values of the
// object stores the import needs and the origin's Local Storage keys beginning "mirefold-". The
// order of values within a list is the order the storage happened to give them in.
struct LegacyRecords {
    std::string origin;
    std::vector<Json> projects;
    std::vector<Json> settings;
    std::vector<Json> recovery;
    std::map<std::string, std::string> local_storage;
    std::vector<Json> continuity_preferences;
    std::vector<Json> findings;
    std::vector<Json> aliases;
    std::vector<Json> reviews;

    bool operator==(const LegacyRecords&) const = default;
};

}
