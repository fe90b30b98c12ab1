#pragma once

// Where the installed fonts are looked for.

#include <filesystem>
#include <vector>

namespace mirefold::platform {

// The folders fonts are looked up in, system folders first and then the user's own, each to be
// searched recursively. On this platform fontconfig names them; the standard folders are added
// when it names none.
struct FontFolders {
    std::vector<std::filesystem::path> system;
    std::vector<std::filesystem::path> user;
};

FontFolders font_folders();

}
