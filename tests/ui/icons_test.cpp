#include "ui/icons.hpp"

#include "ui/baked_icons.hpp"
#include "ui/palette.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <set>

using namespace mirefold::ui;

TEST(Icons, TableHoldsEveryNameOnceWithPathData)
{
    auto names = icon_names();
    ASSERT_EQ(names.size(), ICON_COUNT);
    std::set<std::string_view> distinct(names.begin(), names.end());
    EXPECT_EQ(distinct.size(), ICON_COUNT);
    for (auto name : names) {
        SCOPED_TRACE(std::string(name));
        auto path = icon_path_data(name);
        ASSERT_TRUE(path);
        EXPECT_EQ(path->front(), 'M');
    }
    EXPECT_EQ(*icon_path_data("plus"), "M12 4v16M4 12h16");
    EXPECT_EQ(*icon_path_data("undo"), "M8 4L3 9l5 5M3 9h10a7 7 0 0 1 7 7");
}

TEST(Icons, SvgDocumentIsTheTemplateWithThePathData)
{
    EXPECT_EQ(icon_svg_text("plus"),
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"#ffffff\" "
        "stroke-width=\"1.65\" stroke-linecap=\"round\" stroke-linejoin=\"round\"><path d=\"M12 4v16M4 12h16\"/></svg>");
}

TEST(Icons, UnknownNamesDrawThePageUnderTheirOwnAddress)
{
    struct Case {
        std::string_view name;
        std::string_view address;
    } cases[] = {
        { "Notes", "bytes://icon/Notes.svg" },
        { "", "bytes://icon/.svg" },
        { "no-such-icon", "bytes://icon/no-such-icon.svg" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        IconImage image = icon_svg(c.name, 16, 0);
        EXPECT_EQ(image.address, c.address);
        EXPECT_EQ(*image.bytes, icon_svg_text("notes"));
    }
    EXPECT_FALSE(icon_path_data("Notes"));
}

TEST(Icons, ImageKeepsSizeAndTint)
{
    Palette p = light_palette();
    IconImage image = icon_svg("search", 20, p[PaletteRole::Accent]);
    EXPECT_EQ(image.address, "bytes://icon/search.svg");
    EXPECT_EQ(image.size, 20);
    EXPECT_EQ(image.tint, p[PaletteRole::Accent]);
}

// Shapes are white on nothing, so the tint multiplied in at drawing gives the tint's colour only.
TEST(Icons, RasterisesWhiteShapeOnTransparencyAtThePixelSize)
{
    for (int size : { 16, 20, 48 }) {
        SCOPED_TRACE(size);
        auto image = rasterize_svg(icon_svg_text("plus"), size);
        ASSERT_TRUE(image) << image.error();
        EXPECT_EQ(image->width, size);
        EXPECT_EQ(image->height, size);
        ASSERT_EQ(image->pixels.size(), static_cast<std::size_t>(size * size * 4));
        std::size_t painted = 0;
        for (std::size_t i = 0; i < image->pixels.size(); i += 4) {
            std::uint8_t a = image->pixels[i + 3];
            if (a == 0)
                continue;
            ++painted;
            EXPECT_GE(image->pixels[i], 250);
            EXPECT_GE(image->pixels[i + 1], 250);
            EXPECT_GE(image->pixels[i + 2], 250);
        }
        EXPECT_GT(painted, 0u);
        // The corners lie outside the plus: transparent.
        EXPECT_EQ(image->pixels[3], 0);
        // The centre lies on both bars.
        std::size_t centre = (static_cast<std::size_t>(size / 2) * size + size / 2) * 4;
        EXPECT_GT(image->pixels[centre + 3], 200);
    }
}

TEST(Icons, RasterisingRefusesWhatItCannotRead)
{
    EXPECT_FALSE(rasterize_svg("not an svg", 16));
    EXPECT_FALSE(rasterize_svg(icon_svg_text("plus"), 0));
}

TEST(Icons, PixelSizeFollowsTheDisplayScale)
{
    EXPECT_EQ(icon_pixel_size(20, 1), 20);
    EXPECT_EQ(icon_pixel_size(20, 2), 40);
    EXPECT_EQ(icon_pixel_size(17, 1.5f), 26);
    EXPECT_EQ(icon_pixel_size(0.1f, 1), 1);
}

namespace {

// Textures made from memory: the pixels each one was made from, by name, and which were let go.
struct RecordedTextures {
    std::map<unsigned, RgbaImage> made;
    std::set<unsigned> released;

    IconTextures hooks()
    {
        return { [this](const RgbaImage& image) {
                    unsigned name = static_cast<unsigned>(made.size()) + 1;
                    made.emplace(name, image);
                    return name;
                },
            [this](unsigned name) { released.insert(name); } };
    }
};

unsigned name_of(void* texture)
{
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(texture));
}

}

