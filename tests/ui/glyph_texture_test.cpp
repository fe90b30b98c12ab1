#include "../support/headless_gui.hpp"
#include "memory_glyph_rows.hpp"
#include "test_fonts.hpp"

#include "ui/font_families.hpp"
#include "ui/font_library.hpp"
#include "ui/glyph_texture.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <imgui.h>
#include <string>
#include <utility>

using namespace mirefold::ui;
using mirefold::test_support::fonts;
using mirefold::test_support::one_style_job;
using mirefold::test_support::MemoryGlyphRows;

namespace {

LayoutJob text_line(std::string text, float size)
{
    return one_style_job(std::move(text), "serif", size);
}

// The system's colour emoji face before a plain one: the fonts the program installs have no
// colour face, but a user's may.
FontLibrary& colour_fonts()
{
    static FontLibrary* library = [] {
        FontFileIndex index({ "/usr/share/fonts" });
        FontDefinitions definitions;
        for (auto [name, file] : { std::pair { "emoji", "NotoColorEmoji.ttf" }, std::pair { "letters", "DejaVuSans.ttf" } })
            for (auto const& path : index.lookup(file))
                if (auto bytes = FontBytes::map_file(path)) {
                    definitions.font_data.push_back({ name, bytes, 0 });
                    break;
                }
        definitions.families["serif"] = { "emoji", "letters" };
        auto* fonts = new FontLibrary;
        fonts->install(definitions);
        return fonts;
    }();
    return *library;
}

}

// An atlas that fills up and starts afresh, brought up to date after every few glyphs or only at
// the end: the texture then shows exactly the glyphs placed since, each with the pixels a roomy
// atlas gives it, and nothing at all anywhere else, whatever was there before.
TEST(GlyphTexture, ShowsOnlyTheGlyphsPlacedSinceTheAtlasStartedAfresh)
{
    Galley text = layout_text(fonts(), text_line("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", 30.0f));

    GlyphAtlas roomy(1024, 1024, 1024);
    MemoryGlyphRows roomy_texture;
    GlyphRowsState roomy_state;
    for (auto const& glyph : text.glyphs)
        roomy.glyph(fonts(), glyph.face, glyph.glyph_id, glyph.size);
    bring_up_to_date(roomy, roomy_texture, roomy_state);

    for (int every : { 1, 5, 1000 }) {
        SCOPED_TRACE(every);
        GlyphAtlas atlas(128, 128);
        MemoryGlyphRows texture;
        GlyphRowsState state;
        std::uint64_t first_generation = atlas.generation();
        std::vector<PlacedGlyph> since_fresh;
        for (std::size_t i = 0; i < text.glyphs.size(); ++i) {
            auto const& glyph = text.glyphs[i];
            std::uint64_t generation = atlas.generation();
            atlas.glyph(fonts(), glyph.face, glyph.glyph_id, glyph.size);
            if (atlas.generation() != generation)
                since_fresh.clear();
            since_fresh.push_back(glyph);
            if ((i + 1) % static_cast<std::size_t>(every) == 0)
                bring_up_to_date(atlas, texture, state);
        }
        bring_up_to_date(atlas, texture, state);
        ASSERT_GT(atlas.generation(), first_generation) << "the atlas started afresh";
        ASSERT_LT(since_fresh.size(), text.glyphs.size());
        EXPECT_EQ(texture.rows, atlas.rows());

        std::vector<bool> covered(static_cast<std::size_t>(texture.width) * static_cast<std::size_t>(texture.rows), false);
        for (auto const& glyph : since_fresh) {
            const AtlasGlyph* placed = atlas.glyph(fonts(), glyph.face, glyph.glyph_id, glyph.size);
            const AtlasGlyph* reference = roomy.glyph(fonts(), glyph.face, glyph.glyph_id, glyph.size);
            EXPECT_TRUE(atlas.uploads().empty()) << "a glyph placed since was placed again";
            EXPECT_EQ(texture.of(*placed, atlas), roomy_texture.of(*reference, roomy)) << "glyph " << glyph.glyph_id;
            int x0 = static_cast<int>(std::lround(placed->u0 * static_cast<float>(atlas.width())));
            int y0 = static_cast<int>(std::lround(placed->v0 * static_cast<float>(atlas.height())));
            for (int y = y0; y < y0 + static_cast<int>(placed->height); ++y)
                for (int x = x0; x < x0 + static_cast<int>(placed->width); ++x)
                    covered[static_cast<std::size_t>(y) * static_cast<std::size_t>(texture.width) + static_cast<std::size_t>(x)] = true;
        }
        std::size_t stale = 0;
        for (int y = 0; y < texture.rows; ++y)
            for (int x = 0; x < texture.width; ++x)
                stale += !covered[static_cast<std::size_t>(y) * static_cast<std::size_t>(texture.width) + static_cast<std::size_t>(x)] && (texture.at(x, y) >> 24) != 0;
        EXPECT_EQ(stale, 0u) << "pixels outside every glyph placed since the atlas started afresh";
    }
}

