#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

// What several targets share: the input as text, and one scratch folder per fuzzing process for
// the readers that take a folder rather than bytes.
namespace mirefold::fuzz {

inline std::string_view input_text(const std::uint8_t* data, std::size_t size)
{
    return { reinterpret_cast<const char*>(data), size };
}

// The folder that scratch folders go in: the shared memory folder where the system has one, so
// that a busy disk's stalls are not counted against the reader's time limit.
inline std::filesystem::path scratch_parent()
{
    std::error_code ignored;
    if (std::filesystem::is_directory("/dev/shm", ignored) && ::access("/dev/shm", W_OK) == 0)
        return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

// A folder of its own, removed when the process ends normally.
inline const std::filesystem::path& scratch_folder()
{
    static const std::filesystem::path folder = [] {
        std::string pattern = (scratch_parent() / "mirefold-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratch_folder(), ignored);
        });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// Replaces the file with exactly these bytes; a scratch file that cannot be written stops the run.
inline void put_scratch_file(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush())
        std::abort();
}

}
