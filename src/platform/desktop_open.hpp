#pragma once

#include <filesystem>
#include <optional>

namespace mirefold::platform {

// Hands a file to the desktop's opener as its own process (the file is one argument, never
// shell text). Returns the system's error number when the opener could not be started.
std::optional<int> desktop_open(const std::filesystem::path& file);

}
