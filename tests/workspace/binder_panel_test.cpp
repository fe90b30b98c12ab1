#include "workspace_fixture.hpp"

#include "support/headless_gui.hpp"
#include "support/logged_items.hpp"
#include "ui/label.hpp"
#include "workspace/binder_panel.hpp"


#include <imgui.h>
#include <imgui_internal.h>

using namespace mirefold;
using namespace mirefold::workspace;

namespace {

// The binder drawn frame by frame in a GUI context without a window, with the pointer handed both
// to the GUI library and to the frame input, as the window shell does.
class BinderPanelTest : public test::WorkspaceSession {
protected:
    void SetUp() override
    {
        test::WorkspaceSession::SetUp();
        if (HasFatalFailure())
            return;
        auto folder = core::new_folder_node("Marsh Folder");
        folder_id = folder.id;
        ASSERT_TRUE(store::apply_project_command(store, core::InsertItem { store.project->tree.id, 0, core::ManuscriptNode(std::move(folder)) }));
        workspace = new_workspace(store);
        ImGui::GetStyle().WindowPadding = ImVec2(0, 0);
    }

    // One frame with the window's pointer at (x, y); the GUI library's at (gui_x, gui_y).
    void frame(float x, float y, bool down, float gui_x, float gui_y)
    {
        ui::FrameInput input;
        input.pointer = ui::Point { x, y };
        input.primary_down = down;
        if (down)
            input.press_origin = press;
        draw(std::move(input), down, gui_x, gui_y);
    }

    // One frame of the given input, the GUI library's button down or not and its pointer at (gui_x, gui_y).
    void draw(ui::FrameInput input, bool gui_down, float gui_x, float gui_y)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(gui_x, gui_y);
        io.MouseDown[0] = gui_down;
        input.focused = true;
        input.frame = ++frames;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(260, 700));
        ImGui::Begin("##binder", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        draw_binder_panel(workspace, shell, input, store, ui::light_palette(), ui::CollapseButton::Hidden);
        ImGui::End();
        ImGui::Render();
    }

    // A press, a movement in steps with a frame each and the release, as a hand drags.
    void drag(float x, float y, float to_x, float to_y)
    {
        press = ui::Point { x, y };
        frame(x, y, false, x, y);
        frame(x, y, true, x, y);
        for (int step = 1; step <= 8; ++step) {
            float px = x + (to_x - x) * static_cast<float>(step) / 8, py = y + (to_y - y) * static_cast<float>(step) / 8;
            frame(px, py, true, px, py);
        }
        frame(to_x, to_y, true, to_x, to_y);
        frame(to_x, to_y, false, to_x, to_y);
        frame(to_x, to_y, false, to_x, to_y);
    }

    ui::Point press;

    std::string folder_id;
    Workspace workspace;
    std::uint64_t frames = 0;
    test_support::HeadlessGui gui { 1200, 800 };
    test_support::HeadlessShell shell { 1200, 800 };
};

// Rows follow the heading (24 points and 15 of space): the root, then one level deeper (3 more
// points) the folder and the file, 2 points above each 32-point row.
constexpr float FIRST_ROW = 24 + 15 + 2;
constexpr float FOLDER_MIDDLE = FIRST_ROW + 32 + 3 + 2 + 16;
constexpr float FILE_MIDDLE = FOLDER_MIDDLE + 16 + 2 + 16;

TEST_F(BinderPanelTest, DraggingAFileOntoAFolderMovesItInside)
{
    drag(100, FILE_MIDDLE, 100, FOLDER_MIDDLE);
    const auto* folder = std::get_if<core::Folder>(core::find_node_below(store.project->tree, folder_id));
    ASSERT_NE(folder, nullptr);
    ASSERT_EQ(folder->children.size(), 1u) << "the file was not dropped into the folder";
    EXPECT_EQ(std::get<core::File>(folder->children[0]).id, file_id);
    EXPECT_FALSE(workspace.binder_drag);
}

// A click released within the frame of its press (a tap) leaves the window no held press origin;
// the binder still takes the keyboard from it, so Delete then asks about the clicked document.
TEST_F(BinderPanelTest, AClickReleasedWithinOneFrameGivesTheBinderTheDeleteKey)
{
    ui::Point at { 100, FILE_MIDDLE };
    frame(at.x, at.y, false, at.x, at.y);
    ui::FrameInput click;
    click.pointer = at;
    click.events = { ui::PointerButton { at, 0, true }, ui::PointerButton { at, 0, false } };
    draw(std::move(click), true, at.x, at.y);
    frame(at.x, at.y, false, at.x, at.y);
    EXPECT_TRUE(workspace.binder_focused);
    EXPECT_EQ(workspace.selected_item, file_id);

    ui::FrameInput key;
    key.pointer = at;
    key.events = { ui::KeyEvent { ui::Key::Delete, true, false, {} } };
    draw(std::move(key), false, at.x, at.y);
    ASSERT_TRUE(workspace.pending_delete) << "the Delete key went past the binder";
    EXPECT_EQ(workspace.pending_delete->item_id, file_id);
}


