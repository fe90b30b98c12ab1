/*
 * Keeps a project's view layout and research memory as JSON files named by project id, and gives
 * the path of its meaning index. An id is checked with is_library_id before a path is built from
 * it. The two kinds of JSON treat failure differently: a layout that cannot be read simply comes
 * back as nothing, while research memory reports its errors so that lost notes are not taken for
 * an empty start.
 */
#include "store/side_files.hpp"

#include "store/atomic_write.hpp"
#include "store/library_paths.hpp"

#include <fmt/format.h>

namespace mirefold::store {

namespace {

// The value is turned into text in full first, so a value that cannot be written as text fails
// before the file is touched.
LibraryStatus write_json_file(const std::filesystem::path& path, const Json& value)
{
    auto text = compact_json_text(value);
    if (!text)
        return library_fail(text.error());
    return write_library_file(path, *text);
}

}

LibraryStatus write_layout(const LibraryStore& store, std::string_view project_id, const Json& layout)
{
    if (!is_library_id(project_id))
        return {};
    return write_json_file(library_id_file(store.root, LAYOUTS_DIR, project_id, ".json"), layout);
}

std::optional<Json> read_layout(const LibraryStore& store, std::string_view project_id)
{
    if (!is_library_id(project_id))
        return std::nullopt;
    auto bytes = platform::read_file_capped(library_id_file(store.root, LAYOUTS_DIR, project_id, ".json"), MAX_LAYOUT_BYTES);
    if (!bytes)
        return std::nullopt;
    auto parsed = parse_json_strict(*bytes);
    if (!parsed)
        return std::nullopt;
    return std::move(parsed->value);
}

LibraryStatus write_research_memory(const LibraryStore& store, std::string_view project_id, const Json& memory)
{
    if (!is_library_id(project_id))
        return library_fail(std::string(INVALID_PROJECT_CHOICE_TEXT));
    // The folder has to exist before the file can be written into it.
    if (auto made = platform::create_directories(join_library_path(store.root, RESEARCH_DIR)); !made)
        return std::unexpected(library_io_error(made.error()));
    return write_json_file(library_id_file(store.root, RESEARCH_DIR, project_id, ".json"), memory);
}

LibraryResult<std::optional<Json>> read_research_memory(const LibraryStore& store, std::string_view project_id)
{
    if (!is_library_id(project_id))
        return library_fail(std::string(INVALID_PROJECT_CHOICE_TEXT));
    auto path = library_id_file(store.root, RESEARCH_DIR, project_id, ".json");
    auto bytes = platform::read_file_capped(path, MAX_RESEARCH_MEMORY_BYTES);
    if (!bytes) {
        // A missing file is a success holding nothing; other read failures stay errors, so a
        // caller can tell "no memory yet" from "memory unreadable".
        if (bytes.error().is_not_found())
            return std::optional<Json>();
        if (bytes.error().is_too_large())
            return library_fail(fmt::format("{}the file is larger than {} MiB", RESEARCH_MEMORY_UNREADABLE_PREFIX,
                MAX_RESEARCH_MEMORY_BYTES / (1024 * 1024)));
        return std::unexpected(library_io_error(bytes.error()));
    }
    auto parsed = parse_json_strict(*bytes);
    if (!parsed)
        return library_fail(std::string(RESEARCH_MEMORY_UNREADABLE_PREFIX) + parsed.error());
    // A file holding just null gives a filled optional with a JSON null in it, which differs from
    // the empty one for a missing file.
    return std::optional<Json>(std::move(parsed->value));
}

std::optional<std::filesystem::path> meaning_index_path(const LibraryStore& store, std::string_view project_id)
{
    if (!is_library_id(project_id))
        return std::nullopt;
    return library_id_file(store.root, MEANING_DIR, project_id, ".bin");
}

}
