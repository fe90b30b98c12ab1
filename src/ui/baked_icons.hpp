#pragma once

#include "ui/svg_raster.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// Every icon of the table rasterised at build time, at every pixel size from 8 to 48: the 12 to 22
// point icons of the interface at any display scale from one to two pixels a point, and the larger
// and smaller ones at one. The program starts and draws without loading the SVG library, which an
// unusual size (a board card zoomed in on a display of two pixels a point) still loads.
namespace mirefold::ui {

inline constexpr int BAKED_ICON_MIN_PIXELS = 8;
inline constexpr int BAKED_ICON_MAX_PIXELS = 48;
inline constexpr int BAKED_ICON_SIZES = BAKED_ICON_MAX_PIXELS - BAKED_ICON_MIN_PIXELS + 1;

// The image baked for the document at the pixel size, exactly what rasterize_svg gives for it;
// none when the document is not one of the table's or the size was not baked.
std::optional<RgbaImage> baked_icon(std::string_view svg, int pixel_size);

// The icons are white strokes on nothing: every pixel's colour follows from its alpha (white
// where there is any, else black), so only the alpha plane is kept, each image compressed on its
// own with zlib. The baking program checks that rule on every pixel it keeps.
namespace baked {

struct BakedImage {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
};

inline std::uint8_t colour_of_alpha(std::uint8_t alpha)
{
    return alpha ? 255 : 0;
}

// Written by the baking program into the build folder: the compressed planes end to end, and
// where each lies, icon by icon in table order, sizes smallest first.
extern const unsigned char DATA[];
extern const BakedImage IMAGES[];

}

}
