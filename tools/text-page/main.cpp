// mirefold-text-page OUT.png [--dark]: draws the formatted-text test page and saves a screenshot.

#include "ui/font_library.hpp"
#include "ui/glyph_atlas.hpp"
#include "ui/glyph_texture.hpp"
#include "ui/gui_window.hpp"
#include "ui/rich_paragraph.hpp"

#include <GL/gl.h>
#include <SDL.h>
#include <cstdio>
#include <cstring>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <stb_image_write.h>
#include <string>
#include <vector>

using namespace mirefold::ui;
using namespace mirefold::document;

namespace {

// Colours that differ between the light and dark page; the layout is the same for both.
struct PagePalette {
    Color32 background, surface, hover_fill, text, muted, accent, selection;
};

constexpr PagePalette LIGHT { rgba(0xf5, 0xf5, 0xf9), rgba(0xff, 0xff, 0xff), rgba(0xf1, 0xef, 0xf7), rgba(0x24, 0x34, 0x43), rgba(0x78, 0x81, 0x8f), rgba(0x7f, 0x4f, 0x8f), rgba(0xee, 0xe6, 0xf2) };
constexpr PagePalette DARK { rgba(0x01, 0x17, 0x20), rgba(0x02, 0x24, 0x32), rgba(0x09, 0x2d, 0x3b), rgba(0xe6, 0xed, 0xf1), rgba(0x8d, 0xa7, 0xb5), rgba(0xc9, 0xa3, 0xd6), rgba(0x3a, 0x2f, 0x4d) };

// Owns its text unit, because the drawing loop passes a pointer to that unit into the layout
// input.
struct PageParagraph {
    TextUnit unit;
    ParagraphStyle style;
    std::optional<CharRange> selection;
};

TextStyle with_marks(InlineMarks m)
{
    TextStyle s;
    s.marks = m;
    return s;
}

// Builds the paragraphs in drawing order, top to bottom. Only the text colour comes from the
// palette here; accent, hover and selection colours are supplied when each paragraph is laid out.
std::vector<PageParagraph> page(const PagePalette& p)
{
    std::vector<PageParagraph> out;
    // The returned reference lets the caller adjust the new paragraph, but it is good only until
    // the next add, since growing the vector can move its elements.
    auto add = [&](TextUnit unit, float size = 18.0f) -> PageParagraph& {
        PageParagraph para;
        para.unit = std::move(unit);
        para.style.size = size;
        para.style.line_factor = 1.5f;
        para.style.color = p.text;
        out.push_back(std::move(para));
        return out.back();
    };

    add(plain_text_unit("Chapter One: Every Mark on the Page"), 28.0f).style.bold = true;

    TextUnit marks;
    static constexpr std::pair<InlineMarks, const char*> NAMES[] = { { MARK_BOLD, "bold" }, { MARK_ITALIC, "italic" }, { MARK_UNDERLINE, "underline" }, { MARK_STRIKETHROUGH, "struck" }, { MARK_CODE, "code" } };
    // Five marks give 2^5 = 32 combinations, from 0 with no marks to 31. Each label is built from
    // the marks it carries, so bold with italic reads "bold+italic" and 0 reads "plain". A sixth
    // mark would need both a new entry in NAMES and a higher limit.
    for (unsigned combo = 0; combo < 32; ++combo) {
        std::string label;
        for (auto [bit, name] : NAMES)
            if (combo & bit)
                label += label.empty() ? name : std::string("+") + name;
        push_styled_text(marks, label.empty() ? "plain" : label, with_marks(static_cast<InlineMarks>(combo)));
        push_styled_text(marks, " ", {});
    }
    add(marks);

    TextUnit scripts;
    push_styled_text(scripts, "Water is H", {});
    push_styled_text(scripts, "2", with_marks(MARK_SUBSCRIPT));
    push_styled_text(scripts, "O and E = mc", {});
    push_styled_text(scripts, "2", with_marks(MARK_SUPERSCRIPT));
    push_styled_text(scripts, "; a note marker follows this sentence", {});
    TextStyle note;
    note.note_id = "note-1";
    push_styled_text(scripts, "\xE2\x80\xA0", note);
    push_styled_text(scripts, " and a ", {});
    TextStyle link;
    link.link = InlineLink { "https://example.com/", std::nullopt };
    push_styled_text(scripts, "link to elsewhere", link);
    push_styled_text(scripts, ". Selected words show their highlight.", {});
    add(scripts).selection = CharRange { 120, 135 };

    // The line break inside the string is part of the test text, so this paragraph covers a forced
    // break as well as the monospace style.
    PageParagraph& code = add(plain_text_unit("for (auto const& row : galley.rows)\n    draw(row);  // code block"), 16.0f);
    code.style.monospace = true;

    PageParagraph& justified = add(plain_text_unit(
        "It is a truth universally acknowledged, that a single man in possession of a good fortune, must be in want of a wife. "
        "However little known the feelings or views of such a man may be on his first entering a neighbourhood, this truth is so "
        "well fixed in the minds of the surrounding families, that he is considered the rightful property of some one or other of their daughters."));
    justified.style.justify = true;
    justified.style.first_line_indent = 24.0f;

    add(plain_text_unit("CJK: \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x96\x87\xE7\xAB\xA0 \xE4\xB8\xAD\xE6\x96\x87 \xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4  Emoji and symbols: \xF0\x9F\x98\x80 \xE2\x98\xBA \xE2\x9C\x93 \xE2\x98\x85 \xE2\x99\xA5  Accents: e\xCC\x81 \xC3\xA5 \xC3\xB1"));
    add(plain_text_unit("Centred line")).style.align = HorizontalAlign::Center;
    add(plain_text_unit("Right-aligned line")).style.align = HorizontalAlign::Right;
    return out;
}

}

