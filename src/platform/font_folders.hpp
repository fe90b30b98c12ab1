#pragma once

// Where the installed fonts are looked for.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::platform {

// The folders fonts are looked up in, system folders first and then the user's own, each to be
// searched recursively. On this platform fontconfig names them; the standard folders are added
// when it names none.
struct FontFolders {
    std::vector<std::filesystem::path> system;
    std::vector<std::filesystem::path> user;
    bool operator==(const FontFolders&) const = default;
};

FontFolders font_folders();

// The folders together with what their answer depends on: every configuration file and folder
// fontconfig read, the folders holding them, and the user's configuration places, read or not.
struct FontFolderScan {
    FontFolders folders;
    std::vector<std::filesystem::path> sources;
};

FontFolderScan scan_font_folders();

// Reading fontconfig's configuration takes milliseconds at every start, for an answer that only
// changes with those files. The answer is kept as a text that records each source's state (kind,
// size, time of change, file number; or that it was missing) and the environment fontconfig reads;
// it is taken back only while every one of them is as recorded.
std::string kept_font_folders_text(const FontFolderScan& scan);
std::optional<FontFolders> kept_font_folders(std::string_view text);

}
