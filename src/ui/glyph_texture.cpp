#include "ui/glyph_texture.hpp"

#include "ui/glyph_atlas.hpp"

#include <GL/gl.h>

namespace mirefold::ui {

GlyphTexture::~GlyphTexture()
{
    if (m_texture)
        glDeleteTextures(1, &m_texture);
}

void* GlyphTexture::id()
{
    if (!m_texture) {
        glGenTextures(1, &m_texture);
        glBindTexture(GL_TEXTURE_2D, m_texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        m_uploaded = false;
    }
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(m_texture));
}

void GlyphTexture::sync(GlyphAtlas& atlas)
{
    id();
    if (!atlas.dirty && m_uploaded)
        return;
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // The texture is made at its full size once, without contents; only the rows the atlas holds
    // are ever written, so the driver's copy too stays as small as what is drawn.
    if (!m_uploaded || m_width != atlas.width() || m_height != atlas.height()) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, atlas.width(), atlas.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        m_width = atlas.width();
        m_height = atlas.height();
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, atlas.width(), atlas.rows(), GL_RGBA, GL_UNSIGNED_BYTE, atlas.pixels().data());
    atlas.dirty = false;
    m_uploaded = true;
}

}
