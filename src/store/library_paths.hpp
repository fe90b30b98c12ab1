#pragma once

// The names of the library's folders and files, and the ids that may name a file in them.

#include <filesystem>
#include <string_view>

namespace mirefold::store {

inline constexpr std::string_view PROJECTS_DIR = "projects";
inline constexpr std::string_view RECOVERY_DIR = "recovery";
inline constexpr std::string_view LAYOUTS_DIR = "layouts";
inline constexpr std::string_view RESEARCH_DIR = "research";
inline constexpr std::string_view MEANING_DIR = "meaning";
inline constexpr std::string_view SETTINGS_FILE = "settings.json";
inline constexpr std::string_view LOCK_FILE = "library.lock";

// Whether an id may name a library file: 1 to 128 bytes of ASCII letters, digits, "-" and "_".
// Nothing else ever reaches a path, so no id can point outside its folder.
bool is_library_id(std::string_view id);

// The path of a name the caller built (an id with its extension, a folder name) inside a folder.
std::filesystem::path join_library_path(const std::filesystem::path& folder, std::string_view name);

// The file of an id in one of the library's folders; the caller has checked the id.
std::filesystem::path library_id_file(const std::filesystem::path& root, std::string_view folder,
    std::string_view id, std::string_view extension);

// The text after a name's last full stop; a name whose only full stop is its first character, and
// "..", have none.
std::string_view file_extension(std::string_view name);

}
