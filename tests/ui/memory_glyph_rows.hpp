#pragma once

// The glyph texture's rows kept in memory, to see what the window's texture would show.
#include "ui/glyph_atlas.hpp"
#include "ui/glyph_texture.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace mirefold::test_support {

class MemoryGlyphRows final : public ui::GlyphRows {
public:
    int width = 0;
    int rows = 0;
    bool colour = false;
    std::size_t bytes = 1;
    // Every pixel's bytes, row after row.
    std::vector<std::uint8_t> pixels;
    int makes = 0;
    int grows = 0;

    void make(int w, int r, bool in_colour) override
    {
        width = w;
        rows = r;
        colour = in_colour;
        bytes = in_colour ? 4 : 1;
        pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(r) * bytes, 0u);
        ++makes;
    }

    void grow(int w, int kept, int r) override
    {
        EXPECT_EQ(w, width);
        EXPECT_EQ(kept, rows) << "the rows kept are the ones there were";
        EXPECT_GT(r, rows);
        rows = r;
        pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(r) * bytes, 0u);
        ++grows;
    }

    void write(const ui::GlyphUpload& box, const std::uint8_t* from) override
    {
        ASSERT_GE(box.x, 0);
        ASSERT_GE(box.y, 0);
        ASSERT_LE(box.x + box.width, width);
        ASSERT_LE(box.y + box.height, rows) << "a box below the rows the texture has";
        for (int y = 0; y < box.height; ++y)
            for (int x = 0; x < box.width; ++x)
                for (std::size_t b = 0; b < bytes; ++b)
                    pixels[index(box.x + x, box.y + y) + b]
                        = from[(static_cast<std::size_t>(y) * static_cast<std::size_t>(box.width) + static_cast<std::size_t>(x)) * bytes + b];
    }

    std::size_t index(int x, int y) const { return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * bytes; }

    // A pixel as it is sampled, RGBA: coverage reads as white of that opacity.
    std::uint32_t at(int x, int y) const
    {
        const std::uint8_t* p = &pixels[index(x, y)];
        if (!colour)
            return ui::rgba(255, 255, 255, p[0]);
        return ui::rgba(p[0], p[1], p[2], p[3]);
    }

    // The sampled pixels of a glyph's box, found from its texture coordinates over the atlas's
    // full height.
    std::vector<std::uint32_t> of(const ui::AtlasGlyph& glyph, const ui::GlyphAtlas& atlas) const
    {
        std::vector<std::uint32_t> out;
        int x0 = static_cast<int>(std::lround(glyph.u0 * static_cast<float>(atlas.width())));
        int y0 = static_cast<int>(std::lround(glyph.v0 * static_cast<float>(atlas.height())));
        for (int y = y0; y < y0 + static_cast<int>(glyph.height); ++y)
            for (int x = x0; x < x0 + static_cast<int>(glyph.width); ++x)
                out.push_back(at(x, y));
        return out;
    }
};

}
