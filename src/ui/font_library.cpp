/*
 * Loads registered fonts for shaping with HarfBuzz and, on demand, for drawing with FreeType, and
 * answers questions about them by face number. install numbers the faces in the order of the
 * definitions and turns each family into a list of those numbers, so a number is good only until
 * the next install. Lookups given a number out of range return an empty or neutral value instead
 * of failing. install_font_families runs the whole chain, from folders to installed fonts.
 */
#include "ui/font_library.hpp"

#include "platform/font_folders.hpp"
#include "platform/unique_handle.hpp"

#include <atomic>
#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ot.h>
#include <hb.h>

namespace mirefold::ui {

namespace {

using HbBlob = platform::UniqueHandle<hb_blob_t*, &hb_blob_destroy>;

}

struct FontLibrary::Face {
    std::string name;
    // HarfBuzz and FreeType both read these bytes in place, so they must outlive both. They do,
    // because the destructor's body releases the library objects before the members are destroyed.
    std::shared_ptr<const FontBytes> bytes;
    int face_index = 0;
    hb_face_t* hb_face = nullptr;
    hb_font_t* hb_font = nullptr;
    unsigned upem = 1000;
    float ascent_units = 0;
    float descent_units = 0;
    FT_Face ft_face = nullptr;
    // Remembers that FreeType refused the font, so it is not opened again for every glyph.
    bool ft_failed = false;
    // The size `ft_face` was last set to, and its bitmaps' scale there.
    float ft_size = -1.0f;
    float ft_bitmap_scale = 1.0f;

    ~Face()
    {
        if (ft_face)
            FT_Done_Face(ft_face);
        hb_font_destroy(hb_font);
        hb_face_destroy(hb_face);
    }
};

FontLibrary::FontLibrary()
{
    FT_Library library = nullptr;
    // If FreeType cannot start, the pointer stays null and raster_face returns null, while shaping
    // and metrics still work.
    if (FT_Init_FreeType(&library) == 0)
        m_freetype = library;
}

FontLibrary::~FontLibrary()
{
    // Faces go first: FT_Done_FreeType also destroys the faces still open in the library, and
    // releasing them afterwards would free them twice.
    m_faces.clear();
    if (m_freetype)
        FT_Done_FreeType(static_cast<FT_Library>(m_freetype));
}

void FontLibrary::install(const FontDefinitions& definitions)
{
    // Destroys the old faces, so pointers and views got from the lookups before this call no
    // longer hold.
    m_faces.clear();
    m_families.clear();
    for (auto const& data : definitions.font_data) {
        auto face = std::make_unique<Face>();
        face->name = data.name;
        face->bytes = data.bytes;
        face->face_index = data.face_index;
        // The face keeps its own reference to the blob, which reads the bytes the face holds.
        HbBlob blob(hb_blob_create(reinterpret_cast<const char*>(data.bytes->data()), static_cast<unsigned>(data.bytes->size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr));
        face->hb_face = hb_face_create(blob.get(), static_cast<unsigned>(data.face_index));
        // At least 1, because scale() divides by it.
        face->upem = std::max(1u, hb_face_get_upem(face->hb_face));
        face->hb_font = hb_font_create(face->hb_face);
        // With the scale set to the units per em, HarfBuzz answers in design units, which scale()
        // turns into pixels. For 2048 units at 16 pixels the factor is 1/128, so an ascent of 1920
        // units becomes 15 pixels.
        hb_font_set_scale(face->hb_font, static_cast<int>(face->upem), static_cast<int>(face->upem));
        hb_font_extents_t extents {};
        hb_font_get_h_extents(face->hb_font, &extents);
        face->ascent_units = static_cast<float>(extents.ascender);
        // HarfBuzz gives the descender as negative below the baseline; the sign is turned so both
        // values add up to the height.
        face->descent_units = static_cast<float>(-extents.descender);
        // A font without usable extents gets the same 80/20 split that metrics() gives for an
        // unknown face.
        if (face->ascent_units + face->descent_units <= 0) {
            face->ascent_units = static_cast<float>(face->upem) * 0.8f;
            face->descent_units = static_cast<float>(face->upem) * 0.2f;
        }
        m_faces.push_back(std::move(face));
    }
    for (auto const& [family, names] : definitions.families) {
        std::vector<std::uint16_t> faces;
        // A name with no registered font is dropped from the list, and the first font wins when a
        // name occurs twice.
        for (auto const& name : names)
            for (std::size_t i = 0; i < m_faces.size(); ++i)
                if (m_faces[i]->name == name) {
                    faces.push_back(static_cast<std::uint16_t>(i));
                    break;
                }
        m_families.emplace_back(family, std::move(faces));
    }
    // Numbered across every library of the process, so what was made from one library's fonts
    // is never taken for another's.
    static std::atomic<std::uint64_t> installs { 0 };
    m_generation = ++installs;
}

// The result is a reference into the library, so it must not be kept across an install. m_empty
// exists to have something to refer to when there is no proportional family either.
const std::vector<std::uint16_t>& FontLibrary::family_faces(std::string_view family) const
{
    for (auto const& [name, faces] : m_families)
        if (name == family)
            return faces;
    for (auto const& [name, faces] : m_families)
        if (name == FAMILY_PROPORTIONAL)
            return faces;
    return m_empty;
}

bool FontLibrary::has_glyph(std::uint16_t face, char32_t cp) const
{
    hb_codepoint_t glyph = 0;
    // Glyph 0 is the font's missing-glyph box, so it does not count as having the character.
    return face < m_faces.size() && hb_font_get_nominal_glyph(m_faces[face]->hb_font, cp, &glyph) && glyph != 0;
}

std::uint16_t FontLibrary::face_for(const std::vector<std::uint16_t>& faces, char32_t cp) const
{
    for (auto face : faces)
        if (has_glyph(face, cp))
            return face;
    // Falling back to the first face means an unsupported character is drawn as that face's
    // missing glyph. An empty list gives 0, which need not be an installed face.
    return faces.empty() ? 0 : faces.front();
}

float FontLibrary::scale(std::uint16_t face, float size) const
{
    return face < m_faces.size() ? size / static_cast<float>(m_faces[face]->upem) : 0.0f;
}

FaceMetrics FontLibrary::metrics(std::uint16_t face, float size) const
{
    if (face >= m_faces.size())
        return { size * 0.8f, size * 0.2f };
    float s = scale(face, size);
    return { m_faces[face]->ascent_units * s, m_faces[face]->descent_units * s };
}

std::string_view FontLibrary::face_name(std::uint16_t face) const
{
    return face < m_faces.size() ? std::string_view(m_faces[face]->name) : std::string_view();
}

std::span<const std::uint8_t> FontLibrary::face_bytes(std::uint16_t face) const
{
    if (face >= m_faces.size() || !m_faces[face]->bytes)
        return {};
    return { m_faces[face]->bytes->data(), m_faces[face]->bytes->size() };
}

std::string_view FontLibrary::face_identity(std::uint16_t face) const
{
    if (face >= m_faces.size() || !m_faces[face]->bytes)
        return {};
    return m_faces[face]->bytes->identity();
}

int FontLibrary::face_index(std::uint16_t face) const
{
    return face < m_faces.size() ? m_faces[face]->face_index : 0;
}

hb_font_t* FontLibrary::shaping_font(std::uint16_t face) const
{
    return face < m_faces.size() ? m_faces[face]->hb_font : nullptr;
}

namespace {

bool set_pixel_size(FT_Face face, float size, float& bitmap_scale)
{
    bitmap_scale = 1.0f;
    // FreeType takes sizes in 64ths of a point, and at 72 dpi a point is a pixel: 13.5 pixels is
    // passed as 864.
    if (FT_IS_SCALABLE(face))
        return FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(size * 64.0f)), 72, 72) == 0;
    // Bitmap-only faces (colour emoji) come in fixed strikes: take the nearest and scale it.
    if (face->num_fixed_sizes <= 0)
        return false;
    // Strike sizes are in 64ths of a pixel too. The strict comparison lets the earlier strike win
    // a tie: for strikes of 32 and 64 and a size of 48, the first is kept and its bitmaps are
    // scaled by 1.5.
    int best = 0;
    for (int i = 1; i < face->num_fixed_sizes; ++i)
        if (std::abs(face->available_sizes[i].y_ppem / 64.0f - size) < std::abs(face->available_sizes[best].y_ppem / 64.0f - size))
            best = i;
    if (FT_Select_Size(face, best) != 0)
        return false;
    bitmap_scale = size / (static_cast<float>(face->available_sizes[best].y_ppem) / 64.0f);
    return true;
}

}

