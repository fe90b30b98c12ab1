/*
 * Performs file and folder operations with POSIX calls and hands failures back as IoError values,
 * mostly built from errno. Content goes out through write_pieces, for whole files and for copies
 * alike, so short writes and interrupted calls are dealt with in one place. The state shared
 * between calls is the installed test hook, an atomic pointer; the hook hears of a change after
 * the system call that made it has succeeded. Replacing a file durably takes three calls in order
 * from the caller: write_file_synced under another name, rename_replace, then sync_directory on
 * the folder that holds it.
 */
#include "platform/fs.hpp"

#include "platform/result.hpp"
#include "platform/stat_posix.hpp"
#include "platform/unique_fd.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <climits>
#include <cstdint>
#include <sys/stat.h>
#include <sys/uio.h>
#include <vector>
#include <unistd.h>

namespace mirefold::platform {

namespace fs = std::filesystem;
using posix::identity_of;
using posix::kind_of_mode;

namespace {

// Not owned: nothing here deletes the hook, so whoever installs it keeps it alive until it has
// been replaced and no call still uses it.
std::atomic<FsTestHook*> installed_hook { nullptr };

// The acquire load pairs with the exchange in set_fs_test_hook, so a thread that sees the pointer
// also sees the hook object as it was when installed.
FsTestHook* test_hook() { return installed_hook.load(std::memory_order_acquire); }

// For changes that carry no content: offset stays 0 and bytes empty. Write events are built in
// write_pieces, which knows both.
void report(FsChange::Kind kind, const fs::path& path, const fs::path& to = {}, bool truncate = false)
{
    if (auto* hook = test_hook())
        hook->changed(FsChange { kind, path, to, truncate, 0, {} });
}

using DirStream = UniqueHandle<DIR*, &::closedir>;

IoStatus status_of(const std::error_code& ec)
{
    if (ec)
        return std::unexpected(io_error(ec.value()));
    return {};
}

// Writes the pieces in order at the file's current position, which starts at `offset`; the path is
// only for the hook. A write that takes part of what it was given goes on from the first byte it
// did not take, within a piece or at the next.
IoStatus write_pieces(int fd, std::span<const std::string_view> pieces, const fs::path& path, std::uint64_t offset = 0)
{
    // Empty pieces are left out so that a writev result of 0 can only mean that no progress was
    // made; a trailing empty run would otherwise end in that error. With nothing but empty pieces
    // no call is made and the write succeeds.
    std::vector<iovec> runs;
    runs.reserve(pieces.size());
    for (std::string_view piece : pieces)
        if (!piece.empty())
            runs.push_back(iovec { const_cast<char*>(piece.data()), piece.size() });
    std::size_t first = 0;
    std::vector<iovec> capped;
    while (first < runs.size()) {
        // At least 1, since a limit of 0 would give writev no runs and the loop could not advance.
        // The hook is asked anew before each call, a repeat after EINTR included.
        const std::size_t limit = std::max<std::size_t>(1, test_hook() ? test_hook()->write_limit(path) : SIZE_MAX);
        // Each call is given at most IOV_MAX runs and `limit` bytes; the last run given may be cut.
        std::size_t count = 0;
        std::size_t given = 0;
        while (first + count < runs.size() && count < IOV_MAX && given < limit)
            given += runs[first + count++].iov_len;
        const iovec* request = &runs[first];
        if (given > limit) {
            // The cut is made in a copy, so runs still holds the full lengths for the next round.
            // With runs of 5 and 4 bytes and a limit of 7, given is 9 and the last run is sent as
            // 4 - 2 = 2 bytes.
            capped.assign(runs.begin() + static_cast<std::ptrdiff_t>(first),
                runs.begin() + static_cast<std::ptrdiff_t>(first + count));
            capped.back().iov_len -= given - limit;
            request = capped.data();
        }
        ssize_t n = ::writev(fd, request, static_cast<int>(count));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(io_error(errno));
        }
        if (n == 0)
            return std::unexpected(io_error(std::string("failed to write whole buffer")));
        // The hook hears of each call once, as of a write of one buffer; the join is made only for it.
        std::string heard;
        auto left = static_cast<std::size_t>(n);
        // Moves the runs on by what was really taken. If 7 bytes of runs of 5 and 4 went out, the
        // first run is used up and `first` steps past it, while the second now starts 2 bytes
        // further on with 2 bytes left for the next call.
        while (left > 0) {
            iovec& run = runs[first];
            const std::size_t taken = std::min(left, run.iov_len);
            if (test_hook())
                heard.append(static_cast<const char*>(run.iov_base), taken);
            left -= taken;
            run.iov_base = static_cast<char*>(run.iov_base) + taken;
            run.iov_len -= taken;
            if (run.iov_len == 0)
                ++first;
        }
        // The event's bytes are a view of `heard`, which ends with this round, so a hook that
        // wants to keep them must copy them.
        if (auto* hook = test_hook())
            hook->changed(FsChange { FsChange::Kind::Write, path, {}, false, offset, heard });
        offset += static_cast<std::size_t>(n);
    }
    return {};
}

// The single-buffer form, used by copy_file; `offset` tells the hook where in the file this block
// lands and does not move the descriptor.
IoStatus write_all(int fd, std::string_view bytes, const fs::path& path, std::uint64_t offset)
{
    return write_pieces(fd, std::span<const std::string_view>(&bytes, 1), path, offset);
}

// The permission bits of the regular file at a path; nothing when none stands there (a symbolic
// link is replaced as a name, so what it points at is not asked).
IoResult<std::optional<mode_t>> permission_bits_of(const fs::path& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return std::optional<mode_t>();
        return std::unexpected(io_error(errno));
    }
    if (!S_ISREG(st.st_mode))
        return std::optional<mode_t>();
    // Only the nine read, write and run bits are passed on; set-user-ID, set-group-ID and sticky
    // bits are dropped.
    return std::optional<mode_t>(st.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO));
}

