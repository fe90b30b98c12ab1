#include "../store/session_fixture.hpp"
#include "../support/headless_gui.hpp"
#include "../support/logged_items.hpp"

#include "app/app_state.hpp"
#include "app/frame.hpp"
#include "ui/frame_log.hpp"
#include "ui/window_shell.hpp"
#include "workspace/tabs.hpp"
#include "workspace/workspace.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

using namespace mirefold;
using namespace mirefold::app;

#if MIREFOLD_FRAME_LOG_BUILT

namespace {

// The headless shell, keeping the drag areas the frame hands over as the window's hit test would
// read them.
class DragRecordingShell final : public ui::Shell {
public:
    DragRecordingShell(float width, float height) : m_inner(width, height) { }

    void request_repaint() override { }
    void request_repaint_after(double) override { }
    void set_drag_areas(std::vector<ui::Rect> areas) override { m_areas = std::move(areas); }
    void set_cursor(ui::CursorIcon) override { }
    void minimize() override { }
    void set_maximized(bool) override { }
    bool maximized() const override { return false; }
    void close() override { }
    void request_close() override { }
    std::string clipboard_text() override { return {}; }
    void set_clipboard_text(const std::string&) override { }
    float inner_width() const override { return m_inner.inner_width(); }
    float inner_height() const override { return m_inner.inner_height(); }
    std::uint64_t frame_count() const override { return m_inner.frame_count(); }
    ui::FontLibrary& fonts() override { return m_inner.fonts(); }
    ui::GlyphAtlas& atlas() override { return m_inner.atlas(); }
    void* glyph_texture() override { return m_inner.glyph_texture(); }
    ui::IconCache& icons() override { return m_inner.icons(); }

    void count_frame() { m_inner.count_frame(); }
    const std::vector<ui::Rect>& areas() const { return m_areas; }

private:
    test_support::HeadlessShell m_inner;
    std::vector<ui::Rect> m_areas;
};

struct Overlap {
    ui::Rect area;
    ui::Rect item;
};

bool overlap(const ui::Rect& a, const ui::Rect& b)
{
    return std::min(a.max_x, b.max_x) - std::max(a.min_x, b.min_x) > 0.1f && std::min(a.max_y, b.max_y) - std::max(a.min_y, b.min_y) > 0.1f;
}

class DragAreasTest : public test::SessionTest {
protected:
    static constexpr float W = 1320, H = 860;

    // Draws a few frames of the whole window and returns, for the last one, each drag piece
    // handed to the shell that overlaps an interactive item the frame drew.
    std::vector<Overlap> overlaps(AppState& state)
    {
        std::filesystem::path log = tmp.path() / "drag-frames.jsonl";
        test_support::HeadlessGui gui { W, H, &test_support::interface_font_atlas() };
        DragRecordingShell shell { W, H };
        for (int frame = 0; frame < 4; ++frame) {
            bool last = frame == 3;
            if (last) {
                EXPECT_TRUE(ui::frame_log::open(log).has_value());
            }
            ImGui::NewFrame();
            if (last)
                ui::frame_log::begin_frame(shell.frame_count(), W, H);
            ui::FrameInput input;
            update_app(state, shell, input);
            ImGui::Render();
            if (last) {
                ui::frame_log::end_frame();
                ui::frame_log::close();
            }
            shell.count_frame();
        }
        std::vector<ui::Rect> items = test_support::logged_item_rects(log);
        EXPECT_FALSE(items.empty());
        EXPECT_FALSE(shell.areas().empty()) << "no drag area at all";
        std::vector<Overlap> found;
        for (const auto& area : shell.areas())
            for (const auto& item : items)
                if (overlap(area, item))
                    found.push_back({ area, item });
        return found;
    }
};

std::string describe(const ui::Rect& r)
{
    return "(" + std::to_string(r.min_x) + ", " + std::to_string(r.min_y) + ")-(" + std::to_string(r.max_x) + ", " + std::to_string(r.max_y) + ")";
}

}

// The window system takes a press in a drag area for itself, so a control drawn over one would
// never see its click: in either layout, with two documents open in tabs, no drag piece handed to
// the shell overlaps any interactive item of the same frame (the tabs, the settings gear and the
// window buttons over the top strip, the sidebar's buttons and its resize edge).
TEST_F(DragAreasTest, NoDragPieceCoversAControlInEitherLayout)
{
    auto second = store::apply_project_command(store,
        core::InsertItem { store.project->tree.id, std::nullopt, core::ManuscriptNode(core::new_file_node("Two")) });
    ASSERT_TRUE(second);
    std::string second_id = std::get<core::File>(store.project->tree.children.back()).id;
    AppState state;
    state.store = std::move(store);
    state.workspace = workspace::new_workspace(*state.store);
    workspace::open_document_tab(*state.workspace, *state.store, file_id);
    workspace::open_document_tab(*state.workspace, *state.store, second_id);
    for (UiLayout layout : { UiLayout::Mirefold, UiLayout::Classical }) {
        SCOPED_TRACE(layout == UiLayout::Mirefold ? "mirefold" : "classical");
        state.settings.ui_layout = layout;
        for (const auto& [area, item] : overlaps(state))
            ADD_FAILURE() << "drag piece " << describe(area) << " covers the item " << describe(item);
    }
}

#endif
