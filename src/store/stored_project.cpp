#include "store/stored_project.hpp"

#include "core/ids.hpp"
#include "core/json_write.hpp"
#include "core/load.hpp"
#include "core/project_text.hpp"
#include "store/atomic_write.hpp"
#include "store/library_settings.hpp"
#include "store/project_files.hpp"
#include "store/project_json.hpp"
#include "store/recovery.hpp"

namespace mirefold::store {

namespace {

std::unexpected<LibraryError> metadata_unreadable()
{
    return library_fail(std::string(PROJECT_METADATA_UNREADABLE_TEXT));
}

// Any write since ours, in place or by replacement, shows in the identity: only a file exactly as
// we left it is trusted without reading.
bool unchanged_since_written(const std::filesystem::path& root, const std::optional<WrittenProjectFile>& written,
    std::string_view project_id)
{
    if (!written || written->project_id != project_id)
        return false;
    auto path = project_file_path(root, project_id);
    if (!path)
        return false;
    auto now = platform::file_identity(*path);
    return now && *now == written->identity;
}

}

Status write_project_json(const core::Project& project, std::string& buffer, FileTextCache* cache)
{
    return write_project_records(project, buffer, cache);
}

namespace {

// `own` is where the bytes outside the records go: the text itself, or the part a pieced text writes.
template<class Text>
Status write_file_text(const core::Project& project, std::uint64_t revision, Text& text, std::string& own,
    FileTextCache* cache, const FileIds* from_cache)
{
    own += "{\"id\":";
    MF_TRY_STATUS(append_json_text(project.id, own));
    own += ",\"revision\":";
    own += std::to_string(revision);
    own += ",\"project\":";
    MF_TRY_STATUS(write_project_records(project, text, cache, from_cache));
    own += '}';
    return {};
}

}

Status write_project_file_text(const core::Project& project, std::uint64_t revision, std::string& text, FileTextCache* cache,
    const FileIds* from_cache)
{
    text.clear();
    return write_file_text(project, revision, text, text, cache, from_cache);
}

Status write_project_file_text(const core::Project& project, std::uint64_t revision, PiecedText& text, FileTextCache* cache,
    const FileIds* from_cache)
{
    text.clear();
    return write_file_text(project, revision, text, text.own(), cache, from_cache);
}

Result<std::string> project_file_text(const core::Project& project, std::uint64_t revision)
{
    std::string text;
    MF_TRY_STATUS(write_project_file_text(project, revision, text));
    return text;
}

LibraryResult<Durability> write_project_file(const std::filesystem::path& root, const core::Project& project, std::uint64_t revision)
{
    auto text = project_file_text(project, revision);
    if (!text)
        return library_fail(text.error());
    auto path = MF_TRY(project_file_path(root, project.id));
    return replace_library_file(path, *text);
}

namespace {

LibraryResult<StoredProject> read_stored_project_at(const std::filesystem::path& root, std::string_view project_id)
{
    auto bytes = MF_TRY(read_project_file_bytes(root, project_id));
    // A file as the library writes it reads straight into the project; any other (a byte-order
    // mark, which the strict parse refuses, a member more or less, a text near a limit) is read
    // through its JSON value, which words every refusal.
    if (!std::string_view(bytes).starts_with("\xEF\xBB\xBF")) {
        if (auto direct = core::read_stored_project_text(bytes)) {
            if (auto invalid = core::validation_error_of(direct->project))
                return library_fail(store_error_to_string(*invalid));
            // A file named for another id would open under the id it holds, and its next save would
            // write a second file beside it: one project stays one file.
            if (direct->revision == 0 || direct->id != direct->project.id || direct->project.id != project_id)
                return metadata_unreadable();
            return StoredProject { std::move(direct->project), direct->revision };
        }
    }
    auto members = MF_TRY(project_json_of(bytes));
    static const Json missing(nullptr);
    auto project_member = members.find("project");
    // Both sides of the choice are references, so the file's tree is read in place, not copied.
    const Json& project_json = project_member != members.end() ? *project_member : missing;
    auto project = core::load_current_project(project_json);
    if (!project)
        return library_fail(store_error_to_string(project.error()));
    auto revision_member = members.find("revision");
    auto revision = revision_member != members.end() ? revision_from_json(*revision_member) : std::nullopt;
    if (!revision || *revision == 0)
        return metadata_unreadable();
    auto id = members.find("id");
    if (id == members.end() || !id->is_string() || id->get<std::string>() != project->id || project->id != project_id)
        return metadata_unreadable();
    return StoredProject { std::move(*project), *revision };
}

}

LibraryResult<StoredProject> read_stored_project(const LibraryStore& store, std::string_view project_id)
{
    return read_stored_project_at(store.root, project_id);
}

LibraryResult<std::uint64_t> stored_revision(const std::filesystem::path& root,
    const std::optional<WrittenProjectFile>& last_written, std::string_view project_id)
{
    if (unchanged_since_written(root, last_written, project_id))
        return last_written->revision;
    auto stored = MF_TRY(read_stored_project_at(root, project_id));
    return stored.revision;
}

LibraryResult<bool> store_imported_project(const LibraryStore& store, const core::Project& project, std::uint64_t revision)
{
    if (auto error = core::validation_error_of(project))
        return library_fail(store_error_to_string(*error));
    auto path = MF_TRY(project_file_path(store.root, project.id));
    auto kind = platform::entry_kind(path, platform::FollowLinks::Yes);
    if (!kind || *kind)
        return false;
    MF_TRY_STATUS(write_project_file(store.root, project, revision == 0 ? 1 : revision));
    return true;
}

LibraryStatus set_active_project(const LibraryStore& store, std::string_view project_id)
{
    MF_TRY(read_stored_project(store, project_id));
    return record_active_project(store, project_id);
}

LibraryStatus record_active_project(const LibraryStore& store, std::string_view project_id)
{
    auto locked = lock_settings_file();
    auto settings = read_library_settings(store.root);
    // Opening the active project at start-up names the id the settings already hold; rewriting
    // them would only cost a synchronised write before the first frame.
    if (settings.active == project_id)
        return {};
    settings.active = std::string(project_id);
    return write_library_settings(store.root, settings);
}

LibraryResult<std::string> create_recovery_copy(const LibraryStore& store, const core::Project& project,
    std::string_view reason, bool is_protected)
{
    if (auto error = core::validation_error_of(project))
        return library_fail(store_error_to_string(*error));
    std::string content;
    if (auto written = write_project_json(project, content); !written)
        return library_fail(written.error());
    return keep_recovery_content(store,
        { project.id, project.project_name, std::move(content), std::string(reason), is_protected, core::now_iso_timestamp() });
}

}
