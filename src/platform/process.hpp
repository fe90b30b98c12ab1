#pragma once

#include "platform/fs.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace mirefold::platform {

// A program started with its arguments as separate entries (never through a shell), standard
// input and output on the null device and standard error on a pipe that the caller reads.
class ChildProcess {
public:
    // argv[0] is the program, looked up on PATH; environment and working folder are inherited.
    [[nodiscard]] static IoResult<ChildProcess> spawn(const std::vector<std::string>& argv);

    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // A process still running is killed and reaped so that none outlives its handle as a zombie.
    ~ChildProcess();

    // Waits at most `timeout` for the process to end, reading its standard error meanwhile so a
    // chatty program never blocks on a full pipe. Gives the exit code once it has ended (128 plus
    // the signal number when a signal ended it), nothing while it still runs.
    [[nodiscard]] IoResult<std::optional<int>> wait_for(std::chrono::milliseconds timeout);

    // Ends the process at once, without letting it clean up, and waits for it.
    [[nodiscard]] IoResult<int> kill_and_wait();

    // Standard error as read so far; complete once the process has ended.
    const std::string& error_output() const { return m_stderr; }

private:
    ChildProcess(pid_t pid, int stderr_fd, int pid_fd) : m_pid(pid), m_stderr_fd(stderr_fd), m_pid_fd(pid_fd) {}
    void drain_stderr(bool until_end);
    IoResult<std::optional<int>> reap(bool block);
    void release();

    pid_t m_pid = -1;
    int m_stderr_fd = -1;
    int m_pid_fd = -1;
    std::optional<int> m_exit;
    std::string m_stderr;
};

}
