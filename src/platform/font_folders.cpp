#include "platform/font_folders.hpp"

#include <algorithm>
#include <cstdlib>
#include <fontconfig/fontconfig.h>
#include <string>

namespace mirefold::platform {

namespace {

std::filesystem::path home_folder()
{
    const char* home = std::getenv("HOME");
    return home && *home ? std::filesystem::path(home) : std::filesystem::path();
}

bool is_inside(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    if (folder.empty())
        return false;
    auto rel = path.lexically_relative(folder);
    return !rel.empty() && *rel.begin() != "..";
}

void add_unique(std::vector<std::filesystem::path>& list, std::filesystem::path path)
{
    // A folder inside one already listed is searched with it.
    for (auto const& known : list)
        if (known == path || is_inside(path, known))
            return;
    list.push_back(std::move(path));
}

}

FontFolders font_folders()
{
    FontFolders folders;
    std::filesystem::path home = home_folder();
    if (FcConfig* config = FcInitLoadConfig()) {
        if (FcStrList* dirs = FcConfigGetFontDirs(config)) {
            while (FcChar8* dir = FcStrListNext(dirs)) {
                std::filesystem::path path(reinterpret_cast<const char*>(dir));
                add_unique(is_inside(path, home) ? folders.user : folders.system, path);
            }
            FcStrListDone(dirs);
        }
        FcConfigDestroy(config);
    }
    add_unique(folders.system, "/usr/share/fonts");
    add_unique(folders.system, "/usr/local/share/fonts");
    if (!home.empty()) {
        const char* data_home = std::getenv("XDG_DATA_HOME");
        add_unique(folders.user, data_home && *data_home ? std::filesystem::path(data_home) / "fonts" : home / ".local/share/fonts");
        add_unique(folders.user, home / ".fonts");
    }
    return folders;
}

}
