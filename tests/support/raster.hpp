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
    void triangle(const ImDrawVert* const (&v)[3], const ui::PixelBox& box)
    {
        auto edge = [](ImVec2 a, ImVec2 b, double x, double y) { return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x); };
        double area = edge(v[0]->pos, v[1]->pos, v[2]->pos.x, v[2]->pos.y);
        if (area == 0)
            return;
        int x0 = std::max(box.x0, static_cast<int>(std::floor(std::min({ v[0]->pos.x, v[1]->pos.x, v[2]->pos.x }))));
        int x1 = std::min(box.x1, static_cast<int>(std::ceil(std::max({ v[0]->pos.x, v[1]->pos.x, v[2]->pos.x }))));
        int y0 = std::max(box.y0, static_cast<int>(std::floor(std::min({ v[0]->pos.y, v[1]->pos.y, v[2]->pos.y }))));
        int y1 = std::min(box.y1, static_cast<int>(std::ceil(std::max({ v[0]->pos.y, v[1]->pos.y, v[2]->pos.y }))));
        double sign = area > 0 ? 1 : -1;
        for (int y = std::max(y0, 0); y < std::min(y1, height); ++y) {
            // The row's span inside all three edges, a pixel wider for rounding; the weights decide.
            double cy = y + 0.5, lo = x0, hi = x1;
            for (int k = 0; k < 3; ++k) {
                ImVec2 a = v[(k + 1) % 3]->pos, b = v[(k + 2) % 3]->pos;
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
                double w0 = edge(v[1]->pos, v[2]->pos, cx, cy) / area, w1 = edge(v[2]->pos, v[0]->pos, cx, cy) / area;
                double w2 = 1 - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0)
                    continue;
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
