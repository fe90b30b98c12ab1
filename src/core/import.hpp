#pragma once

// Importing a project document of the current or the earlier version as a validated project.

#include "core/ids.hpp"
#include "core/migrate.hpp"
#include "core/model.hpp"
#include "platform/result.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace mirefold::core {

inline constexpr std::string_view UNSUPPORTED_VERSION =
    "unsupported legacy version; only original version 2 and current version 3 are supported";

struct ImportOutcome {
    Project project;
    // Sentences for the writer, in a fixed order; empty for a version-3 document.
    std::vector<std::string> report;
};

// Turns a parsed project document of version 3 (read unchanged) or version 2 (converted, with a
// fresh project id from `id_generator`) into a validated project. The document is only read.
// A converted project must also fit the limits that a stored project is opened with.
[[nodiscard]] Result<ImportOutcome> import_project_json(const nlohmann::json& document,
    const IdGenerator& id_generator);

}
