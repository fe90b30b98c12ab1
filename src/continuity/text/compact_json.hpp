#pragma once

#include <string>
#include <string_view>

namespace mirefold::continuity {

// Appends the text as core's compact JSON string (core/json_string.hpp). Fingerprints and
// signatures hash this form, so it must not follow a library's choices.
void append_json_string(std::string& out, std::string_view text);

}
