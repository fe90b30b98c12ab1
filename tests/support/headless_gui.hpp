#pragma once

// The window shell and GUI context without a window, for tests and benchmarks that draw frames
// through the GUI library: fonts, glyph atlas and icons as the real shell keeps them, and a font
// atlas built once; nothing is handed to a display.
#include "ui/font_families.hpp"
#include "ui/font_library.hpp"
#include "ui/glyph_atlas.hpp"
#include "ui/gui_fonts.hpp"
#include "ui/icons.hpp"
#include "ui/window_shell.hpp"

#include <cstdint>
#include <imgui.h>
#include <string>
#include <utility>
#include <vector>

namespace mirefold::test_support {

// The clipboard keeps what was copied, as the window's would; frames are counted by whoever draws
// them (`count_frame`), as the window counts the ones it presents.
class HeadlessShell final : public ui::Shell {
public:
    HeadlessShell(float width, float height) : m_width(width), m_height(height) { ui::install_font_families(m_fonts); }

    void request_repaint() override { }
    void request_repaint_after(double) override { }
    void set_drag_areas(std::vector<ui::Rect>) override { }
    void set_cursor(ui::CursorIcon cursor) override { m_cursor = cursor; }
    void minimize() override { }
    void set_maximized(bool) override { }
    bool maximized() const override { return false; }
    void close() override { m_closed = true; }
    void request_close() override { ++m_close_requests; }
    std::string clipboard_text() override { return m_clipboard; }
    void set_clipboard_text(const std::string& text) override { m_clipboard = text; }
    float inner_width() const override { return m_width; }
    float inner_height() const override { return m_height; }
    std::uint64_t frame_count() const override { return m_frames; }
    ui::FontLibrary& fonts() override { return m_fonts; }
    ui::GlyphAtlas& atlas() override { return m_atlas; }
    // Draw commands only need a texture id that is not null; nothing samples it.
    void* glyph_texture() override { return &m_atlas; }
    ui::IconCache& icons() override { return m_icons; }

    void count_frame() { ++m_frames; }
    // The pointer asked for since the last call, as the window shell starts each frame without one.
    ui::CursorIcon take_cursor() { return std::exchange(m_cursor, ui::CursorIcon::Default); }
    bool closed() const { return m_closed; }
    int close_requests() const { return m_close_requests; }

private:
    float m_width;
    float m_height;
    ui::FontLibrary m_fonts;
    ui::GlyphAtlas m_atlas;
    ui::IconCache m_icons;
    std::string m_clipboard;
    std::uint64_t m_frames = 0;
    bool m_closed = false;
    int m_close_requests = 0;
    ui::CursorIcon m_cursor = ui::CursorIcon::Default;
};

// A click as the GUI library sees one: a frame with the pointer over the point, a frame with the
// button down and the release frame, in which the widget reports it. The pointer stays there.
template<class Frame>
void click_at(float x, float y, Frame&& frame)
{
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(x, y);
    frame();
    io.MouseDown[0] = true;
    frame();
    io.MouseDown[0] = false;
    frame();
}

// The GUI library's atlas with the interface faces, as the window installs it; assembled and
// rasterised once per test binary and shared by the contexts that ask for it.
inline ImFontAtlas& interface_font_atlas()
{
    // The atlas borrows the library's font files, so the two live together, for the whole run.
    struct Shared {
        ui::FontLibrary fonts;
        ImFontAtlas atlas;
    };
    static Shared* shared = [] {
        auto* made = new Shared;
        ui::install_font_families(made->fonts);
        ui::install_gui_fonts(made->atlas, made->fonts);
        made->atlas.Build();
        return made;
    }();
    return shared->atlas;
}

// A GUI context of the display size for as long as it lives. Without an atlas it has the GUI
// library's built-in font, whose fixed advances the layout tests count in.
class HeadlessGui {
public:
    HeadlessGui(float width, float height, ImFontAtlas* shared_atlas = nullptr) : m_context(ImGui::CreateContext(shared_atlas))
    {
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(width, height);
        io.DeltaTime = 1.0f / 60;
        // The window's OpenGL 3 renderer says so too: a draw list may then pass 65,536 vertices,
        // as a zoomed-out board of thousands of cards does.
        io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~HeadlessGui() { ImGui::DestroyContext(m_context); }
    HeadlessGui(const HeadlessGui&) = delete;
    HeadlessGui& operator=(const HeadlessGui&) = delete;

private:
    ImGuiContext* m_context;
};

}
