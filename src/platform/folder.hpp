#pragma once

// An open folder and the files reached through it, so that a link put in the way of a read or a write is
// never followed.

#include "platform/fs.hpp"
#include "platform/unique_fd.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace mirefold::platform {

enum class MissingFolders : bool { Fail, Create };

enum class FileAccess : std::uint8_t {
    // An existing file, for reading.
    Read,
    // For reading and appending; a new empty file (0644) when nothing stands at the name.
    ReadAppendCreate,
};

// What stands at a name in a folder, links not followed.
struct FolderEntry {
    EntryKind kind = EntryKind::Other;
    FileIdentity identity;
};

// A folder held open, reached from a base folder through plain names without following a link at
// the base or below it. What is opened, made, renamed or removed through it stays inside it, also when one of the
// names on the way is later replaced by a link. A symbolic link where a folder or a file is to be
// opened is refused with an error for which is_refused_link() is true.
class Folder {
public:
    // The folders above `base` are taken as the system resolves them (links there are the user's
    // own arrangement, such as a data folder kept on another disk); `base` itself and each of
    // `names` below it are not followed when they are links, and each of `names` must be a plain
    // name (not empty, "." or "..", no "/"). Missing folders are made when asked, each followed by
    // a flush of the folder that holds it.
    [[nodiscard]] static IoResult<Folder> open_below(const std::filesystem::path& base,
        std::span<const std::string_view> names, MissingFolders missing);

    // The path the folder was reached by; for messages and for programs that take a path.
    const std::filesystem::path& path() const { return m_path; }

    // Nothing when nothing stands at the name.
    [[nodiscard]] IoResult<std::optional<FolderEntry>> entry(std::string_view name) const;

    // A regular file only: a folder gives the system's error for one, a pipe or device EINVAL.
    [[nodiscard]] IoResult<UniqueFd> open_file(std::string_view name, FileAccess access) const;

    // Moves `from` over `to` inside this folder; a link at `to` is replaced, never followed.
    [[nodiscard]] IoStatus rename(std::string_view from, std::string_view to) const;

    // Removes a file or a link itself; a link's target is never touched.
    [[nodiscard]] IoStatus remove_file(std::string_view name) const;

private:
    Folder(UniqueFd fd, std::filesystem::path path) : m_fd(std::move(fd)), m_path(std::move(path)) {}

    UniqueFd m_fd;
    std::filesystem::path m_path;
};

}
