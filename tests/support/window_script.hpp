#pragma once

// Runs a window check (a script that drives the real executable, or a program that draws a window)
// on a virtual display of its own. The display's number is the one the X server finds free and
// tells back, so checks run side by side never contend for one.
#include "support/window_text.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace mirefold::test_support {

struct WindowScript {
    // A shell script run with bash, or else a program run as it is.
    std::filesystem::path script {};
    std::filesystem::path program {};
    std::vector<std::string> args {};
    // Set for the run, over the test's own environment.
    std::vector<std::pair<std::string, std::string>> env {};
    // Made afresh (emptied) before the run; the script writes its problems file here.
    std::filesystem::path out {};
    int width = 1600;
    int height = 1000;
};

struct WindowRun {
    // The script's exit status; 128 + the signal that ended it; -1 when it never ran.
    int exit_code = -1;
    // The problems file's contents: empty when the check found none.
    std::string problems {};
    // The command as a person would type it, for a failure's message.
    std::string command {};
};

namespace window_script_detail {

// Starts ARGV with the environment ENV, keeping KEEP_FD open in it and, when ERRORS is given,
// writing its standard error there.
inline pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int keep_fd,
    const std::filesystem::path& errors = {})
{
    std::vector<char*> args, envp;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        if (keep_fd >= 0)
            ::fcntl(keep_fd, F_SETFD, 0);
        if (!errors.empty()) {
            int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd >= 0)
                ::dup2(fd, STDERR_FILENO);
        }
        ::execvpe(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    return pid;
}

inline int wait_for(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

// The test's environment with the overrides; each NAME=VALUE once.
inline std::vector<std::string> environment(const std::vector<std::pair<std::string, std::string>>& overrides)
{
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& [key, value] : overrides)
            replaced = replaced || key == name;
        if (!replaced)
            out.push_back(std::move(entry));
    }
    for (const auto& [key, value] : overrides)
        out.push_back(key + "=" + value);
    return out;
}

// A virtual display at WIDTH x HEIGHT; its number once the server accepts clients, or -1. The
// server's own messages (it names each number it found taken) go to ERRORS.
inline int start_display(int width, int height, const std::filesystem::path& errors, pid_t& server)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    server = spawn({ "Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", std::to_string(width) + "x" + std::to_string(height) + "x24",
                       "-nolisten", "tcp" },
        environment({}), fds[1], errors);
    ::close(fds[1]);
    // The server writes its number and a line feed once it listens; a server that fails closes
    // the pipe first.
    std::string told;
    char c = 0;
    while (server > 0) {
        ssize_t n = ::read(fds[0], &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || c == '\n')
            break;
        told += c;
    }
    ::close(fds[0]);
    if (told.empty() || told.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoi(told);
}

}

// Makes the output folder, starts a virtual display, runs the check with its arguments and
// environment on it, stops the display and gives what the check found.
inline WindowRun run_window_script(const WindowScript& check)
{
    namespace d = window_script_detail;
    WindowRun run;
    std::vector<std::string> argv;
    if (!check.script.empty())
        argv = { "bash", check.script.string() };
    else
        argv = { check.program.string() };
    argv.insert(argv.end(), check.args.begin(), check.args.end());
    for (const auto& [key, value] : check.env)
        run.command += key + "=" + value + " ";
    for (const std::string& a : argv)
        run.command += (run.command.empty() || run.command.ends_with(' ') ? "" : " ") + a;

    std::error_code ignored;
    std::filesystem::remove_all(check.out, ignored);
    std::filesystem::create_directories(check.out, ignored);

    pid_t server = -1;
    int display = d::start_display(check.width, check.height, check.out / "display.err", server);
    if (display < 0) {
        if (server > 0) {
            ::kill(server, SIGTERM);
            d::wait_for(server);
        }
        run.problems = "The virtual display did not start (" + (check.out / "display.err").string() + " tells why).\n";
        return run;
    }
    auto env = check.env;
    env.emplace_back("DISPLAY", ":" + std::to_string(display));
    pid_t child = d::spawn(argv, d::environment(env), -1);
    run.exit_code = child > 0 ? d::wait_for(child) : -1;
    ::kill(server, SIGTERM);
    d::wait_for(server);
    if (std::filesystem::exists(check.out / "problems"))
        run.problems = slurp(check.out / "problems");
    return run;
}

}
