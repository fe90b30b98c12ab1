#include "platform/process.hpp"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace mirefold::platform {

namespace {

using Clock = std::chrono::steady_clock;

// Without pidfd support the wait falls back to short slices so the end is still noticed promptly.
constexpr int FALLBACK_SLICE_MS = 10;

int exit_code_of(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

class SpawnActions {
public:
    SpawnActions() { m_rc = posix_spawn_file_actions_init(&m_actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    ~SpawnActions()
    {
        if (m_rc == 0)
            posix_spawn_file_actions_destroy(&m_actions);
    }
    int init_status() const { return m_rc; }
    posix_spawn_file_actions_t* get() { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions {};
    int m_rc = 0;
};

}

IoResult<ChildProcess> ChildProcess::spawn(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return std::unexpected(io_error(EINVAL));
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::unexpected(io_error(errno));
    SpawnActions actions;
    int rc = actions.init_status();
    if (rc == 0)
        rc = posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
    if (rc == 0)
        rc = posix_spawn_file_actions_addopen(actions.get(), 1, "/dev/null", O_WRONLY, 0);
    // dup2 clears close-on-exec on the copy, so only standard error keeps the pipe's write end.
    if (rc == 0)
        rc = posix_spawn_file_actions_adddup2(actions.get(), fds[1], 2);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    if (rc == 0)
        rc = posix_spawnp(&pid, args[0], actions.get(), nullptr, args.data(), environ);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return std::unexpected(io_error(rc));
    }
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    const int pid_fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    return ChildProcess(pid, fds[0], pid_fd);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : m_pid(std::exchange(other.m_pid, -1))
    , m_stderr_fd(std::exchange(other.m_stderr_fd, -1))
    , m_pid_fd(std::exchange(other.m_pid_fd, -1))
    , m_exit(std::exchange(other.m_exit, std::nullopt))
    , m_stderr(std::move(other.m_stderr))
{
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept
{
    if (this != &other) {
        release();
        m_pid = std::exchange(other.m_pid, -1);
        m_stderr_fd = std::exchange(other.m_stderr_fd, -1);
        m_pid_fd = std::exchange(other.m_pid_fd, -1);
        m_exit = std::exchange(other.m_exit, std::nullopt);
        m_stderr = std::move(other.m_stderr);
    }
    return *this;
}

ChildProcess::~ChildProcess()
{
    release();
}

void ChildProcess::release()
{
    if (m_pid > 0 && !m_exit) {
        ::kill(m_pid, SIGKILL);
        (void)reap(true);
    }
    if (m_stderr_fd >= 0)
        ::close(m_stderr_fd);
    if (m_pid_fd >= 0)
        ::close(m_pid_fd);
    m_pid = -1;
    m_stderr_fd = -1;
    m_pid_fd = -1;
}

void ChildProcess::drain_stderr(bool until_end)
{
    char buffer[4096];
    while (m_stderr_fd >= 0) {
        const ssize_t n = ::read(m_stderr_fd, buffer, sizeof buffer);
        if (n > 0) {
            m_stderr.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN && !until_end)
            return;
        // End of the pipe, or (once the process has ended) nothing more that is ready: a program
        // it started may keep the write end open, and the reader must not wait for that one.
        ::close(m_stderr_fd);
        m_stderr_fd = -1;
    }
}

IoResult<std::optional<int>> ChildProcess::reap(bool block)
{
    if (m_exit)
        return m_exit;
    int status = 0;
    for (;;) {
        const pid_t r = ::waitpid(m_pid, &status, block ? 0 : WNOHANG);
        if (r == 0)
            return std::optional<int>();
        if (r == m_pid) {
            m_exit = exit_code_of(status);
            return m_exit;
        }
        if (errno != EINTR)
            return std::unexpected(io_error(errno));
    }
}

IoResult<std::optional<int>> ChildProcess::wait_for(std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        auto ended = reap(false);
        if (!ended)
            return ended;
        if (*ended) {
            drain_stderr(true);
            return ended;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return std::optional<int>();
        pollfd fds[2] = { { m_pid_fd, POLLIN, 0 }, { m_stderr_fd, POLLIN, 0 } };
        int wait_ms = static_cast<int>(left.count());
        if (m_pid_fd < 0)
            wait_ms = std::min(wait_ms, FALLBACK_SLICE_MS);
        const int r = ::poll(fds, 2, wait_ms);
        if (r < 0 && errno != EINTR)
            return std::unexpected(io_error(errno));
        if (r > 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)))
            drain_stderr(false);
    }
}

IoResult<int> ChildProcess::kill_and_wait()
{
    if (!m_exit)
        ::kill(m_pid, SIGKILL);
    auto ended = reap(true);
    if (!ended)
        return std::unexpected(ended.error());
    drain_stderr(true);
    return **ended;
}

}
