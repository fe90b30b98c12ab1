#pragma once

// Downloading a release's installer within its limits and verifying its signature before it is kept.

#include "update/http_agent.hpp"
#include "update/update_check.hpp"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <variant>

namespace mirefold::update {

inline constexpr std::uint64_t DOWNLOAD_BODY_SECONDS = 10'800;
inline constexpr std::uint64_t DOWNLOAD_LIMIT = 1'073'741'824;
// The largest block the program is read in.
inline constexpr std::size_t DOWNLOAD_BLOCK = 65'536;

// Whether a download that has grown to `size` bytes is refused: one that reaches the limit is.
[[nodiscard]] constexpr bool download_too_large(std::uint64_t size, std::uint64_t limit = DOWNLOAD_LIMIT)
{
    return size >= limit;
}

// The public key releases are signed with, a setting of the build.
std::string update_public_key();

// What the window thread watches while a download runs.
struct DownloadProgress {
    std::atomic<std::uint64_t>* received = nullptr;
    std::atomic<std::uint64_t>* total = nullptr;
    // Called after every received block.
    std::function<void()> on_block;
};

// Fetches the release's program, holds it in memory until its signature, signed version and kind
// (a Linux program) are proven, and only then writes it, executable, into a new private folder
// of the temporary folder. Gives the program's path or the sentence to show. Only tests pass a
// `limit` other than DOWNLOAD_LIMIT.
[[nodiscard]] std::variant<std::filesystem::path, std::string> download_update(const HttpAgent& agent,
    const AvailableRelease& release, std::string_view public_key, const DownloadProgress& progress,
    std::uint64_t limit = DOWNLOAD_LIMIT);

// The checks between the fetch and the write, for bytes held in memory.
[[nodiscard]] std::optional<std::string> check_downloaded_program(std::string_view bytes,
    const AvailableRelease& release, std::string_view public_key);

}
