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
#include <imgui_internal.h>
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

    // One frame of the whole window.
    void frame(AppState& state, DragRecordingShell& shell)
    {
        ImGui::NewFrame();
        ui::FrameInput input;
        update_app(state, shell, input);
        ImGui::Render();
        shell.count_frame();
    }

    // The rectangle of the named window in the last frame drawn.
    static ui::Rect window_rect(const char* name)
    {
        ImGuiWindow* window = ImGui::FindWindowByName(name);
        EXPECT_TRUE(window) << name;
        if (!window)
            return {};
        return { window->Pos.x, window->Pos.y, window->Pos.x + window->Size.x, window->Pos.y + window->Size.y };
    }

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
        shell_areas = shell.areas();
        central = window_rect("central");
        std::vector<Overlap> found;
        for (const auto& area : shell.areas())
            for (const auto& item : items)
                if (overlap(area, item))
                    found.push_back({ area, item });
        return found;
    }

    // What the last frame of `overlaps` handed to the shell, and where its central area lay.
    std::vector<ui::Rect> shell_areas;
    ui::Rect central;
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
    state.views.workspace = workspace::new_workspace(*state.store);
    workspace::open_document_tab(*state.views.workspace, *state.store, file_id);
    workspace::open_document_tab(*state.views.workspace, *state.store, second_id);
    for (UiLayout layout : { UiLayout::Mirefold, UiLayout::Classical }) {
        SCOPED_TRACE(layout == UiLayout::Mirefold ? "mirefold" : "classical");
        state.settings.ui_layout = layout;
        for (const auto& [area, item] : overlaps(state))
            ADD_FAILURE() << "drag piece " << describe(area) << " covers the item " << describe(item);
    }
}

bool holds(const ui::Rect& r, float x, float y)
{
    return x >= r.min_x && x < r.max_x && y >= r.min_y && y < r.max_y;
}

// In the layout whose central area reaches the window's top, the planning space moves the window
// by its top row: the board's header row beside its toolbar, or the empty state's strip; and no
// drag piece covers the toolbar's buttons or another control.
TEST_F(DragAreasTest, ThePlanningSpacesTopRowMovesTheWindow)
{
    AppState state;
    state.store = std::move(store);
    state.views.workspace = workspace::new_workspace(*state.store);
    state.settings.ui_layout = UiLayout::Mirefold;
    state.boards_space = true;
    for (bool with_board : { false, true }) {
        SCOPED_TRACE(with_board ? "a board" : "no board");
        if (with_board) {
            auto board = core::new_whiteboard("Plot");
            ASSERT_TRUE(store::apply_project_command(*state.store, core::CreateBoard { state.store->project->wb_folder_tree.id, std::nullopt, board }));
            ASSERT_TRUE(store::apply_project_command(*state.store, core::AddCard { board.id, core::new_card("note", "Harbour", std::nullopt, 0, 0) }));
        }
        for (const auto& [area, item] : overlaps(state))
            ADD_FAILURE() << "drag piece " << describe(area) << " covers the item " << describe(item);
        const std::vector<ui::Rect>& areas = shell_areas;
        // Left of the toolbar, which starts 300 points in, and right of the title.
        for (float x : { central.min_x + 4, central.min_x + 200, central.min_x + 290 }) {
            float y = central.min_y + 17;
            EXPECT_TRUE(std::ranges::any_of(areas, [&](const ui::Rect& r) { return holds(r, x, y); })) << "no drag area at " << x << ", " << y;
        }
        float below = central.min_y + 40;
        EXPECT_FALSE(std::ranges::any_of(areas, [&](const ui::Rect& r) { return holds(r, central.min_x + 200, below); }))
            << "the row ends at 34 points";
    }
}

// Collapsed in the classical layout, the boards library is the shared strip: a click anywhere on
// it, not only on its chevron, brings the library back.
TEST_F(DragAreasTest, AClickAnywhereOnTheCollapsedBoardsStripExpandsIt)
{
    AppState state;
    state.store = std::move(store);
    state.views.workspace = workspace::new_workspace(*state.store);
    state.settings.ui_layout = UiLayout::Classical;
    state.boards_space = true;
    state.boards.rail_collapsed = true;
    test_support::HeadlessGui gui { W, H, &test_support::interface_font_atlas() };
    DragRecordingShell shell { W, H };
    frame(state, shell);
    ui::Rect rail = window_rect("boards-rail");
    EXPECT_NEAR(rail.max_x - rail.min_x, 44, 0.5f);
    float x = (rail.min_x + rail.max_x) / 2, y = (rail.min_y + rail.max_y) / 2;
    test_support::click_at(x, y, [&] { frame(state, shell); });
    EXPECT_FALSE(state.boards.rail_collapsed) << "a click half way down the strip";
}

#endif
