#include "platform/desktop_open.hpp"

#include "platform/thread.hpp"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <utility>

extern char** environ;

namespace mirefold::platform {

namespace {

void reap_child(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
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
    pid_t pid = 0;
    if (int error = posix_spawnp(&pid, opener.c_str(), nullptr, nullptr, argv, environ); error != 0)
        return error;
    // The opener may run until the browser it starts is up, or for as long as it looks for one;
    // the window does not wait for it. A thread of its own reaps it, so none stays as a zombie.
    auto reaper = spawn_named("mirefold-opener", [pid] { reap_child(pid); });
    if (!reaper)
        reap_child(pid);
    return std::nullopt;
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
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, copies.front().c_str(), nullptr, &attributes, pointers.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        return error;
    return std::nullopt;
}

}
