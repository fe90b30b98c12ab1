#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace mirefold::core::testing {

struct DevRun {
    int status;
    std::string out;
};

// Runs mirefold-dev with `arguments` (shell text, so redirections work) and returns its exit code
// (-1 when it did not exit normally) and its standard output; standard error is dropped.
inline DevRun run_dev(const std::string& arguments)
{
    std::string command = "'" + std::string(MIREFOLD_DEV_BIN) + "' " + arguments + " 2>/dev/null";
    DevRun run { -1, {} };
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        run.out.append(buffer, n);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The lines of a command's output, without their line ends.
inline std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

}
