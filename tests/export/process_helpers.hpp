/*
 * Finds a program on the PATH and runs it to completion, handing back its exit status and standard
 * output. Input and output pass through temporary files, so the child cannot block on a full pipe
 * while the parent waits for it.
 */
#pragma once

// Runs outside programs for the oracle tests: arguments go as separate argv entries, never
// through a shell.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace mirefold::exporter::testing {

// The status stays -1 if the program could not be started, and is also -1 if a signal ended it.
// Standard error is discarded, so out never contains it.
struct ProcessResult {
    int status = -1;
    std::string out;
};

inline std::optional<std::string> find_program(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // The test includes the position just past the end, so a trailing colon yields one last empty
    // entry: for "/bin:" start becomes 5, equal to the size. An empty entry means the current
    // directory.
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::filesystem::path candidate = std::filesystem::path(dir.empty() ? "." : dir) / name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return std::nullopt;
}

// The first argument names the program and is looked up on the PATH, so args must not be empty.
// The call blocks until the child ends.
inline ProcessResult run_process(const std::vector<std::string>& args, const std::string& input = {})
{
    ProcessResult result;
    std::filesystem::path out_file = std::filesystem::temp_directory_path()
        / ("mirefold-oracle-" + std::to_string(getpid()) + "-" + std::to_string(std::rand()) + ".out");
    std::filesystem::path in_file = out_file;
    in_file += ".in";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the child opens it.
    std::ofstream(in_file, std::ios::binary) << input;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in_file.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    // The pointers refer to the strings in args, which outlive the child's start. The cast is
    // needed only because the spawn interface takes non-const pointers.
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(out_file, std::ios::binary);
    result.out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::filesystem::remove(out_file);
    std::filesystem::remove(in_file);
    return result;
}

}
