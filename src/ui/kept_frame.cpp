#include "ui/kept_frame.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <numbers>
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
    // Under a scale that cannot put every clip edge on a pixel edge exactly, parts would not be
    // cut as the whole frame cuts them: such a frame is drawn whole.
    if (!m_damage.full && !pixel_exact(frame))
        m_damage = { true, {} };
    if (m_damage.full) {
        draw_whole(frame, next, clear_color);
    } else {
        for (auto const& box : m_damage.boxes)
            draw_within(frame, next, box, clear_color);
    }
    m_target.present(m_damage);
    m_presented = true;
    m_last = std::move(next);
    m_last_data.keep(frame, clear_color);
    return true;
}

bool KeptFrame::show_again()
{
    if (!m_last)
        return false;
    if (m_target.show_shown(m_last->width(), m_last->height()))
        return true;
    if (!m_target.holds(m_last->width(), m_last->height()))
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

struct KeptFrame::Parts {
    std::deque<ImDrawList> lists;
    // The first list a whole frame is drawn from when it starts within a list: the frame's own
    // vertices and indices, lent to it for the draw, and the commands from the first one drawn.
    ImDrawList head { nullptr };
};

namespace {

struct FanPoint {
    double x = 0, y = 0;
};

// A vertex colour as the clear takes it: what an opaque shape of that colour, filled from a white
// texel, leaves in each pixel.
std::array<float, 4> colour_of(std::uint32_t colour)
{
    auto channel = [&](int shift) { return static_cast<float>((colour >> shift) & 0xFF) / 255.0f; };
    return { channel(IM_COL32_R_SHIFT), channel(IM_COL32_G_SHIFT), channel(IM_COL32_B_SHIFT), channel(IM_COL32_A_SHIFT) };
}

bool same_point(const FanPoint& a, const FanPoint& b)
{
    return a.x == b.x && a.y == b.y;
}

// Whether the polygon through POINTS, in order, is convex and holds the whole of BOX. Every pixel
// centre of the box then lies half a pixel or more inside it, out of reach of the rounding of
// vertices to the rasteriser's grid.
bool convex_polygon_holds(const std::vector<FanPoint>& points, const PixelBox& box)
{
    std::vector<FanPoint> p;
    p.reserve(points.size());
    for (auto const& q : points)
        if (p.empty() || !same_point(q, p.back()))
            p.push_back(q);
    while (p.size() > 1 && same_point(p.front(), p.back()))
        p.pop_back();
    std::size_t n = p.size();
    if (n < 3)
        return false;
    double sign = 0, turning = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const FanPoint &a = p[i], &b = p[(i + 1) % n], &c = p[(i + 2) % n];
        double ux = b.x - a.x, uy = b.y - a.y, wx = c.x - b.x, wy = c.y - b.y;
        double cross = ux * wy - uy * wx;
        if (cross != 0) {
            double s = cross > 0 ? 1 : -1;
            if (sign == 0)
                sign = s;
            else if (s != sign)
                return false;
        }
        turning += std::atan2(cross, ux * wx + uy * wy);
    }
    // Turning the same way at every corner, a star goes round more than once and a spike turns
    // back; a convex polygon goes round once.
    if (sign == 0 || std::abs(std::abs(turning) - 2 * std::numbers::pi) > 1e-6)
        return false;
    const FanPoint corners[4] = { { static_cast<double>(box.x0), static_cast<double>(box.y0) }, { static_cast<double>(box.x1), static_cast<double>(box.y0) },
        { static_cast<double>(box.x1), static_cast<double>(box.y1) }, { static_cast<double>(box.x0), static_cast<double>(box.y1) } };
    for (auto const& q : corners)
        for (std::size_t i = 0; i < n; ++i) {
            const FanPoint &a = p[i], &b = p[(i + 1) % n];
            if (sign * ((b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x)) < 0)
                return false;
        }
    return true;
}

// Calls FN(at, list, command, recorded) for each command of FRAME that RECORD kept, `at` counting
// every command over the frame's lists; commands the record has no entry for, and callbacks,
// draw nothing of their own.
template<class Fn>
void for_each_recorded_command(const ImDrawData& frame, const FrameRecord& record, Fn&& fn)
{
    std::size_t index = 0;
    for (int n = 0; n < frame.CmdListsCount; ++n) {
        const ImDrawList& list = *frame.CmdLists[n];
        for (const ImDrawCmd& command : list.CmdBuffer) {
            std::size_t at = index++;
            int kept = at < record.command_of().size() ? record.command_of()[at] : -1;
            if (command.UserCallback || kept < 0)
                continue;
            fn(at, list, command, record.commands()[static_cast<std::size_t>(kept)]);
        }
    }
}

}

