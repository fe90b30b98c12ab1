#include "../support/headless_gui.hpp"
#include "test_fonts.hpp"

#include "ui/controls.hpp"
#include "ui/font_families.hpp"
#include "ui/frame_log.hpp"
#include "ui/gui_fonts.hpp"
#include "ui/label.hpp"
#include "ui/text_face.hpp"

#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

using namespace mirefold::ui;

namespace {

// The characters of the interface texts and of titles writers give: dashes, curly quotes, the
// ellipsis, arrows and letters of the Latin, Greek and Cyrillic scripts.
constexpr char32_t TYPOGRAPHIC_CHARS[] = { U'\u2014', U'\u2013', U'\u201C', U'\u201D', U'\u2018', U'\u2019', U'\u2026', U'\u2192',
    U'\u2190', U'\u2191', U'\u2193', U'\u2198', U'?', U'A', U'Z', U'a', U'z', U'\u00E9', U'\u0142', U'\u03A9', U'\u0416' };

// The built-in face's bytes as the font library holds them, to tell them from any other face.
const std::uint8_t* builtin_bytes_of(const FontLibrary& fonts)
{
    for (std::uint16_t face = 0; face < fonts.face_count(); ++face)
        if (fonts.face_name(face) == BUILTIN_FACE)
            return fonts.face_bytes(face).data();
    return nullptr;
}

}

TEST(GuiFonts, EveryAtlasFontIsAnInterfaceFaceWithTheTypographicCharacters)
{
    ImFontAtlas& atlas = mirefold::test_support::interface_font_atlas();
    const std::uint8_t* builtin = builtin_bytes_of(mirefold::test_support::fonts());
    ASSERT_EQ(static_cast<std::size_t>(atlas.Fonts.Size), gui_font_specs().size());
    for (int i = 0; i < atlas.Fonts.Size; ++i) {
        const ImFont& font = *atlas.Fonts[i];
        SCOPED_TRACE(font.GetDebugName());
        EXPECT_EQ(gui_font_family(font), gui_font_specs()[static_cast<std::size_t>(i)].family);
        EXPECT_EQ(font.FontSize, gui_font_specs()[static_cast<std::size_t>(i)].size);
        ASSERT_GE(font.ConfigDataCount, 1);
        for (int c = 0; c < font.ConfigDataCount; ++c) {
            const ImFontConfig& source = font.ConfigData[c];
            EXPECT_NE(source.FontData, builtin);
            EXPECT_EQ(std::string_view(source.Name).find("ProggyClean"), std::string_view::npos) << source.Name;
        }
        EXPECT_FALSE(gui_font_face(font).empty());
        EXPECT_NE(gui_font_face(font), BUILTIN_FACE);
        // The fonts after the default only give a field, which the text engine draws, its face and
        // size: letters of the Latin alphabet are all they keep.
        const bool field_face = i > 0;
        for (char32_t cp : TYPOGRAPHIC_CHARS) {
            SCOPED_TRACE(fmt::format("U+{:04X}", static_cast<unsigned>(cp)));
            if (!field_face || cp < 0x80) {
                EXPECT_NE(font.FindGlyphNoFallback(static_cast<ImWchar>(cp)), nullptr);
            }
        }
    }
}

// The title face's glyphs are a sliver of the atlas: rasterised on a first start before the first
// frame, they were two thirds of its work when they took every script a title may have.
TEST(GuiFonts, TheTitleFaceHoldsOnlyWhatItsMeasurementsNeed)
{
    ImFontAtlas& atlas = mirefold::test_support::interface_font_atlas();
    ASSERT_EQ(atlas.Fonts.Size, 3);
    const ImFont& body = *atlas.Fonts[0];
    const ImFont& title = *atlas.Fonts[2];
    ASSERT_EQ(gui_font_family(title), FAMILY_SERIF);
    EXPECT_LE(title.Glyphs.Size, 100);
    EXPECT_LT(title.Glyphs.Size * 4, body.Glyphs.Size);
    EXPECT_NE(title.FindGlyphNoFallback(U'W'), nullptr);
}

