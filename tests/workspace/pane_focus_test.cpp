#include "workspace_fixture.hpp"

#include "store/library_paths.hpp"
#include "store/side_files.hpp"
#include "support/headless_gui.hpp"
#include "ui/palette.hpp"
#include "workspace/tabs.hpp"
#include "workspace/view_state.hpp"
#include "workspace/workspace_view.hpp"

#include <imgui.h>

using namespace mirefold;
using namespace mirefold::workspace;

namespace {

constexpr float WIDTH = 1200, HEIGHT = 800;

// Two panes side by side on the fixture's document, drawn headless; the focused pane draws with
// `view` as the window's own view does.
class PaneFocusTest : public test::WorkspaceSession {
protected:
    // The frame's input holding only the given event.
    static ui::FrameInput with(ui::InputEvent event)
    {
        ui::FrameInput input;
        input.events.push_back(std::move(event));
        return input;
    }

    void frame(ui::FrameInput input = {})
    {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(WIDTH, HEIGHT));
        ImGui::Begin("##panes", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        draw_workspace_view(workspace, store, shell, input, view, ui::light_palette(), {}, false, 0);
        ImGui::End();
        ImGui::Render();
    }

    // A press and release of the primary button at the point, as the window hands them over: over
    // two frames, or (quick) both in one frame, where the window shell's held press origin is
    // already cleared again and the GUI library sees the button down for that one frame.
    void click(ui::Point at, bool quick)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(at.x, at.y);
        frame();
        io.MouseDown[0] = true;
        ui::FrameInput press = with(ui::PointerButton { at, 0, true });
        if (quick) {
            press.events.emplace_back(ui::PointerButton { at, 0, false });
        } else {
            press.press_origin = at;
            press.primary_down = true;
        }
        frame(std::move(press));
        io.MouseDown[0] = false;
        frame(quick ? ui::FrameInput {} : with(ui::PointerButton { at, 0, false }));
    }

    // Two panes on the fixture's document; one press into the unfocused one focuses it, and the
    // text typed next lands there and only there.
    void press_then_type(bool quick)
    {
        workspace = new_workspace(store);
        split_pane(workspace, SplitDirection::Vertical);
        refresh_after_project_change(workspace, store);
        ASSERT_EQ(workspace.panes.size(), 1u);
        std::string first = workspace.pane_id, second = workspace.panes[0].id;
        frame();
        frame();
        const auto& drawn = workspace.side_views[second].drawn_units;
        ASSERT_FALSE(drawn.empty()) << "the other pane drew its document";
        ui::Rect unit = drawn.front().rect;

        click({ unit.min_x + 2, (unit.min_y + unit.max_y) / 2 }, quick);
        EXPECT_EQ(workspace.pane_id, second);
        frame(with(ui::TextEvent { "Zed" }));
        frame();

        ASSERT_TRUE(workspace.editor);
        EXPECT_EQ(first_text(workspace.editor->document), "Zed") << "one press placed the caret";
        ASSERT_EQ(workspace.panes.size(), 1u);
        EXPECT_EQ(workspace.panes[0].id, first);
        EXPECT_EQ(first_text(workspace.panes[0].editor->document), "") << "the pane left behind got none of it";
        EXPECT_FALSE(workspace.side_views[first].focused) << "nor does it show a caret";
    }

    test_support::HeadlessGui gui { WIDTH, HEIGHT };
    test_support::HeadlessShell shell { WIDTH, HEIGHT };
    Workspace workspace;
    editor::EditorView view;
};

}

TEST_F(PaneFocusTest, TheFirstPressIntoAnotherPaneFocusesItAndTypingGoesWhereItLanded)
{
    press_then_type(false);
}

TEST_F(PaneFocusTest, AClickReleasedWithinOneFrameFocusesThePaneToo)
{
    press_then_type(true);
}

// The view state is written for a change of the view, not for a caret that went to another
// paragraph, and what is written holds no caret place.
TEST_F(PaneFocusTest, ACaretInAnotherParagraphWritesNoViewState)
{
    ASSERT_TRUE(store::apply_project_command(store, core::ReplaceDocument { file_id,
        { core::new_block("p", "Once upon"), core::new_block("p", "a time there"), core::new_block("p", "the end") } }));
    workspace = new_workspace(store);
    refresh_after_project_change(workspace, store);
    frame();
    const std::filesystem::path file = root / store::LAYOUTS_DIR / (store.project->id + ".json");
    std::filesystem::remove(file);
    ASSERT_TRUE(workspace.editor);
    for (std::size_t block : { 1u, 2u, 0u }) {
        editor::place_caret(workspace.editor->session, block, 0, core::CharIndex { 2 }, core::CharIndex { 2 });
        frame();
        ASSERT_TRUE(workspace.editor->session.focus);
        EXPECT_EQ(workspace.editor->session.focus->block, block);
        EXPECT_FALSE(std::filesystem::exists(file)) << "a caret in paragraph " << block << " is no reason to write";
    }
    split_pane(workspace, SplitDirection::Vertical);
    frame();
    const auto written = store::read_layout(store, store.project->id);
    ASSERT_TRUE(written) << "a change of the view is written";
    EXPECT_TRUE(written->contains("tree"));
    EXPECT_FALSE(written->contains("places"));
}