// A long manuscript costs the binder only the rows in view: the others take their space unlaid
// and unpainted, and the list of rows is built again only when the project changes.
TEST_F(BinderPanelTest, OnlyTheRowsInViewAreDrawn)
{
    frame(100, 100, false, 100, 100);
    const int few = ImGui::GetDrawData()->TotalVtxCount;
    for (int i = 0; i < 300; ++i) {
        auto file = core::new_file_node("Chapter " + std::to_string(i));
        ASSERT_TRUE(store::apply_project_command(store, core::InsertItem { store.project->tree.id, 0, core::ManuscriptNode(std::move(file)) }));
    }
    frame(100, 100, false, 100, 100);
    const BinderRows* built = &*workspace.binder_rows;
    frame(100, 100, false, 100, 100);
    EXPECT_EQ(&*workspace.binder_rows, built) << "the same project keeps its rows";
    // A window of rows in view, not three hundred rows' worth of vertices.
    EXPECT_LT(ImGui::GetDrawData()->TotalVtxCount, 4 * few);

    ASSERT_TRUE(store::apply_project_command(store, core::InsertItem { store.project->tree.id, 0, core::ManuscriptNode(core::new_file_node("Prologue")) }));
    frame(100, 100, false, 100, 100);
    EXPECT_EQ(workspace.binder_rows->lines.size(), 304u) << "a change to the project builds them again";
}

// The binder's menus are at least 180 points wide, however short their entries.
TEST_F(BinderPanelTest, TheItemMenuIsAtLeast180PointsWide)
{
    ImGuiIO& io = ImGui::GetIO();
    frame(100, FILE_MIDDLE, false, 100, FILE_MIDDLE);
    io.MouseDown[1] = true;
    frame(100, FILE_MIDDLE, false, 100, FILE_MIDDLE);
    io.MouseDown[1] = false;
    frame(100, FILE_MIDDLE, false, 100, FILE_MIDDLE);
    frame(100, FILE_MIDDLE, false, 100, FILE_MIDDLE);
    ASSERT_EQ(GImGui->OpenPopupStack.Size, 1) << "a secondary click opens the item's menu";
    ASSERT_NE(GImGui->OpenPopupStack[0].Window, nullptr);
    EXPECT_GE(GImGui->OpenPopupStack[0].Window->Size.x, 180.0f);
}
}

#if MIREFOLD_FRAME_LOG_BUILT

// The collapsed rail's turned label is 11-point text with 1.5 points more after every letter.
TEST_F(BinderPanelTest, TheCollapsedRailsLabelIsSpacedOneAndAHalf)
{
    constexpr float W = 400, H = 600;
    auto words = test_support::logged_frame_words(tmp.path() / "rail.jsonl", W, H, 1,
        [&] { (void)draw_collapsed_rail(shell, { 0, 0, 44, H }, 0xff00ff00, 0xff0000ff, "Manuscript", "Expand binder"); });
    const test_support::LoggedWord* label = test_support::find_word(words, "Manuscript", "Manuscript");
    ASSERT_NE(label, nullptr);
    float plain = ui::label_galley(shell, "Manuscript", ui::FACE_SMALL, 0xffffffff).width;
    EXPECT_NEAR(label->rect.max_x - label->rect.min_x, plain + 10 * 1.5f, 0.1f) << "the log keeps tenths";
}

// The heading over the tree is 12-point bold with 0.2 points more after every letter.
TEST_F(BinderPanelTest, TheHeadingIsSpacedTwoTenths)
{
    constexpr float W = 260, H = 700;
    auto words = test_support::logged_frame_words(tmp.path() / "heading.jsonl", W, H, 1,
        [&] {
            ui::FrameInput input;
            draw_binder_panel(workspace, shell, input, store, ui::light_palette(), ui::CollapseButton::Hidden);
        });
    ASSERT_FALSE(words.empty());
    // The heading is the first text the binder draws.
    const test_support::LoggedWord& heading = words.front();
    ASSERT_EQ(heading.text, "Manuscript");
    float plain = ui::label_galley(shell, "Manuscript", ui::FACE_LABEL_BOLD, 0xffffffff).width;
    EXPECT_NEAR(heading.rect.max_x - heading.rect.min_x, plain + 10 * 0.2f, 0.1f) << "the log keeps tenths";
}

#endif