namespace {

// A run of opaque triangles from the opaque texel that make one fan, as found in a command.
struct OpaqueFan {
    std::size_t command = 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    PixelBox scissor;
    PixelBox reach;
    const std::vector<FanPoint>* points = nullptr;
    std::optional<std::uint32_t> fill;
};

// Calls FN(fan) for each fan of opaque triangles sampling TEXTURE at TEXEL in the commands of
// FRAME that WANTED(recorded command) accepts, in drawing order.
template<class Wanted, class Fn>
void for_each_opaque_fan(const ImDrawData& frame, const FrameRecord& record, std::uintptr_t texture, ImVec2 texel, Wanted&& wanted, Fn&& fn)
{
    float ox = frame.DisplayPos.x, oy = frame.DisplayPos.y, sx = frame.FramebufferScale.x, sy = frame.FramebufferScale.y;
    auto pixel = [&](const ImVec2& p) { return FanPoint { (static_cast<double>(p.x) - ox) * sx, (static_cast<double>(p.y) - oy) * sy }; };
    auto opaque = [&](const ImDrawVert& v) { return ((v.col >> IM_COL32_A_SHIFT) & 0xFF) == 0xFF && v.uv.x == texel.x && v.uv.y == texel.y; };
    std::vector<FanPoint> fan;
    ImU32 colour = 0;
    for_each_recorded_command(frame, record, [&](std::size_t at, const ImDrawList& list, const ImDrawCmd& command, const FrameRecord::Command& recorded) {
        if (reinterpret_cast<std::uintptr_t>(command.TextureId) != texture || !wanted(recorded))
            return;
        const FrameRecord::Triangle* triangles = record.triangles().data() + recorded.first;
        bool open = false, one_colour = false;
        std::uint32_t start = 0;
        PixelBox reach;
        ImVec2 apex, last;
        auto close = [&](std::uint32_t end) {
            if (open)
                fn(OpaqueFan { at, start, end, recorded.scissor, reach, &fan, one_colour ? std::optional<std::uint32_t>(colour) : std::nullopt });
            open = false;
        };
        for (std::uint32_t t = 0; t < recorded.count; ++t) {
            const ImDrawVert* v[3];
            for (unsigned k = 0; k < 3; ++k)
                v[k] = &list.VtxBuffer.Data[command.VtxOffset + list.IdxBuffer.Data[triangles[t].index + k]];
            bool solid = opaque(*v[0]) && opaque(*v[1]) && opaque(*v[2]);
            if (open && solid && v[0]->pos.x == apex.x && v[0]->pos.y == apex.y && v[1]->pos.x == last.x && v[1]->pos.y == last.y) {
                fan.push_back(pixel(v[2]->pos));
                last = v[2]->pos;
                reach = unite(reach, triangles[t].box);
                one_colour = one_colour && v[2]->col == colour;
                continue;
            }
            close(t);
            if (!solid)
                continue;
            open = true;
            start = t;
            apex = v[0]->pos;
            last = v[2]->pos;
            reach = triangles[t].box;
            colour = v[0]->col;
            one_colour = v[1]->col == colour && v[2]->col == colour;
            fan.assign({ pixel(v[0]->pos), pixel(v[1]->pos), pixel(v[2]->pos) });
        }
        close(recorded.count);
    });
}

// The box of whole pixels within FAN's points' bounds and its scissor, drawn in from every side
// by as little as it takes for the fan to hold it (a rounded page's corners); empty when none does.
PixelBox box_held_by(const OpaqueFan& fan)
{
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (auto const& p : *fan.points) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    auto whole = [](double v, int low, int high) { return static_cast<int>(std::clamp(v, static_cast<double>(low), static_cast<double>(high))); };
    PixelBox bounds = intersect(PixelBox { whole(std::ceil(x0), fan.scissor.x0, fan.scissor.x1), whole(std::ceil(y0), fan.scissor.y0, fan.scissor.y1),
                                    whole(std::floor(x1), fan.scissor.x0, fan.scissor.x1), whole(std::floor(y1), fan.scissor.y0, fan.scissor.y1) },
        intersect(fan.scissor, fan.reach));
    for (int inset : { 0, 1, 2, 3, 4, 6, 8, 12, 16, 24, 32 }) {
        PixelBox box { bounds.x0 + inset, bounds.y0 + inset, bounds.x1 - inset, bounds.y1 - inset };
        if (box.empty())
            break;
        if (convex_polygon_holds(*fan.points, box))
            return box;
    }
    return {};
}

}