IoStatus make_directory(const fs::path& dir)
{
    if (::mkdir(dir.c_str(), 0755) != 0) {
        // Saved at once, because the stat below may overwrite errno and the mkdir error is the one
        // to return.
        int err = errno;
        struct stat st {};
        // Made by someone else meanwhile: it still needs its parent flushed.
        if (err == EEXIST && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return {};
        return std::unexpected(io_error(err));
    }
    report(FsChange::Kind::MakeDirectory, dir);
    return {};
}

}

int close_descriptor(int fd)
{
    return ::close(fd);
}

bool IoError::is_not_found() const { return code == ENOENT || code == ENOTDIR; }
bool IoError::is_too_large() const { return code == EFBIG; }
bool IoError::would_block() const { return code == EWOULDBLOCK || code == EAGAIN; }
bool IoError::is_refused_link() const { return code == ELOOP; }

// The system's text is copied into the string, so the error does not depend on strerror's buffer
// afterwards.
IoError io_error(int code) { return IoError { code, std::strerror(code) }; }
// EIO stands in for the absent number; none of the is_... questions above, nor would_block, is
// true of it.
IoError io_error(std::string text) { return IoError { EIO, std::move(text) }; }

std::optional<fs::path> user_data_dir()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg);
    const char* home = std::getenv("HOME");
    if (home && *home)
        return fs::path(home) / ".local" / "share";
    return std::nullopt;
}

// An unset, empty or relative XDG_CACHE_HOME is passed over without an error, and HOME is tried
// next.
std::optional<fs::path> user_cache_dir()
{
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && *xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg);
    const char* home = std::getenv("HOME");
    if (home && *home && fs::path(home).is_absolute())
        return fs::path(home) / ".cache";
    return std::nullopt;
}

fs::path temp_dir()
{
    const char* tmp = std::getenv("TMPDIR");
    if (tmp && *tmp)
        return fs::path(tmp);
    return fs::path("/tmp");
}

