#pragma once

#include <SDL.h>

namespace mirefold::ui {

// Asks for the OpenGL 3.3 core context the GUI library's renderer is started for, without depth
// or stencil buffer; call before the window is created.
void request_gui_gl_context();

// Creates the GUI library's context, which keeps no settings file of its own, and binds its SDL
// and OpenGL backends to the window.
void start_gui(SDL_Window* window, SDL_GLContext gl);

// Undoes start_gui, then destroys the OpenGL context and the window and shuts SDL down.
void close_gui_window(SDL_Window* window, SDL_GLContext gl);

}