// The GUI library fills a convex shape (a rectangle, a rounded page) as a fan of triangles from
// its first point, each starting where the one before ended, then draws its soft edge after it.
// A fan drawn at full opacity from the opaque texel that holds the whole box writes every pixel of
// the box without regard to what is beneath: neither the clear nor anything drawn before it shows.
// A fan of one colour writes that colour into every pixel of the box.
std::optional<KeptFrame::Cover> KeptFrame::cover_of(const ImDrawData& frame, const FrameRecord& record, const PixelBox& box) const
{
    if (!m_opaque)
        return std::nullopt;
    std::optional<Cover> found;
    auto reaches = [&](const FrameRecord::Command& recorded) { return intersect(recorded.scissor, box) == box && intersect(recorded.bounds, box) == box; };
    for_each_opaque_fan(frame, record, m_opaque->texture, ImVec2(m_opaque->u, m_opaque->v), reaches, [&](const OpaqueFan& fan) {
        if (intersect(fan.reach, box) == box && convex_polygon_holds(*fan.points, box))
            found = Cover { fan.command, fan.start, fan.end, fan.fill };
    });
    return found;
}

// The opaque shapes that hold a sixty-fourth of the window or more, the largest few, in drawing
// order: the backgrounds of the panels, a page, a bar.
std::vector<KeptFrame::Shape> KeptFrame::large_shapes(const ImDrawData& frame, const FrameRecord& record) const
{
    std::vector<Shape> shapes;
    if (!m_opaque)
        return shapes;
    const long long least = static_cast<long long>(record.width()) * record.height() / 64;
    auto large = [&](const FrameRecord::Command& recorded) { return recorded.bounds.area() >= least; };
    for_each_opaque_fan(frame, record, m_opaque->texture, ImVec2(m_opaque->u, m_opaque->v), large, [&](const OpaqueFan& fan) {
        if (fan.reach.area() < least)
            return;
        PixelBox held = box_held_by(fan);
        if (held.area() >= least)
            shapes.push_back(Shape { Cover { fan.command, fan.start, fan.end, fan.fill }, held });
    });
    constexpr std::size_t MOST = 12;
    if (shapes.size() > MOST) {
        std::vector<Shape> by_size = shapes;
        std::nth_element(by_size.begin(), by_size.begin() + MOST - 1, by_size.end(), [](const Shape& a, const Shape& b) { return a.holds.area() > b.holds.area(); });
        long long smallest = by_size[MOST - 1].holds.area();
        std::vector<Shape> kept;
        for (auto const& shape : shapes)
            if (shape.holds.area() > smallest || (shape.holds.area() == smallest && kept.size() < MOST))
                kept.push_back(shape);
        shapes = std::move(kept);
    }
    return shapes;
}