FT_FaceRec_* FontLibrary::raster_face(std::uint16_t face, float size, float& bitmap_scale)
{
    bitmap_scale = 1.0f;
    if (face >= m_faces.size() || !m_freetype)
        return nullptr;
    auto& f = *m_faces[face];
    if (!f.ft_face && !f.ft_failed) {
        if (FT_New_Memory_Face(static_cast<FT_Library>(m_freetype), f.bytes->data(), static_cast<FT_Long>(f.bytes->size()), f.face_index, &f.ft_face) != 0) {
            f.ft_face = nullptr;
            f.ft_failed = true;
        }
    }
    if (!f.ft_face)
        return nullptr;
    // Setting a hinted face's size runs its size program again at the next glyph, which cost more
    // than rasterising the glyph itself: a face is set only when the size asked for changes.
    if (f.ft_size != size) {
        // Cleared before the attempt, so after a failure the next call sets the size again rather
        // than trusting a half-changed face.
        f.ft_size = -1.0f;
        if (!set_pixel_size(f.ft_face, size, f.ft_bitmap_scale))
            return nullptr;
        f.ft_size = size;
    }
    bitmap_scale = f.ft_bitmap_scale;
    return f.ft_face;
}

void install_font_families(FontLibrary& fonts)
{
    install_font_families(fonts, platform::font_folders());
}

void install_font_families(FontLibrary& fonts, const platform::FontFolders& folders)
{
    // System folders come first, so a system copy of a font is preferred to the user's copy of the
    // same file name.
    std::vector<std::filesystem::path> order = folders.system;
    order.insert(order.end(), folders.user.begin(), folders.user.end());
    FontFileIndex index(std::move(order));
    fonts.install(build_font_families(default_font_definitions(index), index));
}

}
