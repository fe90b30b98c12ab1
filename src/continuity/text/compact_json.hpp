#pragma once

#include <string>
#include <string_view>

namespace mirefold::continuity {

// Appends the text as a compact JSON string: quotation mark and reverse solidus escaped with a
// backslash, \b \t \n \f \r for those controls, other controls below U+0020 as \u00 and two
// lower-case hex digits, every other byte unchanged. Fingerprints and signatures hash this form, so
// it must not follow a library's choices.
void append_json_string(std::string& out, std::string_view text);

}
