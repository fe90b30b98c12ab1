#include "support/logged_items.hpp"
#include "../store/session_fixture.hpp"
#include "../support/headless_gui.hpp"

#include "app/app_state.hpp"
#include "app/chrome_text.hpp"
#include "app/command_bar.hpp"
#include "core/utf8.hpp"
#include "ui/frame_log.hpp"
#include "workspace/tabs.hpp"
#include "workspace/workspace.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <imgui.h>

using namespace mirefold;
using namespace mirefold::app;

#if MIREFOLD_FRAME_LOG_BUILT

namespace {

class CommandBarFitTest : public test::SessionTest {
protected:
    void SetUp() override
    {
        test::SessionTest::SetUp();
        state.store = std::move(store);
        state.views.workspace = workspace::new_workspace(*state.store);
        workspace::open_document_tab(*state.views.workspace, *state.store, file_id);
        state.settings.research_helper = true;
        state.research.emplace();
    }

    // The research helper's count: none waiting, or `pending` findings of a current result.
    void set_pending(std::size_t pending)
    {
        assist::ResearchState& research = *state.research;
        research.last_result.reset();
        research.status = assist::ContinuityStatus::Waiting;
        if (pending == 0)
            return;
        research.last_result.emplace();
        for (std::size_t i = 0; i < pending; ++i) {
            continuity::Finding finding;
            finding.fingerprint = "f" + std::to_string(i);
            research.last_result->findings.push_back(finding);
        }
        research.last_result_stamp = { state.store->change_count, research.check_generation };
        research.status = assist::ContinuityStatus::ReviewAvailable;
    }

    // The rectangles of the items one frame of the command bar took, in a window `width` wide.
    std::vector<ui::Rect> bar_items(float width)
    {
        std::filesystem::path log = tmp.path() / "bar-frames.jsonl";
        test_support::HeadlessGui gui { width, 200 };
        test_support::HeadlessShell shell { width, 200 };
        EXPECT_TRUE(ui::frame_log::open(log).has_value());
        ImGui::NewFrame();
        ui::frame_log::begin_frame(1, width, 200);
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(width, 200));
        ImGui::Begin("##bar", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        draw_command_bar(state, shell, { 0, 48, width, 100 }, { 18, 48, width - 18, 100 });
        ImGui::End();
        ImGui::Render();
        ui::frame_log::end_frame();
        ui::frame_log::close();
        return test_support::logged_item_rects(log);
    }

    void TearDown() override { store = std::move(*state.store); }

    AppState state;
};

bool overlap(const ui::Rect& a, const ui::Rect& b)
{
    return std::min(a.max_x, b.max_x) - std::max(a.min_x, b.min_x) > 0.5f && std::min(a.max_y, b.max_y) - std::max(a.min_y, b.min_y) > 0.5f;
}

}

// However narrow the window may be made, each button of the bar keeps its own rectangle inside
// the bar, with and without pending findings, in the Write and the Boards space.
TEST_F(CommandBarFitTest, NoTwoControlsLieOnEachOtherAtTheWindowSizesAllowed)
{
    for (float width : { 760.0f, 900.0f, 1024.0f, 1100.0f, 1316.0f, 1600.0f }) {
        for (std::size_t pending : { 0u, 1u, 12u }) {
            for (bool boards : { false, true }) {
                SCOPED_TRACE(::testing::Message() << width << " wide, " << pending << " pending, boards " << boards);
                set_pending(pending);
                state.boards_space = boards;
                std::vector<ui::Rect> items = bar_items(width);
                ASSERT_GE(items.size(), boards ? 9u : 11u);
                for (std::size_t i = 0; i < items.size(); ++i) {
                    EXPECT_GE(items[i].min_x, 18 - 0.5f);
                    EXPECT_LE(items[i].max_x, width - 18 + 0.5f);
                    for (std::size_t j = i + 1; j < items.size(); ++j)
                        EXPECT_FALSE(overlap(items[i], items[j])) << i << " and " << j;
                }
            }
        }
    }
}

// The Research button takes the room of its count badge only while it shows one: the badge (at
// least 18 wide) and the 6 points before it; every other button keeps its width.
TEST_F(CommandBarFitTest, TheResearchButtonTakesTheBadgesRoomOnlyWithACount)
{
    auto widths = [](const std::vector<ui::Rect>& items) {
        float sum = 0;
        for (const ui::Rect& r : items)
            sum += r.max_x - r.min_x;
        return sum;
    };
    for (float width : { 1100.0f, 1600.0f }) {
        SCOPED_TRACE(width);
        set_pending(0);
        std::vector<ui::Rect> without = bar_items(width);
        set_pending(3);
        std::vector<ui::Rect> with = bar_items(width);
        ASSERT_EQ(without.size(), with.size());
        EXPECT_NEAR(widths(with) - widths(without), 18 + 6, 0.5f);
    }
}

// A bar with room for everything keeps the full row: the 200-point title field, the labelled
// switch, the split buttons and the save status's text; one step narrower gives up only what it must.
TEST(CommandBarFit, ANarrowBarGivesUpTheLeastItMust)
{
    const CommandBarMeasures base { .inner_width = 0, .save_status_width = 122, .view_switch_width = 163, .workspace_part = true, .tools_width = 350 };
    struct Case {
        float inner_width;
        bool view_labels, split_buttons, save_text;
    } cases[] = {
        { 1400, true, true, true },
        { 988, true, true, true },
        { 900, false, true, true },
        { 800, false, false, true },
        { 724, false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inner_width);
        CommandBarMeasures m = base;
        m.inner_width = c.inner_width;
        CommandBarFit fit = fit_command_bar(m);
        EXPECT_EQ(fit.view_labels, c.view_labels);
        EXPECT_EQ(fit.split_buttons, c.split_buttons);
        EXPECT_EQ(fit.save_status_text, c.save_text);
        EXPECT_GE(fit.title_width, TITLE_FIELD_MIN_WIDTH);
        EXPECT_LE(fit.title_width, TITLE_FIELD_WIDTH);
        EXPECT_LE(command_bar_left_width(m, fit) + 10 + m.tools_width, c.inner_width + 0.01f);
    }
    CommandBarMeasures roomy = base;
    roomy.inner_width = 1400;
    EXPECT_EQ(fit_command_bar(roomy).title_width, TITLE_FIELD_WIDTH);
}

#endif
