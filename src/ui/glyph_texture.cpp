#include "ui/glyph_texture.hpp"

#include "ui/glyph_atlas.hpp"
#include "ui/gl_framebuffers.hpp"

#include <GL/gl.h>
#include <GL/glext.h>
#include <imgui.h>

#include <cstddef>

namespace mirefold::ui {

namespace {

// The bindings and settings the copies and clears below change, put back as they were: they run
// between recording a frame and rendering it.
class SavedState {
public:
    SavedState()
    {
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &m_texture);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &m_read);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &m_draw);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, m_clear);
        m_scissor = glIsEnabled(GL_SCISSOR_TEST);
    }
    ~SavedState()
    {
        auto const& gl = framebuffer_functions();
        if (gl.complete()) {
            gl.bind_framebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(m_read));
            gl.bind_framebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(m_draw));
        }
        glClearColor(m_clear[0], m_clear[1], m_clear[2], m_clear[3]);
        if (m_scissor)
            glEnable(GL_SCISSOR_TEST);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_texture));
    }
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

private:
    GLint m_texture = 0, m_read = 0, m_draw = 0;
    GLfloat m_clear[4] {};
    GLboolean m_scissor = GL_FALSE;
};

// The texture's storage and how it is sampled: coverage alone is one byte a pixel, read as white
// of that opacity, which is what an RGBA glyph of white pixels gives.
struct Format {
    GLint internal;
    GLenum pixels;
    std::size_t bytes;
};

Format format_of(bool colour)
{
    return colour ? Format { GL_RGBA8, GL_RGBA, 4 } : Format { GL_R8, GL_RED, 1 };
}

}

void specify_glyph_texture(unsigned texture, int width, int rows, bool colour, const void* pixels)
{
    Format format = format_of(colour);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, format.internal, width, rows, 0, format.pixels, GL_UNSIGNED_BYTE, pixels);
    const GLint coverage[] = { GL_ONE, GL_ONE, GL_ONE, GL_RED };
    const GLint straight[] = { GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA };
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, colour ? straight : coverage);
}

// The rows in the GL texture. Its pixels are copied and cleared by the GL itself, through a
// framebuffer the texture is attached to: a copy in memory, even for a moment, is what the atlas
// no longer keeps. Without framebuffers (never under the GL 3 context the window asks for) the
// rows pass through memory instead.
class GlyphTexture::GlRows final : public GlyphRows {
public:
    explicit GlRows(GLuint texture) : m_texture(texture) { }
    ~GlRows() override
    {
        if (m_framebuffer)
            framebuffer_functions().delete_framebuffers(1, &m_framebuffer);
    }
    GlRows(const GlRows&) = delete;
    GlRows& operator=(const GlRows&) = delete;

    void make(int width, int rows, bool colour) override
    {
        SavedState saved;
        m_colour = colour;
        if (!framebuffer()) {
            std::vector<std::uint8_t> clear(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows) * format_of(colour).bytes, 0u);
            specify_glyph_texture(m_texture, width, rows, colour, clear.data());
            return;
        }
        specify_glyph_texture(m_texture, width, rows, colour, nullptr);
        clear_texture();
    }

    void grow(int width, int kept, int rows) override
    {
        SavedState saved;
        if (!framebuffer()) {
            Format format = format_of(m_colour);
            std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows) * format.bytes, 0u);
            glBindTexture(GL_TEXTURE_2D, m_texture);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glPixelStorei(GL_PACK_ROW_LENGTH, 0);
            glGetTexImage(GL_TEXTURE_2D, 0, format.pixels, GL_UNSIGNED_BYTE, pixels.data());
            specify_glyph_texture(m_texture, width, rows, m_colour, pixels.data());
            return;
        }
        // Kept rows go to a texture of their own while this one is made taller under the same
        // name, which commands kept from earlier frames sample.
        GLuint kept_rows = 0;
        glGenTextures(1, &kept_rows);
        specify_glyph_texture(kept_rows, width, kept, m_colour, nullptr);
        copy_rows(m_texture, kept_rows, width, kept);
        specify_glyph_texture(m_texture, width, rows, m_colour, nullptr);
        clear_texture();
        copy_rows(kept_rows, m_texture, width, kept);
        framebuffer_functions().framebuffer_texture_2d(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        glDeleteTextures(1, &kept_rows);
    }

    void write(const GlyphUpload& box, const std::uint8_t* pixels) override
    {
        glBindTexture(GL_TEXTURE_2D, m_texture);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, box.x, box.y, box.width, box.height, format_of(m_colour).pixels, GL_UNSIGNED_BYTE, pixels);
    }

private:
    bool framebuffer()
    {
        auto const& gl = framebuffer_functions();
        if (!gl.complete())
            return false;
        if (!m_framebuffer)
            gl.gen_framebuffers(1, &m_framebuffer);
        return m_framebuffer != 0;
    }

    // Every pixel of the texture made clear: a texture specified without pixels holds whatever
    // the driver left there.
    void clear_texture()
    {
        auto const& gl = framebuffer_functions();
        gl.bind_framebuffer(GL_FRAMEBUFFER, m_framebuffer);
        gl.framebuffer_texture_2d(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        gl.framebuffer_texture_2d(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    }

    // The first `rows` rows of `from` into `to`.
    void copy_rows(GLuint from, GLuint to, int width, int rows)
    {
        auto const& gl = framebuffer_functions();
        gl.bind_framebuffer(GL_FRAMEBUFFER, m_framebuffer);
        gl.framebuffer_texture_2d(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, from, 0);
        glBindTexture(GL_TEXTURE_2D, to);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, rows);
    }

    GLuint m_texture;
    GLuint m_framebuffer = 0;
    bool m_colour = false;
};

void bring_up_to_date(GlyphAtlas& atlas, GlyphRows& rows, GlyphRowsState& state)
{
    bool afresh = !state.made || state.generation != atlas.generation() || state.width != atlas.width() || atlas.rows() < state.rows
        || state.colour != atlas.colour();
    if (afresh)
        rows.make(atlas.width(), atlas.rows(), atlas.colour());
    else if (atlas.rows() > state.rows)
        rows.grow(atlas.width(), state.rows, atlas.rows());
    state = { true, atlas.width(), atlas.rows(), atlas.colour(), atlas.generation() };
    for (const GlyphUpload& box : atlas.uploads())
        rows.write(box, atlas.upload_bytes().data() + box.offset);
    atlas.uploaded();
    atlas.dirty = false;
}

GlyphTexture::GlyphTexture() = default;

GlyphTexture::~GlyphTexture()
{
    m_rows.reset();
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
        m_state = {};
    }
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(m_texture));
}

void GlyphTexture::sync(GlyphAtlas& atlas)
{
    id();
    if (!atlas.dirty && m_state.made)
        return;
    if (!m_rows)
        m_rows = std::make_unique<GlRows>(m_texture);
    bring_up_to_date(atlas, *m_rows, m_state);
    m_full_height = atlas.height();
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
    if (!m_texture || m_state.rows <= 0 || m_full_height == m_state.rows)
        return;
    scale_vertical_coordinates(frame, id(), static_cast<float>(m_full_height) / static_cast<float>(m_state.rows), m_fitted);
}

}
