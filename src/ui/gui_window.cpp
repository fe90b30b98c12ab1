#include "ui/gui_window.hpp"

#include "ui/glyph_texture.hpp"
#include "ui/sections.hpp"

#include <cstdint>
#include <GL/gl.h>
#include <GL/glext.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <imgui_internal.h>

namespace mirefold::ui {

namespace {

// The renderer's one shader program is linked by now and nothing compiles another. The GL
// library keeps what it needs to compile GLSL (with a software renderer, the built-in function
// library: megabytes) for as long as the context lives unless told it may let it go; a later
// compile would load it again.
void release_shader_compiler()
{
    auto release = reinterpret_cast<PFNGLRELEASESHADERCOMPILERPROC>(SDL_GL_GetProcAddress("glReleaseShaderCompiler"));
    if (release)
        release();
}

}

void request_gui_gl_context()
{
    // A refused attribute shows when the context is created, which then fails with SDL's text.
    (void)SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    (void)SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    (void)SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    // The interface is drawn in painter's order: a depth or stencil buffer would only be a second
    // window-sized buffer that nothing reads.
    (void)SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    (void)SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

GuiSession::GuiSession(SDL_Window* window, SDL_GLContext gl)
{
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    // Before the persistence file is read, so the sections' remembered flags are read with it.
    install_section_memory();
    m_platform = ImGui_ImplSDL2_InitForOpenGL(window, gl);
    m_renderer = m_platform && ImGui_ImplOpenGL3_Init("#version 330");
}

GuiSession::~GuiSession()
{
    // Each backend is shut down only when it started; the library asserts otherwise.
    if (m_renderer)
        ImGui_ImplOpenGL3_Shutdown();
    if (m_platform)
        ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

void release_gui_draw_buffers()
{
    ImGuiContext* context = ImGui::GetCurrentContext();
    if (!context)
        return;
    for (ImGuiWindow* window : context->Windows)
        window->DrawList->_ClearFreeMemory();
    for (ImGuiViewportP* viewport : context->Viewports)
        for (ImDrawList* list : viewport->DrawLists)
            if (list)
                list->_ClearFreeMemory();
}

GuiFontTexture::GuiFontTexture()
{
    ImGuiIO& io = ImGui::GetIO();
    ImFontAtlas* fonts = io.Fonts;
    // The renderer makes its shaders and buffers together with a font texture of the atlas it is
    // given: a one-pixel stand-in, already in its four-byte form, so that nothing is rasterised or
    // converted for it. Its texture goes again at once.
    ImFontAtlas stand_in;
    stand_in.TexPixelsRGBA32 = static_cast<unsigned int*>(IM_ALLOC(sizeof(unsigned int)));
    *stand_in.TexPixelsRGBA32 = 0;
    stand_in.TexWidth = 1;
    stand_in.TexHeight = 1;
    io.Fonts = &stand_in;
    bool made = ImGui_ImplOpenGL3_CreateDeviceObjects();
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    io.Fonts = fonts;
    if (!made)
        return;
    release_shader_compiler();

    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
    GLint last_texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &last_texture);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    GLint last_alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &last_alignment);
    // White with the coverage as alpha, as the four-byte form holds it.
    specify_glyph_texture(texture, width, height, false, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, last_alignment);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(last_texture));
    m_texture = texture;
    fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture)));
}

GuiFontTexture::~GuiFontTexture()
{
    if (!m_texture)
        return;
    GLuint texture = m_texture;
    glDeleteTextures(1, &texture);
    ImGui::GetIO().Fonts->SetTexID(nullptr);
}

}
