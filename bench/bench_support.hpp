#pragma once

// What the benchmarks that drive a library or a window share: ending the run on a failure, and a
// library in a temporary folder with one generated project open, as the program opens one.

#include "gen_project.hpp"
#include "platform/fs.hpp"
#include "store/library_session.hpp"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace mirefold::bench {

// A benchmark whose set-up or result is wrong measures nothing: the run ends with the reason.
[[noreturn]] inline void die(const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    std::exit(1);
}

// A new temporary folder whose name starts with `prefix`; the caller removes it.
inline std::filesystem::path temp_folder(const std::string& prefix)
{
    auto made = platform::make_temp_dir(prefix);
    if (!made)
        die(made.error().text);
    return *made;
}

// The library in `dir`/library, locked, holding one generated project of `words` words (seed 7)
// that is open; the store takes its time from `clock`.
inline store::LibraryStore open_generated_library(const std::filesystem::path& dir, std::size_t words, store::MonotonicClock clock)
{
    auto lock = store::lock_library(dir / "library");
    if (!lock)
        die(lock.error().to_string());
    store::LibraryStore store = store::new_library_store(std::move(*lock), dir / "library", 20, 104'857'600, std::move(clock));
    auto project = gen::gen_project(words, 7);
    if (!project)
        die(project.error());
    if (auto added = store::add_project_file(store, *project); !added)
        die(added.error().to_string());
    if (auto opened = store::open_project(store, project->id); !opened)
        die(opened.error().to_string());
    return store;
}

}
