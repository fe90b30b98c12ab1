#pragma once

// Reading a project straight from its stored JSON text, for texts the full loader would read without a fault.

#include "core/model.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mirefold::core {

// Reads a project straight from its JSON text into the records, with no JSON value in between.
// It answers only for a text the loader would read without a fault: one JSON value whose members
// are all the reader's known fields, each once and of its kind, every record an object, and whose
// parse counts prove the input limits hold. Anything else (a syntax error, a repeated key, a
// record by position, a fault the reader would name, a text near a limit) gets no answer, and the
// loader's value path decides and words the refusal. Validation is left to the caller.
std::optional<Project> read_project_text(std::string_view text);

// A library's project file as read_project_text reads a project: {"id","revision","project"} and
// nothing else, the revision a whole number of at least zero. The same limits are proved with the
// wrapper counted in, which only sends more texts the value path.
struct StoredProjectText {
    std::string id;
    std::uint64_t revision = 0;
    Project project;
};
std::optional<StoredProjectText> read_stored_project_text(std::string_view text);

}
