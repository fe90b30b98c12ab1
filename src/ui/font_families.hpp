#pragma once

// The font families the interface and the editor draw in, and the installed fonts chosen for each.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::ui {

// The font families text is laid out in; an unknown family name falls back to the proportional one.
inline constexpr std::string_view FAMILY_PROPORTIONAL = "proportional";
inline constexpr std::string_view FAMILY_MONOSPACE = "monospace";
inline constexpr std::string_view FAMILY_UI_BOLD = "ui-bold";
inline constexpr std::string_view FAMILY_UI_HEAVY = "ui-heavy";
inline constexpr std::string_view FAMILY_SERIF = "serif";
inline constexpr std::string_view FAMILY_SERIF_BOLD = "serif-bold";
inline constexpr std::string_view FAMILY_SERIF_ITALIC = "serif-italic";
inline constexpr std::string_view FAMILY_SERIF_BOLD_ITALIC = "serif-bold-italic";
// The GUI library's own pixel face, the last fallback of the proportional family.
inline constexpr std::string_view BUILTIN_FACE = "builtin";

// The bytes of one font. A font file is mapped read-only rather than read: only the tables and
// glyphs that are shaped or drawn are ever paged in, and the pages stay the file's, not the
// process's own memory. The built-in face is held in memory.
class FontBytes {
public:
    // Bytes held in memory, known by `identity` (see identity()).
    explicit FontBytes(std::vector<std::uint8_t> bytes, std::string identity = {});
    ~FontBytes();
    FontBytes(const FontBytes&) = delete;
    FontBytes& operator=(const FontBytes&) = delete;

    // None when the file cannot be opened or mapped, or is empty.
    static std::shared_ptr<const FontBytes> map_file(const std::filesystem::path& path);

    const std::uint8_t* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    const std::uint8_t* begin() const { return m_data; }
    const std::uint8_t* end() const { return m_data + m_size; }
    // What tells these bytes from any others without reading them: for a mapped file its path,
    // size, modification time and file number, which change whenever the file is replaced.
    const std::string& identity() const { return m_identity; }

private:
    FontBytes(const std::uint8_t* mapped, std::size_t size, std::string identity);

    std::vector<std::uint8_t> m_owned;
    const std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    bool m_mapped = false;
    std::string m_identity;
};

struct FontData {
    std::string name;
    std::shared_ptr<const FontBytes> bytes;
    // The face of a collection file; the first face is used.
    int face_index = 0;
};

// Font data registered by name and families as priority lists of those names: the first font in
// a family that has a glyph draws it.
struct FontDefinitions {
    std::vector<FontData> font_data;
    std::map<std::string, std::vector<std::string>, std::less<>> families;

    const FontData* find(std::string_view name) const;
};

struct FontCandidates {
    std::string_view name;
    std::vector<std::string_view> files;
};

// The candidate files of every font name, in lookup order.
const std::vector<FontCandidates>& font_candidate_table();

// Finds font files by file name inside folders searched recursively, the folders in the order
// given (system folders first, then the user's own). Each folder is listed once, on first use.
class FontFileIndex {
public:
    explicit FontFileIndex(std::vector<std::filesystem::path> folders);

    // Every path with this file name, in folder order.
    std::vector<std::filesystem::path> lookup(std::string_view file_name);

    // How many files were read through find_system_font, for checking that later candidates are
    // never opened once an earlier one was found.
    std::size_t files_read = 0;

private:
    void index_folder(std::size_t i);

    std::vector<std::filesystem::path> m_folders;
    std::vector<bool> m_indexed;
    std::vector<std::map<std::string, std::filesystem::path, std::less<>>> m_files;
};

// The toolkit's own defaults: its built-in proportional face and a monospace family.
FontDefinitions default_font_definitions(FontFileIndex& index);

// Registers the first candidate file that can be mapped under `name`.
bool find_system_font(FontDefinitions& definitions, std::string_view name, std::span<const std::string_view> candidates, FontFileIndex& index);

// The definitions with the system fonts and the seven families installed over the defaults.
FontDefinitions build_font_families(FontDefinitions defaults, FontFileIndex& index);

}
