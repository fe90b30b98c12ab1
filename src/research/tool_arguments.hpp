#pragma once

// Reading and checking the arguments of a research tool call.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/result.hpp"

namespace mirefold::research {

inline constexpr std::string_view UNSUPPORTED_TOOL = "Unsupported research tool.";
inline constexpr std::string_view UNSUPPORTED_ARGUMENTS = "Unsupported research tool arguments.";
inline constexpr std::string_view EXPECTED_CHECKBOX = "Expected a checkbox option.";

// The value of a key of an object, or null when the object lacks it or is no object.
const nlohmann::json* argument_value(const nlohmann::json& arguments, std::string_view key);

// A JSON number without a fractional part from min to max; anything else fails with the sentence
// "<label> must be between <min> and <max>.".
[[nodiscard]] Result<std::uint64_t> bounded_whole_number(const nlohmann::json& value, std::string_view label,
                                                         std::uint64_t min, std::uint64_t max);
// The bounded number of the key, or the fallback when the key is absent or null.
[[nodiscard]] Result<std::uint64_t> bounded_argument_or(const nlohmann::json& arguments, std::string_view key,
                                                        std::uint64_t fallback, std::string_view label,
                                                        std::uint64_t min, std::uint64_t max);

// An object whose keys are the four scope keys or the tool's own, with boolean checkbox options.
[[nodiscard]] Status read_tool_arguments(const nlohmann::json& arguments, std::initializer_list<std::string_view> own_keys);

}
