/*
 * Turns two tables of hex literals, one per theme, into palettes indexed by role; a theme other
 * than Dark gets the light one.
 */
#include "ui/palette.hpp"

namespace mirefold::ui {

namespace {

Palette make_palette(const std::array<std::uint32_t, PALETTE_SIZE>& hex, Theme theme)
{
    Palette palette;
    palette.dark = theme == Theme::Dark;
    // Written as 0xRRGGBB below; the GUI library packs colours with red in the low byte.
    for (std::size_t i = 0; i < hex.size(); ++i) {
        std::uint32_t c = hex[i];
        // The casts keep the low byte of each shift, so 0x7f4f8f gives red 0x7f, green 0x4f and
        // blue 0x8f.
        palette.colors[i] = rgba(static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c));
    }
    return palette;
}

}

Palette light_palette()
{
    // Position decides the role: the seventh value is Accent because Accent is seventh in
    // PaletteRole. Reordering the roles means reordering both tables.
    return make_palette({ 0xf5f5f9, 0xffffff, 0xf9f9fc, 0xf1eff7, 0x243443, 0x78818f, 0x7f4f8f, 0xeee6f2, 0xffffff, 0xe6e7ee,
                            0xffffff, 0xe9e6f0, 0xb54848, 0xc79b51, 0x8e5e9d, 0x3f8f7a, 0x4a78b5, 0xa0603f, 0xb5507a, 0x6b7a8f },
        Theme::Light);
}

Palette dark_palette()
{
    return make_palette({ 0x011720, 0x022432, 0x011c27, 0x092d3b, 0xe6edf1, 0x8da7b5, 0xc9a3d6, 0x3a2f4d, 0x1d1326, 0x173c4a,
                            0x06293a, 0x173c4a, 0xf0a0a0, 0xe2bd7c, 0xc9a3d6, 0x79c7b0, 0x8db4e8, 0xe0a07e, 0xec9cbd, 0xa9b8cc },
        Theme::Dark);
}

Palette palette_for_theme(Theme theme)
{
    return theme == Theme::Dark ? dark_palette() : light_palette();
}

}