// Returns 2 for a missing output path, 1 when start-up or writing the image fails, and 0 on
// success. The --dark flag counts only as the second argument; anything else there gives the light
// page.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: mirefold-text-page OUT.png [--dark]\n");
        return 2;
    }
    bool dark = argc > 2 && std::strcmp(argv[2], "--dark") == 0;
    const PagePalette& palette = dark ? DARK : LIGHT;
    const int width = 1320, height = 860;

    SdlSession sdl(SDL_INIT_VIDEO);
    if (!sdl.started()) {
        std::fprintf(stderr, "Error: %s\n", SDL_GetError());
        return 1;
    }
    // SDL applies OpenGL attributes when a window is created, so the context request has to come
    // before SDL_CreateWindow.
    request_gui_gl_context();
    SdlWindow window(SDL_CreateWindow("Mirefold text page", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS));
    // A failed window gives a null context too, so the single check below covers both failures.
    // The wrappers are destroyed in reverse order: GUI session, context, window, then SDL.
    GlContext gl(window ? SDL_GL_CreateContext(window.get()) : nullptr);
    if (!gl) {
        std::fprintf(stderr, "Error: %s\n", SDL_GetError());
        return 1;
    }
    GuiSession gui(window.get(), gl.get());
    if (!gui.started()) {
        std::fprintf(stderr, "Error: the drawing functions could not be loaded\n");
        return 1;
    }

    // The page's rectangles are filled from the white pixel of the GUI library's font texture.
    GuiFontTexture font_texture;
    FontLibrary fonts;
    install_font_families(fonts);
    GlyphAtlas atlas;
    GlyphTexture texture;
    auto paragraphs = page(palette);

    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    ImDrawList& list = *ImGui::GetBackgroundDrawList();
    list.AddRectFilled({ 0, 0 }, { float(width), float(height) }, palette.background);
    // The panel spans x from 30 to 1290. Text starts at 60 and wraps at 1320 - 120 = 1200, so it
    // ends at 1260 and keeps a margin of 30 on both sides.
    list.AddRectFilled({ 30, 20 }, { float(width) - 30, float(height) - 20 }, palette.surface, 6.0f);
    float y = 36.0f;
    for (auto const& para : paragraphs) {
        ParagraphInput in;
        // Points into paragraphs, so that vector must not change while the loop runs.
        in.stored = &para.unit;
        in.text = para.unit.text;
        in.style = para.style;
        in.accent = palette.accent;
        in.hover_fill = palette.hover_fill;
        in.selection = para.selection;
        in.selection_color = palette.selection;
        auto galley = rich_text_font_family(fonts, in, float(width) - 120.0f);
        draw_galley(list, 60.0f, y, *galley, fonts, atlas, texture.id());
        // Each paragraph starts 10 pixels below the previous one's laid-out height. The window
        // height is fixed at 860, so text added to the page can run past the bottom of the image.
        y += galley->height + 10.0f;
    }
    ImGui::Render();
    // The draw list already refers to the texture by id, but the glyphs gathered in the atlas
    // during the loop must be uploaded before render_gui draws with them.
    texture.sync(atlas);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    render_gui(*ImGui::GetDrawData());

    // Four bytes per pixel, 1320 * 860 * 4 = 4540800 in all. The cast comes first so that the
    // product is computed as size_t.
    std::vector<unsigned char> pixels(std::size_t(width) * height * 4);
    // Rows are packed without padding, matching the stride of width * 4 given to the PNG writer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // OpenGL returns the bottom row first while PNG stores the top row first, so without the flip
    // the image would be upside down.
    stbi_flip_vertically_on_write(1);
    int ok = stbi_write_png(argv[1], width, height, 4, pixels.data(), width * 4);
    // The swap comes after the pixels are read, because the back buffer's contents are undefined
    // once it has been swapped.
    SDL_GL_SwapWindow(window.get());
    return ok ? 0 : 1;
}
