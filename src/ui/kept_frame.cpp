#include "ui/kept_frame.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <imgui.h>
#include <utility>

namespace mirefold::ui {

namespace {

// A coordinate V with (V - OFFSET) * SCALE == PIXEL in float arithmetic, as the renderer
// computes it; the nearest few floats around the quotient are tried.
std::optional<float> coordinate_for(int pixel, float offset, float scale)
{
    if (!(scale > 0.0f))
        return std::nullopt;
    float target = static_cast<float>(pixel);
    float v = offset + target / scale;
    float down = v, up = v;
    for (int step = 0; step < 8; ++step) {
        if ((down - offset) * scale == target)
            return down;
        if ((up - offset) * scale == target)
            return up;
        down = std::nextafter(down, -INFINITY);
        up = std::nextafter(up, INFINITY);
    }
    return std::nullopt;
}

bool power_of_two(float f)
{
    int exponent = 0;
    return f > 0.0f && std::frexp(f, &exponent) == 0.5f;
}

// Whole-pixel offsets and scales of powers of two: every pixel edge then has a coordinate that
// maps onto it exactly.
bool pixel_exact(const ImDrawData& frame)
{
    return power_of_two(frame.FramebufferScale.x) && power_of_two(frame.FramebufferScale.y) && std::trunc(frame.DisplayPos.x) == frame.DisplayPos.x
        && std::trunc(frame.DisplayPos.y) == frame.DisplayPos.y;
}

}

std::optional<std::array<float, 4>> clip_for_scissor(const ImDrawData& frame, const PixelBox& box, int fb_height)
{
    (void)fb_height;
    if (box.empty())
        return std::array<float, 4> { 0, 0, 0, 0 };
    auto x0 = coordinate_for(box.x0, frame.DisplayPos.x, frame.FramebufferScale.x);
    auto x1 = coordinate_for(box.x1, frame.DisplayPos.x, frame.FramebufferScale.x);
    auto y0 = coordinate_for(box.y0, frame.DisplayPos.y, frame.FramebufferScale.y);
    auto y1 = coordinate_for(box.y1, frame.DisplayPos.y, frame.FramebufferScale.y);
    if (!x0 || !x1 || !y0 || !y1)
        return std::nullopt;
    return std::array<float, 4> { *x0, *y0, *x1, *y1 };
}

bool KeptFrame::present(ImDrawData& frame, const std::array<float, 4>& clear_color, bool redraw_all)
{
    if (!redraw_all && m_last && m_last_data.same(frame, clear_color)) {
        m_damage = {};
        return false;
    }
    FrameRecord next = FrameRecord::of(frame, clear_color);
    // A minimised window has no pixels to draw; it is drawn whole once it has again.
    if (next.width() <= 0 || next.height() <= 0) {
        m_last.reset();
        m_last_data.forget();
        m_damage = {};
        return false;
    }
    m_damage = m_last && !redraw_all ? damage_between(*m_last, next) : Damage { true, {} };
    if (m_damage.none()) {
        m_last = std::move(next);
        m_last_data.keep(frame, clear_color);
        return false;
    }
    // Until the target holds the frame on screen, a frame that changes something is drawn whole
    // into it.
    bool on_screen = !m_presented;
    if (on_screen || !m_target.holds(next.width(), next.height()))
        m_damage = { true, {} };
    if (on_screen)
        m_target.begin_on_screen(next.width(), next.height());
    else
        m_target.begin(next.width(), next.height());
    PixelBox whole { 0, 0, next.width(), next.height() };
    // Under a scale that cannot put every clip edge on a pixel edge exactly, parts would not be
    // cut as the whole frame cuts them: such a frame is drawn whole.
    if (!m_damage.full && !pixel_exact(frame))
        m_damage = { true, {} };
    if (m_damage.full) {
        m_target.clear(whole, clear_color);
        m_target.draw(frame);
    } else {
        for (auto const& box : m_damage.boxes) {
            m_target.clear(box, clear_color);
            draw_within(frame, next, box);
        }
    }
    m_target.present(m_damage);
    m_presented = true;
    m_last = std::move(next);
    m_last_data.keep(frame, clear_color);
    return true;
}

bool KeptFrame::show_again()
{
    if (!m_last || !m_target.holds(m_last->width(), m_last->height()))
        return false;
    m_target.present({ true, {} });
    return true;
}

void KeptFrame::release()
{
    m_target.release();
    m_last.reset();
    m_last_data.forget();
}

namespace {

// A command as the renderer reads it, without the padding of the library's own struct.
struct CommandBytes {
    float clip[4];
    std::uint64_t texture;
    std::uint32_t vertex_offset;
    std::uint32_t index_offset;
    std::uint32_t elements;
    std::uint32_t unused;
};
static_assert(sizeof(CommandBytes) == 40);
static_assert(sizeof(ImDrawVert) == 2 * sizeof(ImVec2) + sizeof(ImU32), "vertices are compared as bytes");

// Hands SINK every part of FRAME that decides its pixels, as bytes; false when SINK refuses one
// or a command runs a callback, whose effect no bytes tell.
template<class Sink>
bool each_part(const ImDrawData& frame, const std::array<float, 4>& clear_color, Sink&& sink)
{
    const float view[6] = { frame.DisplayPos.x, frame.DisplayPos.y, frame.DisplaySize.x, frame.DisplaySize.y, frame.FramebufferScale.x,
        frame.FramebufferScale.y };
    const std::int32_t lists = frame.CmdListsCount;
    if (!sink(view, sizeof view) || !sink(clear_color.data(), sizeof(float) * clear_color.size()) || !sink(&lists, sizeof lists))
        return false;
    for (int n = 0; n < frame.CmdListsCount; ++n) {
        const ImDrawList& list = *frame.CmdLists[n];
        const std::int32_t sizes[3] = { list.CmdBuffer.Size, list.VtxBuffer.Size, list.IdxBuffer.Size };
        if (!sink(sizes, sizeof sizes))
            return false;
        for (const ImDrawCmd& command : list.CmdBuffer) {
            if (command.UserCallback)
                return false;
            CommandBytes c { { command.ClipRect.x, command.ClipRect.y, command.ClipRect.z, command.ClipRect.w },
                reinterpret_cast<std::uintptr_t>(command.TextureId), command.VtxOffset, command.IdxOffset, command.ElemCount, 0 };
            if (!sink(&c, sizeof c))
                return false;
        }
        if (!sink(list.VtxBuffer.Data, sizeof(ImDrawVert) * static_cast<std::size_t>(list.VtxBuffer.Size))
            || !sink(list.IdxBuffer.Data, sizeof(ImDrawIdx) * static_cast<std::size_t>(list.IdxBuffer.Size)))
            return false;
    }
    return true;
}

}

bool KeptFrame::DrawDataCopy::same(const ImDrawData& frame, const std::array<float, 4>& clear_color) const
{
    if (!m_kept)
        return false;
    std::size_t at = 0;
    bool equal = each_part(frame, clear_color, [&](const void* bytes, std::size_t size) {
        if (size == 0)
            return true;
        if (size > m_bytes.size() - at || std::memcmp(m_bytes.data() + at, bytes, size) != 0)
            return false;
        at += size;
        return true;
    });
    return equal && at == m_bytes.size();
}

void KeptFrame::DrawDataCopy::keep(const ImDrawData& frame, const std::array<float, 4>& clear_color)
{
    m_bytes.clear();
    m_kept = each_part(frame, clear_color, [&](const void* bytes, std::size_t size) {
        if (size > 0)
            m_bytes.insert(m_bytes.end(), static_cast<const unsigned char*>(bytes), static_cast<const unsigned char*>(bytes) + size);
        return true;
    });
    if (!m_kept)
        m_bytes.clear();
}

void KeptFrame::DrawDataCopy::forget()
{
    std::vector<unsigned char>().swap(m_bytes);
    m_kept = false;
}

// Draws the commands of FRAME whose triangles reach into BOX (as RECORD found them) with their
// scissors cut to it, then gives every command its clip rectangle back. The others, and lists
// with nothing in the box, are left out of the pass: their vertices are neither uploaded nor
// shaded for it.
void KeptFrame::draw_within(ImDrawData& frame, const FrameRecord& record, const PixelBox& box)
{
    int fb_height = static_cast<int>(frame.DisplaySize.y * frame.FramebufferScale.y);
    std::vector<ImVec4> clips;
    m_lists.clear();
    for (int n = 0; n < frame.CmdListsCount; ++n) {
        ImDrawList& list = *frame.CmdLists[n];
        bool reaches = false;
        for (ImDrawCmd& command : list.CmdBuffer) {
            clips.push_back(command.ClipRect);
            if (command.UserCallback)
                continue;
            PixelBox scissor = scissor_box({ command.ClipRect.x, command.ClipRect.y, command.ClipRect.z, command.ClipRect.w }, frame.DisplayPos.x,
                frame.DisplayPos.y, frame.FramebufferScale.x, frame.FramebufferScale.y, fb_height);
            std::size_t index = clips.size() - 1;
            bool touches = index < record.reach().size() && !intersect(record.reach()[index], box).empty();
            PixelBox cut = touches ? intersect(scissor, box) : PixelBox {};
            auto clip = clip_for_scissor(frame, cut.empty() ? PixelBox {} : cut, fb_height);
            // Any pixel edge is expressible under the scales pixel_exact lets through.
            std::array<float, 4> c = clip.value_or(std::array<float, 4> { 0, 0, 0, 0 });
            command.ClipRect = ImVec4(c[0], c[1], c[2], c[3]);
            reaches = reaches || !cut.empty();
        }
        if (reaches)
            m_lists.push_back(&list);
    }
    ImDrawData part = frame;
    part.CmdLists = m_lists.data();
    part.CmdListsCount = static_cast<int>(m_lists.size());
    if (part.CmdListsCount > 0)
        m_target.draw(part);
    std::size_t k = 0;
    for (int n = 0; n < frame.CmdListsCount; ++n)
        for (ImDrawCmd& command : frame.CmdLists[n]->CmdBuffer)
            command.ClipRect = clips[k++];
}

}
