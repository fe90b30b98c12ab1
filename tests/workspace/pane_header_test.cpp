/*
 * Draws the header band of a pane in headless ImGui frames and checks where its controls land at
 * different pane widths. The fixture opens a document tab and refreshes so that the workspace
 * holds an editor, then a test draws a frame and reads the result from the returned slots, from
 * workspace.tab_rects or from the frame log. The last two tests are built only with the frame log:
 * one reads the logged rectangles back from disk, the other checks the fitting rule by itself
 * without drawing.
 */
#include "workspace_fixture.hpp"

#include "support/headless_gui.hpp"
#include "support/logged_items.hpp"
#include "ui/frame_log.hpp"
#include "ui/font_families.hpp"
#include "ui/label.hpp"
#include "ui/palette.hpp"
#include "workspace/pane_toolbar.hpp"
#include "workspace/tabs.hpp"
#include "workspace/workspace_view.hpp"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>
#include <imgui.h>

using namespace mirefold;
using namespace mirefold::workspace;

namespace {

class PaneHeaderTest : public test::WorkspaceSession {
protected:
    void SetUp() override
    {
        WorkspaceSession::SetUp();
        workspace = new_workspace(store);
        open_document_tab(workspace, store, file_id);
        refresh_after_project_change(workspace, store);
        // The refresh gives the active tab its editor, so it has to come after the tab is opened.
        // Without an editor the drawing tests would have no open document to show.
        ASSERT_TRUE(workspace.editor);
    }

    // The header's contents drawn once for a pane of this width, from the band's left margin.
    PaneHeaderSlots header_of_width(float width)
    {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(HEADER_TEST_W, 200));
        ImGui::Begin("##header", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        // Contents start at the left margin, x 18. A 32 high control centred on y 24 spans 8 to
        // 40, which is why the cursor starts at y 8.
        ImGui::SetCursorScreenPos(ImVec2(18, 8));
        // The pane's width is only an argument, while the window stays 1000 wide. The second value
        // is the band's right end: a pane of 900 ends at 882.
        PaneHeaderSlots slots = draw_pane_header(workspace, shell, ui::light_palette(), { width, width - 18, 24, true, {} });
        ImGui::End();
        ImGui::Render();
        return slots;
    }

    // Measures the text through the same shell that draws it, so the expected widths follow the
    // loaded font and the tests add only the fixed padding.
    float text_width(std::string_view text) { return ui::label_galley(shell, text, { ui::FAMILY_PROPORTIONAL, 12.5f }, 0xffffffff).width; }

    // Wider than the widest pane tested, 900, so the window itself does not limit the band.
    static constexpr float HEADER_TEST_W = 1000;
    test_support::HeadlessGui gui { HEADER_TEST_W, 200 };
    test_support::HeadlessShell shell { HEADER_TEST_W, 200 };
    Workspace workspace;
};

}

