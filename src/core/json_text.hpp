#pragma once

#include "platform/result.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace mirefold::core {

// Parses exactly one JSON value; only space, tab, line feed and carriage return may follow it.
// Arrays and objects nested deeper than `max_depth` are refused (the outermost one is level 1), so
// no input can exhaust the stack. The error is the reader's description naming line and column.
[[nodiscard]] Result<nlohmann::json> parse_json_text(std::string_view text, std::size_t max_depth);

// Compact JSON with object keys in ascending byte order; only the quotation mark, the backslash and
// characters below U+0020 are escaped.
[[nodiscard]] Result<std::string> write_compact_json(const nlohmann::json& value);

}
