#pragma once

#include <span>
#include <string>

namespace mirefold::dev {

// `export docx FILE OUT [TIMESTAMP]`: the whole manuscript of the project JSON in FILE as a Word
// document written to OUT. TIMESTAMP (default: now, UTC) goes into the document properties, so a
// fixed one gives the same bytes every time. Prints the file name the save dialog would propose.
int export_docx_command(std::span<const std::string> args);

}
