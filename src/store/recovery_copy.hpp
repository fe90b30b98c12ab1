#pragma once

// A kept copy of one project.

#include <string>

namespace mirefold::store {

// A kept copy of one project; `content` is the project's compact JSON text.
struct RecoveryCopy {
    std::string id;
    std::string project_id;
    std::string name;
    std::string content;
    std::string reason;
    bool is_protected = false;
    std::string created;

    bool operator==(const RecoveryCopy&) const = default;
};

}
