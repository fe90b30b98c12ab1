#include "ui/gui_window.hpp"

#include "ui/glyph_texture.hpp"
#include "ui/sections.hpp"

#include <cstdint>
#include <GL/gl.h>
#include <GL/glext.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_internal.h>

namespace mirefold::ui {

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

GuiSession::GuiSession(SDL_Window* window, SDL_GLContext gl, std::string_view kept_program)
{
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    // Before the persistence file is read, so the sections' remembered flags are read with it.
    install_section_memory();
    m_platform = ImGui_ImplSDL2_InitForOpenGL(window, gl);
    if (m_platform)
        m_renderer = std::make_unique<GuiRenderer>(kept_program);
}

GuiSession::~GuiSession()
{
    m_renderer.reset();
    // The backend is shut down only when it started; the library asserts otherwise.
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
    ImFontAtlas* fonts = ImGui::GetIO().Fonts;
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
