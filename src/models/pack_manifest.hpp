#pragma once

// The built-in descriptions of the downloadable model packs and of the files each holds.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::models {

// One file of a downloadable pack: its name inside the pack folder ("ages/labels.json"), its
// SHA-256 digest as lower-case hex and its size in bytes.
struct PackFile {
    std::string_view name;
    std::string_view sha256;
    std::uint64_t size = 0;
};

// The built-in description of a downloadable pack; the built-in ones live for the whole run.
struct PackManifest {
    std::string_view id;
    std::string_view root;
    std::string_view folder;
    // A file's address is the base followed by the file's name.
    std::string_view base_url;
    // In download order.
    std::vector<PackFile> files;
    // Files that earlier versions installed and this one no longer uses; only removal deletes them.
    std::vector<std::string_view> old_files;
    std::vector<std::string_view> subfolders;
    std::string_view display_name;
};

extern const PackManifest& CONTINUITY_PACK;
extern const PackManifest& PASSAGE_FINDER_PACK;

// A pack's folder on disk with its manifest, which must outlive it. With the data folder, the
// pack folder is the data folder joined with the manifest's root, folder and id, and no link is
// followed below the data folder; without it, only the pack folder itself is not followed.
struct InstalledPack {
    std::filesystem::path folder;
    const PackManifest* manifest = nullptr;
    std::filesystem::path data_dir = {};
};

// The data folder joined with the manifest's root, folder and id, with that data folder. Creates nothing.
InstalledPack pack_folder(const PackManifest& manifest, const std::filesystem::path& data_dir);

// The pack folder joined with each "/"-separated piece of the relative name.
std::filesystem::path pack_file_path(const InstalledPack& pack, std::string_view name);

// What a download's partial file adds to the name of the file it becomes.
inline constexpr std::string_view PART_FILE_SUFFIX = ".part";
std::string part_file_name(std::string_view name);

// The same path with ".part" appended to its last component: a download's partial file.
std::filesystem::path part_file_path(const std::filesystem::path& path);

}
