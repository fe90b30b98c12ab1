#pragma once

// Reading the library's JSON files strictly, with repeated keys and too deep nesting noticed.

#include "platform/result.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <unordered_set>

namespace mirefold::store {

using Json = nlohmann::json;

// A parsed JSON text that remembers which objects had a key more than once (the value kept is the
// later one), for readers that refuse repeated keys at some levels and accept them at others.
struct StrictJson {
    Json value;
    std::unordered_set<const Json::object_t*> repeated;

    bool has_repeated_key(const Json& object) const;
};

inline constexpr std::size_t MAX_JSON_DEPTH = 127;

// Exactly one JSON value, surrounded by nothing but spaces, tabs, carriage returns and line feeds;
// a leading byte-order mark and arrays or objects nested deeper than `max_depth` are refused. The
// error is the reader's own text.
[[nodiscard]] Result<StrictJson> parse_json_strict(std::string_view text, std::size_t max_depth = MAX_JSON_DEPTH);

// Compact JSON text with minimal escapes; a string that is not valid UTF-8 is an error.
[[nodiscard]] Result<std::string> compact_json_text(const Json& value);

// The one form in which an exception of the JSON library while writing reaches the writer:
// "{subject} serialize: {the library's message without its bracketed tag}".
std::string json_write_failure(std::string_view subject, const std::exception& error);

}
