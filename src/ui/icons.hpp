#pragma once

// The interface's icons: looking one up by name and drawing it at a size and tint.

#include "ui/icon_shapes.hpp"
#include "ui/svg_raster.hpp"
#include "ui/text_layout.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mirefold::ui {

class Shell;

// An icon ready to draw: its address and SVG bytes (shared, never changed), its size in points
// and its tint.
struct IconImage {
    std::string address;
    std::shared_ptr<const std::string> bytes;
    float size = 0;
    Color32 tint = 0;
};

IconImage icon_svg(std::string_view name, float size, Color32 tint);

// The physical pixel size of an icon `points` wide on a display of `scale` pixels a point; at
// least one pixel.
int icon_pixel_size(float points, float scale);

// How an icon's texture is made from its pixels and let go: by the window's GL, or a stand-in.
struct IconTextures {
    std::function<unsigned(const RgbaImage&)> upload;
    std::function<void(unsigned)> release;
};
IconTextures gl_icon_textures();

// Icons rasterised once per address and pixel size into textures kept for the whole run; the
// pixels are let go once the texture holds them (the GL driver keeps its own copy). The bytes of
// an address are read only at its first request: the same address always carries the same
// document. A table icon at a baked size takes its build-time image; anything else is rasterised,
// which loads the SVG library at the first such request.
class IconCache {
public:
    explicit IconCache(IconTextures textures = gl_icon_textures());
    ~IconCache();
    IconCache(const IconCache&) = delete;
    IconCache& operator=(const IconCache&) = delete;

    // The pixels of the address at the pixel size, the very ones its texture was made from; none
    // when the document cannot be rasterised. Nothing draws with them, so they are rasterised
    // again for each call rather than kept beside the textures.
    std::optional<RgbaImage> raster(const std::string& address, std::string_view bytes, int pixel_size);
    // The texture of the same image for draw lists (needs the window's drawing context unless
    // made with other textures); none when it cannot be rasterised.
    void* texture(const std::string& address, std::string_view bytes, int pixel_size);

    // How many images were rasterised, and how many requests found what they needed already there
    // (a texture, or that the document cannot be drawn).
    std::size_t rasterized_count() const { return m_rasterized; }
    std::size_t hit_count() const { return m_hits; }

private:
    struct Entry {
        // Set once the document was found not to rasterise: asking again would only fail again.
        bool broken = false;
        unsigned texture = 0;
    };
    std::optional<RgbaImage> draw(std::string_view bytes, int pixel_size);

    IconTextures m_textures;
    std::map<std::pair<std::string, int>, Entry> m_entries;
    std::size_t m_rasterized = 0;
    std::size_t m_hits = 0;
};

// The pointer's two hands for panning a board, which the window system does not offer: the open
// hand of the icon table's "hand", and a closed one, grabbing. White strokes edged in black, so
// either reads on light and dark surfaces alike; HAND_CURSOR_POINTS square, the hot spot in the
// middle.
enum class HandCursor : std::uint8_t { Open, Closed };
inline constexpr float HAND_CURSOR_POINTS = 24;
std::string hand_cursor_svg(HandCursor hand);
// The hand rasterised into a square of `pixel_size` pixels.
[[nodiscard]] Result<RgbaImage> hand_cursor_image(HandCursor hand, int pixel_size);

// Adds the icon as one item at the layout cursor, size x size points.
void draw_icon_image(Shell& shell, const IconImage& icon);
// Paints the icon into a rectangle (square expected), its size the rectangle's width, sharp at the
// display's pixel scale.
void paint_icon(Shell& shell, std::string_view name, Rect rect, Color32 tint);

}
