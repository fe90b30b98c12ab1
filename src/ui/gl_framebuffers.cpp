#include "ui/gl_framebuffers.hpp"

#include <SDL.h>

namespace mirefold::ui {

namespace {

template<class F>
void load(F& f, const char* name)
{
    f = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}

}

const FramebufferFunctions& framebuffer_functions()
{
    static FramebufferFunctions functions = [] {
        FramebufferFunctions f;
        load(f.gen_framebuffers, "glGenFramebuffers");
        load(f.delete_framebuffers, "glDeleteFramebuffers");
        load(f.bind_framebuffer, "glBindFramebuffer");
        load(f.framebuffer_texture_2d, "glFramebufferTexture2D");
        load(f.check_framebuffer_status, "glCheckFramebufferStatus");
        return f;
    }();
    return functions;
}

}
