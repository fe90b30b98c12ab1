#pragma once

// Project files on disk: writing a project's records with their revision, reading and validating them
// back, and the revision a file holds.

#include "core/model.hpp"
#include "platform/result.hpp"
#include "store/atomic_write.hpp"
#include "store/file_text_cache.hpp"
#include "store/library_error.hpp"
#include "store/library_store.hpp"
#include "store/project_json.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mirefold::store {

// Appends the project's compact JSON, every record's members in declaration order: the text that
// project files and recovery copies hold.
// With a cache, manuscript files written before unchanged are taken from it (the same bytes).
[[nodiscard]] Status write_project_json(const core::Project& project, std::string& buffer, FileTextCache* cache = nullptr);

// {"id":...,"revision":...,"project":...} with nothing between tokens.
[[nodiscard]] Result<std::string> project_file_text(const core::Project& project, std::uint64_t revision);
// The same text in place of what `text` held; `from_cache` as for write_project_records.
[[nodiscard]] Status write_project_file_text(const core::Project& project, std::uint64_t revision, std::string& text,
    FileTextCache* cache = nullptr, const FileIds* from_cache = nullptr);
// The same text in place of what `text` held, the texts the cache keeps named in it, not copied.
[[nodiscard]] Status write_project_file_text(const core::Project& project, std::uint64_t revision, PiecedText& text,
    FileTextCache* cache, const FileIds* from_cache = nullptr);

// Durability::NotYetDurable: the file holds the revision, but its folder flush failed.
[[nodiscard]] LibraryResult<Durability> write_project_file(const std::filesystem::path& root, const core::Project& project,
    std::uint64_t revision);

struct StoredProject {
    core::Project project;
    std::uint64_t revision = 0;
};

// The project loaded and validated, with its revision (1 or more) and an id equal to the project's.
[[nodiscard]] LibraryResult<StoredProject> read_stored_project(const LibraryStore& store, std::string_view project_id);

// The revision the project file in the library at `root` holds: the one of `last_written` while the
// file is exactly as that write left it, else read_stored_project's, failing as it does.
[[nodiscard]] LibraryResult<std::uint64_t> stored_revision(const std::filesystem::path& root,
    const std::optional<WrittenProjectFile>& last_written, std::string_view project_id);

// Writes a validated project unless something already stands at its file (then false); a revision
// of 0 is written as 1.
[[nodiscard]] LibraryResult<bool> store_imported_project(const LibraryStore& store, const core::Project& project,
    std::uint64_t revision);

// Records the project to open at the next start, once its stored file opens.
[[nodiscard]] LibraryStatus set_active_project(const LibraryStore& store, std::string_view project_id);
// The second half of set_active_project, for a caller that has just read the stored project with
// read_stored_project itself; settings that already name the id are not rewritten.
[[nodiscard]] LibraryStatus record_active_project(const LibraryStore& store, std::string_view project_id);

// Keeps a recovery copy of the project (see keep_recovery_content) and returns the copy's id.
[[nodiscard]] LibraryResult<std::string> create_recovery_copy(const LibraryStore& store, const core::Project& project,
    std::string_view reason, bool is_protected);

}
