#include "ui/palette.hpp"

#include <gtest/gtest.h>

using namespace mirefold::ui;

TEST(Palette, ThemesPickTheirSets)
{
    EXPECT_TRUE(palette_for_theme(Theme::Dark).dark);
    EXPECT_FALSE(palette_for_theme(Theme::Light).dark);
    // #7f4f8f accent, red in the low byte, opaque.
    EXPECT_EQ(light_palette()[PaletteRole::Accent], 0xFF8F4F7Fu);
    EXPECT_EQ(dark_palette()[PaletteRole::Background], 0xFF201701u);
}

// A role names the colour stored at its place: a role list out of step with the tables would
// give every later role its neighbour's colour.
TEST(Palette, RolesFollowTheStoredOrder)
{
    struct Case {
        PaletteRole role;
        Color32 light;
        Color32 dark;
    } cases[] = {
        { PaletteRole::Text, rgba(0x24, 0x34, 0x43), rgba(0xe6, 0xed, 0xf1) },
        { PaletteRole::Paper, rgba(0xff, 0xff, 0xff), rgba(0x1d, 0x13, 0x26) },
        { PaletteRole::EditorSheet, rgba(0xff, 0xff, 0xff), rgba(0x06, 0x29, 0x3a) },
        { PaletteRole::EditorEdge, rgba(0xe9, 0xe6, 0xf0), rgba(0x17, 0x3c, 0x4a) },
        { PaletteRole::Danger, rgba(0xb5, 0x48, 0x48), rgba(0xf0, 0xa0, 0xa0) },
        { PaletteRole::Slate, rgba(0x6b, 0x7a, 0x8f), rgba(0xa9, 0xb8, 0xcc) },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.role));
        EXPECT_EQ(light_palette()[c.role], c.light);
        EXPECT_EQ(dark_palette()[c.role], c.dark);
    }
}