// Draws the triangles of FRAME that reach into BOX (as RECORD found them), in their order, each
// command's within its scissor cut to the box. They go through lists of their own: a line's
// command holds the glyphs of the whole page, and a software renderer would shade all of their
// vertices for each box. A triangle left out writes no pixel in the box, and the ones drawn are
// the same vertices in the same order, so the box's pixels are those of the whole frame. The box is
// cleared first, unless an opaque shape covers it; then drawing starts at that shape, or after it
// with the box filled in the shape's one colour (a page under a paragraph's rows).
void KeptFrame::draw_within(ImDrawData& frame, const FrameRecord& record, const PixelBox& box, const std::array<float, 4>& clear_color)
{
    std::optional<Cover> cover = cover_of(frame, record, box);
    if (!cover)
        m_target.clear(box, clear_color);
    else if (cover->fill)
        m_target.clear(box, colour_of(*cover->fill));
    std::optional<Start> start;
    if (cover)
        start = Start { cover->command, cover->fill ? cover->end : cover->triangle };
    draw_from(frame, record, box, start);
}

// Draws m_lists in place of FRAME's own lists, with FRAME's position and scale.
void KeptFrame::draw_lists(const ImDrawData& frame)
{
    ImDrawData drawn = frame;
    drawn.CmdLists = m_lists.data();
    drawn.CmdListsCount = static_cast<int>(m_lists.size());
    drawn.TotalVtxCount = 0;
    drawn.TotalIdxCount = 0;
    for (ImDrawList* l : m_lists) {
        drawn.TotalVtxCount += l->VtxBuffer.Size;
        drawn.TotalIdxCount += l->IdxBuffer.Size;
    }
    m_target.draw(drawn);
}

// Draws the triangles of FRAME that reach into BOX, from START on (from the first when none),
// over what the box holds.
void KeptFrame::draw_from(ImDrawData& frame, const FrameRecord& record, const PixelBox& box, std::optional<Start> start)
{
    if (!m_parts)
        m_parts = std::make_shared<Parts>();
    std::deque<ImDrawList>& parts = m_parts->lists;
    int fb_height = static_cast<int>(frame.DisplaySize.y * frame.FramebufferScale.y);
    // Indices count from the start of their list: a list holds no more vertices than they reach.
    constexpr std::size_t MAX_VERTICES = std::numeric_limits<ImDrawIdx>::max();
    std::size_t used = 0;
    auto next_part = [&]() -> ImDrawList& {
        if (used == parts.size())
            parts.emplace_back(nullptr);
        ImDrawList& part = parts[used++];
        part.CmdBuffer.resize(0);
        part.IdxBuffer.resize(0);
        part.VtxBuffer.resize(0);
        return part;
    };
    ImDrawList* part = nullptr;
    for_each_recorded_command(frame, record, [&](std::size_t at, const ImDrawList& list, const ImDrawCmd& command, const FrameRecord::Command& recorded) {
        if ((start && at < start->command) || intersect(recorded.bounds, box).empty())
            return;
        // The recorded scissor is the command's within the screen, and so is every damaged box.
        PixelBox cut = intersect(recorded.scissor, box);
        auto clip = clip_for_scissor(frame, cut, fb_height);
        if (cut.empty() || !clip)
            return;
        ImDrawCmd drawn;
        drawn.ClipRect = ImVec4((*clip)[0], (*clip)[1], (*clip)[2], (*clip)[3]);
        drawn.TextureId = command.TextureId;
        bool open = false;
        const FrameRecord::Triangle* triangles = record.triangles().data() + recorded.first;
        std::uint32_t from = 0;
        if (start && at == start->command)
            from = start->triangle;
        for (std::uint32_t t = from; t < recorded.count; ++t) {
            if (intersect(triangles[t].box, box).empty())
                continue;
            if (!part || static_cast<std::size_t>(part->VtxBuffer.Size) + 3 > MAX_VERTICES) {
                if (part && open)
                    part->CmdBuffer.back().ElemCount = static_cast<unsigned>(part->IdxBuffer.Size) - part->CmdBuffer.back().IdxOffset;
                part = &next_part();
                open = false;
            }
            if (!open) {
                drawn.IdxOffset = static_cast<unsigned>(part->IdxBuffer.Size);
                drawn.ElemCount = 0;
                part->CmdBuffer.push_back(drawn);
                open = true;
            }
            for (unsigned k = 0; k < 3; ++k) {
                part->VtxBuffer.push_back(list.VtxBuffer.Data[command.VtxOffset + list.IdxBuffer.Data[triangles[t].index + k]]);
                part->IdxBuffer.push_back(static_cast<ImDrawIdx>(part->VtxBuffer.Size - 1));
            }
        }
        if (open)
            part->CmdBuffer.back().ElemCount = static_cast<unsigned>(part->IdxBuffer.Size) - part->CmdBuffer.back().IdxOffset;
    });
    m_lists.clear();
    for (std::size_t k = 0; k < used; ++k)
        if (!parts[k].CmdBuffer.empty())
            m_lists.push_back(&parts[k]);
    if (m_lists.empty())
        return;
    draw_lists(frame);
}

