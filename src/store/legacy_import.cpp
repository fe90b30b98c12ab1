/*
 * Writes the records read from the earlier edition into the library. import_legacy_data lists the
 * projects already there, then takes each record through projects, settings, recovery copies and
 * Local Storage, with an ImportRun carrying the known ids, the active project and the report from
 * step to step. Values that cannot be read are skipped or noted, whereas a failed write of a
 * project, progress or layout ends the run. The active project and the research memory wait until
 * all records are through, since they depend on projects being in place.
 */
#include "store/legacy_import.hpp"

#include "core/import.hpp"
#include "core/load.hpp"
#include "core/sanitize.hpp"
#include "store/legacy.hpp"
#include "store/library_settings.hpp"
#include "store/project_files.hpp"
#include "store/recovery.hpp"
#include "store/side_files.hpp"
#include "store/stored_project.hpp"

#include <fmt/format.h>

namespace mirefold::store {

namespace {

constexpr std::string_view LAYOUT_KEY_PREFIX = "mirefold-layout:";
constexpr std::string_view PROGRESS_ID_PREFIX = "progress:";
constexpr std::string_view SETTINGS_KEY = "mirefold-settings";
constexpr std::string_view THEME_KEY = "mirefold-theme";
constexpr std::string_view UNTITLED_NAME = "Untitled project";

// The known ids are a snapshot taken before the first record and do not grow during the run.
struct ImportRun {
    const LibraryStore& library;
    IdSet known;
    std::optional<std::string> active;
    LegacyImportReport report;
};

std::uint64_t stored_revision(const Json& value)
{
    if (value.is_object())
        if (auto found = value.find("revision"); found != value.end())
            return revision_from_json(*found).value_or(1);
    return 1;
}

// The current form first; a document that does not read so goes through the earlier-form import.
Result<core::Project> read_legacy_project(const Json& document)
{
    if (auto current = core::load_current_project(document))
        return std::move(*current);
    // Only the error of this second attempt reaches the report; that of the first is dropped.
    auto imported = core::import_project_json(document, stable_legacy_id_source(document));
    if (!imported)
        return std::unexpected(imported.error());
    return std::move(imported->project);
}

LibraryStatus import_projects(ImportRun& run, const LegacyRecords& record)
{
    for (const auto& value : record.projects) {
        std::uint64_t revision = stored_revision(value);
        Json document = nullptr;
        if (value.is_object())
            if (auto found = value.find("project"); found != value.end())
                document = *found;
        std::string name(UNTITLED_NAME);
        if (document.is_object())
            if (auto found = document.find("projectName"); found != document.end() && found->is_string())
                name = found->get<std::string>();

        auto project = read_legacy_project(document);
        if (!project) {
            run.report.failures.push_back(fmt::format("\u201c{}\u201d could not be read: {}", name, project.error()));
            continue;
        }
        // A project the library already had is left as it is, even when the record holds a
        // different revision.
        if (run.known.contains(project->id))
            continue;
        // Block HTML from outside the library is made safe as every other import does.
        core::sanitize_project_html(*project);
        auto written = store_imported_project(run.library, *project, revision);
        if (!written)
            return std::unexpected(written.error());
        if (*written)
            run.report.imported.push_back(project->project_name);
    }
    return {};
}

LibraryStatus import_settings(ImportRun& run, const LegacyRecords& record)
{
    for (const auto& value : record.settings) {
        if (!value.is_object())
            continue;
        auto id = value.find("id");
        auto stored = value.find("value");
        if (id == value.end() || !id->is_string() || stored == value.end())
            continue;
        const auto& text = id->get_ref<const std::string&>();
        // The first active id wins, so with several records the earlier one decides. It is only
        // noted here, since its project may come with a later record.
        if (text == "active") {
            if (stored->is_string() && !run.active)
                run.active = stored->get<std::string>();
        } else if (text.starts_with(PROGRESS_ID_PREFIX)) {
            auto progress = progress_from_json_value(*stored);
            if (!progress)
                continue;
            // The id progress:p1 sets the progress of project p1.
            auto set = set_project_progress(run.library, std::string_view(text).substr(PROGRESS_ID_PREFIX.size()), std::move(*progress));
            if (!set)
                return set;
        }
    }
    return {};
}

LibraryStatus import_recovery(ImportRun& run, const LegacyRecords& record)
{
    // Listed anew for each record, so copies written from an earlier record count as present.
    auto listed = list_recovery_copies(run.library);
    if (!listed)
        return std::unexpected(listed.error());
    IdSet present = legacy_recovery_copy_keys(std::move(*listed));
    for (const auto& value : record.recovery) {
        auto copy = recovery_copy_from_json_value(value);
        if (!copy || present.contains(copy->id))
            continue;
        // A copy that cannot be written is left in the earlier edition's data; the rest still come.
        (void)import_recovery_copy(run.library, *copy);
    }
    return {};
}

std::optional<Json> parse_json_value(std::string_view text)
{
    auto parsed = parse_json_strict(text);
    if (!parsed)
        return std::nullopt;
    return std::move(parsed->value);
}

// The map hands out keys in byte order, so within a record mirefold-settings comes before
// mirefold-theme, and a theme serves only when no settings have been taken. The first record that
// gives either decides for the whole run.
LibraryStatus import_local_storage(ImportRun& run, const LegacyRecords& record)
{
    for (const auto& [key, text] : record.local_storage) {
        if (key.starts_with(LAYOUT_KEY_PREFIX)) {
            std::string project_id = key.substr(LAYOUT_KEY_PREFIX.size());
            if (read_layout(run.library, project_id))
                continue;
            auto layout = parse_json_value(text);
            if (!layout)
                continue;
            MF_TRY_STATUS(write_layout(run.library, project_id, *layout));
        } else if (key == SETTINGS_KEY) {
            if (auto settings = parse_json_value(text); settings && !run.report.earlier_settings)
                run.report.earlier_settings = std::move(*settings);
        } else if (key == THEME_KEY) {
            // The theme is taken as bare text, not parsed: dark becomes an object whose theme is
            // the string dark.
            if (!run.report.earlier_settings)
                run.report.earlier_settings = Json { { "theme", text } };
        }
    }
    return {};
}

std::uint64_t fnv1a(std::string_view text, std::uint64_t hash)
{
    for (char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// Each step can be undone, so different inputs give different results, which helps to keep the ids
// of successive counters apart.
std::uint64_t splitmix(std::uint64_t x)
{
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

}

// Two hashes of one text, with different starting values, feed the two halves of an id. Object
// keys are dumped in sorted order, so their order in storage has no effect, and invalid UTF-8 is
// replaced instead of throwing. A change to the dump, the hashes or the mixing changes the ids,
// and projects imported earlier would no longer be recognised.
std::function<std::string()> stable_legacy_id_source(const Json& document)
{
    std::string text = document.dump(-1, ' ', false, Json::error_handler_t::replace);
    std::uint64_t first = fnv1a(text, 0xcbf29ce484222325ULL);
    std::uint64_t second = fnv1a(text, 0x84222325cbf29ce4ULL);
    // The counter lives in the returned function, so a fresh source for the same document repeats
    // the same sequence of ids.
    return [first, second, counter = std::uint64_t { 0 }]() mutable {
        ++counter;
        std::uint64_t high = splitmix(first ^ splitmix(counter));
        std::uint64_t low = splitmix(second ^ splitmix(counter + 0x51ed27ULL));
        // Shaped like a version-4 UUID, as the other project ids of the library are.
        high = (high & ~0xF000ULL) | 0x4000ULL;
        // The top two bits become 10: a fourth group of f123 turns into b123.
        low = (low & ~(0xC000ULL << 48)) | (0x8000ULL << 48);
        return fmt::format("{:08x}-{:04x}-{:04x}-{:04x}-{:012x}", high >> 32, (high >> 16) & 0xFFFF, high & 0xFFFF, low >> 48,
            low & 0xFFFFFFFFFFFFULL);
    };
}

LibraryResult<LegacyImportReport> import_legacy_data(const LibraryStore& library, const std::vector<LegacyRecords>& records)
{
    auto listed = list_projects(library);
    if (!listed)
        return std::unexpected(listed.error());
    ImportRun run { library, legacy_project_ids(std::move(*listed)), std::nullopt, {} };

    for (const auto& record : records) {
        MF_TRY_STATUS(import_projects(run, record));
        MF_TRY_STATUS(import_settings(run, record));
        MF_TRY_STATUS(import_recovery(run, record));
        MF_TRY_STATUS(import_local_storage(run, record));
    }

    // By now the projects of all records are written, so the active id is checked against the full
    // library; an id without a readable project is ignored.
    if (run.active && read_stored_project(library, *run.active))
        MF_TRY_STATUS(set_active_project_if_unset(library, *run.active));

    run.report.research_projects = MF_TRY(write_legacy_records(library, records));
    return std::move(run.report);
}

}
