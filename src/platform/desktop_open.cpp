#include "platform/desktop_open.hpp"

#include "platform/spawn_posix.hpp"
#include "platform/thread.hpp"

#include <cerrno>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <utility>

extern char** environ;

namespace mirefold::platform {

namespace {

// The exit status of the child, once it has ended.
int reap_child(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return 0;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 0;
}

struct OpenerFailures {
    std::mutex mutex;
    std::vector<OpenerFailure> failures;
    std::function<void()> hook;
};

OpenerFailures& opener_failures()
{
    static OpenerFailures record;
    return record;
}

void reap_opener(pid_t pid, const std::filesystem::path& file)
{
    int status = reap_child(pid);
    if (status == 0)
        return;
    std::function<void()> hook;
    {
        auto& record = opener_failures();
        std::lock_guard lock(record.mutex);
        record.failures.push_back({ file, status });
        hook = record.hook;
    }
    if (hook)
        hook();
}

DesktopOpener& installed_opener()
{
    static DesktopOpener opener;
    return opener;
}

}

void set_desktop_opener(DesktopOpener opener) { installed_opener() = std::move(opener); }

std::optional<int> desktop_open(const std::filesystem::path& file)
{
    if (const auto& opener = installed_opener())
        return opener(file);
    std::string opener = "xdg-open";
    std::string target = file.string();
    char* argv[] = { opener.data(), target.data(), nullptr };
    const posix::SpawnAttributes attributes;
    if (attributes.error() != 0)
        return attributes.error();
    pid_t pid = 0;
    if (int error = posix_spawnp(&pid, opener.c_str(), nullptr, attributes.get(), argv, environ); error != 0)
        return error;
    // The opener may run until the browser it starts is up, or for as long as it looks for one;
    // the window does not wait for it. A thread of its own reaps it, so none stays as a zombie.
    auto reaper = spawn_named("mirefold-opener", [pid, file] { reap_opener(pid, file); });
    if (!reaper)
        reap_opener(pid, file);
    return std::nullopt;
}

std::vector<OpenerFailure> take_opener_failures()
{
    auto& record = opener_failures();
    std::lock_guard lock(record.mutex);
    return std::exchange(record.failures, {});
}

void set_opener_failure_hook(std::function<void()> hook)
{
    auto& record = opener_failures();
    std::lock_guard lock(record.mutex);
    record.hook = std::move(hook);
}

std::optional<int> start_program(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return EINVAL;
    std::vector<std::string> copies = argv;
    std::vector<char*> pointers;
    for (std::string& arg : copies)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    // Its own session, so that closing this process's terminal or group does not end it.
    const posix::SpawnAttributes attributes(POSIX_SPAWN_SETSID);
    if (attributes.error() != 0)
        return attributes.error();
    pid_t pid = 0;
    if (int error = posix_spawn(&pid, copies.front().c_str(), nullptr, attributes.get(), pointers.data(), environ); error != 0)
        return error;
    return std::nullopt;
}

}
