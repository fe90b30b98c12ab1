#include "ui/gui_font_cache.hpp"

#include "ui/kept_bytes.hpp"

#include <cstdint>
#include <cstring>
#include <imgui.h>
#include <vector>

namespace mirefold::ui {

namespace {

constexpr std::string_view MAGIC = "mirefold interface atlas 2\n";
// A texture wider or taller than this is no atlas of ours.
constexpr std::uint32_t MAX_SIDE = 16384;

// One glyph as the GUI library places it; everything else of a glyph follows from these.
struct StoredGlyph {
    std::uint32_t codepoint;
    float advance_x;
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
};

// `sources`: how many of the font's faces gave it glyphs when it was rasterised; a merged face
// with nothing to add is left out of the font's count, and the loaded font must count alike.
struct StoredFont {
    float size, ascent, descent;
    std::uint32_t glyphs;
    std::uint32_t sources;
};

// The first source of each font and how many there are: the fonts point into the atlas's list.
std::vector<std::pair<const ImFontConfig*, short>> font_sources(const ImFontAtlas& atlas)
{
    std::vector<std::pair<const ImFontConfig*, short>> sources(static_cast<std::size_t>(atlas.Fonts.Size), { nullptr, 0 });
    for (const ImFontConfig& config : atlas.ConfigData)
        for (int i = 0; i < atlas.Fonts.Size; ++i)
            if (config.DstFont == atlas.Fonts[i]) {
                auto& [first, count] = sources[static_cast<std::size_t>(i)];
                if (!first)
                    first = &config;
                ++count;
            }
    return sources;
}

}

std::optional<std::string> save_gui_atlas(const ImFontAtlas& atlas, std::string_view key)
{
    if (!atlas.IsBuilt() || !atlas.TexPixelsAlpha8 || atlas.TexWidth <= 0 || atlas.TexHeight <= 0)
        return std::nullopt;
    KeptBytesWriter out;
    out.put_bytes(MAGIC.data(), MAGIC.size());
    out.put(static_cast<std::uint32_t>(key.size()));
    out.put_bytes(key.data(), key.size());
    out.put(static_cast<std::uint32_t>(atlas.TexWidth));
    out.put(static_cast<std::uint32_t>(atlas.TexHeight));
    out.put(atlas.TexUvWhitePixel);
    out.put(atlas.TexUvLines);
    out.put(static_cast<std::uint32_t>(atlas.Fonts.Size));
    for (const ImFont* font : atlas.Fonts) {
        out.put(StoredFont { font->FontSize, font->Ascent, font->Descent, static_cast<std::uint32_t>(font->Glyphs.Size),
            static_cast<std::uint32_t>(font->ConfigDataCount) });
        for (const ImFontGlyph& glyph : font->Glyphs)
            out.put(StoredGlyph { glyph.Codepoint, glyph.AdvanceX, glyph.X0, glyph.Y0, glyph.X1, glyph.Y1, glyph.U0, glyph.V0, glyph.U1, glyph.V1 });
    }
    out.put_bytes(atlas.TexPixelsAlpha8, static_cast<std::size_t>(atlas.TexWidth) * static_cast<std::size_t>(atlas.TexHeight));
    return out.take();
}

bool load_gui_atlas(ImFontAtlas& atlas, std::string_view bytes, std::string_view key)
{
    KeptBytesReader in(bytes);
    std::uint32_t key_size = 0, width = 0, height = 0, font_count = 0;
    auto magic = in.get_bytes(MAGIC.size());
    if (!magic || *magic != MAGIC || !in.get(key_size))
        return false;
    auto stored_key = in.get_bytes(key_size);
    if (!stored_key || *stored_key != key || !in.get(width) || !in.get(height))
        return false;
    if (width == 0 || height == 0 || width > MAX_SIDE || height > MAX_SIDE)
        return false;
    ImVec2 white {};
    ImVec4 lines[IM_ARRAYSIZE(atlas.TexUvLines)] {};
    if (!in.get(white) || !in.get(lines) || !in.get(font_count) || font_count != static_cast<std::uint32_t>(atlas.Fonts.Size))
        return false;
    auto sources = font_sources(atlas);
    // Everything is read and checked before the atlas is touched.
    std::vector<std::pair<StoredFont, std::vector<StoredGlyph>>> fonts(font_count);
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        auto& [font, glyphs] = fonts[i];
        if (!in.get(font) || !sources[i].first || font.glyphs > bytes.size() / sizeof(StoredGlyph) || font.sources < 1
            || font.sources > static_cast<std::uint32_t>(sources[i].second))
            return false;
        glyphs.resize(font.glyphs);
        for (StoredGlyph& glyph : glyphs)
            if (!in.get(glyph) || glyph.codepoint > IM_UNICODE_CODEPOINT_MAX)
                return false;
    }
    auto pixels = in.get_bytes(static_cast<std::size_t>(width) * height);
    if (!pixels || !in.done())
        return false;

    atlas.ClearTexData();
    atlas.TexWidth = static_cast<int>(width);
    atlas.TexHeight = static_cast<int>(height);
    atlas.TexUvScale = ImVec2(1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height));
    atlas.TexUvWhitePixel = white;
    std::memcpy(atlas.TexUvLines, lines, sizeof(lines));
    atlas.TexPixelsAlpha8 = static_cast<unsigned char*>(IM_ALLOC(pixels->size()));
    std::memcpy(atlas.TexPixelsAlpha8, pixels->data(), pixels->size());
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        ImFont& font = *atlas.Fonts[static_cast<int>(i)];
        auto const& [stored, glyphs] = fonts[i];
        font.ClearOutputData();
        font.ContainerAtlas = &atlas;
        font.ConfigData = sources[i].first;
        font.ConfigDataCount = static_cast<short>(stored.sources);
        font.FontSize = stored.size;
        font.Ascent = stored.ascent;
        font.Descent = stored.descent;
        font.Glyphs.reserve(static_cast<int>(glyphs.size()));
        // Without a source the glyph is added exactly as it was stored, its spacing already in.
        for (const StoredGlyph& g : glyphs)
            font.AddGlyph(nullptr, static_cast<ImWchar>(g.codepoint), g.x0, g.y0, g.x1, g.y1, g.u0, g.v0, g.u1, g.v1, g.advance_x);
        font.BuildLookupTable();
    }
    atlas.TexReady = true;
    return true;
}

}
