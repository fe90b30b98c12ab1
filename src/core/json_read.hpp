#pragma once

// Reading a project's records from their parsed JSON form, checking their shape.

#include "core/model.hpp"
#include "platform/result.hpp"

#include <nlohmann/json.hpp>

#include <string>

namespace mirefold::core {

using Json = nlohmann::json;

// Reads a project from its parsed JSON value, checking shape only (exact keys, value kinds, the tags
// of the tree records); content is left to validation. Records are accepted as objects or as arrays
// of their fields by position. The first fault ends the reading with its text.
[[nodiscard]] Result<Project> project_from_json_value(Json value);

// The same reading over a value the caller keeps; the value is left unchanged.
[[nodiscard]] Result<Project> project_from_json_ref(const Json& value);

// Checks of the fixed "type" member of the four tree records: the exact text is accepted, any other
// text or kind is refused.
[[nodiscard]] Status expect_type_folder(const Json& value);
[[nodiscard]] Status expect_type_file(const Json& value);
[[nodiscard]] Status expect_type_wbfolder(const Json& value);
[[nodiscard]] Status expect_type_board(const Json& value);

// How error texts show an offending value: "null", "boolean `true`", "integer `-1`",
// "floating point `3.0`", "string \"...\"" (escaped), "sequence" or "map".
std::string describe_json_value(const Json& value);

// The shortest decimal that reads back as `value`: plain for zero and magnitudes from 1e-5 up to
// below 1e16 (".0" added when whole), otherwise with an exponent ("1e16", "1.5e-7").
std::string format_float_shortest(double value);

// A text between double quotes with quotes, backslashes, control and unprintable characters and
// combining marks escaped.
std::string quote_text_for_error(std::string_view text);

}