// The prefix should be a plain name: with a slash in it the pattern would lie in another folder,
// which mkdtemp does not create. mkdtemp overwrites the six X's in place, so after the call
// `pattern` is the name of the new folder.
IoResult<fs::path> make_temp_dir(std::string_view prefix)
{
    std::string pattern = (temp_dir() / (std::string(prefix) + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        return std::unexpected(io_error(errno));
    report(FsChange::Kind::MakeDirectory, pattern);
    return fs::path(pattern);
}

FsTestHook* set_fs_test_hook(FsTestHook* hook) { return installed_hook.exchange(hook, std::memory_order_acq_rel); }

void report_fs_change(const FsChange& change)
{
    if (auto* hook = test_hook())
        hook->changed(change);
}

std::optional<IoError> FsTestHook::directory_sync_failure(const fs::path&) { return std::nullopt; }

std::size_t FsTestHook::write_limit(const fs::path&) { return SIZE_MAX; }

IoStatus create_directories(const fs::path& dir)
{
    // A path written with a trailing slash has an empty last component; "a/b/" is taken as "a/b"
    // so that the same folder is not listed twice.
    fs::path top = dir;
    if (!top.has_filename() && top.has_parent_path())
        top = top.parent_path();
    // The missing folders, deepest first.
    std::vector<fs::path> missing;
    // Walks upwards to the first folder that exists. For "a/b/c" with only "a" present, missing
    // becomes "a/b/c", "a/b". A relative path ends the walk when its parent is empty, and an empty
    // `dir` succeeds with nothing done. Since stat follows links, a link to a folder counts as
    // that folder.
    for (fs::path at = top; !at.empty(); at = at.parent_path()) {
        struct stat st {};
        if (::stat(at.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return std::unexpected(io_error(ENOTDIR));
            break;
        }
        if (errno != ENOENT)
            return std::unexpected(io_error(errno));
        missing.push_back(at);
        // The root is its own parent, so without this stop the walk would not end there.
        if (at == at.parent_path())
            break;
    }
    // Goes from the top down, as each folder needs its parent. In the example "a/b" is made and
    // "a" flushed before "a/b/c" is made and "a/b" flushed. Folders made before a failure are left
    // standing.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        MF_TRY_STATUS(make_directory(*it));
        MF_TRY_STATUS(sync_directory(it->parent_path()));
    }
    return {};
}

IoStatus write_file_synced(const fs::path& path, std::string_view bytes, FileCreation creation, FilePermissions permissions,
    const fs::path& replaces)
{
    return write_file_synced(path, std::span<const std::string_view>(&bytes, 1), creation, permissions, replaces);
}

IoStatus write_file_synced(const fs::path& path, std::span<const std::string_view> pieces, FileCreation creation,
    FilePermissions permissions, const fs::path& replaces)
{
    // O_EXCL makes open fail when the name is taken, so NewOnly leaves existing content untouched;
    // otherwise O_TRUNC empties it at once, before the new bytes are written.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (creation == FileCreation::NewOnly ? O_EXCL | O_NOFOLLOW : O_TRUNC);
    const bool owner_only = permissions == FilePermissions::OwnerOnly;
    // Stays empty when no exact mode is asked for, and the file then gets 0644 less the umask.
    // OwnerOnly wins over `replaces`, which is not even looked at in that case. Replacing a 0640
    // file opens the new one as 0600 and then sets 0640.
    std::optional<mode_t> mode;
    if (owner_only)
        mode = 0600;
    else if (!replaces.empty())
        mode = MF_TRY(permission_bits_of(replaces));
    // A mode to be set is set from an owner-only start, so the file is never more open than either.
    UniqueFd fd(::open(path.c_str(), flags, mode ? 0600 : 0644));
    if (!fd)
        return std::unexpected(io_error(errno));
    // Set on the open file before any byte goes in, so that a file that was there already, or a
    // umask that takes the owner's own rights, ends up with exactly that mode.
    if (mode && ::fchmod(fd.get(), *mode) != 0)
        return std::unexpected(io_error(errno));
    report(FsChange::Kind::CreateFile, path, {}, creation == FileCreation::ReplaceExisting);
    // A failure from here on leaves the file at the path, perhaps partly written; removing it is
    // up to the caller.
    if (auto written = write_pieces(fd.get(), pieces, path); !written)
        return written;
    if (::fsync(fd.get()) != 0)
        return std::unexpected(io_error(errno));
    report(FsChange::Kind::SyncFile, path);
    // Closed by hand because a destructor could not report the error, and some file systems tell
    // of a failed write only at close.
    if (fd.close() != 0)
        return std::unexpected(io_error(errno));
    return {};
}

// Both names must lie on the same file system, or rename fails and nothing is moved.
IoStatus rename_replace(const fs::path& from, const fs::path& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0)
        return std::unexpected(io_error(errno));
    report(FsChange::Kind::Rename, from, to);
    return {};
}

IoStatus sync_directory(const fs::path& dir)
{
    if (auto* hook = test_hook())
        if (auto failure = hook->directory_sync_failure(dir))
            return std::unexpected(std::move(*failure));
    // The parent of a bare relative name such as "data" is the empty path, which open would
    // refuse; it means the current folder.
    UniqueFd fd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd)
        return std::unexpected(io_error(errno));
    // EINVAL is how a file system says that it cannot flush a folder; this counts as done, and the
    // hook is told so too.
    if (::fsync(fd.get()) != 0 && errno != EINVAL)
        return std::unexpected(io_error(errno));
    report(FsChange::Kind::SyncDirectory, dir);
    return {};
}

