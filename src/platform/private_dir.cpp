/*
 * Makes folders and files that only the current user can reach. Both folder functions first have
 * the base created, then call mkdir with mode 0700 and treat "already exists" as success, leaving
 * check_private to decide whether what stands there is acceptable. That order means a new folder
 * and an old one pass the same test before a path is returned. Failures come back as IoStatus or
 * IoResult errors.
 */
#include "platform/private_dir.hpp"

#include "platform/result.hpp"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace mirefold::platform {

namespace {

// An unset, empty or relative value counts as absent, so a relative path never makes the result
// depend on the working folder.
std::optional<std::filesystem::path> absolute_env(const char* name)
{
    const char* value = std::getenv(name);
    if (value && *value && std::filesystem::path(value).is_absolute())
        return std::filesystem::path(value);
    return std::nullopt;
}

std::optional<std::filesystem::path> private_base()
{
    if (auto runtime = absolute_env("XDG_RUNTIME_DIR"))
        return runtime;
    return user_cache_dir();
}

// A folder someone else made, or a link planted in its place, could be read or swapped by them.
IoStatus check_private(const std::filesystem::path& dir)
{
    struct stat info {};
    // lstat describes a link itself, so a link to a folder fails the S_ISDIR test below instead of
    // being followed.
    if (::lstat(dir.c_str(), &info) != 0)
        return std::unexpected(io_error(errno));
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return std::unexpected(io_error(dir.string() + " is not a private folder of this user"));
    // Mode 0750 leaves 050 under the mask and is reset to 0700; 0700 leaves 0 and needs no call.
    if ((info.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0)
        return std::unexpected(io_error(errno));
    return {};
}

}

IoResult<std::filesystem::path> private_dir(std::string_view name)
{
    auto base = private_base();
    if (!base)
        return std::unexpected(io_error("no runtime or cache folder is known for this user"));
    if (auto made = platform::create_directories(*base); !made)
        return std::unexpected(made.error());
    std::filesystem::path dir = *base / std::string(name);
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return std::unexpected(io_error(errno));
    if (auto checked = check_private(dir); !checked)
        return std::unexpected(checked.error());
    return dir;
}

IoResult<std::filesystem::path> private_folders_below(const std::filesystem::path& base,
    std::span<const std::string_view> names)
{
    MF_TRY_STATUS(platform::create_directories(base));
    std::filesystem::path dir = base;
    for (std::string_view name : names) {
        // Each name must add exactly one level: "a/b" would add two and ".." would climb out of
        // the base. Folders made for earlier names stay when a later one is refused.
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos)
            return std::unexpected(io_error(EINVAL));
        const std::filesystem::path above = dir;
        dir /= std::string(name);
        if (::mkdir(dir.c_str(), 0700) == 0) {
            MF_TRY_STATUS(platform::sync_directory(above));
        } else if (errno != EEXIST) {
            return std::unexpected(io_error(errno));
        }
        // Also for a folder made just now: the umask may have taken the owner's own rights.
        MF_TRY_STATUS(check_private(dir));
        // check_private leaves a mode such as 0500 alone, since 0500 & 077 is 0; this gives the
        // owner's write right back.
        if (::chmod(dir.c_str(), 0700) != 0)
            return std::unexpected(io_error(errno));
    }
    return dir;
}

IoStatus make_owner_only(const std::filesystem::path& file)
{
    if (::chmod(file.c_str(), 0600) != 0)
        return std::unexpected(io_error(errno));
    return {};
}

}
