#pragma once

#include "models/pack_files.hpp"
#include "platform/fs.hpp"
#include "store/atomic_write.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mirefold::models::testing {

namespace fs = std::filesystem;

inline constexpr std::string_view SHA_ABC = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
inline constexpr std::string_view SHA_EMPTY = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
// "hello, pack\n"
inline constexpr std::string_view HELLO = "hello, pack\n";

struct Scratch {
    fs::path path = *platform::make_temp_dir("mirefold pack test ");
    ~Scratch() { (void)platform::remove_all(path); }
};

inline PackFileWriter atomic_writer()
{
    return [](const fs::path& target, std::string_view bytes) { return store::write_file_atomic(target, bytes); };
}

inline void put_file(const fs::path& path, std::string_view bytes)
{
    ASSERT_TRUE(platform::create_directories(path.parent_path()));
    ASSERT_TRUE(platform::write_file_synced(path, bytes));
}

inline std::string file_text(const fs::path& path)
{
    auto bytes = platform::read_file_capped(path, 1 << 20);
    return bytes ? *bytes : std::string("<missing>");
}

// Writes other bytes of the same length over a file's own, and moves its modification time a second
// on, as a write does unless it falls within one tick of the file system's clock.
inline void rewrite_in_place(const fs::path& path, std::string_view bytes)
{
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    ASSERT_EQ(static_cast<std::uint64_t>(before.st_size), bytes.size());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const bool written = ::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    ASSERT_TRUE(written);
    timespec times[2] = { before.st_atim, before.st_mtim };
    times[1].tv_sec += 1;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Puts a new file (another inode) with these bytes in a file's place.
inline void replace_by_new_file(const fs::path& path, std::string_view bytes)
{
    fs::path fresh = path;
    fresh += ".new";
    ASSERT_TRUE(platform::write_file_synced(fresh, bytes));
    ASSERT_TRUE(platform::rename_replace(fresh, path));
}

// The two ways a file comes to be other than what was hashed, keeping its size.
struct FileChange {
    const char* name;
    void (*change)(const fs::path&, std::string_view);
};
inline constexpr FileChange FILE_CHANGES[] = {
    { "written in place", rewrite_in_place },
    { "replaced by another file", replace_by_new_file },
};

// Waits for a condition that a real thread or process must bring about; a bounded wait, not a
// measure of time.
inline bool eventually(const std::function<bool()>& condition)
{
    for (int i = 0; i < 2000; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

}
