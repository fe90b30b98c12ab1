#pragma once

// Loading a stored project: the input limits on its JSON, the reader and validation, in that order.

#include "core/model.hpp"
#include "platform/result.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::core {

using Json = nlohmann::json;

inline constexpr std::size_t MAX_JSON_DEPTH = 100;
inline constexpr std::size_t MAX_JSON_ITEMS = 500000;
inline constexpr std::size_t MAX_JSON_COMPACT_BYTES = 16777216;

// Turns a parsed version-3 project into a validated Project: input limits, then the reader, then
// validation; the first failure's text is returned. The value is not changed.
[[nodiscard]] Result<Project> load_current_project(const Json& value);

// The reader and validation alone, for a value that has passed check_json_input_limits already.
[[nodiscard]] Result<Project> load_project_within_limits(const Json& value);

// Depth at most 100 (root at 0), at most 500,000 values, no key "__proto__", "prototype" or
// "constructor", compact form at most 16 MiB.
[[nodiscard]] Status check_json_input_limits(const Json& value);

// The depth, item and key walk, pre-order; `items` runs on across the whole value.
[[nodiscard]] Status check_json_nesting(const Json& value, std::size_t depth, std::size_t& items);

// Validation reduced to its error text.
std::optional<std::string> validation_error_of(const Project& project);

// True as soon as one key is not "format", "project", "backupVersion" or "exportedAt".
bool backup_has_unknown_keys(const std::vector<std::string>& keys);

// Length of the compact form of a value; only safe on values that passed the nesting walk.
std::size_t compact_json_length(const Json& value);

struct JsonShape;

// True when the bounds a parse counted prove that the value it built passes check_json_input_limits;
// false says nothing.
bool limits_hold_by_shape(const JsonShape& shape, std::size_t text_size);

// Parses a JSON text and loads it as a version-3 project.
[[nodiscard]] Result<Project> load_project_json_text(std::string_view text);

}
