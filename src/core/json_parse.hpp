#pragma once

// Parsing JSON text within bounds on nesting and size, with failures told in the writer's words.

#include "platform/result.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <unordered_set>

namespace mirefold::core {

using Json = nlohmann::json;

// Containers nested deeper than this are refused while parsing, so no value deeper than the
// loader's own limit plus a margin is ever built, and nothing later recurses without bound.
inline constexpr std::size_t MAX_PARSE_NESTING = 128;

struct JsonParseFailure {
    // The parser's own description, without its internal identifier.
    std::string message;
    // Bytes read when the parse stopped.
    std::size_t position = 0;
    // The parse stopped at a container nested deeper than allowed; `message` is then empty.
    bool too_deep = false;
};

// Upper bounds on a parsed value, counted over everything the text held: a value dropped for a
// repeated key counts too, so the value kept never has more.
struct JsonShape {
    // Values of every kind, containers included.
    std::size_t items = 0;
    // The deepest value, the root at depth 0.
    std::size_t max_depth = 0;
    // Some object key is "__proto__", "prototype" or "constructor".
    bool unsafe_key = false;
    // Bytes by which numbers written with a fraction or exponent grow when written back compactly.
    std::size_t float_growth = 0;
};

struct BoundedJson {
    Json value;
    JsonShape shape;
    // Objects in which a key stood more than once (the later value is kept), when asked for.
    std::unordered_set<const Json::object_t*> repeated;
};

// The one JSON text reader: exactly one value, with only white space after it, arrays and objects
// nested at most `max_depth` levels (the outermost is level 1). Deep input is refused before it is
// built, so no input can exhaust the stack.
[[nodiscard]] std::expected<BoundedJson, JsonParseFailure> parse_json_bounded(std::string_view text, std::size_t max_depth, bool track_repeated_keys = false);

// The error text of parse_json_text for a failed parse nested at most MAX_PARSE_NESTING deep.
std::string parse_failure_text(const JsonParseFailure& failure);

// Parses one JSON text (duplicate keys: the last one wins) nested at most MAX_PARSE_NESTING deep.
// The error is the parser's message.
[[nodiscard]] Result<Json> parse_json_text(std::string_view text);

// A message of the JSON library without the identifier in brackets it starts with, which says
// nothing to a reader.
std::string without_exception_tag(std::string text);

// Compact JSON text of a value (members in key order, no whitespace). Never throws: bytes that
// are not UTF-8 are replaced.
std::string to_compact_json(const Json& value);

}
