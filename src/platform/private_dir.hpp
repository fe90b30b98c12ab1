#pragma once

#include "platform/fs.hpp"

#include <filesystem>
#include <string_view>

namespace mirefold::platform {

// The folder for files that only this user may read: `name` inside $XDG_RUNTIME_DIR, else inside
// $XDG_CACHE_HOME or ~/.cache. Made with mode 0700 when missing; one that is there already must
// be a real folder (not a link) owned by this user, and loses any access others had.
[[nodiscard]] IoResult<std::filesystem::path> private_dir(std::string_view name);

// Lets only the owner read and write the file (mode 0600).
[[nodiscard]] IoStatus make_owner_only(const std::filesystem::path& file);

}
