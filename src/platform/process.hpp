#pragma once

// Starting another program without a shell and reading what it writes on standard error.

#include "platform/fs.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace mirefold::platform {

// A program started with its arguments as separate entries (never through a shell), standard
// input on the null device, standard output on the null device or a descriptor the caller holds,
// and standard error on a pipe that the caller reads.
class ChildProcess {
public:
    // argv[0] is the program, looked up on PATH; environment and working folder are inherited.
    // With `output`, the program's standard output is that open file itself (the same open file, so
    // an append-only descriptor keeps appending), which it writes without ever opening a path.
    [[nodiscard]] static IoResult<ChildProcess> spawn(const std::vector<std::string>& argv,
        const UniqueFd* output = nullptr);

    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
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
    enum class Drain : std::uint8_t { ReadyOnly, UntilEnd };
    enum class Reap : std::uint8_t { IfEnded, Wait };

    ChildProcess(pid_t pid, UniqueFd stderr_fd, UniqueFd pid_fd) : m_pid(pid), m_stderr_fd(std::move(stderr_fd)), m_pid_fd(std::move(pid_fd)) {}
    void drain_stderr(Drain mode);
    IoResult<std::optional<int>> reap(Reap mode);
    void release();

    pid_t m_pid = -1;
    UniqueFd m_stderr_fd;
    // Readable once the process has ended; empty where the kernel has no process descriptors.
    UniqueFd m_pid_fd;
    std::optional<int> m_exit;
    std::string m_stderr;
};

}
