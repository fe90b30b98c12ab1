#pragma once

#include "platform/result.hpp"
#include "store/json_read.hpp"

#include <string>

namespace mirefold::store {

// Appends a project's JSON value (its version-3 form, as the model writes it) as compact text with
// the members of every record in declaration order, the order in which library files keep them.
// Members a record does not declare follow its own, in byte order of their keys.
// A string that is not UTF-8 fails with the JSON component's text.
[[nodiscard]] Status write_ordered_project_json(const Json& project, std::string& out);

}
