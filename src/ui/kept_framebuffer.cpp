#include "ui/kept_framebuffer.hpp"

#include "ui/gl_framebuffers.hpp"
#include "ui/gui_renderer.hpp"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>
#include <imgui.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace mirefold::ui {

namespace {

constexpr int GLX_SCREEN = 0x800C;

}

// The GLX calls that copy a rectangle of the back buffer to the window, loaded by name so this
// file needs no window-system headers; the window's display and drawable are the current ones.
struct KeptFramebuffer::SubBufferCopy {
    void* display = nullptr;
    unsigned long drawable = 0;
    void (*copy)(void*, unsigned long, int, int, int, int) = nullptr;

    // Only under X with a GLX context that offers the extension.
    static const SubBufferCopy* find()
    {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || std::string_view(driver) != "x11")
            return nullptr;
        void* (*current_context)() = nullptr;
        void* (*current_display)() = nullptr;
        unsigned long (*current_drawable)() = nullptr;
        int (*query_context)(void*, void*, int, int*) = nullptr;
        const char* (*extensions)(void*, int) = nullptr;
        SubBufferCopy found;
        load_gl_function(current_context, "glXGetCurrentContext");
        load_gl_function(current_display, "glXGetCurrentDisplay");
        load_gl_function(current_drawable, "glXGetCurrentDrawable");
        load_gl_function(query_context, "glXQueryContext");
        load_gl_function(extensions, "glXQueryExtensionsString");
        load_gl_function(found.copy, "glXCopySubBufferMESA");
        if (!current_context || !current_display || !current_drawable || !query_context || !extensions || !found.copy)
            return nullptr;
        void* context = current_context();
        found.display = current_display();
        found.drawable = current_drawable();
        int screen = 0;
        if (!context || !found.display || !found.drawable || query_context(found.display, context, GLX_SCREEN, &screen) != 0)
            return nullptr;
        const char* names = extensions(found.display, screen);
        if (!names || !has_name(names, "GLX_MESA_copy_sub_buffer"))
            return nullptr;
        static SubBufferCopy kept;
        kept = found;
        return &kept;
    }

    static bool has_name(std::string_view names, std::string_view name)
    {
        for (std::size_t at = names.find(name); at != std::string_view::npos; at = names.find(name, at + 1)) {
            bool starts = at == 0 || names[at - 1] == ' ';
            bool ends = at + name.size() == names.size() || names[at + name.size()] == ' ';
            if (starts && ends)
                return true;
        }
        return false;
    }
};

KeptFramebuffer::KeptFramebuffer(SDL_Window* window)
    : m_window(window)
{
    m_gl = &framebuffer_functions();
    m_direct = !m_gl->complete();
    if (!m_direct)
        m_copy = SubBufferCopy::find();
}

KeptFramebuffer::~KeptFramebuffer()
{
    release();
}

bool KeptFramebuffer::make(Buffer& buffer, int width, int height)
{
    m_gl->gen_framebuffers(1, &buffer.framebuffer);
    // A texture rather than a renderbuffer: a part of it can be cleared by writing its pixels.
    glGenTextures(1, &buffer.colour);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, buffer.colour);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    m_gl->bind_framebuffer(GL_FRAMEBUFFER, buffer.framebuffer);
    m_gl->framebuffer_texture_2d(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, buffer.colour, 0);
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
        glDeleteTextures(1, &buffer.colour);
    buffer = {};
}

bool KeptFramebuffer::holds(int width, int height) const
{
    return !m_direct && m_kept.framebuffer && m_width == width && m_height == height;
}

bool KeptFramebuffer::show_shown(int width, int height)
{
    if (m_direct || !m_copy || m_back_shown != std::pair { width, height })
        return false;
    m_copy->copy(m_copy->display, m_copy->drawable, 0, 0, width, height);
    return true;
}

