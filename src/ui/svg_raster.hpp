#pragma once

// SVG documents rasterised into RGBA pixels.

#include "platform/result.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace mirefold::ui {

// RGBA pixels, 8 bits a channel, straight (not premultiplied) alpha, rows top to bottom.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    bool operator==(const RgbaImage&) const = default;
};

// Rasterises an SVG document into a square of `pixel_size` pixels, the document's view box
// scaled to fill it. The SVG library is loaded at the first call and kept for the run. The error
// names what could not be loaded, read or drawn.
[[nodiscard]] Result<RgbaImage> rasterize_svg(std::string_view svg, int pixel_size);

}
