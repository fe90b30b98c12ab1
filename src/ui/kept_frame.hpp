#pragma once

// The last presented frame, kept in a buffer of its own: a new frame draws again only the
// rectangles where its draw commands differ from that one's, and presents nothing at all when
// they differ nowhere.
#include "ui/frame_damage.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct ImDrawData;
struct ImDrawList;

namespace mirefold::ui {

// Where a kept frame's pixels live and how they reach the screen. The window's is an OpenGL
// framebuffer (ui/kept_framebuffer.hpp); the tests record the calls.
class FrameTarget {
public:
    virtual ~FrameTarget() = default;
    // Whether the target still holds the last presented frame at WIDTH × HEIGHT pixels.
    virtual bool holds(int width, int height) const = 0;
    // Readies the target to be drawn into at WIDTH × HEIGHT pixels.
    virtual void begin(int width, int height) = 0;
    // Readies the screen itself to be drawn into, whole, at WIDTH × HEIGHT pixels, for one frame
    // the target does not keep: it holds no frame afterwards.
    virtual void begin_on_screen(int width, int height) = 0;
    // Fills BOX with COLOR (premultiplied RGBA, 0-1).
    virtual void clear(const PixelBox& box, const std::array<float, 4>& color) = 0;
    // Draws FRAME as the interface's renderer does, each command within its scissor.
    virtual void draw(ImDrawData& frame) = 0;
    // Shows what was drawn; CHANGED says where it differs from what was shown before (all of it
    // when full), which is all a target that keeps the shown pixels too needs to copy.
    virtual void present(const Damage& changed) = 0;
    // Lets the pixels go; the next frame is drawn whole.
    virtual void release() = 0;
    // Shows again, whole, the frame at WIDTH × HEIGHT pixels that was drawn straight onto the
    // screen, from what the window system kept of it; false when it kept nothing.
    virtual bool show_shown(int /*width*/, int /*height*/) { return false; }
};

class KeptFrame {
public:
    explicit KeptFrame(FrameTarget& target)
        : m_target(target)
    {
    }

    // Draws FRAME where it differs from the frame presented last and presents it; draws it whole
    // when REDRAW_ALL (a texture its commands sample changed under them), when the target lost
    // the last frame, or when the size, scale or CLEAR_COLOR changed. False when nothing
    // differed and nothing was presented. FRAME's clip rectangles are as they were on return.
    // The first frame goes straight to the screen, so the window shows sooner: the target is made
    // and filled at the first frame that changes something.
    bool present(ImDrawData& frame, const std::array<float, 4>& clear_color, bool redraw_all);
    // Forgets the kept frame and lets the target free its pixels.
    void release();
    // Shows the kept frame again, whole, where the window system lost what was on screen (or the
    // first frame, from where it kept that); false when nothing is kept to show (the frame must
    // then be drawn again).
    bool show_again();

    // What the last call to present drew: the whole frame, or these boxes (none when nothing).
    const Damage& last_damage() const { return m_damage; }

    // A texel of TEXTURE, at texture coordinates (U, V), that is opaque white: the GUI library's
    // white pixel, which its filled shapes sample. A damaged box wholly inside such a shape, drawn
    // at full opacity, is drawn from that shape on: what lies beneath it (the clear, a window's
    // background under a page) shows nowhere in the box.
    void set_opaque_texel(std::uintptr_t texture, float u, float v) { m_opaque = OpaqueTexel { texture, u, v }; }

private:
    // The draw data of the frame presented last, as bytes: a frame whose draw data is the same
    // byte for byte has the same record and differs nowhere, which comparing finds far sooner
    // than recording it does.
    class DrawDataCopy {
    public:
        bool same(const ImDrawData& frame, const std::array<float, 4>& clear_color) const;
        void keep(const ImDrawData& frame, const std::array<float, 4>& clear_color);
        void forget();

    private:
        std::vector<unsigned char> m_bytes;
        bool m_kept = false;
    };

    struct OpaqueTexel {
        std::uintptr_t texture = 0;
        float u = 0.0f, v = 0.0f;
    };
    // Where drawing BOX may start: the command (counted over the frame's lists) and the triangle
    // (counted in the command's record) of the last opaque filled shape that covers the box, and
    // the one after the shape. A shape of one colour leaves the box in that colour, which is
    // written as pixels instead of shading the shape.
    struct Cover {
        std::size_t command = 0;
        std::uint32_t triangle = 0;
        std::uint32_t end = 0;
        std::optional<std::uint32_t> fill;
    };
    std::optional<Cover> cover_of(const ImDrawData& frame, const FrameRecord& record, const PixelBox& box) const;
    // Where drawing a box starts: a command (counted over the frame's lists) and a triangle of its
    // record.
    struct Start {
        std::size_t command = 0;
        std::uint32_t triangle = 0;
    };
    // A large opaque filled shape of a frame and the box of whole pixels it holds.
    struct Shape {
        Cover cover;
        PixelBox holds;
    };
    std::vector<Shape> large_shapes(const ImDrawData& frame, const FrameRecord& record) const;
    void draw_from(ImDrawData& frame, const FrameRecord& record, const PixelBox& box, std::optional<Start> start);
    void draw_within(ImDrawData& frame, const FrameRecord& record, const PixelBox& box, const std::array<float, 4>& clear_color);
    void draw_whole(ImDrawData& frame, const FrameRecord& record, const std::array<float, 4>& clear_color);
    void draw_whole_from(ImDrawData& frame, const FrameRecord& record, std::optional<Start> start);
    void draw_lists(const ImDrawData& frame);

    // The lists a box is drawn from: the triangles of the frame that reach into it.
    struct Parts;

    FrameTarget& m_target;
    bool m_presented = false;
    std::optional<FrameRecord> m_last;
    DrawDataCopy m_last_data;
    Damage m_damage;
    std::vector<ImDrawList*> m_lists;
    std::shared_ptr<Parts> m_parts;
    std::optional<OpaqueTexel> m_opaque;
};

// The clip rectangle, in the coordinates of FRAME, whose scissor (as scissor_box computes it) is
// exactly BOX; none when the frame's scale cannot express it exactly.
std::optional<std::array<float, 4>> clip_for_scissor(const ImDrawData& frame, const PixelBox& box, int fb_height);

}
