#pragma once

// The stored files of the library's projects, and reading their revision and members.

#include "store/json_read.hpp"
#include "store/library_error.hpp"
#include "store/library_store.hpp"
#include "store/project_summary.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace mirefold::store {

inline constexpr std::string_view PROJECT_NOT_FOUND_TEXT = "Project not found.";
inline constexpr std::string_view PROJECT_METADATA_UNREADABLE_TEXT = "Local record metadata is unreadable. Export its stored original.";

// A stored project is at most 16 MiB of compact JSON; the cap leaves room for its wrapper and for
// whitespace that another writer may have put in.
inline constexpr std::size_t MAX_PROJECT_FILE_BYTES = 17 * 1024 * 1024;

// A stored "revision" member read as a count: a non-negative integer, else nothing.
std::optional<std::uint64_t> revision_from_json(const Json& value);

// projects/<id>.json, or "Project not found." for an id that cannot name a file.
[[nodiscard]] LibraryResult<std::filesystem::path> project_file_path(const std::filesystem::path& root, std::string_view project_id);

// The members of the stored file's object (a repeated key keeps its later value).
[[nodiscard]] LibraryResult<Json> read_project_json(const std::filesystem::path& root, std::string_view project_id);
// The same in two steps: the file's bytes, then the members those bytes hold.
[[nodiscard]] LibraryResult<std::string> read_project_file_bytes(const std::filesystem::path& root, std::string_view project_id);
[[nodiscard]] LibraryResult<Json> project_json_of(std::string_view bytes);

// One row per ".json" entry of `projects`, most recently changed first; files that cannot be read
// are rows named "Unreadable project".
[[nodiscard]] LibraryResult<std::vector<ProjectSummary>> list_projects(const LibraryStore& store);

}