namespace {

// A part of a frame drawn on its own, and the large shape that holds it (-1 for none).
struct Tile {
    PixelBox box;
    int shape = -1;
};

// BOX cut along the edges of the boxes HELD into tiles, each marked with the last of them (in
// drawing order) that holds it whole; neighbours marked alike are joined, along rows and then
// where a row's tile continues the one above.
std::vector<Tile> tiles_of(const PixelBox& box, const std::vector<PixelBox>& held)
{
    std::vector<int> xs { box.x0, box.x1 }, ys { box.y0, box.y1 };
    for (auto const& h : held) {
        xs.insert(xs.end(), { std::clamp(h.x0, box.x0, box.x1), std::clamp(h.x1, box.x0, box.x1) });
        ys.insert(ys.end(), { std::clamp(h.y0, box.y0, box.y1), std::clamp(h.y1, box.y0, box.y1) });
    }
    for (auto* edges : { &xs, &ys }) {
        std::sort(edges->begin(), edges->end());
        edges->erase(std::unique(edges->begin(), edges->end()), edges->end());
    }
    std::vector<Tile> done, above;
    for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
        std::vector<Tile> row;
        for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
            PixelBox cell { xs[i], ys[j], xs[i + 1], ys[j + 1] };
            int shape = -1;
            for (std::size_t k = held.size(); k-- > 0;)
                if (intersect(held[k], cell) == cell) {
                    shape = static_cast<int>(k);
                    break;
                }
            if (!row.empty() && row.back().shape == shape)
                row.back().box.x1 = cell.x1;
            else
                row.push_back({ cell, shape });
        }
        for (auto& tile : row) {
            auto same = std::find_if(above.begin(), above.end(),
                [&](const Tile& t) { return t.shape == tile.shape && t.box.x0 == tile.box.x0 && t.box.x1 == tile.box.x1; });
            if (same == above.end())
                continue;
            tile.box.y0 = same->box.y0;
            above.erase(same);
        }
        done.insert(done.end(), above.begin(), above.end());
        above = std::move(row);
    }
    done.insert(done.end(), above.begin(), above.end());
    return done;
}

// The colour of the one-colour shapes that most of the window's tiles are drawn from; none when
// no tile is.
template<class Base>
std::optional<std::uint32_t> most_filled(const std::vector<Tile>& tiles, const std::vector<std::optional<Base>>& bases)
{
    std::vector<std::pair<std::uint32_t, long long>> areas;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        if (!bases[i] || !bases[i]->fill)
            continue;
        auto same = std::find_if(areas.begin(), areas.end(), [&](const auto& a) { return a.first == *bases[i]->fill; });
        if (same == areas.end())
            areas.push_back({ *bases[i]->fill, tiles[i].box.area() });
        else
            same->second += tiles[i].box.area();
    }
    auto most = std::max_element(areas.begin(), areas.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    if (most == areas.end())
        return std::nullopt;
    return most->first;
}

}

