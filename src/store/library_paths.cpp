#include "store/library_paths.hpp"

#include "core/utf8.hpp"

#include <string>

namespace mirefold::store {

bool is_library_id(std::string_view id)
{
    if (id.empty() || id.size() > 128)
        return false;
    for (char c : id) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

std::filesystem::path join_library_path(const std::filesystem::path& folder, std::string_view name)
{
    return folder / std::filesystem::path(std::string(name));
}

std::filesystem::path library_id_file(const std::filesystem::path& root, std::string_view folder,
    std::string_view id, std::string_view extension)
{
    std::string name(id);
    name += extension;
    return join_library_path(join_library_path(root, folder), name);
}

std::string_view file_extension(std::string_view name)
{
    if (name == "..")
        return {};
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return {};
    return name.substr(dot + 1);
}


}
