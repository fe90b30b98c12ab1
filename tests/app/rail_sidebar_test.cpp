/*
 * Checks the small functions behind the window's chrome: save status wording, rail sizes and tool
 * clicks, writing progress, and the sidebar's width rules and title. They are called directly with
 * plain values or a hand-built store or state, and their results compared with fixed expectations.
 * Only the label-width test draws ImGui frames. The tests share no state, but inside the
 * tool-click and sidebar tests each call starts from what the previous one left, so the order of
 * those lines matters.
 */
#include "../support/headless_gui.hpp"
#include "app/command_bar.hpp"
#include "app/rail.hpp"
#include "app/save_status.hpp"
#include "app/sidebar.hpp"
#include "app/writing_progress.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

using namespace mirefold::app;
using mirefold::store::SaveState;
using Role = mirefold::ui::PaletteRole;

// The rows fix an order of precedence: a save error outranks pending edits, and pending edits
// outrank the stored state. Saved with no flags reads as saved, with dirty set as saving, and with
// the error set as not saved. The row cast from 9 expects the saving text, so a state outside the
// named rows makes no claim that the work is saved.
TEST(SaveStatus, TextAndColourOfEveryState)
{
    Palette p = mirefold::ui::light_palette();
    struct Case {
        SaveState state;
        bool dirty, save_error;
        SaveStatus expected;
    } cases[] = {
        { SaveState::Saved, false, false, { "Saved on this device", SAVED_GREEN } },
        { SaveState::NoProject, false, false, { "Opened on this device", SAVED_GREEN } },
        { SaveState::Edited, false, false, { "Saving\u2026", SAVING_AMBER } },
        { SaveState::Saving, false, false, { "Saving\u2026", SAVING_AMBER } },
        { SaveState::SaveFailed, false, true, { "Not saved", p[Role::Danger] } },
        { SaveState::WindowConflict, false, true, { "Another window has newer work", p[Role::Danger] } },
        { static_cast<SaveState>(9), false, false, { "Saving\u2026", SAVING_AMBER } },
        // Edits not yet handed to the store read as saving whatever the store says...
        { SaveState::Saved, true, false, { "Saving\u2026", SAVING_AMBER } },
        { SaveState::NoProject, true, false, { "Saving\u2026", SAVING_AMBER } },
        // ...except while saves fail: autosave is off then, and nothing is being saved.
        { SaveState::SaveFailed, true, true, { "Not saved", p[Role::Danger] } },
        { SaveState::WindowConflict, true, true, { "Another window has newer work", p[Role::Danger] } },
        // A save error the store still holds never reads as saved.
        { SaveState::Saved, false, true, { "Not saved", p[Role::Danger] } },
        { SaveState::NoProject, false, true, { "Not saved", p[Role::Danger] } },
    };
    for (auto const& c : cases) {
        // Every row fails on the same source line, so the trace carries the inputs that tell the
        // rows apart.
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.state) << " dirty " << c.dirty << " error " << c.save_error);
        EXPECT_EQ(save_status(c.state, c.dirty, c.save_error, p), c.expected);
    }
}

// The store marks a failed save with its sentence; from then on no chrome text claims the work is
// on this device until a save succeeds.
TEST(SaveStatus, FailingSavesNeverReadAsSaved)
{
    Palette p = mirefold::ui::dark_palette();
    mirefold::store::LibraryStore store;
    store.project = mirefold::core::Project {};
    store.save_state = SaveState::Saved;
    EXPECT_EQ(save_status(store, false, false, p).text, SAVED_TEXT);
    EXPECT_EQ(save_status(store, true, true, p).text, NOT_SAVED_TEXT) << "edits the store refused are not saved";
    // From here the error argument stays false, so the sentence held in the store is the only sign
    // of failure that save_status can go by.
    store.error = "The project could not be saved.";
    for (SaveState state : { SaveState::NoProject, SaveState::Saved, SaveState::SaveFailed }) {
        store.save_state = state;
        for (bool dirty : { false, true }) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(state) << " dirty " << dirty);
            // Only the two reassuring texts are ruled out, which leaves the exact wording for each
            // state to the table above.
            EXPECT_NE(save_status(store, dirty, false, p).text, SAVED_TEXT);
            EXPECT_NE(save_status(store, dirty, false, p).text, OPENED_TEXT);
        }
    }
}

