#pragma once

// The GUI library's draw lists drawn with OpenGL 3.3 core by one program of two small shaders
// (vertex colour times the texture). Compiling GLSL is a large part of a software renderer's work
// before the first frame (its compiler's front end allocates megabytes), so the linked program is
// kept as the driver's own binary (gui_program_cache.hpp) and later starts hand that back; a
// binary the driver no longer takes (another driver, another version of it) is compiled again.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct ImDrawData;

namespace mirefold::ui {

class [[nodiscard]] GuiRenderer {
public:
    // With the window's context current. `kept`: what an earlier start kept (take_program_to_keep),
    // or nothing. Installs itself as the current GUI context's renderer.
    explicit GuiRenderer(std::string_view kept);
    ~GuiRenderer();
    GuiRenderer(const GuiRenderer&) = delete;
    GuiRenderer& operator=(const GuiRenderer&) = delete;

    // False when the context lacks a function the renderer needs or the program would not link.
    bool started() const;

    // Draws the frame into the bound framebuffer and leaves the GL state as it found it. A command's
    // own callback runs in its place; the library's reset callback sets the drawing state again.
    void render(const ImDrawData& frame);

    // The program's bytes for a later start to take, when it was compiled at this one and the
    // driver gives its binary; none otherwise, and none after the first call.
    std::optional<std::string> take_program_to_keep();

private:
    struct State;
    std::unique_ptr<State> m;
};

// Draws with the current GUI context's renderer; nothing without one.
void render_gui(const ImDrawData& frame);

// The current GUI context's renderer's take_program_to_keep().
std::optional<std::string> take_gui_program_to_keep();

}
