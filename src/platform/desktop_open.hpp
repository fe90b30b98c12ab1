#pragma once

// Opening a file with the desktop's own program for it, without waiting for that program.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mirefold::platform {

// Hands a file to the desktop's opener as its own process (the file is one argument, never
// shell text) and returns without waiting for it; it is reaped when it ends, and an opener that
// ends without success is recorded for `take_opener_failures`. Returns the system's error number
// when the opener could not be started.
std::optional<int> desktop_open(const std::filesystem::path& file);

// An opener that ended without opening its file: the file, and the opener's exit status (or the
// number of the signal that ended it, as a shell writes it: 128 and more).
struct OpenerFailure {
    std::filesystem::path file;
    int status = 0;

    bool operator==(const OpenerFailure&) const = default;
};

// The openers that failed since the last call, oldest first; the window thread reads them each
// frame without waiting.
std::vector<OpenerFailure> take_opener_failures();

// Called on the thread that reaped a failed opener, once its failure is recorded: the window wakes
// to show it. An empty function calls nothing.
void set_opener_failure_hook(std::function<void()> hook);

// Takes the place of the desktop's opener, so that tests see what would be opened without
// starting a browser; an empty function puts the desktop's opener back.
using DesktopOpener = std::function<std::optional<int>(const std::filesystem::path&)>;
void set_desktop_opener(DesktopOpener opener);

// Starts a program with its arguments as separate entries (never shell text) and leaves it running
// on its own; it outlives this process. Returns the system's error number when it could not start.
std::optional<int> start_program(const std::vector<std::string>& argv);

}
