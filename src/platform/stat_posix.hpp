#pragma once

// How the POSIX files of the platform read a stat record; not for use outside src/platform.

#include "platform/fs.hpp"

#include <sys/stat.h>

namespace mirefold::platform::posix {

inline EntryKind kind_of_mode(mode_t mode)
{
    if (S_ISREG(mode))
        return EntryKind::File;
    if (S_ISDIR(mode))
        return EntryKind::Directory;
    if (S_ISLNK(mode))
        return EntryKind::Symlink;
    return EntryKind::Other;
}

inline std::int64_t nanoseconds_of(const timespec& t)
{
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

inline FileIdentity identity_of(const struct stat& st)
{
    return FileIdentity { static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
        static_cast<std::uint64_t>(st.st_size), nanoseconds_of(st.st_mtim), nanoseconds_of(st.st_ctim) };
}

}