IoStatus remove_file(const fs::path& path)
{
    if (::unlink(path.c_str()) != 0)
        return std::unexpected(io_error(errno));
    report(FsChange::Kind::RemoveFile, path);
    return {};
}

IoStatus remove_all(const fs::path& path)
{
    std::error_code ec;
    // A path where nothing stands gives a count of 0 and no error: the call succeeds, but the hook
    // is told of no change. A count of -1 is the library's mark of failure.
    auto removed = fs::remove_all(path, ec);
    if (!ec && removed > 0 && removed != static_cast<std::uintmax_t>(-1))
        report(FsChange::Kind::RemoveTree, path);
    return status_of(ec);
}

IoResult<std::vector<ListedEntry>> list_directory(const fs::path& dir)
{
    DirStream d(::opendir(dir.c_str()));
    if (!d)
        return std::unexpected(io_error(errno));
    std::vector<ListedEntry> entries;
    for (;;) {
        // readdir returns null both at the end and on failure, and only errno tells them apart. It
        // is cleared in every round because calls made in between may have set it.
        errno = 0;
        dirent* e = ::readdir(d.get());
        if (!e) {
            int err = errno;
            // A failure of the listing itself drops the entries gathered so far, so a caller never
            // takes part of a folder for the whole.
            if (err != 0)
                return std::unexpected(io_error(err));
            return entries;
        }
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        DirEntry entry { name, EntryKind::Other };
        switch (e->d_type) {
        case DT_REG: entry.kind = EntryKind::File; break;
        case DT_DIR: entry.kind = EntryKind::Directory; break;
        case DT_LNK: entry.kind = EntryKind::Symlink; break;
        // Some file systems don't give the kind with the name, so it is asked for separately,
        // relative to the open folder. If that fails, for example because the entry has just been
        // removed, the error takes the entry's place in the list and the listing goes on.
        case DT_UNKNOWN: {
            struct stat st {};
            if (::fstatat(::dirfd(d.get()), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                entries.push_back(std::unexpected(io_error(errno)));
                continue;
            }
            entry.kind = kind_of_mode(st.st_mode);
            break;
        }
        default: break;
        }
        entries.push_back(std::move(entry));
    }
}

// A link whose target is missing gives nothing with FollowLinks::Yes, but a Symlink with No; its
// size is then the length of the target's path. A path that runs through a regular file (ENOTDIR)
// also counts as nothing there.
IoResult<std::optional<EntryInfo>> entry_info(const fs::path& path, FollowLinks follow)
{
    struct stat st {};
    int rc = follow == FollowLinks::Yes ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    if (rc != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::optional<EntryInfo>();
        return std::unexpected(io_error(errno));
    }
    return std::optional<EntryInfo>(EntryInfo { kind_of_mode(st.st_mode), static_cast<std::uint64_t>(st.st_size) });
}

// Unlike entry_info, a missing file is an error here, one for which is_not_found() is true.
IoResult<FileIdentity> file_identity(const fs::path& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::unexpected(io_error(errno));
    return identity_of(st);
}

// Filled in the same way as by file_identity, so the two can be compared to tell whether a path
// still leads to the file that was opened.
IoResult<FileIdentity> descriptor_identity(const UniqueFd& fd)
{
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return std::unexpected(io_error(errno));
    return identity_of(st);
}

IoResult<std::optional<EntryKind>> entry_kind(const fs::path& path, FollowLinks follow)
{
    auto info = entry_info(path, follow);
    if (!info)
        return std::unexpected(info.error());
    if (!*info)
        return std::optional<EntryKind>();
    return std::optional<EntryKind>((*info)->kind);
}

IoStatus remove_empty_directory(const fs::path& dir)
{
    if (::rmdir(dir.c_str()) != 0)
        return std::unexpected(io_error(errno));
    report(FsChange::Kind::RemoveDirectory, dir);
    return {};
}

// Sets exactly 0700, whatever the bits were before, taking away the rights of group and others;
// the umask plays no part. The hook is not told.
IoStatus make_executable(const fs::path& path)
{
    if (::chmod(path.c_str(), S_IRWXU) != 0)
        return std::unexpected(io_error(errno));
    return {};
}

// Asks the descriptor and not a path, so the answer is about the file that is really open, even if
// its name has since been given to another.
IoResult<bool> is_sole_own_file(const UniqueFd& fd)
{
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return std::unexpected(io_error(errno));
    return S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == ::geteuid();
}

IoStatus read_file_blocks(const fs::path& path, std::span<char> buffer,
    const std::function<void(std::string_view)>& consume)
{
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        return std::unexpected(io_error(errno));
    return read_descriptor_blocks(fd, buffer, consume);
}

// The view handed to `consume` lies in `buffer` and is overwritten by the next read. Blocks may be
// shorter than the buffer; only a read of 0 bytes ends the loop, so the buffer must not be empty,
// or the file would seem to end at once. After an error, `consume` has already had the blocks
// before it.
IoStatus read_descriptor_blocks(const UniqueFd& fd, std::span<char> buffer,
    const std::function<void(std::string_view)>& consume)
{
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(io_error(errno));
        }
        if (n == 0)
            return {};
        consume(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
}

IoStatus copy_file(const fs::path& from, const fs::path& to)
{
    UniqueFd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in)
        return std::unexpected(io_error(errno));
    struct stat st {};
    if (::fstat(in.get(), &st) != 0)
        return std::unexpected(io_error(errno));
    // A folder can be opened for reading, so it is turned away here, before opening `to` would
    // have emptied the file there.
    if (S_ISDIR(st.st_mode))
        return std::unexpected(io_error(EISDIR));
    // The source's permission bits, less the umask, apply only when `to` is created; a file
    // already there keeps its own.
    UniqueFd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 0777));
    if (!out)
        return std::unexpected(io_error(errno));
    report(FsChange::Kind::CreateFile, to, {}, true);
    // Where the next block lands, for the hook's events: with full reads, 70000 bytes are written
    // at offset 0 and then at 65536.
    std::uint64_t copied = 0;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(in.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(io_error(errno));
        }
        if (n == 0)
            break;
        if (auto written = write_all(out.get(), std::string_view(buffer, static_cast<std::size_t>(n)), to, copied); !written)
            return written;
        copied += static_cast<std::uint64_t>(n);
    }
    // No flush comes before this, so unlike write_file_synced a successful copy may not have
    // reached the storage device yet.
    if (out.close() != 0)
        return std::unexpected(io_error(errno));
    return {};
}