TEST_F(PaneHeaderTest, CommandsButtonFollowsThePanesWidth)
{
    // The widths stand on both sides of each limit: 559 and 560 for the button appearing, 679 and
    // 680 for the sign gaining its word. An empty label means no button at all.
    struct Case {
        float width;
        std::string_view label;
    } cases[] = { { 559, "" }, { 560, "⌘" }, { 679, "⌘" }, { 680, "⌘ Commands" }, { 900, "⌘ Commands" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(command_palette_label(c.width), c.label);
        PaneHeaderSlots slots = header_of_width(c.width);
        // Slot and label must agree before the slot is dereferenced. At 559 both are empty and the
        // geometry checks are skipped.
        ASSERT_EQ(slots.commands.has_value(), !c.label.empty());
        if (!slots.commands)
            continue;
        EXPECT_NEAR(slots.commands->max_x - slots.commands->min_x, text_width(c.label) + 20, 0.01);
        EXPECT_FLOAT_EQ(slots.commands->max_y - slots.commands->min_y, 32);
        EXPECT_FLOAT_EQ(slots.commands->max_x, c.width - 18) << "at the band's right end";
        EXPECT_FLOAT_EQ((slots.commands->min_y + slots.commands->max_y) / 2, 24);
    }
}

TEST_F(PaneHeaderTest, FormatButtonIsItsTextAndThirtySevenWideAndThirtyThreeHigh)
{
    PaneHeaderSlots slots = header_of_width(900);
    ASSERT_TRUE(slots.format);
    EXPECT_NEAR(slots.format->max_x - slots.format->min_x, text_width("Format") + 37, 0.01);
    EXPECT_FLOAT_EQ(slots.format->max_y - slots.format->min_y, 33);
    EXPECT_FLOAT_EQ((slots.format->min_y + slots.format->max_y) / 2, 24) << "centred on the band";
    // Three groups of 100, 100 and 107 points, each followed by 8 + 1 + 10 of divider.
    EXPECT_FLOAT_EQ(slots.format->min_x, 18 + 100 + 19 + 100 + 19 + 107 + 19);
}

// The tab strip opens the central area in both layouts, in page view too: nothing stands above it.
TEST_F(PaneHeaderTest, TheTabStripIsTheCentralAreasTopRow)
{
    for (bool full_page : { false, true }) {
        SCOPED_TRACE(full_page);
        editor::EditorOptions options;
        options.page_view = true;
        options.full_page_layout = full_page;
        editor::EditorView view;
        ui::FrameInput input;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(HEADER_TEST_W, 200));
        // With the default window padding the contents would begin below y 0 and the check on the
        // first tab would fail. ImGui reads the padding at Begin, so it is pushed before that and
        // popped after End.
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::Begin("##central", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        draw_workspace_view(workspace, store, shell, input, view, ui::light_palette(), options, false);
        ImGui::End();
        ImGui::PopStyleVar();
        ImGui::Render();
        // Drawing fills tab_rects, and front() on an empty vector is undefined, so the test stops
        // here if no tab was drawn.
        ASSERT_FALSE(workspace.tab_rects.empty());
        EXPECT_FLOAT_EQ(workspace.tab_rects.front().rect.min_y, 0);
    }
}

#if MIREFOLD_FRAME_LOG_BUILT

// A pane narrower than the whole band gives up its right end's buttons one by one: every control
// left stands whole inside the band's margins, none on another, from the narrowest pane a window
// of the least size leaves to a wide one, in page view too.
TEST_F(PaneHeaderTest, EveryControlOfTheBandStandsApartInANarrowPane)
{
    // The process id in the name keeps test processes running side by side from sharing a log
    // file.
    std::filesystem::path log = std::filesystem::temp_directory_path() / ("mirefold-pane-band-" + std::to_string(::getpid()) + ".jsonl");
    for (bool page_view : { false, true }) {
        for (float width : { 480.0f, 522.0f, 560.0f, 600.0f, 680.0f, 720.0f, 900.0f }) {
            SCOPED_TRACE(::testing::Message() << width << (page_view ? " in page view" : ""));
            ASSERT_TRUE(ui::frame_log::open(log).has_value());
            ImGui::NewFrame();
            ui::frame_log::begin_frame(1, HEADER_TEST_W, 200);
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(HEADER_TEST_W, 200));
            ImGui::Begin("##header", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            ImGui::SetCursorScreenPos(ImVec2(18, 8));
            editor::EditorOptions options;
            options.page_view = page_view;
            draw_pane_header(workspace, shell, ui::light_palette(), { width, width - 18, 24, true, options });
            ImGui::End();
            ImGui::Render();
            ui::frame_log::end_frame();
            // The log is closed before it is read back, so the frame's items are all in the file
            // by then.
            ui::frame_log::close();
            std::vector<ui::Rect> items = test_support::logged_item_rects(log);
            // The loops below would pass on an empty list, so a minimum number of logged items is
            // required first.
            ASSERT_GE(items.size(), 10u);
            for (std::size_t i = 0; i < items.size(); ++i) {
                EXPECT_LE(items[i].max_x, width - 18 + 0.5f) << i;
                for (std::size_t j = i + 1; j < items.size(); ++j) {
                    const ui::Rect &a = items[i], &b = items[j];
                    // On each axis the overlap is the smaller max minus the larger min, negative
                    // when there is a gap. Two controls are apart if either axis overlaps by at
                    // most half a point: spans 18 to 118 and 118 to 137 overlap by 0.
                    bool apart = std::min(a.max_x, b.max_x) - std::max(a.min_x, b.min_x) <= 0.5f || std::min(a.max_y, b.max_y) - std::max(a.min_y, b.min_y) <= 0.5f;
                    EXPECT_TRUE(apart) << i << " and " << j;
                }
            }
        }
    }
}

// What the band's right end keeps as the room left of it shrinks.
TEST(PaneHeaderFit, TheRightEndGivesWayInOrder)
{
    // Fixed label widths keep these cases independent of any font: 32 for the sign alone, 95 for
    // any other label.
    auto commands = [](std::string_view label) { return label == "⌘" ? 32.0f : 95.0f; };
    // At width 900 shrinking room first costs the history buttons (180 to 120), then the word of
    // the label (60), then the whole button (20). At 522 the pane is too narrow for a label
    // whatever the room, so in page view the page jump still fits in 120 and goes at 60.
    struct Case {
        float room, width;
        bool page_view, history;
        std::string_view label;
        bool page_jump;
    } cases[] = {
        { 300, 900, true, true, "⌘ Commands", true },
        { 180, 900, false, true, "⌘ Commands", false },
        { 120, 900, false, false, "⌘ Commands", false },
        { 60, 900, false, false, "⌘", false },
        { 20, 900, false, false, "", false },
        { 120, 522, true, false, "", true },
        { 60, 522, true, false, "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.room << " of " << c.width);
        PaneHeaderFit fit = fit_pane_header(c.room, c.width, 72, commands, c.page_view);
        EXPECT_EQ(fit.history, c.history);
        EXPECT_EQ(fit.commands_label, c.label);
        EXPECT_EQ(fit.page_jump, c.page_jump);
    }
}

#endif
