#include "../support/headless_gui.hpp"
#include "test_fonts.hpp"

#include "ui/controls.hpp"
#include "ui/font_families.hpp"
#include "ui/frame_log.hpp"
#include "ui/gui_fonts.hpp"
#include "ui/label.hpp"
#include "ui/text_face.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <sstream>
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

// The code points a UTF-8 text holds; a byte that starts no character stands for itself.
std::vector<char32_t> code_points(std::string_view text)
{
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        int length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 1;
        char32_t cp = length == 1 ? byte : byte & (0x7F >> length);
        for (int k = 1; k < length && i + static_cast<std::size_t>(k) < text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3F);
        out.push_back(cp);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

void append_utf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool identifier_char(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The text of the string literal whose opening quote is at `at`, escapes read as the compiler
// reads them (a \u or \U as its character, a \x as its byte, the others as themselves or, for
// control characters, left out); `at` ends past the closing quote.
std::string ordinary_literal(std::string_view code, std::size_t& at)
{
    std::string text;
    for (++at; at < code.size() && code[at] != '"'; ++at) {
        if (code[at] != '\\' || at + 1 >= code.size()) {
            text += code[at];
            continue;
        }
        char kind = code[++at];
        auto hex = [&](std::size_t digits) {
            std::size_t begin = at + 1, end = begin;
            while (end < code.size() && end - begin < digits && std::isxdigit(static_cast<unsigned char>(code[end])))
                ++end;
            at = end - 1;
            return static_cast<char32_t>(std::stoul(std::string(code.substr(begin, end - begin)), nullptr, 16));
        };
        if (kind == 'u')
            append_utf8(text, hex(4));
        else if (kind == 'U')
            append_utf8(text, hex(8));
        else if (kind == 'x')
            text += static_cast<char>(hex(2));
        else if (kind == '"' || kind == '\\' || kind == '\'' || kind == '?')
            text += kind;
    }
    ++at;
    return text;
}

// A quote between the digits of a number, as in 1'000 (not the u8 of a character literal's prefix).
bool digit_separator(std::string_view code, std::size_t at)
{
    return at > 0 && std::isdigit(static_cast<unsigned char>(code[at - 1])) && !(at > 1 && code.substr(at - 2, 2) == "u8");
}

// The text of every string literal of a source file, raw ones included; comments and character
// literals are passed over, so that a quote inside them starts nothing.
std::vector<std::string> string_literals(std::string_view code)
{
    std::vector<std::string> literals;
    std::size_t at = 0;
    while (at < code.size()) {
        if (code.substr(at, 2) == "//") {
            at = code.find('\n', at);
        } else if (code.substr(at, 2) == "/*") {
            at = code.find("*/", at + 2);
            at = at == std::string_view::npos ? at : at + 2;
        } else if (code[at] == '\'' && !digit_separator(code, at)) {
            for (++at; at < code.size() && code[at] != '\''; ++at)
                if (code[at] == '\\')
                    ++at;
            ++at;
        } else if (code[at] == 'R' && code.substr(at + 1, 1) == "\"" && (at == 0 || !identifier_char(code[at - 1]) || code.substr(at - 1, 1) == "8"
                       || code.substr(at - 1, 1) == "u" || code.substr(at - 1, 1) == "U" || code.substr(at - 1, 1) == "L")) {
            std::size_t open = code.find('(', at);
            std::string close = ")" + std::string(code.substr(at + 2, open - at - 2)) + "\"";
            std::size_t end = code.find(close, open);
            literals.emplace_back(code.substr(open + 1, end - open - 1));
            at = end == std::string_view::npos ? end : end + close.size();
        } else if (code[at] == '"') {
            literals.push_back(ordinary_literal(code, at));
        } else {
            ++at;
        }
    }
    return literals;
}

bool in_ranges(std::span<const ImWchar> ranges, char32_t cp)
{
    for (const ImWchar* range = ranges.data(); range[0]; range += 2)
        if (cp >= range[0] && cp <= range[1])
            return true;
    return false;
}

// Whether a character of a string is one that text shows: control characters are not, nor the
// byte-order mark, which the program only looks for to strip it.
bool shown(char32_t cp)
{
    return cp >= 0x20 && cp != 0x7F && cp != 0xFEFF;
}

// The program's sources, found from this file's place in the tree.
std::filesystem::path source_folder()
{
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "src";
}

// The libraries whose strings never reach the interface: the document writers' (font names and
// list marks written into the files they make) and the text readers' (characters they recognise
// in a writer's text).
constexpr std::string_view NOT_INTERFACE_LIBRARIES[] = { "export", "storyreaders" };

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

// Every character of the interface's own strings is among the menu font's characters, so a new
// text with a symbol no range holds fails here rather than showing the fallback glyph.
TEST(GuiFonts, EveryCharacterOfTheInterfaceStringsIsInTheMenuFont)
{
    // The reading of strings is itself sound: quotes in comments and character literals start
    // none, raw strings and escapes are read as the compiler reads them.
    const std::vector<std::string> read = string_literals(
        "// \"no\"\n/* \"no\" */ char q = '\"'; int n = 1'000; auto a = \"\\u2261\\x41\\\"\"; auto b = u8R\"x(\"\u2318\")x\";");
    EXPECT_EQ(read, (std::vector<std::string> { "\u2261A\"", "\"\u2318\"" }));

    std::span<const ImWchar> ranges = gui_font_specs()[0].ranges;
    const std::filesystem::path sources = source_folder();
    ASSERT_TRUE(std::filesystem::is_directory(sources / "ui")) << sources;
    std::size_t files = 0;
    std::map<char32_t, std::string> missing;
    for (auto const& entry : std::filesystem::recursive_directory_iterator(sources)) {
        auto relative = std::filesystem::relative(entry.path(), sources);
        auto extension = entry.path().extension();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".hpp"))
            continue;
        if (std::find(std::begin(NOT_INTERFACE_LIBRARIES), std::end(NOT_INTERFACE_LIBRARIES), relative.begin()->string())
            != std::end(NOT_INTERFACE_LIBRARIES))
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream code;
        code << in.rdbuf();
        ++files;
        for (auto const& literal : string_literals(code.str()))
            for (char32_t cp : code_points(literal))
                if (shown(cp) && !in_ranges(ranges, cp))
                    missing.emplace(cp, relative.string());
    }
    EXPECT_GT(files, 100u);
    for (auto const& [cp, file] : missing)
        ADD_FAILURE() << fmt::format("U+{:04X} of {} is not in the menu font", static_cast<unsigned>(cp), file);
}

