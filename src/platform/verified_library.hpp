#pragma once

// Loading a shared library from exactly the bytes that were checked.

#include "platform/result.hpp"
#include "platform/shared_library.hpp"

#include <filesystem>
#include <functional>
#include <string_view>

namespace mirefold::platform {

// Decides on a library's bytes by their SHA-256 (64 lower-case hex characters): an error refuses
// them, with the caller's own reason.
using LibraryCheck = std::function<Status(std::string_view sha256)>;

// The name the private copy carries in the process's memory map.
inline constexpr std::string_view VERIFIED_LIBRARY_COPY_NAME = "mirefold verified library";

// Loads the library at `path` from the bytes `check` accepted and from nothing else. The file is
// opened once, without following a link at its last component and without waiting on a pipe; only
// a regular file is read. Its bytes go into a private memory file that is then sealed against any
// change, the sealed bytes are hashed, and the loader maps that sealed copy: a file renamed into the
// path, or a pipe that serves other bytes to a second reader, has no way into what runs. The
// copy's descriptor stays open for the rest of the run, as the library stays loaded, so that its
// name is never given to another file the loader would take for this one. The error is the reason
// for the caller's sentence: the system's text, "it is not a regular file", the check's own, or the
// loader's.
[[nodiscard]] Result<LoadedLibrary> load_verified_library(const std::filesystem::path& path, const LibraryCheck& check);

}
