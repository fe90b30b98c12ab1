#pragma once

#include "core/ids.hpp"
#include "platform/result.hpp"

#include <nlohmann/json.hpp>

#include <span>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::core {

// Converts a project document of the earlier browser-based edition ("version" 2) into the
// version-3 JSON form, value to value. Only the legacy shape is checked here (objects, arrays,
// allowed keys, snapshot word counts); every copied value is judged later by the version-3 reader
// and validation.

inline constexpr std::string_view REPORT_BOARDS_REBUILT =
    "Missing board organization was rebuilt in board array order.";
inline constexpr std::string_view REPORT_CLOUD_OMITTED =
    "Device cloud binding was omitted. Import does not authorize access to a cloud project.";
inline constexpr std::string_view REPORT_DEFAULTS =
    "A separate project ID was assigned. Missing optional fields were defaulted; snapshot word "
    "counts are derived and omitted.";

struct LegacyConversion {
    nlohmann::json document;
    std::vector<std::string> report;
};

// The id state of one conversion: every legacy id, then every fresh id handed out.
struct MigrationIds {
    const IdGenerator& generator;
    std::set<std::string, std::less<>> in_use;
};

using LegacyKeys = std::span<const std::string_view>;

// Converts the block list of a file or snapshot; `value` is null when the key is absent.
using LegacyBlockConverter = std::function<Result<nlohmann::json>(const nlohmann::json* value)>;

// The caller bounds the document's nesting first (the import's input limits); the walks recurse.
[[nodiscard]] Result<LegacyConversion> convert_legacy_project(const nlohmann::json& legacy,
    const IdGenerator& id_generator);

[[nodiscard]] Status check_legacy_entity(const nlohmann::json& value, LegacyKeys allowed);

// `value` is null when the key is absent.
[[nodiscard]] Result<const nlohmann::json*> expect_legacy_array(const nlohmann::json* value,
    std::string_view subject);

void collect_legacy_ids(const nlohmann::json& value, std::set<std::string, std::less<>>& ids);

[[nodiscard]] Result<std::string> next_migration_id(MigrationIds& ids);

[[nodiscard]] Result<nlohmann::json> convert_legacy_manuscript_item(const nlohmann::json& item,
    const nlohmann::json& default_time, const LegacyBlockConverter& convert_blocks);

[[nodiscard]] Result<nlohmann::json> convert_legacy_blocks(const nlohmann::json* value);

}