// Every font but the default is only a field's face and size. Each glyph more in one of them is
// rasterised before a first start's first frame and held for the whole run, as texture pixels,
// a glyph record and a slot of the per-character tables up to its character.
TEST(GuiFonts, TheFieldFacesHoldOnlyTheLatinAlphabet)
{
    ImFontAtlas atlas;
    (void)install_gui_fonts(atlas, mirefold::test_support::fonts());
    ASSERT_TRUE(atlas.Build());
    trim_gui_glyph_lookups(atlas);
    ASSERT_EQ(atlas.Fonts.Size, 3);
    const ImFont& body = *atlas.Fonts[0];
    ASSERT_EQ(gui_font_family(body), FACE_BODY.family);
    auto pixels = [](const ImFont& font) {
        int area = 0;
        for (const ImFontGlyph& glyph : font.Glyphs)
            area += static_cast<int>((glyph.X1 - glyph.X0 + 1) * (glyph.Y1 - glyph.Y0 + 1));
        return area;
    };
    struct Case {
        int font;
        std::string_view family;
    } cases[] = { { 1, FACE_TITLE_FIELD.family }, { 2, FAMILY_SERIF } };
    for (auto const& c : cases) {
        const ImFont& font = *atlas.Fonts[c.font];
        SCOPED_TRACE(font.GetDebugName());
        EXPECT_EQ(gui_font_family(font), c.family);
        EXPECT_LE(font.Glyphs.Size, 100);
        EXPECT_LE(font.IndexLookup.Size, 0x80);
        EXPECT_LE(font.IndexAdvanceX.Size, 0x80);
        EXPECT_LT(pixels(font) * 3, pixels(body));
        EXPECT_NE(font.FindGlyphNoFallback(U'W'), nullptr);
    }
}

// The default font draws the menus and the library's own texts: the letters of its scripts and the
// symbols those texts show, but not the thousand more symbols of their blocks, which took a third
// of its glyph records and texture for the whole run.
TEST(GuiFonts, TheDefaultFontKeepsTheSymbolsInterfaceTextsShow)
{
    ImFontAtlas& atlas = mirefold::test_support::interface_font_atlas();
    ASSERT_GE(atlas.Fonts.Size, 1);
    const ImFont& body = *atlas.Fonts[0];
    ASSERT_EQ(gui_font_family(body), FACE_BODY.family);
    constexpr char32_t SHOWN[] = { U'\u2020', U'\u2022', U'\u2039', U'\u2081', U'\u2082', U'\u203A', U'\u2122', U'\u2192', U'\u2194', U'\u2198',
        U'\u21B6', U'\u21B7', U'\u2212', U'\u2261', U'\u2318', U'\u25A0', U'\u25B8', U'\u25BE', U'\u25CB', U'\u25CF',
        U'\u2713', U'\u275E', U'\u0416', U'\u03A9', U'\u1EA0', U'\u0259' };
    for (char32_t cp : SHOWN) {
        SCOPED_TRACE(fmt::format("U+{:04X}", static_cast<unsigned>(cp)));
        EXPECT_NE(body.FindGlyphNoFallback(static_cast<ImWchar>(cp)), nullptr);
    }
    int other_symbols = 0;
    for (const ImFontGlyph& glyph : body.Glyphs) {
        const unsigned cp = glyph.Codepoint;
        const bool arrow_or_shape = (cp >= 0x2190 && cp <= 0x21FF) || (cp >= 0x25A0 && cp <= 0x25FF);
        if (cp >= 0x2100 && cp <= 0x27BF && !arrow_or_shape)
            ++other_symbols;
    }
    EXPECT_LE(other_symbols, 48);
}

