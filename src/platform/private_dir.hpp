#pragma once

// Folders that only this user may enter, for files others must not read.

#include "platform/fs.hpp"

#include <filesystem>
#include <span>
#include <string_view>

namespace mirefold::platform {

// The folder for files that only this user may read: `name` inside $XDG_RUNTIME_DIR, else inside
// $XDG_CACHE_HOME or ~/.cache. Made with mode 0700 when missing; one that is there already must
// be a real folder (not a link) owned by this user, and loses any access others had.
[[nodiscard]] IoResult<std::filesystem::path> private_dir(std::string_view name);

// The folders `names` (plain names), one inside the other below `base`, each one that only this
// user may enter: made with mode 0700 when missing (the folder above flushed after each), and one
// that is there already must be a real folder (not a link) owned by this user, and loses any access
// others had. `base` is made when missing like any folder the program keeps. Gives the innermost.
[[nodiscard]] IoResult<std::filesystem::path> private_folders_below(const std::filesystem::path& base,
    std::span<const std::string_view> names);

// Lets only the owner read and write the file (mode 0600).
[[nodiscard]] IoStatus make_owner_only(const std::filesystem::path& file);

}
