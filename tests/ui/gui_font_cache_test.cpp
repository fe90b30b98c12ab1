/*
 * Checks that rasterised interface fonts can be saved to bytes and loaded back without a visible
 * difference, and that bytes which do not fit are refused. Each test installs the fonts into an
 * atlas of its own, which yields the key that saving and loading both take. Saving starts from a
 * built atlas, loading from one that is installed but not built. The last test ties that key to
 * the font files themselves, through the identity each mapped file reports.
 */
#include "test_fonts.hpp"

#include "ui/font_families.hpp"
#include "ui/gui_font_cache.hpp"
#include "ui/gui_fonts.hpp"

#include <cstring>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>
#include <imgui.h>

using namespace mirefold::ui;

namespace {

// An atlas of the interface fonts as the window installs them, built or not.
struct InstalledAtlas {
    // Declared before the key, because members are initialised in this order and the key's
    // initialiser installs fonts into the atlas, which must already be constructed.
    ImFontAtlas atlas;
    std::string key;

    // Without building, the fonts are installed but have no pixels or glyphs yet, the state in
    // which an atlas is handed to loading.
    explicit InstalledAtlas(bool build)
        : key(install_gui_fonts(atlas, mirefold::test_support::fonts()))
    {
        if (build)
            atlas.Build();
    }
};

void expect_same_glyph(const ImFontGlyph& a, const ImFontGlyph& b)
{
    EXPECT_EQ(a.Codepoint, b.Codepoint);
    EXPECT_EQ(a.Visible, b.Visible);
    EXPECT_EQ(a.AdvanceX, b.AdvanceX);
    EXPECT_EQ(a.X0, b.X0);
    EXPECT_EQ(a.Y1, b.Y1);
    EXPECT_EQ(a.U0, b.U0);
    EXPECT_EQ(a.V1, b.V1);
}

}

// A loaded atlas draws exactly as the rasterised one: the same pixels, special places, metrics,
// glyphs and look-ups, every font naming the same faces.
TEST(GuiFontCache, ALoadedAtlasIsTheRasterisedOne)
{
    InstalledAtlas made(true);
    auto bytes = save_gui_atlas(made.atlas, made.key);
    ASSERT_TRUE(bytes.has_value());
    InstalledAtlas loaded(false);
    // Two installs from the same font library must give equal keys, or the load below would fail
    // for its key rather than its bytes.
    ASSERT_EQ(loaded.key, made.key);
    ASSERT_TRUE(load_gui_atlas(loaded.atlas, *bytes, loaded.key));

    ImFontAtlas& a = made.atlas;
    ImFontAtlas& b = loaded.atlas;
    EXPECT_TRUE(b.IsBuilt());
    // The sizes must match before going on: the comparison of pixels reads width times height
    // bytes, one per pixel, from both atlases.
    ASSERT_EQ(a.TexWidth, b.TexWidth);
    ASSERT_EQ(a.TexHeight, b.TexHeight);
    EXPECT_EQ(std::memcmp(a.TexPixelsAlpha8, b.TexPixelsAlpha8, static_cast<std::size_t>(a.TexWidth) * a.TexHeight), 0);
    EXPECT_EQ(a.TexUvWhitePixel.x, b.TexUvWhitePixel.x);
    EXPECT_EQ(a.TexUvWhitePixel.y, b.TexUvWhitePixel.y);
    EXPECT_EQ(std::memcmp(a.TexUvLines, b.TexUvLines, sizeof(a.TexUvLines)), 0);
    ASSERT_EQ(a.Fonts.Size, b.Fonts.Size);
    for (int i = 0; i < a.Fonts.Size; ++i) {
        const ImFont& fa = *a.Fonts[i];
        const ImFont& fb = *b.Fonts[i];
        SCOPED_TRACE(fa.GetDebugName());
        EXPECT_STREQ(fa.GetDebugName(), fb.GetDebugName());
        EXPECT_EQ(fa.ConfigDataCount, fb.ConfigDataCount);
        EXPECT_EQ(gui_font_face(fa), gui_font_face(fb));
        EXPECT_EQ(fa.FontSize, fb.FontSize);
        EXPECT_EQ(fa.Ascent, fb.Ascent);
        EXPECT_EQ(fa.Descent, fb.Descent);
        EXPECT_EQ(fa.FallbackChar, fb.FallbackChar);
        EXPECT_EQ(fa.EllipsisChar, fb.EllipsisChar);
        EXPECT_EQ(fa.DotChar, fb.DotChar);
        ASSERT_EQ(fa.Glyphs.Size, fb.Glyphs.Size);
        for (int g = 0; g < fa.Glyphs.Size; ++g)
            expect_same_glyph(fa.Glyphs[g], fb.Glyphs[g]);
        ASSERT_EQ(fa.IndexLookup.Size, fb.IndexLookup.Size);
        // Both tables are indexed by character. A mismatch ends the test at once, rather than
        // reporting up to thousands of characters after it.
        for (int c = 0; c < fa.IndexLookup.Size; ++c) {
            ASSERT_EQ(fa.IndexLookup[c], fb.IndexLookup[c]) << fmt::format("U+{:04X}", c);
            ASSERT_EQ(fa.IndexAdvanceX[c], fb.IndexAdvanceX[c]) << fmt::format("U+{:04X}", c);
        }
        // Measures through the fonts' own look-ups, with a tab, an ellipsis and an arrow among the
        // letters; the huge width and zero wrap keep the text on one line.
        EXPECT_EQ(fa.CalcTextSizeA(fa.FontSize, 1e9f, 0, "Move to folder\u2026\tA\u2192Z").x,
            fb.CalcTextSizeA(fb.FontSize, 1e9f, 0, "Move to folder\u2026\tA\u2192Z").x);
    }
}

