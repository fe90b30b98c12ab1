#pragma once

// The OpenGL texture behind the glyph atlas, uploaded whenever the atlas changed.

#include <cstdint>
#include <memory>
#include <vector>

struct ImDrawData;

namespace mirefold::ui {

class GlyphAtlas;
struct GlyphUpload;

// The rows a glyph atlas is drawn from: the GL texture in the window, plain memory in tests.
class GlyphRows {
public:
    virtual ~GlyphRows() = default;
    // Made anew, `rows` rows of `width` pixels, every pixel clear: RGBA pixels if `colour`, else
    // one byte of coverage each, sampled as white of that opacity.
    virtual void make(int width, int rows, bool colour) = 0;
    // Made `rows` tall, keeping the first `kept` rows as they are; the rows added are clear.
    virtual void grow(int width, int kept, int rows) = 0;
    // The box's pixels, row after row, each row `box.width` pixels of the bytes make() set.
    virtual void write(const GlyphUpload& box, const std::uint8_t* pixels) = 0;
};

// Makes `texture` `rows` rows of `width` pixels from `pixels` (rows packed tight; none leaves them
// undefined), and leaves it bound: RGBA if `colour`, else one byte of coverage a pixel, sampled as
// white of that opacity.
void specify_glyph_texture(unsigned texture, int width, int rows, bool colour, const void* pixels);

// What `rows` holds of an atlas, as last brought up to date by bring_up_to_date().
struct GlyphRowsState {
    bool made = false;
    int width = 0;
    int rows = 0;
    bool colour = false;
    std::uint64_t generation = 0;
};

// Brings `rows` up to the atlas: made anew when the atlas started afresh (nothing drawn before may
// show), made taller keeping its rows when the atlas grew, and the bitmaps placed since written
// box by box, after which the atlas lets them go.
void bring_up_to_date(GlyphAtlas& atlas, GlyphRows& rows, GlyphRowsState& state);

// Multiplies the vertical texture coordinate of every vertex drawn with `texture` by `scale`, each
// vertex once however many triangles share it; `seen` is scratch space kept between calls.
void scale_vertical_coordinates(ImDrawData& frame, void* texture, float scale, std::vector<bool>& seen);

// The OpenGL texture behind a glyph atlas, the only place its pixels are kept; brought up to date
// whenever the atlas changed. The texture is only as tall as the rows the atlas uses, so the driver
// keeps no more than that, while the atlas hands out coordinates over its full height, which stay
// valid as it grows: the vertices drawn with the texture are brought to its height just before the
// frame is rendered. Its name never changes, so commands kept from earlier frames still sample it.
class GlyphTexture {
public:
    GlyphTexture();
    ~GlyphTexture();
    GlyphTexture(const GlyphTexture&) = delete;
    GlyphTexture& operator=(const GlyphTexture&) = delete;

    // Call after drawing and before rendering: glyphs are rasterised while text is drawn.
    void sync(GlyphAtlas& atlas);
    // Call after sync and before rendering: the vertical texture coordinates of every vertex drawn
    // with this texture, from the atlas's full height to the texture's.
    void fit_coordinates(ImDrawData& frame);
    // The texture's id for draw lists; created on first use, so it is valid before any upload.
    void* id();

private:
    class GlRows;

    unsigned m_texture = 0;
    std::unique_ptr<GlRows> m_rows;
    GlyphRowsState m_state;
    // The atlas's full height, of which the texture holds m_state.rows rows.
    int m_full_height = 0;
    std::vector<bool> m_fitted;
};

}
