/*
 * Turns a project id into its stored file's path, bytes and JSON members, and builds the project
 * listing from them. Reading goes from id to path to bytes to object, and the first step that
 * fails ends it with one of two fixed texts. The listing takes the same steps but turns a failed
 * project into a row. Nothing is kept between calls, so each listing reads and parses the project
 * files whole.
 */
#include "store/project_files.hpp"

#include "core/utf8.hpp"
#include "store/library_paths.hpp"

#include <algorithm>

namespace mirefold::store {

namespace {

// The unreadable name also stays when the file parses but has no textual projectName. A missing or
// malformed revision shows as 0.
ProjectSummary summary_of(std::string id, const LibraryResult<Json>& members)
{
    ProjectSummary row { std::move(id), std::string(UNREADABLE_PROJECT_NAME), std::nullopt, 0 };
    if (!members)
        return row;
    if (auto project = members->find("project"); project != members->end() && project->is_object()) {
        if (auto name = project->find("projectName"); name != project->end() && name->is_string())
            row.name = name->get<std::string>();
        if (auto modified = project->find("contentModified"); modified != project->end() && modified->is_string())
            row.content_modified = modified->get<std::string>();
    }
    if (auto revision = members->find("revision"); revision != members->end())
        row.revision = revision_from_json(*revision).value_or(0);
    return row;
}

// Rows with a modification text come before those without, later texts first, and names ascending
// break ties.
bool listed_before(const ProjectSummary& a, const ProjectSummary& b)
{
    if (a.content_modified.has_value() != b.content_modified.has_value())
        return a.content_modified.has_value();
    if (a.content_modified && *a.content_modified != *b.content_modified)
        return *a.content_modified > *b.content_modified;
    return a.name < b.name;
}

}

std::optional<std::uint64_t> revision_from_json(const Json& value)
{
    // Unsigned goes first because a count above the signed 64-bit maximum would not survive the
    // signed read below. A signed 7 passes the second test, while -1 and 7.0 give nothing.
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>();
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0)
        return static_cast<std::uint64_t>(value.get<std::int64_t>());
    return std::nullopt;
}

LibraryResult<std::filesystem::path> project_file_path(const std::filesystem::path& root, std::string_view project_id)
{
    if (!is_library_id(project_id))
        return library_fail(std::string(PROJECT_NOT_FOUND_TEXT));
    return library_id_file(root, PROJECTS_DIR, project_id, ".json");
}

LibraryResult<std::string> read_project_file_bytes(const std::filesystem::path& root, std::string_view project_id)
{
    auto path = MF_TRY(project_file_path(root, project_id));
    auto bytes = platform::read_file_capped(path, MAX_PROJECT_FILE_BYTES);
    if (!bytes) {
        // Only the size cap is told apart; other read failures are reported as a missing project.
        if (bytes.error().is_too_large())
            return library_fail(std::string(PROJECT_METADATA_UNREADABLE_TEXT));
        return library_fail(std::string(PROJECT_NOT_FOUND_TEXT));
    }
    return std::move(*bytes);
}

LibraryResult<Json> project_json_of(std::string_view bytes)
{
    auto parsed = parse_json_strict(bytes);
    if (!parsed || !parsed->value.is_object())
        return library_fail(std::string(PROJECT_METADATA_UNREADABLE_TEXT));
    return std::move(parsed->value);
}

LibraryResult<Json> read_project_json(const std::filesystem::path& root, std::string_view project_id)
{
    auto bytes = MF_TRY(read_project_file_bytes(root, project_id));
    return project_json_of(bytes);
}

LibraryResult<std::vector<ProjectSummary>> list_projects(const LibraryStore& store)
{
    auto entries = platform::list_directory(join_library_path(store.root, PROJECTS_DIR));
    if (!entries)
        return std::unexpected(library_io_error(entries.error()));
    std::vector<ProjectSummary> rows;
    for (const auto& entry : *entries) {
        // A directory entry that fails ends the whole listing, unlike a project file that fails.
        if (!entry)
            return std::unexpected(library_io_error(entry.error()));
        std::string_view name = entry->name;
        if (file_extension(name) != "json")
            continue;
        // Cut at the last dot, so a.b.json gives the id a.b.
        std::string id(name.substr(0, name.rfind('.')));
        if (!core::is_valid_utf8(id))
            continue;
        auto members = read_project_json(store.root, id);
        rows.push_back(summary_of(std::move(id), members));
    }
    std::stable_sort(rows.begin(), rows.end(), listed_before);
    return rows;
}

}
