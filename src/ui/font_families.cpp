/*
 * Chooses the font files that draw each text family and returns the choice as plain definitions. A
 * FontFileIndex turns bare file names into paths, find_system_font maps the first usable one as a
 * FontBytes and registers it under a name, and build_font_families arranges the registered names
 * into priority lists. default_font_definitions comes first, because the proportional list it sets
 * becomes the tail of the lists built later. Passing one index to both steps keeps each folder
 * from being listed twice.
 */
#include "ui/font_families.hpp"

#include "platform/unique_fd.hpp"

#include <algorithm>
#include <fcntl.h>
#include <fmt/format.h>
#include <imgui.h>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <system_error>

namespace mirefold::ui {

namespace {

// The toolkit's built-in proportional face, taken from the GUI library's embedded font.
std::shared_ptr<const FontBytes> builtin_face_bytes()
{
    // The local atlas frees its font data when the lambda returns, so the bytes are copied into a
    // FontBytes before that. The static runs this once, and later callers share the same object.
    static const std::shared_ptr<const FontBytes> bytes = [] {
        ImFontAtlas atlas;
        atlas.AddFontDefault();
        auto const& config = atlas.ConfigData.back();
        auto const* data = static_cast<const std::uint8_t*>(config.FontData);
        // There is no file to take an identity from, so the library's version stands in its place.
        return std::make_shared<const FontBytes>(std::vector<std::uint8_t>(data, data + config.FontDataSize), "builtin|" IMGUI_VERSION);
    }();
    return bytes;
}

constexpr std::string_view BUILTIN_MONO = "builtin-mono";
// Fonts of the candidate table that head no family of their own name: the interface face heads
// the proportional family, and the symbol and CJK faces are every family's fallbacks.
constexpr std::string_view FONT_UI = "ui";
constexpr std::string_view FONT_SYMBOLS = "symbols";
constexpr std::string_view FONT_CJK = "cjk";

void set_family(FontDefinitions& definitions, std::string_view family, std::vector<std::string> list)
{
    definitions.families.insert_or_assign(std::string(family), std::move(list));
}

}

// m_data and m_size read m_owned, not the moved-from parameter. This relies on m_owned being
// declared before them in the class.
FontBytes::FontBytes(std::vector<std::uint8_t> bytes, std::string identity)
    : m_owned(std::move(bytes))
    , m_data(m_owned.data())
    , m_size(m_owned.size())
    , m_identity(std::move(identity))
{
}

// Takes over an existing mapping. The size must be the length that was mapped, because the
// destructor passes it to munmap.
FontBytes::FontBytes(const std::uint8_t* mapped, std::size_t size, std::string identity)
    : m_data(mapped)
    , m_size(size)
    , m_mapped(true)
    , m_identity(std::move(identity))
{
}

FontBytes::~FontBytes()
{
    // Unmapping a mapping this object made cannot fail.
    if (m_mapped)
        (void)munmap(const_cast<std::uint8_t*>(m_data), m_size);
}

std::shared_ptr<const FontBytes> FontBytes::map_file(const std::filesystem::path& path)
{
    // The mapping stays valid once the descriptor is closed.
    platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        return nullptr;
    struct stat info {};
    void* mapped = MAP_FAILED;
    // A failed fstat, a directory or device, and an empty file all leave MAP_FAILED in place, so
    // every refusal goes through the one check below. mmap itself rejects a length of zero.
    if (::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        mapped = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd.get(), 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    // The details come from the open descriptor, so they describe the file that was mapped even if
    // the path is replaced meanwhile. Nanoseconds are padded to nine digits: 40 ns after second 5
    // reads 5.000000040.
    std::string identity = fmt::format("{}|{}|{}.{:09}|{}.{}", path.string(), info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec,
        info.st_dev, info.st_ino);
    // The mapping constructor is private, which std::make_shared cannot reach, hence the plain
    // new.
    return std::shared_ptr<const FontBytes>(
        new FontBytes(static_cast<const std::uint8_t*>(mapped), static_cast<std::size_t>(info.st_size), std::move(identity)));
}

// The first entry wins when a name is registered twice. The pointer goes into font_data, so adding
// another font may invalidate it.
const FontData* FontDefinitions::find(std::string_view name) const
{
    for (auto const& data : font_data)
        if (data.name == name)
            return &data;
    return nullptr;
}

const std::vector<FontCandidates>& font_candidate_table()
{
    // Order within a row is preference, best first. A file may stand in several rows and is then
    // mapped once for each: if LiberationSans-Bold.ttf is the only bold face installed, the bold
    // and heavy names both get it.
    static const std::vector<FontCandidates> table = {
        { FONT_UI, { "segoeui.ttf", "SFNS.ttf", "Inter-Regular.otf", "LiberationSans-Regular.ttf", "DejaVuSans.ttf" } },
        { FAMILY_UI_BOLD, { "seguisb.ttf", "segoeuib.ttf", "Inter-SemiBold.otf", "LiberationSans-Bold.ttf", "DejaVuSans-Bold.ttf" } },
        { FAMILY_UI_HEAVY, { "segoeuib.ttf", "Inter-Bold.otf", "LiberationSans-Bold.ttf", "DejaVuSans-Bold.ttf" } },
        { FAMILY_SERIF, { "georgia.ttf", "Georgia.ttf", "LiberationSerif-Regular.ttf", "DejaVuSerif.ttf" } },
        { FAMILY_SERIF_BOLD, { "georgiab.ttf", "Georgia Bold.ttf", "LiberationSerif-Bold.ttf", "DejaVuSerif-Bold.ttf" } },
        { FAMILY_SERIF_ITALIC, { "georgiai.ttf", "Georgia Italic.ttf", "LiberationSerif-Italic.ttf", "DejaVuSerif-Italic.ttf" } },
        { FAMILY_SERIF_BOLD_ITALIC, { "georgiaz.ttf", "Georgia Bold Italic.ttf", "LiberationSerif-BoldItalic.ttf", "DejaVuSerif-BoldItalic.ttf" } },
        { FONT_SYMBOLS, { "seguisym.ttf", "DejaVuSans.ttf" } },
        { FONT_CJK, { "YuGothM.ttc", "msyh.ttc", "msgothic.ttc", "Hiragino Sans GB.ttc", "wqy-microhei.ttc", "wqy-zenhei.ttc", "NotoSansCJK-Regular.ttc" } },
    };
    return table;
}

// The three vectors run in parallel, one slot per folder. The sizes are taken from m_folders
// because the parameter has already been moved from.
FontFileIndex::FontFileIndex(std::vector<std::filesystem::path> folders)
    : m_folders(std::move(folders))
    , m_indexed(m_folders.size(), false)
    , m_files(m_folders.size())
{
}

void FontFileIndex::index_folder(std::size_t i)
{
    // Marked before the walk, so a folder that is missing or unreadable is not tried again at
    // every lookup.
    m_indexed[i] = true;
    std::error_code ec;
    std::vector<std::filesystem::path> found;
    auto options = std::filesystem::directory_options::skip_permission_denied;
    // Errors go into ec instead of being thrown. A failed step ends the walk but keeps the files
    // gathered so far.
    for (std::filesystem::recursive_directory_iterator it(m_folders[i], options, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec))
            found.push_back(it->path());
    }
    // Listing order is the file system's; sort so the same machine always picks the same file.
    std::sort(found.begin(), found.end());
    // try_emplace keeps the first path of a repeated name: with a/X.ttf and b/X.ttf in one folder,
    // the sorted order makes a/X.ttf the one found. Names are matched with their exact case.
    for (auto& path : found)
        m_files[i].try_emplace(path.filename().string(), path);
}

// Gives at most one path per folder. The first call lists all the folders, even when an early one
// already has the file.
std::vector<std::filesystem::path> FontFileIndex::lookup(std::string_view file_name)
{
    std::vector<std::filesystem::path> paths;
    for (std::size_t i = 0; i < m_folders.size(); ++i) {
        if (!m_indexed[i])
            index_folder(i);
        if (auto it = m_files[i].find(file_name); it != m_files[i].end())
            paths.push_back(it->second);
    }
    return paths;
}

bool find_system_font(FontDefinitions& definitions, std::string_view name, std::span<const std::string_view> candidates, FontFileIndex& index)
{
    for (auto candidate : candidates) {
        // Every folder's copy of a candidate is tried before the next candidate, so a copy that
        // cannot be mapped does not lose the preferred font. files_read counts failed attempts
        // too.
        for (auto const& path : index.lookup(candidate)) {
            ++index.files_read;
            if (auto bytes = FontBytes::map_file(path)) {
                definitions.font_data.push_back({ std::string(name), std::move(bytes), 0 });
                return true;
            }
        }
    }
    return false;
}

FontDefinitions default_font_definitions(FontFileIndex& index)
{
    FontDefinitions definitions;
    definitions.font_data.push_back({ std::string(BUILTIN_FACE), builtin_face_bytes(), 0 });
    std::vector<std::string> mono;
    static constexpr std::string_view MONO_FILES[] = { "DejaVuSansMono.ttf", "LiberationMono-Regular.ttf" };
    if (find_system_font(definitions, BUILTIN_MONO, MONO_FILES, index))
        mono.emplace_back(BUILTIN_MONO);
    mono.emplace_back(BUILTIN_FACE);
    set_family(definitions, FAMILY_PROPORTIONAL, { std::string(BUILTIN_FACE) });
    set_family(definitions, FAMILY_MONOSPACE, std::move(mono));
    return definitions;
}

FontDefinitions build_font_families(FontDefinitions definitions, FontFileIndex& index)
{
    // Copied now because the proportional list is overwritten further down.
    std::vector<std::string> builtin_tail;
    if (auto it = definitions.families.find(FAMILY_PROPORTIONAL); it != definitions.families.end())
        builtin_tail = it->second;

    std::map<std::string, bool, std::less<>> found;
    for (auto const& entry : font_candidate_table())
        found[std::string(entry.name)] = find_system_font(definitions, entry.name, entry.files, index);

    std::vector<std::string> fallbacks;
    for (auto fallback : { FONT_SYMBOLS, FONT_CJK })
        if (found[std::string(fallback)])
            fallbacks.emplace_back(fallback);
    fallbacks.insert(fallbacks.end(), builtin_tail.begin(), builtin_tail.end());

    // Each family's head: its own face when found, else the head chosen for the family it leans on.
    std::map<std::string, std::optional<std::string>, std::less<>> head;
    // The leaned-on family must have been chosen already, since its head is read from the map
    // here. With only the interface face found, bold takes "ui" from it and heavy takes "ui" from
    // bold, so both lists read "ui" and then the fallbacks. With no head at all, the list is just
    // the fallbacks.
    auto choose = [&](std::string_view family, std::optional<std::string_view> leans_on) {
        std::optional<std::string> chosen;
        if (found[std::string(family)])
            chosen = std::string(family);
        else if (leans_on)
            chosen = head[std::string(*leans_on)];
        head[std::string(family)] = chosen;
        std::vector<std::string> list;
        if (chosen)
            list.push_back(*chosen);
        list.insert(list.end(), fallbacks.begin(), fallbacks.end());
        return list;
    };
    // The families other than the proportional one are headed by the font of their own name.
    set_family(definitions, FAMILY_PROPORTIONAL, choose(FONT_UI, std::nullopt));
    set_family(definitions, FAMILY_UI_BOLD, choose(FAMILY_UI_BOLD, FONT_UI));
    set_family(definitions, FAMILY_UI_HEAVY, choose(FAMILY_UI_HEAVY, FAMILY_UI_BOLD));
    set_family(definitions, FAMILY_SERIF, choose(FAMILY_SERIF, FONT_UI));
    set_family(definitions, FAMILY_SERIF_BOLD, choose(FAMILY_SERIF_BOLD, FAMILY_SERIF));
    set_family(definitions, FAMILY_SERIF_ITALIC, choose(FAMILY_SERIF_ITALIC, FAMILY_SERIF));
    // Leans on the bold serif, not the italic one, so a missing bold italic keeps its weight and
    // loses its slant.
    set_family(definitions, FAMILY_SERIF_BOLD_ITALIC, choose(FAMILY_SERIF_BOLD_ITALIC, FAMILY_SERIF_BOLD));
    return definitions;
}

}
