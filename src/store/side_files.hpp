#pragma once

// The files the library keeps beside each project: its view layout, its research memory and its meaning
// index.

#include "store/json_read.hpp"
#include "store/library_error.hpp"
#include "store/library_store.hpp"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

namespace mirefold::store {

inline constexpr std::size_t MAX_LAYOUT_BYTES = 20'000;
// Far above any memory of decisions and reviews; keeps a foreign file from being read whole.
inline constexpr std::size_t MAX_RESEARCH_MEMORY_BYTES = 64 * 1024 * 1024;

inline constexpr std::string_view INVALID_PROJECT_CHOICE_TEXT = "Choose a valid project.";
inline constexpr std::string_view RESEARCH_MEMORY_UNREADABLE_PREFIX = "The saved research memory could not be read: ";

// A project's view layout, an opaque JSON value written compact with its keys in byte order. A bad
// id writes nothing and succeeds.
[[nodiscard]] LibraryStatus write_layout(const LibraryStore& store, std::string_view project_id, const Json& layout);

// Nothing for a bad id, a missing or unreadable file, one over 20,000 bytes, or text that is not
// one JSON value.
std::optional<Json> read_layout(const LibraryStore& store, std::string_view project_id);

[[nodiscard]] LibraryStatus write_research_memory(const LibraryStore& store, std::string_view project_id, const Json& memory);

// Nothing when the project has no memory file yet.
[[nodiscard]] LibraryResult<std::optional<Json>> read_research_memory(const LibraryStore& store, std::string_view project_id);

// Where the project's meaning-search cache lives; nothing for a bad id. Touches no file.
std::optional<std::filesystem::path> meaning_index_path(const LibraryStore& store, std::string_view project_id);

}
