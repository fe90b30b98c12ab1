#pragma once

// The light and dark themes' colours, by the role each plays in the interface.

#include "ui/text_layout.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

namespace mirefold::ui {

enum class Theme : std::uint8_t { Light, Dark };

// The interface colours by role, in the palette's stored order.
enum class PaletteRole : std::uint8_t {
    Background,
    Surface,
    SurfaceAlt,
    Subtle,
    Text,
    Muted,
    Accent,
    AccentSoft,
    Paper,
    Border,
    EditorSheet,
    EditorEdge,
    Danger,
    Amber,
    Violet,
    Green,
    Blue,
    Copper,
    Rose,
    Slate,
};

inline constexpr std::size_t PALETTE_SIZE = static_cast<std::size_t>(PaletteRole::Slate) + 1;

// The interface colours of a theme and whether it is dark. Colours are read by role only, so a
// colour cannot be taken by a number that means nothing at the call.
struct Palette {
    std::array<Color32, PALETTE_SIZE> colors {};
    bool dark = false;

    Color32 operator[](PaletteRole role) const { return colors[static_cast<std::size_t>(role)]; }
};

Palette light_palette();
Palette dark_palette();
Palette palette_for_theme(Theme theme);

}
