/*
 * Lets tests draw panel widgets in a Dear ImGui context with no window or renderer, then look up
 * what appeared by its text. GuiTest hands its HeadlessShell to the draw callback; frame runs one
 * ImGui frame and keeps the logged items in last, and click takes a button's rectangle from last
 * and plays three more frames. So a test calls frame before its first click.
 */
#pragma once

#include "panels/continuity_widgets.hpp"
#include "ui/font_families.hpp"
#include "ui/font_library.hpp"
#include "ui/glyph_atlas.hpp"
#include "ui/icons.hpp"
#include "ui/sections.hpp"
#include "ui/window_shell.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::test {

// The window shell without a window: fonts, glyph atlas and icons as the real one keeps them.
class HeadlessShell final : public ui::Shell {
public:
    HeadlessShell() { ui::install_font_families(m_fonts); }

    void request_repaint() override { }
    void request_repaint_after(double) override { }
    void set_drag_areas(std::vector<ui::Rect>) override { }
    void add_drag_area(ui::Rect) override { }
    void set_cursor(ui::CursorIcon) override { }
    void minimize() override { }
    void set_maximized(bool) override { }
    bool maximized() const override { return false; }
    void close() override { }
    std::string clipboard_text() override { return {}; }
    void set_clipboard_text(const std::string&) override { }
    float inner_width() const override { return 900; }
    float inner_height() const override { return 40000; }
    std::uint64_t frame_count() const override { return 0; }
    ui::FontLibrary& fonts() override { return m_fonts; }
    ui::GlyphAtlas& atlas() override { return m_atlas; }
    void* glyph_texture() override { return &m_atlas; }
    ui::IconCache& icons() override { return m_icons; }

private:
    ui::FontLibrary m_fonts;
    ui::GlyphAtlas m_atlas;
    ui::IconCache m_icons;
};

// A GUI context with its font atlas built, one tall window per frame and a synthetic pointer: a
// click is a hover frame, a press frame and the release frame in which the widget reports it.
class GuiTest : public ::testing::Test {
protected:
    using Draw = std::function<void(ui::Shell&)>;

    void SetUp() override
    {
        m_context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(900, 40000);
        io.DeltaTime = 1.0f / 60;
        // Lets a draw list pass 65535 vertices with 16-bit indices, which a window this tall could
        // reach.
        io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // Called for its side effect: it builds the font atlas, which NewFrame needs when no
        // renderer backend does it. The pixels go unused.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        // This state lives outside the fixture, so it is reset here and in TearDown to keep one
        // test's state out of the next.
        ui::section_memory() = ui::SectionMemory {};
    }

    void TearDown() override
    {
        ui::section_memory() = ui::SectionMemory {};
        ImGui::DestroyContext(m_context);
    }

    // One frame; returns what the continuity column drew in it.
    std::vector<panels::DrawnItem> frame(const Draw& draw)
    {
        // draw is not handed the log, so the log must exist before draw runs, and its items are
        // copied before it goes out of scope.
        panels::DrawnItemLog log;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(860, 40000));
        ImGui::Begin("##test", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        draw(m_shell);
        ImGui::End();
        ImGui::Render();
        last = log.items;
        return last;
    }

    // Clicks the first button drawn with the caption in the last frame; returns the release frame.
    std::vector<panels::DrawnItem> click(std::string_view caption, const Draw& draw)
    {
        const panels::DrawnItem* item = find(last, caption, true);
        // ASSERT_NE needs a void function, so the failure is recorded and the last frame returned
        // unchanged.
        EXPECT_NE(item, nullptr) << "no button " << caption;
        if (!item)
            return last;
        // Worked out before the next frame call, because item points into last and frame replaces
        // last. A rectangle from (10, 20) to (110, 40) gives (60, 30).
        ImVec2 centre((item->rect.min_x + item->rect.max_x) / 2, (item->rect.min_y + item->rect.max_y) / 2);
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = centre;
        frame(draw);
        io.MouseDown[0] = true;
        frame(draw);
        io.MouseDown[0] = false;
        auto released = frame(draw);
        // ImGui's value for no mouse, so later frames hover nothing.
        io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
        return released;
    }

    // Exact match, first in draw order; with button set, plain text of the same words is passed
    // over. The pointer leads into items, so it must not be kept after a temporary list is gone.
    static const panels::DrawnItem* find(const std::vector<panels::DrawnItem>& items, std::string_view text, bool button = false)
    {
        auto found = std::find_if(items.begin(), items.end(),
            [&](const panels::DrawnItem& i) { return i.text == text && (!button || i.button); });
        return found == items.end() ? nullptr : &*found;
    }

    static bool shows(const std::vector<panels::DrawnItem>& items, std::string_view text) { return find(items, text) != nullptr; }

    static std::size_t count(const std::vector<panels::DrawnItem>& items, std::string_view text)
    {
        return static_cast<std::size_t>(std::count_if(items.begin(), items.end(), [&](const panels::DrawnItem& i) { return i.text == text; }));
    }

    std::vector<panels::DrawnItem> last;

private:
    ImGuiContext* m_context = nullptr;
    HeadlessShell m_shell;
};

}
