#pragma once

// Parsing one JSON value with a limit on its nesting.

#include "platform/result.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string_view>

namespace mirefold::core {

// Parses exactly one JSON value; only space, tab, line feed and carriage return may follow it.
// Arrays and objects nested deeper than `max_depth` are refused (the outermost one is level 1), so
// no input can exhaust the stack. The error is the reader's description naming line and column.
[[nodiscard]] Result<nlohmann::json> parse_json_with_depth_limit(std::string_view text, std::size_t max_depth);

}
