#pragma once

// SDL, the window and its OpenGL context, each released when its owner goes out of scope.

#include "platform/unique_handle.hpp"
#include "ui/gui_renderer.hpp"

#include <SDL.h>

#include <memory>
#include <string_view>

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

// Asks for the OpenGL 3.3 core context the interface's renderer is started for, without depth
// or stencil buffer; call before the window is created.
void request_gui_gl_context();

// The GUI library's context, which keeps no settings file of its own, with its SDL backend and
// our renderer (gui_renderer.hpp) bound to the window; `kept_program` is what an earlier start
// kept of the renderer's program, or nothing. Declared after the window and its context, it is
// undone before them.
class [[nodiscard]] GuiSession {
public:
    GuiSession(SDL_Window* window, SDL_GLContext gl, std::string_view kept_program = {});
    ~GuiSession();
    GuiSession(const GuiSession&) = delete;
    GuiSession& operator=(const GuiSession&) = delete;

    // False when a backend could not start (the renderer finds no OpenGL functions to load, or
    // its program would not link).
    bool started() const { return m_platform && m_renderer && m_renderer->started(); }

private:
    bool m_platform = false;
    std::unique_ptr<GuiRenderer> m_renderer;
};

// Frees the vertex, index and command buffers of every draw list the last frame filled: hundreds
// of kilobytes for a page of text, which the library would otherwise keep from frame to frame.
// Only between a frame and the next, which fills them again; until then the last frame's draw
// data draws nothing.
void release_gui_draw_buffers();

// The GUI library's font texture, made from its atlas (rasterised here if it was not yet) as one
// byte a pixel that the sampler reads as white with that coverage: a four-byte form would keep
// four times the memory on the GPU for the same drawing. Made after the fonts are installed, with
// the window's context current; deleted with it.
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
