#pragma once

// A small stand-in for the renderer, for tests of what draw data leaves on the screen. Each
// triangle's colour, interpolated from its corners, is blended over the pixels whose centres it
// covers within its command's scissor (as the renderer computes it), source over by its alpha in
// 8-bit channels. Every solid fill samples the atlas's white pixel, so the texture is left out.
// It counts the blends as well.
#include "ui/frame_damage.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <imgui.h>
#include <vector>

namespace mirefold::test_support {

struct Raster {
    int width = 0, height = 0;
    std::vector<std::array<int, 3>> pixels;
    long long blends = 0;

    // A light window behind, where the faint layers show.
    Raster(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, { 245, 240, 235 }) { }

    // How many pixels differ from OTHER's, of the same size.
    std::size_t pixels_apart(const Raster& other) const
    {
        std::size_t apart = 0;
        for (std::size_t i = 0; i < pixels.size(); ++i)
            apart += pixels[i] != other.pixels[i];
        return apart;
    }

    void draw(const ImDrawData& data)
    {
        for (int l = 0; l < data.CmdListsCount; ++l) {
            const ImDrawList& list = *data.CmdLists[l];
            for (const ImDrawCmd& command : list.CmdBuffer) {
                ui::PixelBox box = ui::scissor_box({ command.ClipRect.x, command.ClipRect.y, command.ClipRect.z, command.ClipRect.w }, 0, 0, 1, 1, height);
                if (box.empty())
                    continue;
                for (unsigned i = 0; i + 2 < command.ElemCount; i += 3) {
                    const ImDrawVert* v[3];
                    for (int k = 0; k < 3; ++k)
                        v[k] = &list.VtxBuffer[static_cast<int>(command.VtxOffset + list.IdxBuffer[static_cast<int>(command.IdxOffset + i + k)])];
                    triangle(v, box);
                }
            }
        }
    }

private:
    // Whether a pixel centre at EDGE_VALUE from the edge A to B (positive inside) is the
    // triangle's: a centre on the edge belongs to one side only, as a renderer's fill rule keeps
    // it, so two triangles that share an edge blend each pixel on it once, however long they are.
    static bool inside(double edge_value, ImVec2 a, ImVec2 b, double sign)
    {
        if (edge_value != 0)
            return edge_value > 0;
        double dx = sign * (b.x - a.x), dy = sign * (b.y - a.y);
        return dy > 0 || (dy == 0 && dx > 0);
    }

    void triangle(const ImDrawVert* const (&v)[3], const ui::PixelBox& box)
    {
        // The corners snap to a 256th of a pixel, as a renderer's rasteriser takes them: a centre
        // on an edge is then on it exactly, whatever the float sums that placed the corners.
        ImVec2 p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = ImVec2(std::round(v[k]->pos.x * 256) / 256, std::round(v[k]->pos.y * 256) / 256);
        auto edge = [](ImVec2 a, ImVec2 b, double x, double y) { return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x); };
        double area = edge(p[0], p[1], p[2].x, p[2].y);
        if (area == 0)
            return;
        int x0 = std::max(box.x0, static_cast<int>(std::floor(std::min({ p[0].x, p[1].x, p[2].x }))));
        int x1 = std::min(box.x1, static_cast<int>(std::ceil(std::max({ p[0].x, p[1].x, p[2].x }))));
        int y0 = std::max(box.y0, static_cast<int>(std::floor(std::min({ p[0].y, p[1].y, p[2].y }))));
        int y1 = std::min(box.y1, static_cast<int>(std::ceil(std::max({ p[0].y, p[1].y, p[2].y }))));
        double sign = area > 0 ? 1 : -1;
        for (int y = std::max(y0, 0); y < std::min(y1, height); ++y) {
            // The row's span inside all three edges, a pixel wider for rounding; the edge values decide.
            double cy = y + 0.5, lo = x0, hi = x1;
            for (int k = 0; k < 3; ++k) {
                ImVec2 a = p[(k + 1) % 3], b = p[(k + 2) % 3];
                double slope = -sign * (b.y - a.y), at_zero = sign * ((b.x - a.x) * (cy - a.y) + (b.y - a.y) * a.x);
                if (slope > 0)
                    lo = std::max(lo, -at_zero / slope - 1);
                else if (slope < 0)
                    hi = std::min(hi, -at_zero / slope + 1);
                else if (at_zero < 0)
                    hi = lo - 1;
            }
            for (int x = std::max(static_cast<int>(std::floor(lo)), 0); x < std::min(static_cast<int>(std::ceil(hi)), width); ++x) {
                double cx = x + 0.5;
                double e0 = sign * edge(p[1], p[2], cx, cy), e1 = sign * edge(p[2], p[0], cx, cy),
                       e2 = sign * edge(p[0], p[1], cx, cy);
                if (!inside(e0, p[1], p[2], sign) || !inside(e1, p[2], p[0], sign) || !inside(e2, p[0], p[1], sign))
                    continue;
                double w0 = e0 / (sign * area), w1 = e1 / (sign * area);
                double w2 = 1 - w0 - w1;
                auto at = [&](int shift) {
                    return w0 * ((v[0]->col >> shift) & 0xff) + w1 * ((v[1]->col >> shift) & 0xff) + w2 * ((v[2]->col >> shift) & 0xff);
                };
                double alpha = std::round(at(24)) / 255;
                auto& pixel = pixels[static_cast<std::size_t>(y) * width + x];
                for (int c = 0; c < 3; ++c)
                    pixel[c] = static_cast<int>(std::lround(std::round(at(8 * c)) * alpha + pixel[c] * (1 - alpha)));
                ++blends;
            }
        }
    }
};

}
