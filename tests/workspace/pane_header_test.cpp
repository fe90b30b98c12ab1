#include "workspace_fixture.hpp"

#include "support/headless_gui.hpp"
#include "ui/font_families.hpp"
#include "ui/label.hpp"
#include "ui/palette.hpp"
#include "workspace/pane_toolbar.hpp"
#include "workspace/tabs.hpp"
#include "workspace/workspace_view.hpp"

#include <gtest/gtest.h>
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
        ASSERT_TRUE(workspace.editor);
    }

    // The header's contents drawn once for a pane of this width, from the band's left margin.
    PaneHeaderSlots header_of_width(float width)
    {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(HEADER_TEST_W, 200));
        ImGui::Begin("##header", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        ImGui::SetCursorScreenPos(ImVec2(18, 8));
        PaneHeaderSlots slots = draw_pane_header(workspace, shell, ui::light_palette(), { width, width - 18, 24, true, {} });
        ImGui::End();
        ImGui::Render();
        return slots;
    }

    float text_width(std::string_view text) { return ui::label_galley(shell, text, { ui::FAMILY_PROPORTIONAL, 12.5f }, 0xffffffff).width; }

    static constexpr float HEADER_TEST_W = 1000;
    test_support::HeadlessGui gui { HEADER_TEST_W, 200 };
    test_support::HeadlessShell shell { HEADER_TEST_W, 200 };
    Workspace workspace;
};

}

TEST_F(PaneHeaderTest, CommandsButtonFollowsThePanesWidth)
{
    struct Case {
        float width;
        std::string_view label;
    } cases[] = { { 559, "" }, { 560, "⌘" }, { 679, "⌘" }, { 680, "⌘ Commands" }, { 900, "⌘ Commands" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(command_palette_label(c.width), c.label);
        PaneHeaderSlots slots = header_of_width(c.width);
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
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::Begin("##central", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        draw_workspace_view(workspace, store, shell, input, view, ui::light_palette(), options, false);
        ImGui::End();
        ImGui::PopStyleVar();
        ImGui::Render();
        ASSERT_FALSE(workspace.tab_rects.empty());
        EXPECT_FLOAT_EQ(workspace.tab_rects.front().rect.min_y, 0);
    }
}
