#include "ui/font_library.hpp"
#include "ui/glyph_atlas.hpp"

#include "memory_glyph_rows.hpp"
#include "test_fonts.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace mirefold::ui;
using mirefold::test_support::fonts;
using mirefold::test_support::one_style_job;
using mirefold::test_support::MemoryGlyphRows;

namespace {

LayoutJob one_line(std::string text, float size)
{
    return one_style_job(std::move(text), "serif", size);
}

}

TEST(GlyphAtlas, RasterisesAnySizeAndCharactersBeyondTheBasicPlane)
{
    GlyphAtlas atlas(512, 512);
    for (float size : { 7.0f, 18.0f, 96.0f }) {
        Galley g = layout_text(fonts(), one_line("Ag\xE6\x97\xA5\xF0\x9F\x98\x80", size));
        ASSERT_EQ(g.glyphs.size(), 4u);
        for (auto const& glyph : g.glyphs) {
            SCOPED_TRACE(size);
            const AtlasGlyph* entry = atlas.glyph(fonts(), glyph.face, glyph.glyph_id, glyph.size);
            ASSERT_NE(entry, nullptr);
            EXPECT_GT(entry->width, 0.0f);
            EXPECT_GT(entry->height, 0.0f);
            EXPECT_LT(entry->u0, entry->u1);
        }
        // Taller text gets taller bitmaps.
        EXPECT_NEAR(atlas.glyph(fonts(), g.glyphs[0].face, g.glyphs[0].glyph_id, size)->height, size * 0.66f, size * 0.2f + 1);
    }
    std::size_t cached = atlas.glyph_count();
    atlas.glyph(fonts(), 0, 36, 18.0f);
    atlas.glyph(fonts(), 0, 36, 18.0f);
    EXPECT_EQ(atlas.glyph_count(), cached + 1);
}

TEST(GlyphAtlas, StartsAfreshWhenFull)
{
    GlyphAtlas atlas(128, 128);
    Galley g = layout_text(fonts(), one_line("abcdefghijklmnopqrstuvwxyz", 40.0f));
    std::uint64_t generation = atlas.generation();
    for (auto const& glyph : g.glyphs)
        ASSERT_NE(atlas.glyph(fonts(), glyph.face, glyph.glyph_id, glyph.size), nullptr);
    EXPECT_GT(atlas.generation(), generation);
    // What was placed after the reset is still valid.
    auto const& last = g.glyphs.back();
    EXPECT_GT(atlas.glyph(fonts(), last.face, last.glyph_id, last.size)->width, 0.0f);
}

// Only the rows that drawn glyphs need are in use; growing keeps every placed bitmap where it was
// in the texture, and the coordinates handed out before still point at its pixels.
TEST(GlyphAtlas, GrowsByRowsAndKeepsWhatItHolds)
{
    GlyphAtlas atlas(128, 1024, 16);
    MemoryGlyphRows texture;
    GlyphRowsState state;
    EXPECT_EQ(atlas.rows(), 16);
    Galley first = layout_text(fonts(), one_line("Q", 12.0f));
    auto const& q = first.glyphs.front();
    const AtlasGlyph* entry = atlas.glyph(fonts(), q.face, q.glyph_id, q.size);
    AtlasGlyph before = *entry;
    bring_up_to_date(atlas, texture, state);
    auto q_pixels = texture.of(before, atlas);
    ASSERT_FALSE(q_pixels.empty());
    ASSERT_TRUE(std::any_of(q_pixels.begin(), q_pixels.end(), [](std::uint32_t p) { return (p >> 24) != 0; }));

    std::uint64_t generation = atlas.generation();
    Galley more = layout_text(fonts(), one_line("abcdefghijklmnopqrstuvwxyz", 24.0f));
    for (auto const& glyph : more.glyphs)
        atlas.glyph(fonts(), glyph.face, glyph.glyph_id, glyph.size);
    EXPECT_GT(atlas.rows(), 16);
    EXPECT_LT(atlas.rows(), atlas.height());
    bring_up_to_date(atlas, texture, state);
    EXPECT_EQ(texture.rows, atlas.rows());
    EXPECT_EQ(texture.makes, 1) << "growing keeps the texture's rows rather than making it anew";
    EXPECT_EQ(texture.grows, 1);
    EXPECT_EQ(atlas.generation(), generation) << "growing invalidates nothing";
    EXPECT_EQ(atlas.glyph_count(), more.glyphs.size() + 1) << "nothing was dropped";

    const AtlasGlyph* after = atlas.glyph(fonts(), q.face, q.glyph_id, q.size);
    EXPECT_EQ(after, entry);
    EXPECT_EQ(after->v0, before.v0);
    EXPECT_EQ(after->v1, before.v1);
    EXPECT_EQ(texture.of(*after, atlas), q_pixels);
}

