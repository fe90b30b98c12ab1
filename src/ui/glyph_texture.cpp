#include "ui/glyph_texture.hpp"

#include "ui/glyph_atlas.hpp"

#include <GL/gl.h>
#include <imgui.h>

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
    // Made anew, with every row, only when the atlas grows or starts afresh; otherwise only the
    // rows it holds are written again.
    if (!m_uploaded || m_width != atlas.width() || m_height != atlas.rows()) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, atlas.width(), atlas.rows(), 0, GL_RGBA, GL_UNSIGNED_BYTE, atlas.pixels().data());
        m_width = atlas.width();
        m_height = atlas.rows();
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, atlas.width(), atlas.rows(), GL_RGBA, GL_UNSIGNED_BYTE, atlas.pixels().data());
    }
    m_full_height = atlas.height();
    atlas.dirty = false;
    m_uploaded = true;
}

void scale_vertical_coordinates(ImDrawData& frame, void* texture, float scale, std::vector<bool>& seen)
{
    for (int n = 0; n < frame.CmdListsCount; ++n) {
        ImDrawList& list = *frame.CmdLists[n];
        seen.assign(static_cast<std::size_t>(list.VtxBuffer.Size), false);
        for (const ImDrawCmd& command : list.CmdBuffer) {
            if (command.UserCallback || command.TextureId != texture)
                continue;
            for (unsigned i = 0; i < command.ElemCount; ++i) {
                std::size_t vertex = command.VtxOffset + list.IdxBuffer[static_cast<int>(command.IdxOffset + i)];
                if (vertex >= seen.size() || seen[vertex])
                    continue;
                seen[vertex] = true;
                list.VtxBuffer[static_cast<int>(vertex)].uv.y *= scale;
            }
        }
    }
}

void GlyphTexture::fit_coordinates(ImDrawData& frame)
{
    if (!m_texture || m_height <= 0 || m_full_height == m_height)
        return;
    scale_vertical_coordinates(frame, id(), static_cast<float>(m_full_height) / static_cast<float>(m_height), m_fitted);
}

}