IoResult<std::string> read_file_capped(const fs::path& path, std::size_t max_bytes)
{
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        return std::unexpected(io_error(errno));
    return read_descriptor_capped(fd, max_bytes);
}

IoResult<std::string> read_descriptor_capped(const UniqueFd& fd, std::size_t max_bytes)
{
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return std::unexpected(io_error(errno));
    if (S_ISDIR(st.st_mode))
        return std::unexpected(io_error(EISDIR));
    // Refuses a file known to be too long before anything is read. A size of 0 proves nothing, as
    // some special files report it and still have content, so the loop reads those as well.
    if (st.st_size > 0 && static_cast<std::uintmax_t>(st.st_size) > max_bytes)
        return std::unexpected(io_error(EFBIG));
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    // The size may change under us, so the cap is enforced on what is actually read.
    char buffer[65536];
    for (;;) {
        // One byte more than is allowed, so that a longer file shows itself. With a cap of 10, a
        // 10-byte file is read whole and the next read, with room for 1, finds the end; an
        // eleventh byte gives the too-large error. `bytes` never grows past the cap, so the
        // subtraction cannot wrap.
        std::size_t room = max_bytes - bytes.size() + 1;
        ssize_t n = ::read(fd.get(), buffer, std::min(sizeof buffer, room));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(io_error(errno));
        }
        if (n == 0)
            return bytes;
        if (bytes.size() + static_cast<std::size_t>(n) > max_bytes)
            return std::unexpected(io_error(EFBIG));
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

IoResult<FileLock> FileLock::try_lock_exclusive(const fs::path& path)
{
    // Opened without O_TRUNC, so what the lock file holds stays as it is, and it is not removed on
    // release. O_CLOEXEC keeps a program started by exec from inheriting the descriptor and
    // holding the lock on.
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (!fd)
        return std::unexpected(io_error(errno));
    report(FsChange::Kind::CreateFile, path);
    // flock ties the lock to this opening of the file, so a second try in the same process is
    // refused too while the first FileLock lives. On failure the descriptor closes here, but the
    // file stays.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return std::unexpected(io_error(errno));
    return FileLock(std::move(fd));
}

}
