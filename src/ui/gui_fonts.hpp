#pragma once

// The GUI library's own text (text fields, menus, hover texts, drop-downs) drawn in the faces of
// the installed font families instead of the library's built-in pixel font. The library's atlas
// is rasterised once, with the first frame, so it holds only the characters an interface text
// or a writer's title needs, at the few sizes its fields are drawn at; other sizes are scaled.
#include "ui/gui_scope.hpp"
#include "ui/text_face.hpp"

#include <span>
#include <string>
#include <string_view>

struct ImFont;
struct ImFontAtlas;

namespace mirefold::ui {

class FontLibrary;

// One atlas font: a family rasterised at a size, over the listed character ranges.
struct GuiFontSpec {
    std::string_view family;
    float size = 13;
    // The characters, as inclusive pairs ending in a zero as the GUI library takes them: for the
    // menus and hover texts Latin, Greek and Cyrillic, general punctuation, currency, letter-like
    // symbols, arrows and the few other symbols the interface's texts use; for the fonts only text
    // fields are drawn in, whose text the program's text engine draws, the Basic Latin letters
    // and punctuation.
    std::span<const ImWchar> ranges;
};

// The fonts installed in the atlas, the default (the proportional family at the body size) first.
std::span<const GuiFontSpec> gui_font_specs();

// Fills the atlas with the fonts of gui_font_specs, each headed by the first face of its family
// and merged with the family's fallback faces for the characters that face lacks; the built-in
// face is never added. An atlas of a library without any face of its own keeps the built-in font.
// The font files stay the library's: the atlas neither copies nor frees them. Returns what the
// rasterised atlas depends on (every face's file identity and face number, sizes, characters and
// settings, the GUI library's version), so an atlas baked before can be told to match.
std::string install_gui_fonts(ImFontAtlas& atlas, const FontLibrary& fonts);

// Cuts each built font's per-character lookup tables after the last character that draws other
// than the font's fallback glyph. Past a table's end the GUI library draws and measures the
// fallback glyph, so the cut changes no drawn text; a field's font, whose table ran to the
// replacement character for that one glyph, keeps the Latin alphabet's part. Run again after any
// rebuild of the atlas, which makes whole tables again.
void trim_gui_glyph_lookups(ImFontAtlas& atlas);

// The atlas font of the family for text of `size` points: the smallest one rasterised at that size
// or larger, else the largest. A family the atlas lacks takes the proportional family's, and an
// atlas without our fonts its default.
ImFont* gui_font(std::string_view family, float size);

// The family name and the head face's name of an atlas font ("" for a font not ours).
std::string_view gui_font_family(const ImFont& font);
std::string_view gui_font_face(const ImFont& font);

// The GUI library's text in the face in the current window until the scope ends.
class [[nodiscard]] GuiTextScope {
public:
    explicit GuiTextScope(TextFace face);
    ~GuiTextScope();
    GuiTextScope(const GuiTextScope&) = delete;
    GuiTextScope& operator=(const GuiTextScope&) = delete;

private:
    struct Pushed {
        explicit Pushed(ImFont* font);
        ~Pushed();
        Pushed(const Pushed&) = delete;
        Pushed& operator=(const Pushed&) = delete;
    };
    Pushed m_font;
    FontSizeScope m_size;
};

}
