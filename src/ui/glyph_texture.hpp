#pragma once

// The OpenGL texture behind the glyph atlas, uploaded whenever the atlas changed.

#include <cstdint>
#include <vector>

struct ImDrawData;

namespace mirefold::ui {

class GlyphAtlas;

// Multiplies the vertical texture coordinate of every vertex drawn with `texture` by `scale`, each
// vertex once however many triangles share it; `seen` is scratch space kept between calls.
void scale_vertical_coordinates(ImDrawData& frame, void* texture, float scale, std::vector<bool>& seen);

// The OpenGL texture behind a glyph atlas; uploads the atlas whenever it changed. The texture is only
// as tall as the rows the atlas holds, so a driver that keeps its own copy keeps no more than that,
// while the atlas hands out coordinates over its full height, which stay valid as it grows: the
// vertices drawn with the texture are brought to its height just before the frame is rendered.
class GlyphTexture {
public:
    GlyphTexture() = default;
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
    unsigned m_texture = 0;
    bool m_uploaded = false;
    int m_width = 0;
    int m_height = 0;
    // The atlas's full height, of which the texture holds m_height rows.
    int m_full_height = 0;
    std::vector<bool> m_fitted;
};

}
