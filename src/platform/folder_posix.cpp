#include "platform/folder.hpp"

#include "platform/result.hpp"
#include "platform/stat_posix.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mirefold::platform {

namespace fs = std::filesystem;

namespace {

bool is_plain_name(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos
        && name.find('\0') == std::string_view::npos;
}

std::string name_text(std::string_view name) { return std::string(name); }

// Why opening `name` in `dir` without following links failed: a link there is told apart from
// other things that are not what was asked for, which the system reports in several ways.
IoError refusal(int dir, std::string_view name, int err)
{
    struct stat st {};
    if (::fstatat(dir, name_text(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        return io_error(ELOOP);
    return io_error(err);
}

IoResult<UniqueFd> open_child_folder(int dir, const fs::path& dir_path, std::string_view name, MissingFolders missing)
{
    const std::string child = name_text(name);
    constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    UniqueFd fd(::openat(dir, child.c_str(), flags));
    if (!fd && errno == ENOENT && missing == MissingFolders::Create) {
        if (::mkdirat(dir, child.c_str(), 0755) == 0) {
            report_fs_change(FsChange { FsChange::Kind::MakeDirectory, dir_path / child, {}, false, 0, {} });
            MF_TRY_STATUS(platform::sync_directory(dir_path));
        } else if (errno != EEXIST) {
            return std::unexpected(io_error(errno));
        }
        fd = UniqueFd(::openat(dir, child.c_str(), flags));
    }
    if (!fd)
        return std::unexpected(refusal(dir, name, errno));
    return fd;
}

}

IoResult<Folder> Folder::open_below(const fs::path& base, std::span<const std::string_view> names, MissingFolders missing)
{
    // The folders above the base are followed as the system resolves them; the base itself is
    // opened from its parent like every name below it, so a link put in its place is refused.
    const std::string last = base.filename().string();
    UniqueFd fd;
    if (is_plain_name(last)) {
        const fs::path above = base.has_parent_path() ? base.parent_path() : fs::path(".");
        if (missing == MissingFolders::Create)
            MF_TRY_STATUS(platform::create_directories(above));
        UniqueFd parent(::open(above.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!parent)
            return std::unexpected(io_error(errno));
        fd = MF_TRY(open_child_folder(parent.get(), above, last, missing));
    } else {
        // A root or a path ending in "/" or "." names no entry of its own to refuse.
        if (missing == MissingFolders::Create)
            MF_TRY_STATUS(platform::create_directories(base));
        fd = UniqueFd(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!fd)
            return std::unexpected(io_error(errno));
    }
    fs::path path = base;
    for (std::string_view name : names) {
        if (!is_plain_name(name))
            return std::unexpected(io_error(EINVAL));
        fd = MF_TRY(open_child_folder(fd.get(), path, name, missing));
        path /= name;
    }
    return Folder(std::move(fd), std::move(path));
}

IoResult<std::optional<FolderEntry>> Folder::entry(std::string_view name) const
{
    if (!is_plain_name(name))
        return std::unexpected(io_error(EINVAL));
    struct stat st {};
    if (::fstatat(m_fd.get(), name_text(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return std::optional<FolderEntry>();
        return std::unexpected(io_error(errno));
    }
    return std::optional<FolderEntry>(FolderEntry { posix::kind_of_mode(st.st_mode), posix::identity_of(st) });
}

IoResult<UniqueFd> Folder::open_file(std::string_view name, FileAccess access) const
{
    if (!is_plain_name(name))
        return std::unexpected(io_error(EINVAL));
    const std::string file = name_text(name);
    // Non-blocking so that a pipe put at the name fails at once instead of waiting for a writer.
    const int flags = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | (access == FileAccess::Read ? O_RDONLY : O_RDWR | O_APPEND);
    UniqueFd fd(::openat(m_fd.get(), file.c_str(), flags));
    if (!fd && errno == ENOENT && access == FileAccess::ReadAppendCreate) {
        // Exclusive, so a name taken meanwhile (by a link, say) is opened as above or refused.
        fd = UniqueFd(::openat(m_fd.get(), file.c_str(), flags | O_CREAT | O_EXCL, 0644));
        if (fd)
            report_fs_change(FsChange { FsChange::Kind::CreateFile, m_path / file, {}, false, 0, {} });
        else if (errno == EEXIST)
            fd = UniqueFd(::openat(m_fd.get(), file.c_str(), flags));
    }
    if (!fd)
        return std::unexpected(refusal(m_fd.get(), name, errno));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return std::unexpected(io_error(errno));
    if (S_ISDIR(st.st_mode))
        return std::unexpected(io_error(EISDIR));
    if (!S_ISREG(st.st_mode))
        return std::unexpected(io_error(EINVAL));
    return fd;
}

IoStatus Folder::rename(std::string_view from, std::string_view to) const
{
    if (!is_plain_name(from) || !is_plain_name(to))
        return std::unexpected(io_error(EINVAL));
    if (::renameat(m_fd.get(), name_text(from).c_str(), m_fd.get(), name_text(to).c_str()) != 0)
        return std::unexpected(io_error(errno));
    report_fs_change(FsChange { FsChange::Kind::Rename, m_path / from, m_path / to, false, 0, {} });
    return {};
}

IoStatus Folder::remove_file(std::string_view name) const
{
    if (!is_plain_name(name))
        return std::unexpected(io_error(EINVAL));
    if (::unlinkat(m_fd.get(), name_text(name).c_str(), 0) != 0)
        return std::unexpected(io_error(errno));
    report_fs_change(FsChange { FsChange::Kind::RemoveFile, m_path / name, {}, false, 0, {} });
    return {};
}

}
