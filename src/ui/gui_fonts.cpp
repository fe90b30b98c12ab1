#include "ui/gui_fonts.hpp"

#include "ui/font_families.hpp"
#include "ui/font_library.hpp"

#include <algorithm>
#include <cstdio>
#include <fmt/format.h>
#include <cstring>
#include <imgui.h>
#include <imgui_internal.h>

namespace mirefold::ui {

namespace {

// The library's own texts are the program's fixed words and symbols: a writer's titles and text,
// in every script, are drawn by the program's text engine. Kana and full-width forms are left out
// for that reason (their ideographs never were in): they took texture memory for the whole run.
// The letters of every script a writer's names are given in stay, for the menus and hover texts
// that name them. Of the symbol blocks only the characters the interface's own texts use are in:
// the whole blocks were a third of the atlas, rasterised before the first frame of a first start.
constexpr ImWchar GLYPH_RANGES[] = {
    0x0020, 0x024F, // Basic Latin, Latin-1, Latin Extended-A and -B
    0x0250, 0x02FF, // IPA extensions, spacing modifier letters
    0x0370, 0x03FF, // Greek
    0x0400, 0x052F, // Cyrillic and its supplement
    0x1E00, 0x1EFF, // Latin Extended Additional
    0x2000, 0x206F, // General Punctuation: dashes, curly quotes, ellipsis, bullets
    0x2070, 0x209F, // superscripts and subscripts: the format buttons' x² and H₁
    0x20A0, 0x20CF, // currency symbols
    0x2100, 0x218F, // letter-like symbols, number forms
    0x2190, 0x21FF, // arrows
    0x2261, 0x2261, // the menu button's ≡
    0x2318, 0x2318, // the command key
    0x25B8, 0x25B8, // the closed and open disclosure triangles
    0x25BE, 0x25BE,
    0x275E, 0x275E, // the quotation button's mark
    0xFFFD, 0xFFFD, // replacement character
    0,
};

// The faces only text fields are drawn in: the document title's and the title fields' of the
// command bar, the sidebar and the cards. A field, like every field, is drawn by the program's
// text engine, which only takes the face and its size from the atlas font. The atlas keeps just
// enough for the library's own measurements: every glyph more is a bitmap rasterised before the
// first frame of a first start, and texture memory for the whole run.
constexpr ImWchar FIELD_GLYPH_RANGES[] = {
    0x0020, 0x007E, // Basic Latin
    0xFFFD, 0xFFFD, // replacement character
    0,
};

// The sizes the fields are drawn at: body text and menus, the title fields of the command bar, the
// sidebar and the cards, and the document title.
constexpr GuiFontSpec FONT_SPECS[] = {
    { FACE_BODY.family, FACE_BODY.size, GLYPH_RANGES },
    { FACE_TITLE_FIELD.family, FACE_TITLE_FIELD.size, FIELD_GLYPH_RANGES },
    { FAMILY_SERIF, 38, FIELD_GLYPH_RANGES },
};

constexpr char NAME_SEPARATOR = '/';

// ImFontAtlas::AddFont as the library has it, less its copy of font data it does not own: the
// collection files of the fallback faces are many megabytes, of which the atlas reads a few
// tables and glyphs. Data it does not own it never frees either.
ImFont* add_borrowed_font(ImFontAtlas& atlas, const ImFontConfig& config, ImFont* merge_into)
{
    if (!merge_into) {
        atlas.Fonts.push_back(IM_NEW(ImFont));
        merge_into = atlas.Fonts.back();
    }
    atlas.ConfigData.push_back(config);
    ImFontConfig& added = atlas.ConfigData.back();
    added.DstFont = merge_into;
    if (merge_into->EllipsisChar == static_cast<ImWchar>(-1))
        merge_into->EllipsisChar = config.EllipsisChar;
    atlas.ClearTexData();
    return merge_into;
}

// A shorter copy in place of the table, so the cut-off part's memory goes rather than staying
// as spare capacity.
template <typename T>
void trim_table(ImVector<T>& table, int size)
{
    if (size >= table.Size)
        return;
    ImVector<T> trimmed;
    trimmed.reserve(size);
    trimmed.resize(size);
    if (size > 0)
        std::memcpy(trimmed.Data, table.Data, static_cast<std::size_t>(size) * sizeof(T));
    table.swap(trimmed);
}

std::string_view config_name(const ImFont& font)
{
    if (!font.ConfigData || font.ConfigDataCount < 1)
        return {};
    const char* name = font.ConfigData[0].Name;
    return { name, strnlen(name, sizeof(font.ConfigData[0].Name)) };
}

}

std::span<const GuiFontSpec> gui_font_specs()
{
    return FONT_SPECS;
}

std::string install_gui_fonts(ImFontAtlas& atlas, const FontLibrary& fonts)
{
    std::string key = fmt::format("imgui {} flags {} width {} padding {}\n", IMGUI_VERSION_NUM, static_cast<int>(ImFontAtlasFlags_NoPowerOfTwoHeight),
        atlas.TexDesiredWidth, atlas.TexGlyphPadding);
    atlas.Clear();
    // Rows past the last glyph would only be texture memory: the height is what the glyphs take.
    atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    for (auto const& spec : FONT_SPECS) {
        ImFont* font = nullptr;
        for (std::uint16_t face : fonts.family_faces(spec.family)) {
            std::string_view face_name = fonts.face_name(face);
            auto bytes = fonts.face_bytes(face);
            if (face_name == BUILTIN_FACE || bytes.empty())
                continue;
            ImFontConfig config;
            // The bytes are the library's mapped file, which outlives the atlas.
            config.FontData = const_cast<std::uint8_t*>(bytes.data());
            config.FontDataSize = static_cast<int>(bytes.size());
            config.FontDataOwnedByAtlas = false;
            config.FontNo = fonts.face_index(face);
            config.SizePixels = spec.size;
            config.GlyphRanges = spec.ranges.data();
            config.MergeMode = font != nullptr;
            // Horizontal oversampling only sharpens text drawn at fractional positions, which the
            // fields never are; it would triple the atlas.
            config.OversampleH = 1;
            config.OversampleV = 1;
            config.PixelSnapH = true;
            std::snprintf(config.Name, sizeof(config.Name), "%.*s%c%.*s", static_cast<int>(spec.family.size()), spec.family.data(),
                NAME_SEPARATOR, static_cast<int>(face_name.size()), face_name.data());
            font = add_borrowed_font(atlas, config, font);
            key += fmt::format("{} {} {} {}x{} {} merge {}:", config.Name, fonts.face_identity(face), config.FontNo, config.OversampleH,
                config.OversampleV, config.SizePixels, config.MergeMode);
            for (const ImWchar* range = spec.ranges.data(); *range; ++range)
                key += fmt::format(" {:x}", static_cast<unsigned>(*range));
            key += '\n';
        }
    }
    if (atlas.Fonts.empty()) {
        atlas.AddFontDefault();
        key += "default\n";
    }
    return key;
}

void trim_gui_glyph_lookups(ImFontAtlas& atlas)
{
    for (ImFont* font : atlas.Fonts) {
        if (!font->FallbackGlyph || font->DirtyLookupTables)
            continue;
        int size = std::min(font->IndexLookup.Size, font->IndexAdvanceX.Size);
        while (size > 0) {
            ImWchar index = font->IndexLookup[size - 1];
            bool drawn_as_fallback = index == static_cast<ImWchar>(-1) || &font->Glyphs[index] == font->FallbackGlyph;
            if (!drawn_as_fallback || font->IndexAdvanceX[size - 1] != font->FallbackAdvanceX)
                break;
            --size;
        }
        trim_table(font->IndexLookup, size);
        trim_table(font->IndexAdvanceX, size);
    }
}

std::string_view gui_font_family(const ImFont& font)
{
    std::string_view name = config_name(font);
    auto at = name.find(NAME_SEPARATOR);
    return at == std::string_view::npos ? std::string_view() : name.substr(0, at);
}

std::string_view gui_font_face(const ImFont& font)
{
    std::string_view name = config_name(font);
    auto at = name.find(NAME_SEPARATOR);
    return at == std::string_view::npos ? std::string_view() : name.substr(at + 1);
}

ImFont* gui_font(std::string_view family, float size)
{
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    auto pick = [&](std::string_view wanted) -> ImFont* {
        ImFont* at_least = nullptr;
        ImFont* largest = nullptr;
        for (ImFont* font : atlas.Fonts) {
            if (gui_font_family(*font) != wanted)
                continue;
            if (font->FontSize >= size && (!at_least || font->FontSize < at_least->FontSize))
                at_least = font;
            if (!largest || font->FontSize > largest->FontSize)
                largest = font;
        }
        return at_least ? at_least : largest;
    };
    if (ImFont* font = pick(family))
        return font;
    if (ImFont* font = pick(FAMILY_PROPORTIONAL))
        return font;
    return ImGui::GetFont();
}

GuiTextScope::Pushed::Pushed(ImFont* font)
{
    ImGui::PushFont(font);
}

GuiTextScope::Pushed::~Pushed()
{
    ImGui::PopFont();
}

GuiTextScope::GuiTextScope(TextFace face)
    : m_font(gui_font(face.family, face.size))
    , m_size(face.size)
{
}

GuiTextScope::~GuiTextScope() = default;

}
