#pragma once

#include "core/model.hpp"
#include "platform/result.hpp"

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace mirefold::dev {

// A subcommand gets its arguments after the subcommand name and returns the exit code. It prints
// its result on stdout and its error sentence as the subcommand's documented output says.
using Subcommand = std::function<int(std::span<const std::string> args)>;

struct Registrar {
    Registrar(std::string name, std::string usage, Subcommand run);
};

// Helpers shared by subcommands.
// Prints "error MESSAGE" on stdout and returns the exit code 1.
int print_error(const std::string& message);
// Prints the line and a line end on stdout.
void print_line(const std::string& line);
std::string read_stdin();
bool read_file(const std::string& path, std::string& out, std::string& error);
// Reads FILE and loads it as a stored project; the error is the reading or loading sentence.
[[nodiscard]] Result<core::Project> load_project_file(const std::string& path);
// The same, leaving the file's bytes in `text` for a caller that reuses that memory.
[[nodiscard]] Result<core::Project> load_project_file(const std::string& path, std::string& text);

}
