#pragma once

// The framebuffer functions of OpenGL 3, which the interface's renderer does not load.

#include <GL/gl.h>
#include <GL/glext.h>

namespace mirefold::ui {

struct FramebufferFunctions {
    PFNGLGENFRAMEBUFFERSPROC gen_framebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC delete_framebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bind_framebuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC framebuffer_texture_2d = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC check_framebuffer_status = nullptr;

    bool complete() const
    {
        return gen_framebuffers && delete_framebuffers && bind_framebuffer && framebuffer_texture_2d && check_framebuffer_status;
    }
};

// Loaded by name once, on the first call, which must come with a GL context current.
const FramebufferFunctions& framebuffer_functions();

// The OpenGL (or GLX) function of that name, as the current context's driver gives it; null where
// it has none.
void* gl_function(const char* name);

template<class F>
void load_gl_function(F& f, const char* name)
{
    f = reinterpret_cast<F>(gl_function(name));
}

}
