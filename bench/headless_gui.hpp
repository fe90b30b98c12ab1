#pragma once

#include "ui/font_families.hpp"
#include "ui/font_library.hpp"
#include "ui/glyph_atlas.hpp"
#include "ui/icons.hpp"
#include "ui/window_shell.hpp"

#include <cstdint>
#include <imgui.h>
#include <string>
#include <vector>

namespace mirefold::bench {

// The window shell without a window: fonts, glyph atlas and icon rasters as the real one keeps
// them, nothing handed to a display. Repaint requests are counted, as the window would act on them.
class HeadlessShell final : public ui::Shell {
public:
    HeadlessShell(float width, float height)
        : m_width(width)
        , m_height(height)
    {
        ui::install_font_families(m_fonts);
    }

    void request_repaint() override { ++repaints; }
    void request_repaint_after(double) override { }
    void set_drag_areas(std::vector<ui::Rect>) override { }
    void add_drag_area(ui::Rect) override { }
    void set_cursor(ui::CursorIcon) override { }
    void minimize() override { }
    void set_maximized(bool) override { }
    bool maximized() const override { return false; }
    void close() override { }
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

    std::size_t repaints = 0;

private:
    float m_width;
    float m_height;
    ui::FontLibrary m_fonts;
    ui::GlyphAtlas m_atlas;
    ui::IconCache m_icons;
    std::string m_clipboard;
    std::uint64_t m_frames = 0;
};

// A GUI context for the whole run with its font atlas built once, as the window builds it.
class GuiContext {
public:
    GuiContext(float width, float height)
        : m_context(ImGui::CreateContext())
    {
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(width, height);
        io.DeltaTime = 1.0f / 60;
        io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~GuiContext() { ImGui::DestroyContext(m_context); }
    GuiContext(const GuiContext&) = delete;
    GuiContext& operator=(const GuiContext&) = delete;

private:
    ImGuiContext* m_context;
};

}
