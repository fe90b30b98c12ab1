#pragma once

// What a frame's draw commands change on screen against the frame presented before it: the
// rectangles a kept frame must draw again, so that a keystroke that moves one line, the caret
// and a count redraws those and not the whole window.
#include <array>
#include <cstdint>
#include <vector>

struct ImDrawData;

namespace mirefold::ui {

// Framebuffer pixels, rows counted from the top, half-open.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool empty() const { return x1 <= x0 || y1 <= y0; }
    long long area() const { return empty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
    bool operator==(const PixelBox&) const = default;
};

PixelBox intersect(const PixelBox& a, const PixelBox& b);
PixelBox unite(const PixelBox& a, const PixelBox& b);

// The rectangle the GUI library's OpenGL renderer gives the scissor for a command clipped to
// CLIP (its ClipRect) in a frame of FB_HEIGHT pixel rows, as it computes it; empty when it skips
// the command.
PixelBox scissor_box(const std::array<float, 4>& clip, float offset_x, float offset_y, float scale_x, float scale_y, int fb_height);

// Everything of a frame that decides its pixels, in a form two frames can be compared by: the
// framebuffer, the clear colour, and per draw command its scissor, texture, and per triangle a
// hash of its three vertices with the pixels it can touch. Commands and triangles that touch no
// pixel are left out: they change nothing.
class FrameRecord {
public:
    struct Triangle {
        std::uint64_t hash = 0;
        PixelBox box;
        // Where its three indices start in its list's index buffer.
        std::uint32_t index = 0;
    };
    struct Command {
        PixelBox scissor;
        std::uintptr_t texture = 0;
        std::uint64_t hash = 0;
        PixelBox bounds;
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };

    static FrameRecord of(const ImDrawData& frame, const std::array<float, 4>& clear_color);

    int width() const { return m_width; }
    int height() const { return m_height; }
    const std::vector<Command>& commands() const { return m_commands; }
    const std::vector<Triangle>& triangles() const { return m_triangles; }
    // True when two frames of the same framebuffer, scale and clear colour can be compared
    // command by command; otherwise the whole frame differs.
    bool comparable(const FrameRecord& other) const;
    // A draw callback runs code the record cannot see into.
    bool has_callback() const { return m_callback; }
    // Per draw command of the frame, in the same order, its place in commands(); -1 for one left out.
    const std::vector<int>& command_of() const { return m_command_of; }

private:
    int m_width = 0;
    int m_height = 0;
    std::array<float, 4> m_view {};
    std::array<float, 4> m_clear {};
    bool m_callback = false;
    std::vector<Command> m_commands;
    std::vector<Triangle> m_triangles;
    std::vector<int> m_command_of;
};

// A few rectangles to draw again, or the whole frame; neither when nothing changed.
struct Damage {
    bool full = false;
    std::vector<PixelBox> boxes;

    bool none() const { return !full && boxes.empty(); }
};

// At most this many rectangles are drawn again: each costs the renderer one more pass over the
// commands that reach into it.
inline constexpr std::size_t MAX_DAMAGE_BOXES = 4;

// The pixels where NEXT can differ from LAST. Commands are paired in order by scissor and
// texture, and the triangles of paired commands by their hashes; a command or triangle of either
// frame left unpaired damages the pixels it touches. Pixels outside every damaged box are drawn
// by the same triangles in the same order in both frames, so they are the same.
Damage damage_between(const FrameRecord& last, const FrameRecord& next);

// BOXES merged where they overlap or touch and one box redraws no more than the two, then where
// merging grows the area least, until at most MAX remain; the whole frame of WIDTH × HEIGHT once
// they cover most of it.
Damage merge_damage(std::vector<PixelBox> boxes, int width, int height, std::size_t max = MAX_DAMAGE_BOXES);

}