void KeptFramebuffer::begin(int width, int height)
{
    // The frame drawn into the kept buffer is copied into the back buffer over the one shown.
    m_back_shown.reset();
    if (!m_direct && !holds(width, height)) {
        // The window's buffers are made anew at another size too.
        m_back_holds = false;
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

// Drawing into the window's back buffer and swapping it shows the frame without making the kept
// buffer or copying it: both wait for a frame that changes something.
void KeptFramebuffer::begin_on_screen(int width, int height)
{
    m_on_screen = std::pair { width, height };
    if (!m_direct)
        m_gl->bind_framebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
}

void KeptFramebuffer::clear(const PixelBox& box, const std::array<float, 4>& color)
{
    if (m_on_screen) {
        glClearColor(color[0], color[1], color[2], color[3]);
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    PixelBox part = intersect(box, { 0, 0, m_width, m_height });
    bool whole = part == PixelBox { 0, 0, m_width, m_height };
    if (whole || m_direct) {
        glClearColor(color[0], color[1], color[2], color[3]);
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    if (part.empty())
        return;
    // A software renderer clears a part of a buffer by drawing a rectangle with shaders of its
    // own, compiled on first use and kept for the context's life: half a megabyte for a clear.
    // Writing the clear colour's pixels into the texture is a copy.
    // The colour is packed once and the pixels filled a word at a time: rounding it per channel
    // and pixel took longer than the copy for a paragraph's rows.
    auto unorm = [](float f) { return static_cast<std::uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
    const std::uint8_t bytes[4] = { unorm(color[0]), unorm(color[1]), unorm(color[2]), unorm(color[3]) };
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, bytes, sizeof pixel);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(part.area()), pixel);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, m_kept.colour);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, part.x0, m_height - part.y1, part.x1 - part.x0, part.y1 - part.y0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

void KeptFramebuffer::draw(ImDrawData& frame)
{
    render_gui(frame);
}

void KeptFramebuffer::present(const Damage& changed)
{
    if (auto size = std::exchange(m_on_screen, std::nullopt)) {
        // A window made hidden is mapped once its first frame is drawn, just before that frame is
        // swapped onto it: a window unmapped at the swap would not keep what it was given.
        if (SDL_GetWindowFlags(m_window) & SDL_WINDOW_HIDDEN)
            SDL_ShowWindow(m_window);
        m_back_holds = false;
        m_shown_width = size->first;
        m_shown_height = size->second;
        // Copied rather than swapped, the frame stays in the back buffer: the window system's
        // expose that follows the window's mapping shows it again from there, instead of a frame
        // drawn whole once more.
        if (m_copy && !m_direct) {
            m_back_shown = size;
            show_shown(size->first, size->second);
            return;
        }
        SDL_GL_SwapWindow(m_window);
        return;
    }
    if (m_direct) {
        SDL_GL_SwapWindow(m_window);
        return;
    }
    // The window's buffers learn a new size of the window only at a swap: a frame of another size
    // than the last one shown is swapped onto the screen whole, and the frames after it copy
    // again once the back buffer has been filled at that size.
    bool swap = !m_copy || m_shown_width != m_width || m_shown_height != m_height;
    std::vector<PixelBox> boxes = changed.boxes;
    if (changed.full || swap || !m_back_holds)
        boxes = { { 0, 0, m_width, m_height } };
    m_gl->bind_framebuffer(GL_FRAMEBUFFER, 0);
    copy_to_back(boxes);
    if (swap) {
        SDL_GL_SwapWindow(m_window);
        // What the back buffer holds after a swap is the window system's business.
        m_back_holds = false;
        m_shown_width = m_width;
        m_shown_height = m_height;
        return;
    }
    for (auto const& b : boxes)
        m_copy->copy(m_copy->display, m_copy->drawable, b.x0, m_height - b.y1, b.x1 - b.x0, b.y1 - b.y0);
    m_back_holds = true;
}

// A software renderer blits from a framebuffer object to the window's buffer, which it stores the
// other way up, with shaders of its own that it compiles afresh at every start: about 20 ms of the
// first frame that shows the kept buffer. The kept texture is drawn instead, a rectangle a box,
// by the interface's own program with blending off: the same pixels, exactly (white vertices,
// nearest texels at pixel centres), through the shaders every frame already uses. A whole window
// costs milliseconds, a changed line next to nothing.
void KeptFramebuffer::copy_to_back(const std::vector<PixelBox>& boxes)
{
    ImDrawList list(ImGui::GetDrawListSharedData());
    ImDrawCmd blending_off;
    blending_off.UserCallback = [](const ImDrawList*, const ImDrawCmd*) { glDisable(GL_BLEND); };
    list.CmdBuffer.push_back(blending_off);
    auto const width = static_cast<float>(m_width);
    auto const height = static_cast<float>(m_height);
    auto const texture = reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(m_kept.colour));
    // The texture's rows run from the window's foot up.
    auto corner = [&](int x, int y) {
        auto fx = static_cast<float>(x);
        auto fy = static_cast<float>(y);
        list.VtxBuffer.push_back(ImDrawVert { ImVec2(fx, fy), ImVec2(fx / width, (height - fy) / height), IM_COL32_WHITE });
    };
    // Indices are 16 bits; so many boxes would take longer than the whole window anyway.
    constexpr std::size_t MOST_BOXES = 4096;
    const std::vector<PixelBox> whole { { 0, 0, m_width, m_height } };
    for (auto const& b : boxes.size() > MOST_BOXES ? whole : boxes) {
        if (b.empty())
            continue;
        ImDrawCmd cmd;
        cmd.ClipRect = ImVec4(static_cast<float>(b.x0), static_cast<float>(b.y0), static_cast<float>(b.x1), static_cast<float>(b.y1));
        cmd.TextureId = texture;
        cmd.IdxOffset = static_cast<unsigned>(list.IdxBuffer.Size);
        cmd.ElemCount = 6;
        auto const first = static_cast<ImDrawIdx>(list.VtxBuffer.Size);
        corner(b.x0, b.y0);
        corner(b.x1, b.y0);
        corner(b.x1, b.y1);
        corner(b.x0, b.y1);
        for (int i : { 0, 1, 2, 0, 2, 3 })
            list.IdxBuffer.push_back(static_cast<ImDrawIdx>(first + i));
        list.CmdBuffer.push_back(cmd);
    }
    // The renderer holds on to the textures the last draw sampled until a later draw samples
    // others: the kept texture, let go a second into a rest, would keep its megabytes all through
    // the rest. Last comes a draw that reaches no pixel (a clear triangle off the window, within a
    // one-pixel clip) sampling the GUI library's own texture, as the next frame's draws do.
    if (ImTextureID atlas = ImGui::GetIO().Fonts ? ImGui::GetIO().Fonts->TexID : nullptr) {
        ImDrawCmd blending_on;
        blending_on.UserCallback = [](const ImDrawList*, const ImDrawCmd*) { glEnable(GL_BLEND); };
        list.CmdBuffer.push_back(blending_on);
        ImDrawCmd nothing;
        nothing.ClipRect = ImVec4(0, 0, 1, 1);
        nothing.TextureId = atlas;
        nothing.IdxOffset = static_cast<unsigned>(list.IdxBuffer.Size);
        nothing.ElemCount = 3;
        auto const first = static_cast<ImDrawIdx>(list.VtxBuffer.Size);
        for (ImVec2 at : { ImVec2(-4, -4), ImVec2(-3, -4), ImVec2(-4, -3) })
            list.VtxBuffer.push_back(ImDrawVert { at, ImVec2(0, 0), 0 });
        for (int i : { 0, 1, 2 })
            list.IdxBuffer.push_back(static_cast<ImDrawIdx>(first + i));
        list.CmdBuffer.push_back(nothing);
    }
    ImDrawList* lists[] = { &list };
    ImDrawData frame;
    frame.Valid = true;
    frame.CmdLists = lists;
    frame.CmdListsCount = 1;
    frame.TotalVtxCount = list.VtxBuffer.Size;
    frame.TotalIdxCount = list.IdxBuffer.Size;
    frame.DisplayPos = ImVec2(0, 0);
    frame.DisplaySize = ImVec2(width, height);
    frame.FramebufferScale = ImVec2(1, 1);
    render_gui(frame);
}

void KeptFramebuffer::release()
{
    m_on_screen.reset();
    m_back_shown.reset();
    m_back_holds = false;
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
    render_gui(frame);
    std::size_t size = static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height);
    std::vector<std::uint32_t> drawn(size), kept(size);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    m_gl->bind_framebuffer(GL_READ_FRAMEBUFFER, fresh.framebuffer);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, drawn.data());
    m_gl->bind_framebuffer(GL_READ_FRAMEBUFFER, m_kept.framebuffer);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, kept.data());
    drop(fresh);
    // A back buffer that is copied to the screen piece by piece must hold the kept frame as well.
    std::vector<std::uint32_t> shown;
    if (m_copy && m_back_holds) {
        shown.resize(size);
        m_gl->bind_framebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, shown.data());
    }
    m_gl->bind_framebuffer(GL_FRAMEBUFFER, 0);
    PixelDifference difference;
    for (int row = 0; row < m_height; ++row)
        for (int col = 0; col < m_width; ++col) {
            std::size_t at = static_cast<std::size_t>(row) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(col);
            if (drawn[at] == kept[at] && (shown.empty() || shown[at] == kept[at]))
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
