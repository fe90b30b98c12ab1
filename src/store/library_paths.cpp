#include "store/library_paths.hpp"

#include "core/ids.hpp"
#include "core/utf8.hpp"

#include <string>

namespace mirefold::store {

bool is_library_id(std::string_view id)
{
    return core::is_valid_id(id);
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
