#include "ui/kept_framebuffer.hpp"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <vector>

namespace mirefold::ui {

// The framebuffer functions of OpenGL 3, which the GUI library's renderer does not load.
struct KeptFramebuffer::Functions {
    PFNGLGENFRAMEBUFFERSPROC gen_framebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC delete_framebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bind_framebuffer = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebuffer_renderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC check_framebuffer_status = nullptr;
    PFNGLGENRENDERBUFFERSPROC gen_renderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC delete_renderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bind_renderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbuffer_storage = nullptr;
    PFNGLBLITFRAMEBUFFERPROC blit_framebuffer = nullptr;

    bool complete() const
    {
        return gen_framebuffers && delete_framebuffers && bind_framebuffer && framebuffer_renderbuffer && check_framebuffer_status
            && gen_renderbuffers && delete_renderbuffers && bind_renderbuffer && renderbuffer_storage && blit_framebuffer;
    }
};

namespace {

template<class F>
void load(F& f, const char* name)
{
    f = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}

}

KeptFramebuffer::KeptFramebuffer(SDL_Window* window)
    : m_window(window)
{
    static Functions functions = [] {
        Functions f;
        load(f.gen_framebuffers, "glGenFramebuffers");
        load(f.delete_framebuffers, "glDeleteFramebuffers");
        load(f.bind_framebuffer, "glBindFramebuffer");
        load(f.framebuffer_renderbuffer, "glFramebufferRenderbuffer");
        load(f.check_framebuffer_status, "glCheckFramebufferStatus");
        load(f.gen_renderbuffers, "glGenRenderbuffers");
        load(f.delete_renderbuffers, "glDeleteRenderbuffers");
        load(f.bind_renderbuffer, "glBindRenderbuffer");
        load(f.renderbuffer_storage, "glRenderbufferStorage");
        load(f.blit_framebuffer, "glBlitFramebuffer");
        return f;
    }();
    m_gl = &functions;
    m_direct = !m_gl->complete();
}

KeptFramebuffer::~KeptFramebuffer()
{
    release();
}

bool KeptFramebuffer::make(Buffer& buffer, int width, int height)
{
    m_gl->gen_framebuffers(1, &buffer.framebuffer);
    m_gl->gen_renderbuffers(1, &buffer.colour);
    m_gl->bind_renderbuffer(GL_RENDERBUFFER, buffer.colour);
    m_gl->renderbuffer_storage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    m_gl->bind_framebuffer(GL_FRAMEBUFFER, buffer.framebuffer);
    m_gl->framebuffer_renderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffer.colour);
    bool complete = m_gl->check_framebuffer_status(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!complete)
        drop(buffer);
    return complete;
}

void KeptFramebuffer::drop(Buffer& buffer)
{
    if (m_direct)
        return;
    m_gl->bind_framebuffer(GL_FRAMEBUFFER, 0);
    if (buffer.framebuffer)
        m_gl->delete_framebuffers(1, &buffer.framebuffer);
    if (buffer.colour)
        m_gl->delete_renderbuffers(1, &buffer.colour);
    buffer = {};
}

bool KeptFramebuffer::holds(int width, int height) const
{
    return !m_direct && m_kept.framebuffer && m_width == width && m_height == height;
}

void KeptFramebuffer::begin(int width, int height)
{
    if (!m_direct && !holds(width, height)) {
        drop(m_kept);
        // A framebuffer the driver cannot make leaves the window drawn straight, whole each time.
        m_direct = !make(m_kept, width, height);
        m_width = width;
        m_height = height;
    }
    if (!m_direct)
        m_gl->bind_framebuffer(GL_FRAMEBUFFER, m_kept.framebuffer);
    glViewport(0, 0, width, height);
}

void KeptFramebuffer::clear(const PixelBox& box, const std::array<float, 4>& color)
{
    glClearColor(color[0], color[1], color[2], color[3]);
    bool whole = box.x0 <= 0 && box.y0 <= 0 && box.x1 >= m_width && box.y1 >= m_height;
    if (!whole) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(box.x0, m_height - box.y1, box.x1 - box.x0, box.y1 - box.y0);
    }
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

void KeptFramebuffer::draw(ImDrawData& frame)
{
    ImGui_ImplOpenGL3_RenderDrawData(&frame);
}

void KeptFramebuffer::present()
{
    if (!m_direct) {
        m_gl->bind_framebuffer(GL_READ_FRAMEBUFFER, m_kept.framebuffer);
        m_gl->bind_framebuffer(GL_DRAW_FRAMEBUFFER, 0);
        m_gl->blit_framebuffer(0, 0, m_width, m_height, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        m_gl->bind_framebuffer(GL_FRAMEBUFFER, 0);
    }
    SDL_GL_SwapWindow(m_window);
}

void KeptFramebuffer::release()
{
    drop(m_kept);
    m_width = 0;
    m_height = 0;
}

std::optional<PixelDifference> KeptFramebuffer::differs_from_full_redraw(ImDrawData& frame, const std::array<float, 4>& clear_color)
{
    if (!holds(m_width, m_height) || m_width <= 0 || m_height <= 0)
        return std::nullopt;
    Buffer fresh;
    if (!make(fresh, m_width, m_height))
        return std::nullopt;
    glViewport(0, 0, m_width, m_height);
    glClearColor(clear_color[0], clear_color[1], clear_color[2], clear_color[3]);
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(&frame);
    std::size_t size = static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height);
    std::vector<std::uint32_t> drawn(size), kept(size);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    m_gl->bind_framebuffer(GL_READ_FRAMEBUFFER, fresh.framebuffer);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, drawn.data());
    m_gl->bind_framebuffer(GL_READ_FRAMEBUFFER, m_kept.framebuffer);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, kept.data());
    drop(fresh);
    PixelDifference difference;
    for (int row = 0; row < m_height; ++row)
        for (int col = 0; col < m_width; ++col) {
            std::size_t at = static_cast<std::size_t>(row) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(col);
            if (drawn[at] == kept[at])
                continue;
            ++difference.pixels;
            // Rows read from the bottom; the box counts them from the top.
            int top = m_height - 1 - row;
            difference.box = unite(difference.box, PixelBox { col, top, col + 1, top + 1 });
        }
    if (difference.pixels == 0)
        return std::nullopt;
    return difference;
}

}
