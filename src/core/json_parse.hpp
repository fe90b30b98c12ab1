#pragma once

#include "platform/result.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace mirefold::core {

using Json = nlohmann::json;

// Containers nested deeper than this are refused while parsing, so no value deeper than the
// loader's own limit plus a margin is ever built, and nothing later recurses without bound.
inline constexpr std::size_t MAX_PARSE_NESTING = 128;

// Parses one JSON text (duplicate keys: the last one wins). The error is the parser's message,
// with its position.
[[nodiscard]] Result<Json> parse_json_text(std::string_view text);

// Compact JSON text of a value (members in key order, no whitespace). Never throws: bytes that
// are not UTF-8 are replaced.
std::string to_compact_json(const Json& value);

}
