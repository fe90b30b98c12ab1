#include "ui/gui_window.hpp"

#include "ui/sections.hpp"

#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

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

}
