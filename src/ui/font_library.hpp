#pragma once

// The installed fonts loaded for shaping text, one face per font, at every size.

#include "platform/font_folders.hpp"
#include "ui/font_families.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

struct hb_font_t;
struct FT_FaceRec_;

namespace mirefold::ui {

struct FaceMetrics {
    // In pixels at the asked size: ascent above the baseline, descent below it (both positive).
    float ascent = 0.0f;
    float descent = 0.0f;

    float height() const { return ascent + descent; }
};

// The installed fonts: one face per registered font data, families as lists of faces. Shaping is
// done at the face's design scale, so one face serves every size; rasterising happens per size in
// the glyph atlas.
class FontLibrary {
public:
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    void install(const FontDefinitions& definitions);

    // Faces of a family in priority order; an unknown family gives the proportional one.
    const std::vector<std::uint16_t>& family_faces(std::string_view family) const;
    // The first face of the list with a glyph for the character, else the list's first face.
    std::uint16_t face_for(const std::vector<std::uint16_t>& faces, char32_t cp) const;
    bool has_glyph(std::uint16_t face, char32_t cp) const;
    FaceMetrics metrics(std::uint16_t face, float size) const;
    // Pixels per design unit at a size.
    float scale(std::uint16_t face, float size) const;

    std::size_t face_count() const { return m_faces.size(); }
    std::string_view face_name(std::uint16_t face) const;
    // The face's font file as it was installed, and its face number inside a collection file.
    std::span<const std::uint8_t> face_bytes(std::uint16_t face) const;
    int face_index(std::uint16_t face) const;
    // The identity of the face's font bytes (FontBytes::identity); "" for a face not installed.
    std::string_view face_identity(std::uint16_t face) const;
    hb_font_t* shaping_font(std::uint16_t face) const;
    // FreeType face for rasterising, created on first use and set to `size` pixels; null where it
    // cannot be. A face of fixed bitmap strikes (colour emoji) is set to its nearest strike, and
    // `bitmap_scale` says how much its bitmaps are to be scaled to reach `size`.
    FT_FaceRec_* raster_face(std::uint16_t face, float size, float& bitmap_scale);

    // Raised by every install, so caches of laid-out text know to drop their contents.
    std::uint64_t generation() const { return m_generation; }

private:
    struct Face;
    std::vector<std::unique_ptr<Face>> m_faces;
    std::vector<std::pair<std::string, std::vector<std::uint16_t>>> m_families;
    std::vector<std::uint16_t> m_empty;
    void* m_freetype = nullptr;
    std::uint64_t m_generation = 0;
};

// Assembles the font families from the system's font files over the toolkit's defaults and
// installs them. Never fails: missing faces fall back down the family lists.
void install_font_families(FontLibrary& fonts);
// The same from font folders already named.
void install_font_families(FontLibrary& fonts, const platform::FontFolders& folders);

}
