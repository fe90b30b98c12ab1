#pragma once

#include <cstdint>

namespace mirefold::ui {

class GlyphAtlas;

// The OpenGL texture behind a glyph atlas; uploads the atlas whenever it changed.
class GlyphTexture {
public:
    GlyphTexture() = default;
    ~GlyphTexture();
    GlyphTexture(const GlyphTexture&) = delete;
    GlyphTexture& operator=(const GlyphTexture&) = delete;

    // Call after drawing and before rendering: glyphs are rasterised while text is drawn.
    void sync(GlyphAtlas& atlas);
    // The texture's id for draw lists; created on first use, so it is valid before any upload.
    void* id();

private:
    unsigned m_texture = 0;
    bool m_uploaded = false;
    int m_width = 0;
    int m_height = 0;
};

}
