#pragma once

// The texture of glyph bitmaps rasterised on demand for the program's own text engine.

#include "ui/text_layout.hpp"

#include <cstdint>
#include <cstddef>
#include <tuple>
#include <unordered_map>
#include <vector>

struct ImDrawList;

namespace mirefold::ui {

class FontLibrary;

struct AtlasGlyph {
    // Placement of the bitmap relative to the pen position on the baseline, in pixels.
    float left = 0, top = 0, width = 0, height = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    // Colour bitmaps (emoji) keep their own colours; the rest take the text colour.
    bool colored = false;
};

// The fewest rows the glyph atlas grows by.
inline constexpr int ATLAS_ROW_STEP = 16;

// A newly rasterised bitmap waiting to be written into the texture: its box in the texture's
// pixels and where its rows start in GlyphAtlas::upload_bytes().
struct GlyphUpload {
    int x = 0, y = 0, width = 0, height = 0;
    std::size_t offset = 0;
};

// Glyph bitmaps rasterised on demand at any size into one texture the renderer brings up to date
// when `dirty` is set. The texture holds only coverage, one byte a pixel drawn as white of that
// opacity, until the first colour bitmap (emoji) is placed: the atlas then starts afresh in RGBA,
// plain glyphs white with their coverage as alpha, and stays so. Texture coordinates refer to the full `width` × `height` texture, but
// only as many rows as the glyphs placed so far need are in use: they grow from `start_rows` by a
// quarter, at least ATLAS_ROW_STEP rows, so what was handed out stays valid. Once all rows are full
// the atlas is cleared and refilled from what is drawn next. The atlas keeps no copy of its rows:
// the texture holds them, and only the bitmaps placed since the texture last took them wait here.
class GlyphAtlas {
public:
    explicit GlyphAtlas(int width = 1024, int height = 1024, int start_rows = ATLAS_ROW_STEP);

    const AtlasGlyph* glyph(FontLibrary& fonts, std::uint16_t face, std::uint32_t glyph_id, float size);

    int width() const { return m_width; }
    int height() const { return m_height; }
    // The rows from the top in use; the rest of the texture is unused.
    int rows() const { return m_rows; }
    // The bitmaps placed since uploaded() was last called, in the order placed; none placed before
    // the atlas was last cleared.
    const std::vector<GlyphUpload>& uploads() const { return m_uploads; }
    const std::vector<std::uint8_t>& upload_bytes() const { return m_upload_bytes; }
    // Whether the texture holds RGBA pixels rather than coverage alone, and the bytes of a pixel.
    bool colour() const { return m_colour; }
    std::size_t bytes_per_pixel() const { return m_colour ? 4 : 1; }
    // The texture took the waiting bitmaps: their room is let go.
    void uploaded();
    // The bytes the atlas holds for pixels not yet in the texture.
    std::size_t waiting_bytes() const;
    bool dirty = true;
    // Raised when the atlas was cleared: every UV handed out before is stale.
    std::uint64_t generation() const { return m_generation; }
    std::size_t glyph_count() const { return m_glyphs.size(); }

private:
    bool place(int w, int h, int& x, int& y);
    bool grow();
    void clear();

    int m_width;
    int m_height;
    int m_start_rows;
    int m_rows;
    std::vector<GlyphUpload> m_uploads;
    std::vector<std::uint8_t> m_upload_bytes;
    bool m_colour = false;
    int m_shelf_x = 1, m_shelf_y = 1, m_shelf_h = 0;
    std::uint64_t m_generation = 0;
    std::uint64_t m_fonts_generation = 0;
    using GlyphKey = std::tuple<std::uint16_t, std::uint32_t, int>;
    // Every glyph of every frame is looked up here: a hash, not a tree walk of compared tuples.
    struct GlyphKeyHash {
        std::size_t operator()(const GlyphKey& key) const
        {
            std::uint64_t h = (static_cast<std::uint64_t>(std::get<0>(key)) << 32 | std::get<1>(key)) * 0x9e3779b97f4a7c15ull;
            h ^= static_cast<std::uint32_t>(std::get<2>(key)) + (h >> 29);
            return static_cast<std::size_t>(h * 0xff51afd7ed558ccdull);
        }
    };
    std::unordered_map<GlyphKey, AtlasGlyph, GlyphKeyHash> m_glyphs;
};

// Draws a galley with its top-left corner at (x, y): selection, section backgrounds, glyphs,
// underlines and strikethroughs.
void draw_galley(ImDrawList& list, float x, float y, const Galley& galley, FontLibrary& fonts, GlyphAtlas& atlas, void* texture_id);

}
