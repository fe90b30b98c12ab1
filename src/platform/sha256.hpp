#pragma once

// SHA-256 digests of bytes and of files, as lower-case hex.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/result.hpp"
#include "platform/unique_fd.hpp"

namespace mirefold::platform {

// SHA-256 of the bytes as 64 lower-case hex characters, two per byte, high nibble first.
std::string sha256_hex(std::string_view bytes);

// The same digest of a file's bytes, read 1 MiB at a time so that a large file is never held whole.
// Fails with the system's sentence for a file that cannot be read.
[[nodiscard]] Result<std::string> file_sha256_hex(const std::filesystem::path& path);
// The same for an open file, from its current position to its end.
[[nodiscard]] Result<std::string> descriptor_sha256_hex(const UniqueFd& fd);

}
