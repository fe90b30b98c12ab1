#pragma once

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
std::string read_stdin();
bool read_file(const std::string& path, std::string& out, std::string& error);

}