// The atlas keeps no copy of the texture's rows: only the bitmaps placed since the texture last
// took them wait, no more room than they need, and nothing once it took them.
TEST(GlyphAtlas, KeepsOnlyTheBitmapsWaitingForTheTexture)
{
    GlyphAtlas atlas(1024, 1024, ATLAS_ROW_STEP);
    MemoryGlyphRows texture;
    GlyphRowsState state;
    EXPECT_EQ(atlas.waiting_bytes(), 0u);
    Galley text = layout_text(fonts(), one_line("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", 30.0f));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::size_t bitmap_pixels = 0;
        for (auto const& glyph : text.glyphs) {
            const AtlasGlyph* placed = atlas.glyph(fonts(), glyph.face, glyph.glyph_id, glyph.size + static_cast<float>(round));
            bitmap_pixels += static_cast<std::size_t>(placed->width * placed->height);
        }
        ASSERT_GT(bitmap_pixels, 0u);
        EXPECT_EQ(atlas.upload_bytes().size(), bitmap_pixels * atlas.bytes_per_pixel());
        EXPECT_LE(atlas.waiting_bytes(), 2 * (bitmap_pixels * atlas.bytes_per_pixel() + text.glyphs.size() * sizeof(GlyphUpload)));
        EXPECT_LT(atlas.waiting_bytes(), static_cast<std::size_t>(atlas.width()) * static_cast<std::size_t>(atlas.rows()) * atlas.bytes_per_pixel())
            << "less than a copy of the rows in use";
        bring_up_to_date(atlas, texture, state);
        EXPECT_EQ(atlas.waiting_bytes(), 0u);
        EXPECT_TRUE(atlas.uploads().empty());
        EXPECT_FALSE(atlas.dirty);
    }
    EXPECT_GT(texture.grows, 0) << "the second round grew the atlas";
}

// The GL driver holds the rows in use for the whole run: however many glyphs are placed, no more
// than a step of rows past the lowest one is in use, and the texture has exactly those.
TEST(GlyphAtlas, HoldsLessThanAStepOfRowsPastItsLowestGlyph)
{
    GlyphAtlas atlas(256, 1024, ATLAS_ROW_STEP);
    MemoryGlyphRows texture;
    GlyphRowsState state;
    Galley text = layout_text(fonts(), one_line("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 10.0f));
    int needed = 0;
    for (float size = 10.0f; needed <= 2 * ATLAS_ROW_STEP && size < 20.0f; size += 0.25f) {
        for (auto const& glyph : text.glyphs) {
            const AtlasGlyph* placed = atlas.glyph(fonts(), glyph.face, glyph.glyph_id, size);
            ASSERT_NE(placed, nullptr);
            if (placed->height > 0)
                needed = std::max(needed, static_cast<int>(std::lround(placed->v1 * static_cast<float>(atlas.height()))) + 1);
            if (needed > 2 * ATLAS_ROW_STEP)
                break;
        }
    }
    ASSERT_GT(needed, 2 * ATLAS_ROW_STEP);
    EXPECT_GE(atlas.rows(), needed);
    EXPECT_LT(atlas.rows() - needed, ATLAS_ROW_STEP);
    bring_up_to_date(atlas, texture, state);
    EXPECT_EQ(texture.rows, atlas.rows());
}

namespace {

// The bitmap of the glyph an atlas placed last, with its box.
struct Placed {
    float left, top, width, height;
    std::vector<std::uint8_t> bytes;

    bool operator==(const Placed&) const = default;
};

Placed last_placed(const GlyphAtlas& atlas, const AtlasGlyph& glyph)
{
    Placed placed { glyph.left, glyph.top, glyph.width, glyph.height, {} };
    if (!atlas.uploads().empty()) {
        const GlyphUpload& upload = atlas.uploads().back();
        const auto start = atlas.upload_bytes().begin() + static_cast<std::ptrdiff_t>(upload.offset);
        const auto count = static_cast<std::ptrdiff_t>(static_cast<std::size_t>(upload.width) * static_cast<std::size_t>(upload.height) * atlas.bytes_per_pixel());
        placed.bytes.assign(start, start + count);
    }
    return placed;
}

}

// The library keeps each face at the size it was last set to; a glyph rasterised after others at
// other sizes has the bitmap it has when rasterised first, on a face never set before.
TEST(GlyphAtlas, AGlyphsBitmapDoesNotDependOnTheSizesRasterisedBefore)
{
    const float sizes[] = { 18.0f, 7.0f, 18.0f, 96.0f, 7.25f, 18.25f, 7.0f };
    GlyphAtlas atlas;
    for (float size : sizes) {
        Galley g = layout_text(fonts(), one_line("Ag\xE6\x97\xA5", size));
        for (auto const& glyph : g.glyphs) {
            SCOPED_TRACE(testing::Message() << "size " << size << ", glyph " << glyph.glyph_id);
            const std::size_t before = atlas.glyph_count();
            const AtlasGlyph* entry = atlas.glyph(fonts(), glyph.face, glyph.glyph_id, glyph.size);
            ASSERT_NE(entry, nullptr);
            if (atlas.glyph_count() == before)
                continue;
            FontLibrary fresh;
            install_font_families(fresh);
            GlyphAtlas alone;
            const AtlasGlyph* first = alone.glyph(fresh, glyph.face, glyph.glyph_id, glyph.size);
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(last_placed(atlas, *entry), last_placed(alone, *first));
        }
    }
}
