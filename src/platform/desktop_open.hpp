#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mirefold::platform {

// Hands a file to the desktop's opener as its own process (the file is one argument, never
// shell text) and returns without waiting for it; it is reaped when it ends. Returns the system's
// error number when the opener could not be started.
std::optional<int> desktop_open(const std::filesystem::path& file);

// Takes the place of the desktop's opener, so that tests see what would be opened without
// starting a browser; an empty function puts the desktop's opener back.
using DesktopOpener = std::function<std::optional<int>(const std::filesystem::path&)>;
void set_desktop_opener(DesktopOpener opener);

// Starts a program with its arguments as separate entries (never shell text) and leaves it running
// on its own; it outlives this process. Returns the system's error number when it could not start.
std::optional<int> start_program(const std::vector<std::string>& argv);

}
