/*
 * Gathers the folders that hold fonts, split into the user's and the system's, together with the
 * configuration paths that decide that answer. A scan can be written out as text that records the
 * state of those paths and of a list of environment variables. Reading the text back works out
 * each state anew and yields the folders only when all of them still match, so an unchanged setup
 * needs no fontconfig call. Writer and reader must agree on the lines and their order.
 */
#include "platform/font_folders.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fontconfig/fontconfig.h>
#include <sstream>
#include <string>
#include <sys/stat.h>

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
    // Compares names only, with links unresolved: against /home/u, the path /home/u/fonts gives
    // "fonts" and is inside, while /home/u2 gives "../u2" and is not. The folder itself gives "."
    // and counts as inside.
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

void add_source(std::vector<std::filesystem::path>& sources, std::filesystem::path path)
{
    if (!path.empty() && std::find(sources.begin(), sources.end(), path) == sources.end())
        sources.push_back(std::move(path));
}

// The places a user's own configuration is read from, whether or not they exist now: one made
// later changes the answer.
void add_user_config_sources(std::vector<std::filesystem::path>& sources, const std::filesystem::path& home)
{
    const char* config_home = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path config = config_home && *config_home ? std::filesystem::path(config_home) : home.empty() ? std::filesystem::path() : home / ".config";
    if (!config.empty()) {
        add_source(sources, config / "fontconfig");
        add_source(sources, config / "fontconfig" / "fonts.conf");
        add_source(sources, config / "fontconfig" / "conf.d");
    }
    if (!home.empty()) {
        add_source(sources, home / ".fonts.conf");
        add_source(sources, home / ".fonts.conf.d");
    }
}

void add_listed_sources(std::vector<std::filesystem::path>& sources, FcStrList* list)
{
    if (!list)
        return;
    while (FcChar8* name = FcStrListNext(list)) {
        std::filesystem::path path(reinterpret_cast<const char*>(name));
        // A file added beside one that is read changes its folder.
        add_source(sources, path.parent_path());
        // Comes last because the move leaves the path without its text, which the parent above is
        // taken from.
        add_source(sources, std::move(path));
    }
    FcStrListDone(list);
}

// What fontconfig reads besides its files.
constexpr std::array<const char*, 7> ENVIRONMENT = { "FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "HOME", "XDG_CONFIG_HOME",
    "XDG_DATA_HOME", "XDG_DATA_DIRS" };

// One line for a path's state; links are followed, as fontconfig follows them.
std::string source_state(const std::filesystem::path& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return "missing";
    std::ostringstream out;
    // Size, both times, device and inode together also show a file swapped for one of equal size
    // and date. The text is only compared for equality, so the nanoseconds need no padding: 5 s
    // and 7 ns reads 5.7.
    out << (S_ISDIR(info.st_mode) ? "folder" : "file") << ' ' << info.st_size << ' ' << info.st_mtim.tv_sec << '.' << info.st_mtim.tv_nsec << ' '
        << info.st_ctim.tv_sec << '.' << info.st_ctim.tv_nsec << ' ' << info.st_dev << ' ' << info.st_ino;
    return out.str();
}

std::string environment_line(const char* name)
{
    const char* value = std::getenv(name);
    // The prefix tells a variable set to nothing ("set ") from one that is not set.
    return value ? std::string("set ") + value : std::string("unset");
}

// Paths and values are kept one to a line; one holding a line break is not kept at all.
bool fits_a_line(std::string_view text)
{
    return text.find('\n') == std::string_view::npos;
}

// The reader refuses a text that opens otherwise, so a new layout needs a new header.
constexpr std::string_view KEPT_HEADER = "font folders 1";

}

FontFolderScan scan_font_folders()
{
    FontFolderScan scan;
    FontFolders& folders = scan.folders;
    std::filesystem::path home = home_folder();
    // Reads the configuration without scanning the fonts. When it fails, the fixed folders below
    // still give an answer.
    if (FcConfig* config = FcInitLoadConfig()) {
        if (FcStrList* dirs = FcConfigGetFontDirs(config)) {
            while (FcChar8* dir = FcStrListNext(dirs)) {
                std::filesystem::path path(reinterpret_cast<const char*>(dir));
                // Without a home folder is_inside is false, so these then go to the system list.
                add_unique(is_inside(path, home) ? folders.user : folders.system, path);
            }
            FcStrListDone(dirs);
        }
        add_listed_sources(scan.sources, FcConfigGetConfigFiles(config));
        add_listed_sources(scan.sources, FcConfigGetConfigDirs(config));
        FcConfigDestroy(config);
    }
    add_user_config_sources(scan.sources, home);
    // Added after fontconfig's own, so each falls away when that list already has it or a folder
    // above it.
    add_unique(folders.system, "/usr/share/fonts");
    add_unique(folders.system, "/usr/local/share/fonts");
    if (!home.empty()) {
        const char* data_home = std::getenv("XDG_DATA_HOME");
        add_unique(folders.user, data_home && *data_home ? std::filesystem::path(data_home) / "fonts" : home / ".local/share/fonts");
        add_unique(folders.user, home / ".fonts");
    }
    return scan;
}

FontFolders font_folders()
{
    return scan_font_folders().folders;
}

// Each variable and source takes two lines, name then state; a folder takes one. A path that holds
// a line break gives an empty text, which the reader refuses for want of a header.
std::string kept_font_folders_text(const FontFolderScan& scan)
{
    std::ostringstream out;
    out << KEPT_HEADER << '\n';
    for (const char* name : ENVIRONMENT)
        out << "env " << name << '\n' << environment_line(name) << '\n';
    for (const auto& source : scan.sources) {
        if (!fits_a_line(source.native()))
            return {};
        out << "source " << source.native() << '\n' << source_state(source) << '\n';
    }
    for (const auto* list : { &scan.folders.system, &scan.folders.user })
        for (const auto& folder : *list) {
            if (!fits_a_line(folder.native()))
                return {};
            out << (list == &scan.folders.system ? "system " : "user ") << folder.native() << '\n';
        }
    out << "end\n";
    return out.str();
}

std::optional<FontFolders> kept_font_folders(std::string_view text)
{
    std::istringstream in { std::string(text) };
    std::string line;
    if (!std::getline(in, line) || line != KEPT_HEADER)
        return std::nullopt;
    FontFolders folders;
    std::size_t environment = 0;
    while (std::getline(in, line)) {
        // The count catches a text that ends before listing every variable; what follows this line
        // is not read.
        if (line == "end")
            return environment == ENVIRONMENT.size() ? std::optional(folders) : std::nullopt;
        auto space = line.find(' ');
        if (space == std::string::npos)
            return std::nullopt;
        // Split at the first space only, so a path with spaces stays whole: "user /home/u/My
        // Fonts" gives "user" and "/home/u/My Fonts".
        std::string kind = line.substr(0, space), value = line.substr(space + 1);
        // Folder lines have no state line after them, so they are done before the next line is
        // read as one.
        if (kind == "system" || kind == "user") {
            (kind == "system" ? folders.system : folders.user).emplace_back(value);
            continue;
        }
        std::string state;
        if (!std::getline(in, state))
            return std::nullopt;
        if (kind == "env") {
            // Every variable, in its order: a text from another version of this list is not taken.
            if (environment >= ENVIRONMENT.size() || value != ENVIRONMENT[environment] || environment_line(ENVIRONMENT[environment]) != state)
                return std::nullopt;
            ++environment;
        } else if (kind != "source" || source_state(value) != state) {
            return std::nullopt;
        }
    }
    // A text cut short is not taken.
    return std::nullopt;
}

}