// A whole frame is drawn from the last opaque shape that holds the whole window, where there is
// one: what lies beneath shows nowhere, and a software renderer would shade every pixel of it.
// Where large opaque shapes lie over others (a page over its panel's background), the frame is
// drawn in tiles cut along their edges, each from the last of them that holds it: the pixels
// beneath are not shaded either. The tiles' clips lie on pixel edges and every triangle is drawn
// within them as the whole frame draws it, so the pixels are the same. The clear shows only in
// tiles that no shape holds; where every tile has one, the clear (which fills the whole buffer for
// next to nothing) writes the colour of the one-colour shapes that hold the most of the window, and
// their tiles start after them.
void KeptFrame::draw_whole(ImDrawData& frame, const FrameRecord& record, const std::array<float, 4>& clear_color)
{
    PixelBox whole { 0, 0, record.width(), record.height() };
    std::optional<Cover> cover = cover_of(frame, record, whole);
    std::vector<Shape> shapes = pixel_exact(frame) ? large_shapes(frame, record) : std::vector<Shape> {};
    std::vector<PixelBox> held;
    for (auto const& shape : shapes)
        held.push_back(shape.holds);
    std::vector<Tile> tiles = tiles_of(whole, held);
    std::vector<std::optional<Cover>> bases;
    for (auto const& tile : tiles) {
        std::optional<Cover> base = cover;
        if (tile.shape >= 0) {
            const Cover& own = shapes[static_cast<std::size_t>(tile.shape)].cover;
            if (!base || own.command > base->command || (own.command == base->command && own.triangle > base->triangle))
                base = own;
        }
        bases.push_back(base);
    }
    std::optional<std::uint32_t> filled;
    if (std::all_of(bases.begin(), bases.end(), [](const std::optional<Cover>& base) { return base.has_value(); }))
        filled = most_filled(tiles, bases);
    m_target.clear(whole, filled ? colour_of(*filled) : clear_color);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        std::optional<Start> from;
        if (const auto& base = bases[i])
            from = Start { base->command, filled && base->fill == filled ? base->end : base->triangle };
        if (tiles.size() == 1)
            draw_whole_from(frame, record, from);
        else
            draw_from(frame, record, tiles[i].box, from);
    }
}

// Draws the whole of FRAME from START on (all of it when none).
void KeptFrame::draw_whole_from(ImDrawData& frame, const FrameRecord& record, std::optional<Start> start)
{
    if (!start) {
        m_target.draw(frame);
        return;
    }
    // The list and command drawing starts in, and where in its indices.
    int n = 0;
    std::size_t first = start->command;
    while (n < frame.CmdListsCount && first >= static_cast<std::size_t>(frame.CmdLists[n]->CmdBuffer.Size)) {
        first -= static_cast<std::size_t>(frame.CmdLists[n]->CmdBuffer.Size);
        ++n;
    }
    if (n == frame.CmdListsCount)
        return;
    ImDrawList& list = *frame.CmdLists[n];
    const ImDrawCmd& command = list.CmdBuffer[static_cast<int>(first)];
    const FrameRecord::Command& recorded = record.commands()[static_cast<std::size_t>(record.command_of()[start->command])];
    std::uint32_t from = start->triangle;
    unsigned end = command.IdxOffset + command.ElemCount;
    unsigned offset = from < recorded.count ? record.triangles()[recorded.first + from].index : end;
    if (!m_parts)
        m_parts = std::make_shared<Parts>();
    ImDrawList& head = m_parts->head;
    head.CmdBuffer.resize(0);
    for (int c = static_cast<int>(first); c < list.CmdBuffer.Size; ++c)
        head.CmdBuffer.push_back(list.CmdBuffer[c]);
    head.CmdBuffer[0].IdxOffset = offset;
    head.CmdBuffer[0].ElemCount = end - offset;
    head.VtxBuffer.swap(list.VtxBuffer);
    head.IdxBuffer.swap(list.IdxBuffer);
    m_lists.assign({ &head });
    for (int k = n + 1; k < frame.CmdListsCount; ++k)
        m_lists.push_back(frame.CmdLists[k]);
    draw_lists(frame);
    head.VtxBuffer.swap(list.VtxBuffer);
    head.IdxBuffer.swap(list.IdxBuffer);
}

}
