/*
 * Picks the folder that holds the library and brings the data over from the earlier installation's
 * folder. When that copy fails, resolve_data_dir pins the old folder, and from then on
 * default_data_dir and window_state_path answer with it for the rest of the process. It therefore
 * has to run before other code asks for a path, since one taken earlier would still point into the
 * new folder. Items are copied under temporary names, the library last, so an interrupted copy
 * shows by the missing library and is taken up again.
 */
#include "store/data_folder.hpp"

#include "platform/result.hpp"
#include "store/library_paths.hpp"

#include <fmt/format.h>

#include <cstdlib>

namespace mirefold::store {

namespace fs = std::filesystem;
using platform::EntryKind;
using platform::FollowLinks;

namespace {

// Keep at most one placeholder here: fmt::runtime puts off the format check until run time, where
// a second {} would throw.
constexpr std::string_view COPY_FAILED_TEXT = "Mirefold could not copy your projects into its new folder ({}), so it "
                                              "is still using the previous one. It will try again the next time it starts.";

std::optional<fs::path> previous_folder(const DataFolderPlaces& places)
{
    if (!places.user_data)
        return std::nullopt;
    return *places.user_data / PREVIOUS_FOLDER_NAME;
}

platform::IoResult<bool> something_at(const fs::path& path)
{
    // Links are not followed, so even a link that points nowhere counts as something and its name
    // is left alone.
    auto kind = MF_TRY(platform::entry_kind(path, FollowLinks::No));
    return kind.has_value();
}

}

void PinnedDataDir::pin(const fs::path& folder)
{
    std::lock_guard lock(m_mutex);
    if (!m_folder)
        m_folder = folder;
}

std::optional<fs::path> PinnedDataDir::get() const
{
    std::lock_guard lock(m_mutex);
    return m_folder;
}

PinnedDataDir& pinned_data_dir()
{
    static PinnedDataDir pinned;
    return pinned;
}

DataFolderPlaces data_folder_places_from_environment()
{
    DataFolderPlaces places;
    const char* override_dir = std::getenv(std::string(DATA_DIR_ENV).c_str());
    if (override_dir && *override_dir)
        places.override_dir = fs::path(override_dir);
    places.user_data = platform::user_data_dir();
    return places;
}

std::optional<fs::path> default_data_dir(const DataFolderPlaces& places, const PinnedDataDir& pinned)
{
    // The pin comes before the other places: after a failed copy the new folder may hold only part
    // of the data.
    if (auto folder = pinned.get())
        return folder;
    if (places.override_dir)
        return places.override_dir;
    if (places.user_data)
        return *places.user_data / DATA_FOLDER_NAME;
    return std::nullopt;
}

std::optional<fs::path> window_state_path(const DataFolderPlaces& places, const PinnedDataDir& pinned)
{
    auto folder = default_data_dir(places, pinned);
    if (!folder)
        return std::nullopt;
    return *folder / WINDOW_STATE_FILE;
}

std::optional<fs::path> legacy_webview_profile_dir(const DataFolderPlaces& places)
{
    auto base = places.override_dir ? places.override_dir : previous_folder(places);
    if (!base)
        return std::nullopt;
    return *base / "EBWebView" / "Default";
}

DataFolderChoice resolve_data_dir(const DataFolderPlaces& places, PinnedDataDir& pinned)
{
    DataFolderChoice choice;
    if (places.override_dir)
        return choice;
    auto new_folder = default_data_dir(places, pinned);
    auto old_folder = previous_folder(places);
    if (!new_folder || !old_folder)
        return choice;
    auto copied = copy_data_from_previous_folder(*old_folder, *new_folder);
    if (!copied) {
        // Pinned before window_state_path is called below, so that after a failure the window file
        // too lands in the old folder.
        pinned.pin(*old_folder);
        choice.message = fmt::format(fmt::runtime(COPY_FAILED_TEXT), copied.error().text);
    } else {
        choice.copied = *copied;
    }
    if (auto window_state = window_state_path(places, pinned))
        // The window geometry is a convenience: without it the window opens at its default place.
        (void)copy_path_if_missing(*old_folder / "data" / "app.ron", *window_state);
    return choice;
}

std::optional<fs::path> default_data_dir() { return default_data_dir(data_folder_places_from_environment(), pinned_data_dir()); }
std::optional<fs::path> window_state_path() { return window_state_path(data_folder_places_from_environment(), pinned_data_dir()); }
std::optional<fs::path> legacy_webview_profile_dir() { return legacy_webview_profile_dir(data_folder_places_from_environment()); }
DataFolderChoice resolve_data_dir() { return resolve_data_dir(data_folder_places_from_environment(), pinned_data_dir()); }

platform::IoResult<bool> copy_data_from_previous_folder(const fs::path& old_folder, const fs::path& new_folder,
    const FileCopier& copier)
{
    // The library is copied last, so its presence ends the matter. If exports fails,
    // app-settings.json and models/checkers are in place but library is not; the next start gets
    // past this line, and copy_path_if_missing skips the two finished items.
    if (MF_TRY(something_at(new_folder / "library")))
        return false;
    auto old_library = MF_TRY(platform::entry_kind(old_folder / "library", FollowLinks::No));
    // A missing library gives an empty kind, which also differs from Directory; a link to a folder
    // ends here too.
    if (old_library != EntryKind::Directory)
        return false;
    MF_TRY_STATUS(platform::create_directories(new_folder));
    const fs::path items[] = { "app-settings.json", fs::path("models") / "checkers", "exports", "library" };
    for (const auto& item : items)
        MF_TRY_STATUS(copy_path_if_missing(old_folder / item, new_folder / item, copier));
    return true;
}

platform::IoStatus copy_path_if_missing(const fs::path& source, const fs::path& destination, const FileCopier& copier)
{
    if (MF_TRY(something_at(destination)))
        return {};
    auto kind = MF_TRY(platform::entry_kind(source, FollowLinks::No));
    // A source that is missing, a link or a special file counts as success, so an item the old
    // folder never had does not stop the others.
    if (!kind || *kind == EntryKind::Symlink || *kind == EntryKind::Other)
        return {};
    auto temporary = destination;
    // Appends to the last name: library becomes library.copying in the same folder, so the final
    // rename stays within one directory.
    temporary += COPYING_SUFFIX;
    // Whatever an interrupted copy left here would otherwise be mixed into the new one.
    if (MF_TRY(something_at(temporary)))
        MF_TRY_STATUS(platform::remove_all(temporary));
    MF_TRY_STATUS(platform::create_directories(destination.parent_path()));
    if (*kind == EntryKind::Directory)
        MF_TRY_STATUS(copy_dir_recursive(source, temporary, copier));
    else
        MF_TRY_STATUS(copier(source, temporary));
    return platform::rename_replace(temporary, destination);
}

platform::IoStatus copy_dir_recursive(const fs::path& source, const fs::path& destination, const FileCopier& copier)
{
    MF_TRY_STATUS(platform::create_directories(destination));
    auto entries = MF_TRY(platform::list_directory(source));
    for (const auto& entry : entries) {
        // One unreadable entry fails the whole copy; passing over it would put a folder with files
        // missing under the real name.
        if (!entry)
            return std::unexpected(entry.error());
        if (entry->name == LOCK_FILE)
            continue;
        auto from = source / entry->name;
        auto to = destination / entry->name;
        if (entry->kind == EntryKind::Directory)
            MF_TRY_STATUS(copy_dir_recursive(from, to, copier));
        else if (entry->kind == EntryKind::File)
            MF_TRY_STATUS(copier(from, to));
    }
    return {};
}

}