// Plain glyphs need only their coverage, a quarter of the bytes of RGBA; the first colour bitmap
// turns the texture to RGBA for good, and every glyph then samples as it did: plain ones white of
// their coverage, the colour one in its own colours.
TEST(GlyphTexture, HoldsCoverageUntilTheFirstColourGlyph)
{
    Galley text = layout_text(colour_fonts(), text_line("Ag\xF0\x9F\x98\x80", 24.0f));
    ASSERT_EQ(text.glyphs.size(), 3u);
    auto const& letter = text.glyphs[0];
    auto const& other_letter = text.glyphs[1];
    auto const& emoji = text.glyphs[2];
    GlyphAtlas atlas(256, 256);
    MemoryGlyphRows texture;
    GlyphRowsState state;

    atlas.glyph(colour_fonts(), letter.face, letter.glyph_id, letter.size);
    bring_up_to_date(atlas, texture, state);
    EXPECT_FALSE(texture.colour);
    EXPECT_EQ(texture.pixels.size(), static_cast<std::size_t>(atlas.width()) * static_cast<std::size_t>(atlas.rows()));
    auto as_coverage = texture.of(*atlas.glyph(colour_fonts(), letter.face, letter.glyph_id, letter.size), atlas);
    ASSERT_TRUE(std::any_of(as_coverage.begin(), as_coverage.end(), [](std::uint32_t p) { return (p >> 24) == 255; }));

    std::uint64_t generation = atlas.generation();
    const AtlasGlyph* colour = atlas.glyph(colour_fonts(), emoji.face, emoji.glyph_id, emoji.size);
    ASSERT_TRUE(colour->colored);
    EXPECT_GT(atlas.generation(), generation) << "the coverage placed before is dropped with its texture";
    AtlasGlyph colour_entry = *colour;
    const AtlasGlyph* again = atlas.glyph(colour_fonts(), letter.face, letter.glyph_id, letter.size);
    bring_up_to_date(atlas, texture, state);
    EXPECT_TRUE(texture.colour);
    EXPECT_EQ(texture.makes, 2);
    EXPECT_EQ(texture.of(*again, atlas), as_coverage);
    auto emoji_pixels = texture.of(colour_entry, atlas);
    EXPECT_TRUE(std::any_of(emoji_pixels.begin(), emoji_pixels.end(), [](std::uint32_t p) { return (p >> 24) == 255 && (p & 0xFFFFFF) != 0xFFFFFF; }))
        << "the emoji keeps its colours";

    generation = atlas.generation();
    atlas.glyph(colour_fonts(), other_letter.face, other_letter.glyph_id, other_letter.size);
    EXPECT_EQ(atlas.generation(), generation);
    EXPECT_TRUE(atlas.colour()) << "once in colour, the atlas stays so";
}

// The glyph texture is shorter than the atlas's coordinates assume: every vertex drawn with it is
// brought to its height once, though the two triangles of a glyph share two of its four vertices,
// and nothing drawn with another texture moves.
TEST(GlyphTexture, EveryGlyphVertexIsBroughtToTheTextureHeightOnce)
{
    mirefold::test_support::HeadlessGui gui(400, 300);
    void* glyphs = reinterpret_cast<void*>(static_cast<std::uintptr_t>(7));
    void* other = reinterpret_cast<void*>(static_cast<std::uintptr_t>(8));
    ImGui::NewFrame();
    ImDrawList& list = *ImGui::GetForegroundDrawList();
    auto quad = [&](void* texture, float v0, float v1) {
        list.PushTextureID(texture);
        list.PrimReserve(6, 4);
        list.PrimRectUV({ 0, 0 }, { 10, 10 }, { 0, v0 }, { 1, v1 }, IM_COL32_WHITE);
        list.PopTextureID();
    };
    quad(glyphs, 0.125f, 0.25f);
    quad(other, 0.125f, 0.25f);
    quad(glyphs, 0.0625f, 0.5f);
    ImGui::Render();
    ImDrawData& frame = *ImGui::GetDrawData();
    std::vector<bool> seen;
    scale_vertical_coordinates(frame, glyphs, 4.0f, seen);

    const float expected[] = { 0.5f, 0.5f, 1.0f, 1.0f, 0.125f, 0.125f, 0.25f, 0.25f, 0.25f, 0.25f, 2.0f, 2.0f };
    // PrimRectUV writes its corners clockwise from the top left: v0, v0, v1, v1.
    std::vector<float> vs;
    for (const ImDrawVert& vertex : list.VtxBuffer)
        vs.push_back(vertex.uv.y);
    ASSERT_EQ(vs.size(), std::size(expected));
    for (std::size_t i = 0; i < vs.size(); ++i)
        EXPECT_EQ(vs[i], expected[i]) << "vertex " << i;
}
