/*
 * Looks up OpenGL functions by name through SDL and keeps the framebuffer ones in one shared
 * table.
 */
#include "ui/gl_framebuffers.hpp"

#include <SDL.h>

namespace mirefold::ui {

void* gl_function(const char* name)
{
    return SDL_GL_GetProcAddress(name);
}

const FramebufferFunctions& framebuffer_functions()
{
    // The static's initialiser runs a single time; a function whose lookup gave null makes
    // complete() return false.
    static FramebufferFunctions functions = [] {
        FramebufferFunctions f;
        load_gl_function(f.gen_framebuffers, "glGenFramebuffers");
        load_gl_function(f.delete_framebuffers, "glDeleteFramebuffers");
        load_gl_function(f.bind_framebuffer, "glBindFramebuffer");
        load_gl_function(f.framebuffer_texture_2d, "glFramebufferTexture2D");
        load_gl_function(f.check_framebuffer_status, "glCheckFramebufferStatus");
        return f;
    }();
    return functions;
}

}