TEST(Icons, CacheRasterisesOncePerAddressAndPixelSize)
{
    RecordedTextures textures;
    {
        IconCache cache(textures.hooks());
        IconImage plus = icon_svg("plus", 16, 0);
        void* first = cache.texture(plus.address, *plus.bytes, 16);
        ASSERT_TRUE(first);
        EXPECT_EQ(cache.rasterized_count(), 1u);
        EXPECT_EQ(cache.hit_count(), 0u);

        // The same icon built again in a later frame carries the same address and bytes: a hit.
        IconImage again = icon_svg("plus", 16, rgba(1, 2, 3));
        EXPECT_EQ(cache.texture(again.address, *again.bytes, 16), first);
        EXPECT_EQ(cache.hit_count(), 1u);

        // A new pixel size or a new address is drawn anew.
        void* big = cache.texture(plus.address, *plus.bytes, 32);
        ASSERT_TRUE(big);
        EXPECT_EQ(textures.made.at(name_of(big)).width, 32);
        IconImage other = icon_svg("Plus", 16, 0);
        EXPECT_TRUE(cache.texture(other.address, *other.bytes, 16));
        EXPECT_EQ(cache.rasterized_count(), 3u);
        EXPECT_EQ(textures.made.size(), 3u);

        // A document that cannot be drawn is remembered as such, not tried on every frame, whether
        // its pixels or its texture are asked for.
        EXPECT_FALSE(cache.texture("bytes://icon/broken.svg", "<svg", 16));
        EXPECT_FALSE(cache.raster("bytes://icon/broken.svg", "<svg", 16));
        EXPECT_FALSE(cache.texture("bytes://icon/broken.svg", "<svg", 16));
        EXPECT_FALSE(cache.raster("bytes://other-broken.svg", "<svg", 16));
        EXPECT_FALSE(cache.texture("bytes://other-broken.svg", "<svg", 16));
        EXPECT_EQ(cache.rasterized_count(), 5u);
        EXPECT_EQ(textures.made.size(), 3u);
    }
    EXPECT_EQ(textures.released, (std::set<unsigned> { 1, 2, 3 })) << "every texture is let go with the cache";
}

// Once its texture is made an icon's pixels are not kept: asking for them draws them again, the
// very pixels the texture was made from, and leaves the texture as it was.
TEST(Icons, CacheKeepsTexturesNotPixels)
{
    RecordedTextures textures;
    IconCache cache(textures.hooks());
    struct Case {
        std::string name;
        int size;
    } cases[] = { { "plus", 16 }, { "search", 24 }, { "search", BAKED_ICON_MAX_PIXELS + 3 } };
    for (auto const& c : cases) {
        SCOPED_TRACE(fmt::format("{} at {}", c.name, c.size));
        IconImage icon = icon_svg(c.name, static_cast<float>(c.size), 0);
        void* texture = cache.texture(icon.address, *icon.bytes, c.size);
        ASSERT_TRUE(texture);
        std::size_t drawn = cache.rasterized_count();
        auto pixels = cache.raster(icon.address, *icon.bytes, c.size);
        ASSERT_TRUE(pixels);
        EXPECT_EQ(cache.rasterized_count(), drawn + 1) << "the pixels were kept beside the texture";
        EXPECT_TRUE(*pixels == textures.made.at(name_of(texture)));
        EXPECT_EQ(cache.texture(icon.address, *icon.bytes, c.size), texture);
    }
    EXPECT_EQ(textures.made.size(), std::size(cases));
}

