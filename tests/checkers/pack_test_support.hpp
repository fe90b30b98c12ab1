/*
 * Shared helpers for the pack tests: a temporary folder that goes away with its scope, writing and
 * reading of small files in it, an atomic writer to hand to the code under test, and a bounded
 * wait for work done elsewhere.
 */
#pragma once

#include "checkers/pack_files.hpp"
#include "platform/fs.hpp"
#include "store/atomic_write.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace mirefold::checkers::testing {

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

// A failed ASSERT returns from this helper only, so the calling test is marked failed but runs on.
inline void put_file(const fs::path& path, std::string_view bytes)
{
    ASSERT_TRUE(platform::create_directories(path.parent_path()));
    ASSERT_TRUE(platform::write_file_synced(path, bytes));
}

inline std::string file_text(const fs::path& path)
{
    // Reads at most 1 MiB; a failed read yields a marker text, so a comparison fails visibly
    // instead of crashing.
    auto bytes = platform::read_file_capped(path, 1 << 20);
    return bytes ? *bytes : std::string("<missing>");
}

// Waits for a condition that a real thread or process must bring about; a bounded wait, not a
// measure of time.
inline bool eventually(const std::function<bool()>& condition)
{
    // Up to 2000 sleeps of 5 ms, so about ten seconds before giving up.
    for (int i = 0; i < 2000; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One more look, since the condition may have come true during the last sleep.
    return condition();
}

}