// Bytes saved for other fonts or settings, cut short, lengthened or damaged are refused, and the
// atlas is left to be rasterised as if there had been none.
TEST(GuiFontCache, BytesOfAnotherKeyOrDamagedAreRefused)
{
    InstalledAtlas made(true);
    std::string bytes = save_gui_atlas(made.atlas, made.key).value();
    std::string damaged_magic = bytes;
    damaged_magic[0] ^= 1;
    std::string damaged_key = bytes;
    // Flips the lowest bit of the byte just before the first newline at or after offset 40, so the
    // stored key differs while the length stays the same.
    damaged_key[damaged_key.find('\n', 40) - 1] ^= 1;
    struct Case {
        std::string_view what;
        std::string bytes;
        std::string key;
    } cases[] = {
        { "another key", bytes, made.key + "x" },
        { "key changed in the file", damaged_key, made.key },
        { "not an atlas file", damaged_magic, made.key },
        { "empty", "", made.key },
        { "cut inside the key", bytes.substr(0, 40), made.key },
        { "cut inside the glyphs", bytes.substr(0, bytes.size() / 4), made.key },
        { "cut inside the pixels", bytes.substr(0, bytes.size() - 1), made.key },
        { "a byte too many", bytes + "x", made.key },
    };
    // Every case gets a fresh atlas, so nothing a refused load did could carry over to the next.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        InstalledAtlas fresh(false);
        EXPECT_FALSE(load_gui_atlas(fresh.atlas, c.bytes, c.key));
        EXPECT_FALSE(fresh.atlas.IsBuilt());
        EXPECT_EQ(fresh.atlas.TexPixelsAlpha8, nullptr);
        for (const ImFont* font : fresh.atlas.Fonts)
            EXPECT_TRUE(font->Glyphs.empty());
    }
}

// The key names each font file by an identity that changes when the file is replaced, even by
// one of the same size, so an atlas of the old file is never taken for the new.
TEST(GuiFontCache, AFontFileReplacedHasAnotherIdentity)
{
    auto folder = std::filesystem::path(testing::TempDir()) / "gui-font-cache-identity";
    // Clears what an interrupted earlier run may have left.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    auto path = folder / "face.ttf";
    auto write = [](const std::filesystem::path& to, std::string_view bytes) { std::ofstream(to, std::ios::binary) << bytes; };
    write(path, "first face bytes");
    auto first = FontBytes::map_file(path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(FontBytes::map_file(path)->identity(), first->identity());
    EXPECT_NE(first->identity().find(path.string()), std::string::npos);
    // Both texts are 16 bytes long, so size alone cannot tell the files apart. Renaming puts
    // another file at the path instead of rewriting the first one in place.
    write(folder / "new.ttf", "other face bytes");
    std::filesystem::rename(folder / "new.ttf", path);
    auto replaced = FontBytes::map_file(path);
    ASSERT_NE(replaced, nullptr);
    EXPECT_NE(replaced->identity(), first->identity());
    auto& fonts = mirefold::test_support::fonts();
    std::string serif_identity(fonts.face_identity(fonts.family_faces(FAMILY_SERIF).front()));
    EXPECT_NE(InstalledAtlas(false).key.find(serif_identity), std::string::npos);
    std::filesystem::remove_all(folder);
}
