#pragma once

#include "platform/unique_fd.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The few file-system services the store needs, kept small so that another system's version can
// sit beside the POSIX one.
namespace mirefold::platform {

// An operating-system failure: the error number and the system's text for it.
struct IoError {
    int code = 0;
    std::string text;

    bool is_not_found() const;
    bool is_too_large() const;
    bool would_block() const;
    // A symbolic link stood where a file or folder was to be opened without following links.
    bool is_refused_link() const;
};

template<class T>
using IoResult = std::expected<T, IoError>;
using IoStatus = std::expected<void, IoError>;

IoError io_error(int code);
// A failure without an error number of its own, such as a short write.
IoError io_error(std::string text);

enum class EntryKind { File, Directory, Symlink, Other };

// One listed entry; `name` is the entry's last path component as the system gave its bytes.
struct DirEntry {
    std::string name;
    EntryKind kind = EntryKind::Other;
};
using ListedEntry = std::expected<DirEntry, IoError>;

// The per-user data folder: $XDG_DATA_HOME when set to an absolute path, else ~/.local/share;
// nothing when neither can be determined.
std::optional<std::filesystem::path> user_data_dir();

// The per-user cache folder: $XDG_CACHE_HOME when set to an absolute path, else ~/.cache; nothing
// when neither can be determined.
std::optional<std::filesystem::path> user_cache_dir();

// $TMPDIR, else /tmp.
std::filesystem::path temp_dir();

// A new folder (mode 0700) in the temporary folder whose name starts with the prefix.
[[nodiscard]] IoResult<std::filesystem::path> make_temp_dir(std::string_view prefix);

// Creates the folder and every missing folder above it, durably: each folder made is followed by a
// flush of the folder that holds it, before the call returns, so that nothing later put inside can
// reach the disk while the folder itself is still missing there. Every folder the program keeps
// is made here.
[[nodiscard]] IoStatus create_directories(const std::filesystem::path& dir);

enum class FileCreation : bool { ReplaceExisting, NewOnly };

// Who may read a file the program writes: everyone (mode 0644, less the umask), or only its owner
// (exactly 0600, also for a file that was there before).
enum class FilePermissions : bool { Shared, OwnerOnly };

// Creates (or, unless NewOnly, truncates) the file, writes every byte, flushes it to the storage
// device and closes it. NewOnly fails on anything already at the path, a symbolic link included.
// `replaces` names the file that the new one is to be moved over, if any: when a regular file
// stands there, a Shared file takes its permission bits (not its owner, and regardless of the
// umask) before any byte goes in, so that replacing a file the writer made private leaves it
// private; a symbolic link or nothing there gives the usual mode.
[[nodiscard]] IoStatus write_file_synced(const std::filesystem::path& path, std::string_view bytes,
    FileCreation creation = FileCreation::ReplaceExisting, FilePermissions permissions = FilePermissions::Shared,
    const std::filesystem::path& replaces = {});
// The same for a content given in pieces, written in order as the one text they make when joined,
// without joining them: a large file made mostly of texts kept elsewhere is written from where they are.
[[nodiscard]] IoStatus write_file_synced(const std::filesystem::path& path, std::span<const std::string_view> pieces,
    FileCreation creation = FileCreation::ReplaceExisting, FilePermissions permissions = FilePermissions::Shared,
    const std::filesystem::path& replaces = {});

// Moves `from` over `to`, replacing an existing file in one step.
[[nodiscard]] IoStatus rename_replace(const std::filesystem::path& from, const std::filesystem::path& to);

// Flushes a folder's entries (after a rename) to the storage device.
[[nodiscard]] IoStatus sync_directory(const std::filesystem::path& dir);

[[nodiscard]] IoStatus remove_file(const std::filesystem::path& path);

// Removes a file, or a folder with everything in it; symbolic links are removed, not followed.
[[nodiscard]] IoStatus remove_all(const std::filesystem::path& path);

// The entries of a folder in the system's order, without "." and "..". The kind of a symbolic link
// is Symlink: links are never followed.
[[nodiscard]] IoResult<std::vector<ListedEntry>> list_directory(const std::filesystem::path& dir);

enum class FollowLinks : bool { No, Yes };

// What stands at a path, nothing when nothing does; an error when the system can't tell.
[[nodiscard]] IoResult<std::optional<EntryKind>> entry_kind(const std::filesystem::path& path, FollowLinks follow);

// What stands at a path with its size in bytes, nothing when nothing does.
struct EntryInfo {
    EntryKind kind = EntryKind::Other;
    std::uint64_t size = 0;
};
[[nodiscard]] IoResult<std::optional<EntryInfo>> entry_info(const std::filesystem::path& path, FollowLinks follow);

// What tells one state of a file from another without reading it. Writing in place changes the
// size or the modification time, replacing the file changes the device or inode, and either moves
// the change time on, which unlike the modification time no writer can set back.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;
    std::int64_t changed_ns = 0;

