#include "ui/kept_frame.hpp"

#include <cmath>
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
    FrameRecord next = FrameRecord::of(frame, clear_color);
    // A minimised window has no pixels to draw; it is drawn whole once it has again.
    if (next.width() <= 0 || next.height() <= 0) {
        m_last.reset();
        m_damage = {};
        return false;
    }
    bool kept = m_last && !redraw_all && m_target.holds(next.width(), next.height());
    m_damage = kept ? damage_between(*m_last, next) : Damage { true, {} };
    if (m_damage.none()) {
        m_last = std::move(next);
        return false;
    }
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
    m_last = std::move(next);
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
