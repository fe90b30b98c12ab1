#pragma once

// The file name the save dialog proposes for an export.

#include <string>
#include <string_view>

namespace mirefold::exporter {

// The name proposed in the save dialog: a title made acceptable as a Windows file name, plus the
// extension (given without its leading full stop).
std::string export_file_name(std::string_view name, std::string_view extension);

}
