#pragma once

// SDL, the window and its OpenGL context, each released when its owner goes out of scope.

#include "platform/unique_handle.hpp"

#include <SDL.h>

namespace mirefold::ui {

using SdlWindow = platform::UniqueHandle<SDL_Window*, &SDL_DestroyWindow>;
using GlContext = platform::UniqueHandle<SDL_GLContext, &SDL_GL_DeleteContext>;

// SDL started for the given subsystems, shut down when the session goes out of scope. Declared
// before the window and its context, it outlives both.
class [[nodiscard]] SdlSession {
public:
    explicit SdlSession(Uint32 subsystems) : m_started(SDL_Init(subsystems) == 0) { }
    ~SdlSession()
    {
        if (m_started)
            SDL_Quit();
    }
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;

    // False when SDL could not start; SDL_GetError() says why.
    bool started() const { return m_started; }

private:
    bool m_started;
};

// Asks for the OpenGL 3.3 core context the GUI library's renderer is started for, without depth
// or stencil buffer; call before the window is created.
void request_gui_gl_context();

// The GUI library's context, which keeps no settings file of its own, with its SDL and OpenGL
// backends bound to the window. Declared after the window and its context, it is undone before
// them.
class [[nodiscard]] GuiSession {
public:
    GuiSession(SDL_Window* window, SDL_GLContext gl);
    ~GuiSession();
    GuiSession(const GuiSession&) = delete;
    GuiSession& operator=(const GuiSession&) = delete;

    // False when a backend could not start (the renderer finds no OpenGL functions to load).
    bool started() const { return m_platform && m_renderer; }

private:
    bool m_platform = false;
    bool m_renderer = false;
};

// Frees the vertex, index and command buffers of every draw list the last frame filled: hundreds
// of kilobytes for a page of text, which the library would otherwise keep from frame to frame.
// Only between a frame and the next, which fills them again; until then the last frame's draw
// data draws nothing.
void release_gui_draw_buffers();

// The GUI library's font texture, made from its atlas (rasterised here if it was not yet) as one
// byte a pixel that the sampler reads as white with that coverage: the renderer's own would convert
// the atlas to four bytes a pixel and keep that copy on the GPU, four times the memory, for the same
// drawing. The renderer's other device objects are made here too, so it never makes its own
// texture. Made after the fonts are installed, with the window's context current; deleted with it.
class [[nodiscard]] GuiFontTexture {
public:
    GuiFontTexture();
    ~GuiFontTexture();
    GuiFontTexture(const GuiFontTexture&) = delete;
    GuiFontTexture& operator=(const GuiFontTexture&) = delete;

private:
    unsigned m_texture = 0;
};

}