// The command bar keeps the label one width while it moves between opened, saving and saved, so
// the buttons after it stand still as the writer types.
TEST(SaveStatus, LabelKeepsItsSlotWhileTheWriterWorks)
{
    mirefold::test_support::HeadlessGui gui(800, 200);
    mirefold::test_support::HeadlessShell shell(800, 200);
    const auto& p = mirefold::ui::light_palette();
    auto width_of = [&](std::string_view text, float slot) {
        ImGui::NewFrame();
        ImGui::Begin("##save-slot", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        save_status_label(shell, p, { text, SAVED_GREEN }, slot);
        // GetItemRectSize reports the last item submitted, so it has to be read straight after the
        // label and before End.
        float width = ImGui::GetItemRectSize().x;
        ImGui::End();
        ImGui::Render();
        return width;
    };
    float slot = save_status_slot_width(shell, p);
    for (std::string_view text : { OPENED_TEXT, SAVING_TEXT, SAVED_TEXT }) {
        SCOPED_TRACE(text);
        // Exact equality catches both a label that shrinks to a short text and one that outgrows
        // the slot.
        EXPECT_EQ(width_of(text, slot), slot);
    }
    EXPECT_LT(width_of(SAVING_TEXT, 0), slot) << "without a slot the label is only as wide as its text";
}

TEST(Rail, ButtonHeightAndLowerGroup)
{
    EXPECT_EQ(rail_button_height(829), 26);
    // A height just under the limit must not be rounded up to 830.
    EXPECT_EQ(rail_button_height(829.9f), 26);
    EXPECT_EQ(rail_button_height(830), 30);
    // Seven buttons of 30 plus 8 make 218; without the flag there is one button fewer, so 6 x 26 +
    // 8 makes 164.
    EXPECT_EQ(rail_lower_group_height(30, true), 218);
    EXPECT_EQ(rail_lower_group_height(26, false), 164);
}

TEST(Rail, ToolButtons)
{
    // An assertion that stops the test, because the lines below index entries 0 and 4.
    ASSERT_EQ(std::size(TOOL_TABS), 5u);
    EXPECT_STREQ(TOOL_TABS[0].hover, "Search & snapshots");
    EXPECT_STREQ(TOOL_TABS[4].icon, "export");

    // Empty means no panel is open. Each click updates this value in place, and the result is true
    // only when the click opens tab 0, whose field then takes the focus.
    std::optional<int> open;
    EXPECT_TRUE(click_tool_tab(open, 0)) << "opening search focuses its field";
    EXPECT_EQ(open, 0);
    EXPECT_FALSE(click_tool_tab(open, 0)) << "a second click closes the panel";
    EXPECT_EQ(open, std::nullopt);
    EXPECT_FALSE(click_tool_tab(open, 2));
    EXPECT_EQ(open, 2);
    EXPECT_TRUE(click_tool_tab(open, 0)) << "search opened from another tool";
    EXPECT_EQ(open, 0);
}

TEST(Rail, ContinuityButton)
{
    EXPECT_EQ(continuity_hover_text(0), "Read-only continuity research");
    EXPECT_EQ(continuity_hover_text(1), "1 possible continuity item to review");
    EXPECT_EQ(continuity_hover_text(2), "2 possible continuity items to review");
    mirefold::ui::Rect button { 5, 100, 39, 130 };
    // The badge keeps its right edge 3 past the button (39 + 3 = 42) and its top 2 above it (100 -
    // 2 = 98). A second digit widens it from 14 to 18 by moving only the left edge, from 28 to 24.
    EXPECT_EQ(continuity_badge_rect(button, 5), (mirefold::ui::Rect { 28, 98, 42, 112 })) << "at least 14 wide";
    EXPECT_EQ(continuity_badge_rect(button, 12), (mirefold::ui::Rect { 24, 98, 42, 112 }));
}

TEST(WritingProgress, TextAndBar)
{
    // Both ends are clamped: -120 words show as 0 with an empty bar, and 750 of 500 fills the bar
    // to 1 rather than 1.5. A goal of 0 must not lead to a division: 3 words fill the bar and 0
    // words leave it empty, though both read as reached.
    struct Case {
        std::int64_t net, goal;
        bool reached;
        std::string_view text;
        float fraction;
    } cases[] = {
        { -120, 500, false, "0 / 500 words today", 0 },
        { 250, 500, false, "250 / 500 words today", 0.5f },
        { 750, 500, true, "Daily goal reached", 1 },
        { 3, 0, true, "Daily goal reached", 1 },
        { 0, 0, true, "Daily goal reached", 0 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.net);
        TodayFigures today { c.net, 0, c.reached };
        EXPECT_EQ(writing_progress_text(today, c.goal), c.text);
        EXPECT_FLOAT_EQ(writing_progress_fraction(today, c.goal), c.fraction);
    }
    EXPECT_EQ(space_label(false), "Writing space");
    EXPECT_EQ(space_label(true), "Planning space");
    EXPECT_EQ(words_text(12345), "12,345 words");
}

TEST(Sidebar, ToggleAtTheNarrowBoundary)
{
    AppState state;
    // Below 900 points the in-memory flag flips and nothing is saved.
    EXPECT_FALSE(toggle_sidebar(state, 899));
    EXPECT_TRUE(state.sidebar_open_narrow);
    EXPECT_FALSE(state.settings.sidebar_collapsed);
    // Under 900 the kind follows the in-memory flag, so the sidebar just opened is drawn in full.
    EXPECT_EQ(sidebar_kind(899, state.sidebar_open_narrow, state.settings.sidebar_collapsed), SidebarKind::Full);
    // From 900 points the stored setting flips and must be saved.
    EXPECT_TRUE(toggle_sidebar(state, 900));
    EXPECT_TRUE(state.settings.sidebar_collapsed);
    EXPECT_TRUE(state.sidebar_open_narrow);
    // The in-memory flag is still true here, yet the result is slim: from 900 only the stored
    // setting counts.
    EXPECT_EQ(sidebar_kind(900, state.sidebar_open_narrow, state.settings.sidebar_collapsed), SidebarKind::Slim);
}

TEST(Sidebar, TitleFieldShowsThePendingEditOfTheOpenProjectOnly)
{
    AppState state;
    // With no store in the state the title is empty text.
    EXPECT_EQ(project_title_text(state), "");
    mirefold::core::Project project;
    project.id = "p1";
    project.project_name = "The Moor";
    mirefold::store::LibraryStore store;
    store.project = project;
    state.store = std::move(store);
    EXPECT_EQ(project_title_text(state), "The Moor");
    // A pending edit is a project id paired with the typed text, and it replaces the stored name
    // only while its id matches the open project.
    state.views.title_edit = std::pair { std::string("p1"), std::string("  ") };
    EXPECT_EQ(project_title_text(state), "  ") << "a blank edit is still shown";
    // An edit left over from project p0 must not appear as the title of p1.
    state.views.title_edit = std::pair { std::string("p0"), std::string("Other") };
    EXPECT_EQ(project_title_text(state), "The Moor");
}
