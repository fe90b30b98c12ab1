/*
 * Finds the stored alpha plane for a known icon and size, inflates it and rebuilds the RGBA
 * pixels; an unknown document, unbaked size or failed inflation gives nothing.
 */
#include "ui/baked_icons.hpp"

#include "ui/icon_shapes.hpp"

#include <zlib.h>

namespace mirefold::ui {

std::optional<RgbaImage> baked_icon(std::string_view svg, int pixel_size)
{
    if (pixel_size < BAKED_ICON_MIN_PIXELS || pixel_size > BAKED_ICON_MAX_PIXELS)
        return std::nullopt;
    auto shape = icon_shape_in_svg(svg);
    if (!shape)
        return std::nullopt;
    // Sizes run within each icon: shape 2 at 16 pixels is entry 2 * 41 + 8 = 90.
    const baked::BakedImage& stored = baked::IMAGES[*shape * BAKED_ICON_SIZES + static_cast<std::size_t>(pixel_size - BAKED_ICON_MIN_PIXELS)];
    std::size_t count = static_cast<std::size_t>(pixel_size) * pixel_size;
    std::vector<std::uint8_t> alpha(count);
    uLongf length = static_cast<uLongf>(count);
    // zlib sets length to the bytes written, so a plane shorter than the square is refused too.
    if (uncompress(alpha.data(), &length, baked::DATA + stored.offset, stored.size) != Z_OK || length != count)
        return std::nullopt;
    RgbaImage image { pixel_size, pixel_size, std::vector<std::uint8_t>(count * 4) };
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t colour = baked::colour_of_alpha(alpha[i]);
        image.pixels[i * 4] = colour;
        image.pixels[i * 4 + 1] = colour;
        image.pixels[i * 4 + 2] = colour;
        image.pixels[i * 4 + 3] = alpha[i];
    }
    return image;
}

}
