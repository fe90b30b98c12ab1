/*
 * Draws the research window headlessly, reads back the items each frame logged and clicks on them
 * through ImGui's mouse state. The fixture's set-up gives the project one known block and turns
 * memory on. Tests then draw frames until the index has arrived and look items up by their text.
 * Each frame also leaves the window's return value and the height of its last item in the fixture.
 * The card test at the end needs no store and draws a single collapsible card.
 */
#include "../support/continuity_fixture.hpp"
#include "gui_fixture.hpp"

#include "../support/headless_gui.hpp"

#include "assistpanels/continuity_widgets.hpp"
#include "assistpanels/research_form.hpp"
#include "assist/research_panel.hpp"
#include "assistpanels/research_panel_view.hpp"
#include "assistpanels/research_window.hpp"
#include "ui/frame_log.hpp"
#include "ui/palette.hpp"

#include <imgui.h>

#include <cfloat>
#include <thread>

namespace mirefold::test {
namespace {

using namespace std::chrono_literals;
using ui::frame_log::DrawnItem;

// The whole research window over a real store: the index is built on its own thread.
class ResearchWindow : public ContinuitySession {
protected:
    void SetUp() override
    {
        ContinuitySession::SetUp();
        // The last child of the tree has to be a file, or std::get throws. Its one block holds the
        // word the search test asks for, and its id comes back in the saved ref, block:b1.
        std::get<core::File>(store.project->tree.children.back()).blocks = {
            core::Block { "b1", "p", "The storm broke over the lighthouse.", std::nullopt } };
        // The blocks were changed in place, not by a store command, so the change count is raised
        // by hand.
        ++store.change_count;
        save_memory(enabled_memory());
        poll();
        ASSERT_TRUE(research && research->memory);
    }

    std::vector<DrawnItem> frame(float window_height = 1000)
    {
        test_support::HeadlessShell& shell = window_height < 500 ? short_shell : tall_shell;
        // The log is not passed to the drawing calls, so it must be alive while they run.
        ui::frame_log::MemoryLog log;
        ImGui::GetIO().DisplaySize = ImVec2(900, window_height);
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(900, window_height));
        ImGui::Begin("##window-test", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        opened = assistpanels::draw_research_window(shell, palette, research, &store, { now, "2026-03-04T05:06:07.000Z" }, false, &input);
        // GetItemRectSize reports the last item submitted, so nothing may be drawn between the
        // window's content and this line.
        child_height = ImGui::GetItemRectSize().y;
        ImGui::End();
        ImGui::Render();
        return log.items;
    }

    // Frames until the index thread's result is installed.
    std::vector<DrawnItem> until_indexed()
    {
        std::vector<DrawnItem> items;
        // With 10 ms of sleep a round, the thread gets at least five seconds before the test
        // fails.
        for (int i = 0; i < 500; ++i) {
            items = frame();
            // The index may have been installed partway through this frame, so its items are
            // dropped and a frame that starts with the index is returned.
            if (research->panel.index)
                return frame();
            std::this_thread::sleep_for(10ms);
        }
        ADD_FAILURE() << "the index was never built";
        return items;
    }

    test_support::HeadlessGui gui { 900, 1000 };
    test_support::HeadlessShell tall_shell { 900, 1000 };
    test_support::HeadlessShell short_shell { 900, 300 };
    ui::Palette palette = ui::light_palette();
    ui::FrameInput input;
    std::optional<assist::panel_action::OpenSource> opened;
    float child_height = 0;
};

TEST_F(ResearchWindow, PanelBetweenTheCardsInItsScrollArea)
{
    auto items = until_indexed();
    // index_of gives items.size() for a text that was not drawn, and checks starts at the same
    // value, so a missing title fails the order comparisons.
    std::size_t checks = items.size(), ask = index_of(items, "Ask"), memory = index_of(items, "Project memory \u00B7 names and source reviews");
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].text.starts_with("Quiet continuity checks"))
            checks = std::min(checks, i);
    ASSERT_LT(memory, items.size());
    EXPECT_LT(checks, ask);
    EXPECT_LT(ask, memory);
    EXPECT_TRUE(items[ask].enabled);
    EXPECT_EQ(index_of(items, assistpanels::OPENING_MEMORY), items.size());
    EXPECT_FLOAT_EQ(child_height, 740);
    frame(300);
    EXPECT_FLOAT_EQ(child_height, 200);
}

TEST_F(ResearchWindow, SavingAHitForReviewMarksItSaved)
{
    until_indexed();
    research->panel.scope.mode = "search";
    assist::ask_research_question(research->panel, "storm", research::research_scope_arguments(research->panel.scope), nullptr);
    ASSERT_EQ(research->panel.exchanges.size(), 1u) << research->panel.status_text;
    auto items = frame();
    // This points into items, so items must not be assigned again until the click is done; the
    // frames drawn by the click discard their results.
    const DrawnItem* save = nullptr;
    for (const DrawnItem& item : items)
        if (item.text == assistpanels::SAVE_SOURCE && item.button)
            save = &item;
    ASSERT_NE(save, nullptr);
    test_support::click_at((save->rect.min_x + save->rect.max_x) / 2, (save->rect.min_y + save->rect.max_y) / 2, [&] { frame(); });
    // ImGui takes this position as no mouse at all, so the next frame is drawn without hover.
    ImGui::GetIO().MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    EXPECT_EQ(research->memory_error, "");
    ASSERT_EQ(research->memory->reviews.size(), 1u);
    EXPECT_EQ(research->memory->reviews[0].ref, "block:b1");
    EXPECT_EQ(research->memory->reviews[0].decision, "pending");
    EXPECT_EQ(research->memory_writes, 1u);
    items = frame();
    const DrawnItem* saved = nullptr;
    for (const DrawnItem& item : items)
        if (item.text == assistpanels::SOURCE_SAVED)
            saved = &item;
    ASSERT_NE(saved, nullptr);
    EXPECT_FALSE(saved->enabled);
}

// The continuity card's title carries the checks' status, which can change between the press and
// the release of one click on the header.
TEST(ResearchWindowCard, AClickOpensTheCardWhenItsTitleChangesDuringTheClick)
{
    test_support::HeadlessGui gui { 900, 400 };
    test_support::HeadlessShell shell { 900, 400 };
    ui::Palette palette = ui::light_palette();
    bool open = false;
    std::string title = "Quiet continuity checks \u00B7 Waiting for a pause in editing";
    auto frame = [&] {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(900, 400));
        ImGui::Begin("##card-test", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        assistpanels::draw_collapsible_card(shell, open, palette, "continuity-card", title, [] { ImGui::TextUnformatted("body"); });
        ImGui::End();
        ImGui::Render();
    };
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(100, 25);
    // ImGui finds the hovered window from those already drawn, so one frame has to pass before the
    // button goes down.
    frame();
    io.MouseDown[0] = true;
    frame();
    // ImGui counts a click only if press and release meet the same item id. An id made from the
    // title would change here and the card would stay closed.
    title = "Quiet continuity checks \u00B7 Review available";
    io.MouseDown[0] = false;
    frame();
    EXPECT_TRUE(open);
}

}
}