// The symbol blocks the interface takes a few characters from are not rasterised whole: their
// other characters are in no font of the atlas.
TEST(GuiFonts, TheSymbolBlocksKeepOnlyTheCharactersTheInterfaceUses)
{
    ImFontAtlas& atlas = mirefold::test_support::interface_font_atlas();
    struct Case {
        char32_t cp;
        bool kept;
    } cases[] = {
        { U'\u2261', true }, // the menu button
        { U'\u2318', true }, // the command key
        { U'\u25B8', true }, // the disclosure triangles
        { U'\u25BE', true },
        { U'\u275E', true }, // the quotation button
        { U'\u2200', false }, // mathematical operators
        { U'\u2264', false },
        { U'\u231A', false }, // miscellaneous technical
        { U'\u25A0', false }, // geometric shapes
        { U'\u25C6', false },
        { U'\u2605', false }, // miscellaneous symbols
        { U'\u2713', false }, // dingbats
        { U'\u2764', false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(fmt::format("U+{:04X}", static_cast<unsigned>(c.cp)));
        EXPECT_EQ(in_ranges(gui_font_specs()[0].ranges, c.cp), c.kept);
        // What is kept is drawn by one of the menu font's faces; what is not, by no font.
        if (c.kept) {
            EXPECT_NE(atlas.Fonts[0]->FindGlyphNoFallback(static_cast<ImWchar>(c.cp)), nullptr);
            continue;
        }
        for (const ImFont* font : atlas.Fonts)
            EXPECT_EQ(font->FindGlyphNoFallback(static_cast<ImWchar>(c.cp)), nullptr) << font->GetDebugName();
    }
}

// Every font but the default is only a field's face and size, which the text engine draws. Each
// glyph more in one of them is rasterised before a first start's first frame and held for the
// whole run, as texture pixels, a glyph record and a slot of the per-character tables up to its
// character: they were two thirds of a first start's rasterising when they took every script.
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
        EXPECT_EQ(font.FindGlyphNoFallback(U'\u00E9'), nullptr);
    }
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
