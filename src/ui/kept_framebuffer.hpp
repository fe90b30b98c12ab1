#pragma once

// The window's kept frame: an OpenGL framebuffer of the drawable's size that every frame draws
// into and that is copied to the window's back buffer to be shown. Where the window system can
// copy part of the back buffer to the screen (GLX_MESA_copy_sub_buffer), the back buffer is never
// swapped: it keeps the shown frame too, and a frame copies only the rectangles that changed,
// into it and on to the screen, instead of the whole window twice.
#include "ui/kept_frame.hpp"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

struct SDL_Window;

namespace mirefold::ui {

// Where a frame drawn from scratch differs from the kept one.
struct PixelDifference {
    std::uint64_t pixels = 0;
    PixelBox box;
};

struct FramebufferFunctions;

class KeptFramebuffer final : public FrameTarget {
public:
    // Needs the window's OpenGL context current.
    explicit KeptFramebuffer(SDL_Window* window);
    ~KeptFramebuffer() override;
    KeptFramebuffer(const KeptFramebuffer&) = delete;
    KeptFramebuffer& operator=(const KeptFramebuffer&) = delete;

    bool holds(int width, int height) const override;
    void begin(int width, int height) override;
    void begin_on_screen(int width, int height) override;
    void clear(const PixelBox& box, const std::array<float, 4>& color) override;
    void draw(ImDrawData& frame) override;
    void present(const Damage& changed) override;
    void release() override;
    bool show_shown(int width, int height) override;

    // Draws FRAME whole into a framebuffer of its own and compares it with the kept pixels, and
    // those with the back buffer where that is copied to the screen in pieces: a debug check that
    // drawing and showing only the damage gave the same picture. None when they agree (or nothing
    // is kept to compare).
    std::optional<PixelDifference> differs_from_full_redraw(ImDrawData& frame, const std::array<float, 4>& clear_color);

private:
    struct SubBufferCopy;
    struct Buffer {
        unsigned framebuffer = 0;
        unsigned colour = 0;
    };
    bool make(Buffer& buffer, int width, int height);
    void drop(Buffer& buffer);
    void copy_to_back(const std::vector<PixelBox>& boxes);

    SDL_Window* m_window;
    const FramebufferFunctions* m_gl = nullptr;
    const SubBufferCopy* m_copy = nullptr;
    // Whether the back buffer holds the frame last shown (only while it is not swapped), and the
    // size of the frame last swapped onto the screen.
    bool m_back_holds = false;
    int m_shown_width = 0;
    int m_shown_height = 0;
    Buffer m_kept;
    int m_width = 0;
    int m_height = 0;
    // Without framebuffer objects every frame is drawn whole straight into the window.
    bool m_direct = false;
    // The size of a frame being drawn straight into the window, until it is presented.
    std::optional<std::pair<int, int>> m_on_screen;
    // The size of the frame drawn straight into the window and copied onto the screen, while the
    // back buffer still holds it.
    std::optional<std::pair<int, int>> m_back_shown;
};

}
