#include "platform/process.hpp"

#include "platform/spawn_posix.hpp"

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

IoResult<ChildProcess> ChildProcess::spawn(const std::vector<std::string>& argv, const UniqueFd* output)
{
    if (argv.empty() || (output && !*output))
        return std::unexpected(io_error(EINVAL));
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::unexpected(io_error(errno));
    UniqueFd read_end(fds[0]), write_end(fds[1]);
    SpawnActions actions;
    int rc = actions.init_status();
    if (rc == 0)
        rc = posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
    if (rc == 0)
        rc = output ? posix_spawn_file_actions_adddup2(actions.get(), output->get(), 1)
                    : posix_spawn_file_actions_addopen(actions.get(), 1, "/dev/null", O_WRONLY, 0);
    // dup2 clears close-on-exec on the copy, so only standard output and error keep the given
    // descriptor and the pipe's write end.
    if (rc == 0)
        rc = posix_spawn_file_actions_adddup2(actions.get(), write_end.get(), 2);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const posix::SpawnAttributes attributes;
    if (rc == 0)
        rc = attributes.error();
    pid_t pid = -1;
    if (rc == 0)
        rc = posix_spawnp(&pid, args[0], actions.get(), attributes.get(), args.data(), environ);
    // Only the child writes to the pipe: the reader sees its end once the child's copy closes.
    write_end.reset();
    if (rc != 0)
        return std::unexpected(io_error(rc));
    // The reads must not block (the wait drains what is ready); on a pipe just made, setting the
    // flag only fails for a bad descriptor, which this is not.
    (void)::fcntl(read_end.get(), F_SETFL, ::fcntl(read_end.get(), F_GETFL) | O_NONBLOCK);
    // Without process descriptors (older kernels) this is -1, and the wait polls in slices.
    UniqueFd pid_fd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    return ChildProcess(pid, std::move(read_end), std::move(pid_fd));
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : m_pid(std::exchange(other.m_pid, -1))
    , m_stderr_fd(std::move(other.m_stderr_fd))
    , m_pid_fd(std::move(other.m_pid_fd))
    , m_exit(std::exchange(other.m_exit, std::nullopt))
    , m_stderr(std::move(other.m_stderr))
{
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept
{
    if (this != &other) {
        release();
        m_pid = std::exchange(other.m_pid, -1);
        m_stderr_fd = std::move(other.m_stderr_fd);
        m_pid_fd = std::move(other.m_pid_fd);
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
        // A process that has already gone cannot be killed, and the reap below collects it anyway.
        (void)::kill(m_pid, SIGKILL);
        // A handle going away has no one to tell that the reap failed; the kernel reaps the child
        // when this process ends.
        (void)reap(Reap::Wait);
    }
    m_stderr_fd.reset();
    m_pid_fd.reset();
    m_pid = -1;
}

void ChildProcess::drain_stderr(Drain mode)
{
    char buffer[4096];
    while (m_stderr_fd) {
        const ssize_t n = ::read(m_stderr_fd.get(), buffer, sizeof buffer);
        if (n > 0) {
            m_stderr.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN && mode == Drain::ReadyOnly)
            return;
        // End of the pipe, or (once the process has ended) nothing more that is ready: a program
        // it started may keep the write end open, and the reader must not wait for that one.
        m_stderr_fd.reset();
    }
}

IoResult<std::optional<int>> ChildProcess::reap(Reap mode)
{
    if (m_exit)
        return m_exit;
    int status = 0;
    for (;;) {
        const pid_t r = ::waitpid(m_pid, &status, mode == Reap::Wait ? 0 : WNOHANG);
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
        auto ended = reap(Reap::IfEnded);
        if (!ended)
            return ended;
        if (*ended) {
            drain_stderr(Drain::UntilEnd);
            return ended;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return std::optional<int>();
        // poll ignores an entry whose descriptor is negative: a closed pipe or no process descriptor.
        pollfd fds[2] = { { m_pid_fd.get(), POLLIN, 0 }, { m_stderr_fd.get(), POLLIN, 0 } };
        int wait_ms = static_cast<int>(left.count());
        if (!m_pid_fd)
            wait_ms = std::min(wait_ms, FALLBACK_SLICE_MS);
        const int r = ::poll(fds, 2, wait_ms);
        if (r < 0 && errno != EINTR)
            return std::unexpected(io_error(errno));
        if (r > 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)))
            drain_stderr(Drain::ReadyOnly);
    }
}

IoResult<int> ChildProcess::kill_and_wait()
{
    // A process that has ended already cannot be killed; the reap collects it either way.
    if (!m_exit)
        (void)::kill(m_pid, SIGKILL);
    auto ended = reap(Reap::Wait);
    if (!ended)
        return std::unexpected(ended.error());
    drain_stderr(Drain::UntilEnd);
    return **ended;
}

}