// The build-time images stand in for the run-time rasteriser only if they are its very pixels.
TEST(Icons, EveryBakedImageIsWhatTheRasteriserDraws)
{
    for (auto name : icon_names()) {
        std::string svg = icon_svg_text(name);
        for (int size = BAKED_ICON_MIN_PIXELS; size <= BAKED_ICON_MAX_PIXELS; ++size) {
            SCOPED_TRACE(fmt::format("{} at {} pixels", name, size));
            auto baked = baked_icon(svg, size);
            ASSERT_TRUE(baked);
            auto drawn = rasterize_svg(svg, size);
            ASSERT_TRUE(drawn) << drawn.error();
            ASSERT_TRUE(*baked == *drawn);
        }
    }
}

TEST(Icons, OnlyTableDocumentsAtBakedSizesAreBaked)
{
    struct Case {
        std::string svg;
        int size;
    } cases[] = {
        { icon_svg_text("plus"), BAKED_ICON_MIN_PIXELS - 1 },
        { icon_svg_text("plus"), BAKED_ICON_MAX_PIXELS + 1 },
        { icon_svg_text("plus") + " ", 16 },
        { "<svg", 16 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(fmt::format("{} at {}", c.svg, c.size));
        EXPECT_FALSE(baked_icon(c.svg, c.size));
    }
    // A name outside the table draws the page, whose image is baked.
    EXPECT_EQ(baked_icon(icon_svg_text("no-such-icon"), 16), baked_icon(icon_svg_text(FALLBACK_ICON), 16));
}

TEST(Icons, CacheRasterisesAnUnbakedSizeThroughTheLoadedLibrary)
{
    IconCache cache;
    IconImage search = icon_svg("search", 16, 0);
    const int size = BAKED_ICON_MAX_PIXELS + 7;
    ASSERT_FALSE(baked_icon(*search.bytes, size));
    auto image = cache.raster(search.address, *search.bytes, size);
    ASSERT_TRUE(image);
    auto drawn = rasterize_svg(*search.bytes, size);
    ASSERT_TRUE(drawn) << drawn.error();
    EXPECT_TRUE(*image == *drawn);
    EXPECT_TRUE(std::any_of(image->pixels.begin(), image->pixels.end(), [](std::uint8_t v) { return v != 0; }));
    // The library the image came from was opened while the program ran.
    std::ifstream maps("/proc/self/maps");
    std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    EXPECT_NE(mapped.find("librsvg-2.so"), std::string::npos);
}

// The pan cursors: white strokes edged in black, so each reads on light and dark surfaces, on
// nothing at the corners; the closed hand is a picture of its own, not the open one again.
TEST(Icons, HandCursorsAreWhiteEdgedInBlackAndDifferent)
{
    for (int size : { 24, 48 }) {
        SCOPED_TRACE(size);
        std::vector<RgbaImage> hands;
        for (HandCursor hand : { HandCursor::Open, HandCursor::Closed }) {
            SCOPED_TRACE(hand == HandCursor::Open ? "open" : "closed");
            auto image = hand_cursor_image(hand, size);
            ASSERT_TRUE(image) << image.error();
            EXPECT_EQ(image->width, size);
            EXPECT_EQ(image->height, size);
            std::size_t white = 0, black = 0;
            for (std::size_t i = 0; i < image->pixels.size(); i += 4) {
                if (image->pixels[i + 3] < 250)
                    continue;
                int r = image->pixels[i], g = image->pixels[i + 1], b = image->pixels[i + 2];
                white += r > 240 && g > 240 && b > 240;
                black += r < 40 && g < 40 && b < 40;
            }
            EXPECT_GT(white, static_cast<std::size_t>(size));
            EXPECT_GT(black, static_cast<std::size_t>(size));
            EXPECT_EQ(image->pixels[3], 0) << "the top-left corner";
            hands.push_back(std::move(*image));
        }
        EXPECT_NE(hands[0], hands[1]);
    }
}
