#pragma once

#include "platform/fs.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace mirefold::store {

inline constexpr std::uint64_t DEFAULT_MAX_RECOVERY_COPIES = 20;
inline constexpr std::uint64_t DEFAULT_MAX_RECOVERY_BYTES = 104'857'600;

// The handle of the project library. The file operations use only its folder and recovery budget.
struct LibraryStore {
    std::optional<platform::FileLock> lock;
    std::filesystem::path root;
    std::uint64_t max_recovery_copies = DEFAULT_MAX_RECOVERY_COPIES;
    std::uint64_t max_recovery_bytes = DEFAULT_MAX_RECOVERY_BYTES;
};

}