TEST(GuiFonts, AFieldTakesItsFamilyAtTheNearestSizeAtOrAboveItsOwn)
{
    mirefold::test_support::HeadlessGui gui(400, 300, &mirefold::test_support::interface_font_atlas());
    struct Case {
        std::string_view family;
        float size;
        std::string_view font_family;
        float font_size;
    } cases[] = {
        { FAMILY_PROPORTIONAL, 12, FAMILY_PROPORTIONAL, 13 },
        { FAMILY_PROPORTIONAL, 24, FAMILY_PROPORTIONAL, 13 },
        { FAMILY_SERIF_BOLD, 14, FAMILY_SERIF_BOLD, 15 },
        { FAMILY_SERIF_BOLD, 15 * 0.5f, FAMILY_SERIF_BOLD, 15 },
        { FAMILY_SERIF, 30, FAMILY_SERIF, 38 },
        { FAMILY_SERIF, 38, FAMILY_SERIF, 38 },
        // A family the atlas lacks is drawn in the proportional one.
        { FAMILY_UI_HEAVY, 12, FAMILY_PROPORTIONAL, 13 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(fmt::format("{} {}", c.family, c.size));
        ImFont* font = gui_font(c.family, c.size);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(gui_font_family(*font), c.font_family);
        EXPECT_EQ(font->FontSize, c.font_size);
    }
}

// Cutting the look-up tables leaves every character drawn with the same glyph at the same
// advance, and the title font, whose characters stop at the Latin alphabet but for the replacement
// character, loses most of its table.
TEST(GuiFonts, TrimmedLookupsDrawEveryCharacterAsBefore)
{
    ImFontAtlas atlas;
    (void)install_gui_fonts(atlas, mirefold::test_support::fonts());
    ASSERT_TRUE(atlas.Build());
    struct Drawn {
        const ImFontGlyph* glyph;
        float advance;
    };
    auto drawn = [&] {
        std::vector<std::vector<Drawn>> fonts;
        for (const ImFont* font : atlas.Fonts) {
            auto& chars = fonts.emplace_back();
            for (unsigned c = 0; c <= IM_UNICODE_CODEPOINT_MAX; ++c)
                chars.push_back({ font->FindGlyph(static_cast<ImWchar>(c)), font->GetCharAdvance(static_cast<ImWchar>(c)) });
        }
        return fonts;
    };
    const auto before = drawn();

    trim_gui_glyph_lookups(atlas);
    const auto after = drawn();
    for (std::size_t f = 0; f < before.size(); ++f) {
        SCOPED_TRACE(atlas.Fonts[static_cast<int>(f)]->GetDebugName());
        for (std::size_t c = 0; c < before[f].size(); ++c) {
            if (before[f][c].glyph != after[f][c].glyph || before[f][c].advance != after[f][c].advance)
                ADD_FAILURE() << fmt::format("U+{:04X} is drawn differently", c);
        }
    }
    ASSERT_EQ(atlas.Fonts.Size, 3);
    const ImFont& title = *atlas.Fonts[2];
    ASSERT_EQ(gui_font_family(title), FAMILY_SERIF);
    EXPECT_LE(title.IndexLookup.Size, 0x80);
    EXPECT_EQ(title.IndexLookup.Capacity, title.IndexLookup.Size);
    EXPECT_EQ(title.IndexAdvanceX.Size, title.IndexLookup.Size);
}

#if MIREFOLD_FRAME_LOG_BUILT

// The drawn-items log names the face of every text: a title field in its serif, a galley in the
// faces it was shaped in, never the built-in one.
TEST(GuiFonts, TheFrameLogNamesTheFaceOfEveryText)
{
    auto path = std::filesystem::path(testing::TempDir()) / "gui-fonts-frames.jsonl";
    std::filesystem::remove(path);
    mirefold::test_support::HeadlessGui gui(400, 300, &mirefold::test_support::interface_font_atlas());
    mirefold::test_support::HeadlessShell shell(400, 300);
    ASSERT_TRUE(frame_log::open(path).has_value());
    std::string title = "satisfied\u2014and \u201Cquoted\u201D\u2026";
    Galley galley = label_galley(shell, "Title A\u2192Z", FACE_BODY, rgba(0, 0, 0));
    float field_height = 0;
    ImGui::NewFrame();
    frame_log::begin_frame(1, 400, 300);
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(400, 300));
    ImGui::Begin("##fonts", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    (void)single_line_field(shell, "title", title, { FAMILY_SERIF_BOLD, 15, 300, 31, 5, 6 });
    field_height = ImGui::GetItemRectSize().y;
    ImGui::TextUnformatted("Move to folder\u2026");
    paint_galley(shell, galley, 10, 200);
    ImGui::End();
    ImGui::Render();
    frame_log::end_frame();
    frame_log::close();

    std::ifstream in(path);
    std::string text;
    ASSERT_TRUE(std::getline(in, text));
    auto line = nlohmann::json::parse(text);
    std::map<std::string, nlohmann::json> faces;
    for (auto const& item : line["texts"])
        faces[item["text"].get<std::string>()] = item["faces"];
    EXPECT_EQ(faces[title], nlohmann::json::array({ "serif-bold" })) << line["texts"].dump();
    EXPECT_EQ(faces["Move to folder\u2026"], nlohmann::json::array({ "ui" })) << line["texts"].dump();
    ASSERT_TRUE(faces.contains("Title A\u2192Z")) << line["texts"].dump();
    for (auto const& face : faces["Title A\u2192Z"])
        EXPECT_NE(face, BUILTIN_FACE);
    // The field is as high as its 31-point look: a 15-point line between its margins.
    EXPECT_FLOAT_EQ(field_height, 31);
    std::filesystem::remove(path);
}

#endif
