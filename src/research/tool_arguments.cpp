/*
 * Checks tool arguments in two stages: read_tool_arguments rejects unknown keys and checkbox
 * values that are not boolean, and the bounded readers then take single numbers out. Failures come
 * back as sentences in the result.
 */
#include "research/tool_arguments.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace mirefold::research {

namespace {

constexpr std::string_view SCOPE_KEYS[] = {"page", "blockFrom", "scopeId", "blockTo"};

}

const nlohmann::json* argument_value(const nlohmann::json& arguments, std::string_view key)
{
    if (!arguments.is_object())
        return nullptr;
    const auto found = arguments.find(key);
    return found == arguments.end() ? nullptr : &*found;
}

Result<std::uint64_t> bounded_whole_number(const nlohmann::json& value, std::string_view label, std::uint64_t min,
                                           std::uint64_t max)
{
    if (value.is_number()) {
        // Reading as a double lets 3.0 pass as 3 while 3.5 fails. The range is tested before the
        // cast, so a negative or huge value never reaches the conversion to unsigned.
        const double v = value.get<double>();
        if (v >= static_cast<double>(min) && v <= static_cast<double>(max) && v - std::trunc(v) == 0.0)
            return static_cast<std::uint64_t>(v);
    }
    return fail(fmt::format("{} must be between {} and {}.", label, min, max));
}

Result<std::uint64_t> bounded_argument_or(const nlohmann::json& arguments, std::string_view key,
                                          std::uint64_t fallback, std::string_view label, std::uint64_t min,
                                          std::uint64_t max)
{
    const nlohmann::json* value = argument_value(arguments, key);
    // An explicit null counts as absent. The fallback is returned without a range check, so
    // callers must pass one that suits their own bounds.
    if (value == nullptr || value->is_null())
        return fallback;
    return bounded_whole_number(*value, label, min, max);
}

Status read_tool_arguments(const nlohmann::json& arguments, std::initializer_list<std::string_view> own_keys)
{
    if (!arguments.is_object())
        return fail(std::string(UNSUPPORTED_ARGUMENTS));
    for (const auto& [key, value] : arguments.items()) {
        if (std::ranges::find(SCOPE_KEYS, key) == std::end(SCOPE_KEYS) && std::ranges::find(own_keys, key) == own_keys.end())
            return fail(std::string(UNSUPPORTED_ARGUMENTS));
    }
    // Here null is refused, unlike in bounded_argument_or. A tool that doesn't list these keys
    // among its own has already failed above.
    for (const std::string_view key : {"caseSensitive", "includeTags"})
        if (const nlohmann::json* value = argument_value(arguments, key); value != nullptr && !value->is_boolean())
            return fail(std::string(EXPECTED_CHECKBOX));
    return {};
}

}