    bool operator==(const FileIdentity&) const = default;
};

// The identity of what stands at a path (links followed).
[[nodiscard]] IoResult<FileIdentity> file_identity(const std::filesystem::path& path);

// The identity of an open file.
[[nodiscard]] IoResult<FileIdentity> descriptor_identity(const UniqueFd& fd);

// Whether an open file is one this program could have made and alone reaches: a regular file of
// the effective user with a single name. A file with a second name (a hard link from elsewhere)
// or another owner may be someone else's, and writing into it would change their file.
[[nodiscard]] IoResult<bool> is_sole_own_file(const UniqueFd& fd);

// Removes a folder that is empty; a folder with entries is an error and stays.
[[nodiscard]] IoStatus remove_empty_directory(const std::filesystem::path& dir);

// Lets only the owner read, write and run the file.
[[nodiscard]] IoStatus make_executable(const std::filesystem::path& path);

// Reads a file from start to end through `buffer`, handing `consume` each block as it is read.
[[nodiscard]] IoStatus read_file_blocks(const std::filesystem::path& path, std::span<char> buffer,
    const std::function<void(std::string_view)>& consume);
// The same for an open file, from its current position.
[[nodiscard]] IoStatus read_descriptor_blocks(const UniqueFd& fd, std::span<char> buffer,
    const std::function<void(std::string_view)>& consume);

// Copies one regular file's bytes to a new file at `to` (replaced when present).
[[nodiscard]] IoStatus copy_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Reads a whole file of at most `max_bytes`; a longer file fails with a too-large error before
// more than `max_bytes` + 1 bytes are read.
[[nodiscard]] IoResult<std::string> read_file_capped(const std::filesystem::path& path, std::size_t max_bytes);
// The same for an open file, from its current position.
[[nodiscard]] IoResult<std::string> read_descriptor_capped(const UniqueFd& fd, std::size_t max_bytes);

// A change that a function here made on disk, told to the test hook right after the system call
// that made it succeeded. Paths are the ones the caller gave.
struct FsChange {
    enum class Kind : std::uint8_t {
        CreateFile,
        Write,
        SyncFile,
        SyncDirectory,
        Rename,
        RemoveFile,
        MakeDirectory,
        RemoveDirectory,
        RemoveTree,
    };
    Kind kind = Kind::CreateFile;
    std::filesystem::path path;
    // Rename: the new name.
    std::filesystem::path to;
    // CreateFile: whether a file already there was emptied.
    bool truncate = false;
    // Write: where in the file the bytes went.
    std::uint64_t offset = 0;
    std::string_view bytes;
};

// What a test can put between the functions here and the disk: it hears of every change and may
// fail a folder flush. The program itself never installs one.
class FsTestHook {
public:
    virtual ~FsTestHook() = default;
    virtual void changed(const FsChange& change) = 0;
    // Asked before each folder flush; an error is returned in place of flushing.
    virtual std::optional<IoError> directory_sync_failure(const std::filesystem::path& dir);
    // Asked before each write of a file's content: the system call is given at most this many bytes,
    // as a system that took only part of a write would, so that a test sees what follows a short write.
    virtual std::size_t write_limit(const std::filesystem::path& path);
};

// Installs the hook for the whole process (nullptr removes it); returns the one it replaced.
FsTestHook* set_fs_test_hook(FsTestHook* hook);

// Tells the installed hook, if any, of a change; for the platform's functions in other files.
void report_fs_change(const FsChange& change);

// An exclusive lock on a file, held until the value is destroyed.
class FileLock {
public:
    // Opens (creating) the file and locks it without waiting; another holder gives an error for
    // which would_block() is true.
    [[nodiscard]] static IoResult<FileLock> try_lock_exclusive(const std::filesystem::path& path);

private:
    explicit FileLock(UniqueFd fd) : m_fd(std::move(fd)) {}
    // The lock lasts as long as the descriptor is open.
    UniqueFd m_fd;
};

}
