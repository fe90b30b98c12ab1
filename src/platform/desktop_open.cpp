#include "platform/desktop_open.hpp"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace mirefold::platform {

std::optional<int> desktop_open(const std::filesystem::path& file)
{
    std::string opener = "xdg-open";
    std::string target = file.string();
    char* argv[] = { opener.data(), target.data(), nullptr };
    pid_t pid = 0;
    if (int error = posix_spawnp(&pid, opener.c_str(), nullptr, nullptr, argv, environ); error != 0)
        return error;
    // The opener detaches from what it starts; reaping it keeps no zombie behind.
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) != 0)
        return WEXITSTATUS(status);
    return std::nullopt;
}

}
