/*
 * These tests pin down which parts of the application state survive reset_project_views and which
 * go. They fill fields by hand, call the reset, and read the same state back. What sits under
 * state.boards has to come through unchanged, while the title draft, the tool panel and the other
 * fields set under state.views have to end up empty. The store is never set here, so the reset
 * runs with no project open.
 */
#include "app/app_state.hpp"
#include "app/projects_page.hpp"

#include <gtest/gtest.h>

using namespace mirefold;
using namespace mirefold::app;

TEST(BoardsState, OpeningAnotherProjectKeepsViewsFoldersAndTheClipboard)
{
    AppState state;
    state.boards.board_views["plot"] = boards::BoardView { { 12, 40 }, 1.5f };
    state.boards.collapsed_folders.insert("acts");
    // The clipboard gets a real card, so the check afterwards can tell a kept clipboard from one
    // replaced by an empty one.
    state.boards.clipboard = boards::BoardClipboard { { core::new_card("note", "Kept", "c", 0, 0) }, {}, {} };
    state.boards.snapping_off = true;
    reset_project_views(state);
    EXPECT_EQ(state.boards.board_views.at("plot").zoom, 1.5f);
    EXPECT_TRUE(state.boards.collapsed_folders.contains("acts"));
    ASSERT_TRUE(state.boards.clipboard);
    EXPECT_EQ(state.boards.clipboard->cards.at(0).title, "Kept");
    EXPECT_TRUE(state.boards.snapping_off);
}

TEST(ProjectViews, OpeningAnotherProjectDropsEveryViewOfTheLast)
{
    AppState state;
    // Both references name parts of state itself, so the checks after the reset read the very
    // fields it worked on.
    ProjectViews& views = state.views;
    views.title_edit = std::pair { std::string("p1"), std::string("Draft tit") };
    views.open_tool = 2;
    views.focus_mode = true;
    // A default-built cache is enough, because the later check asks only whether the optional
    // holds a value.
    views.progress_cache = ProgressCache {};
    toolpanel::ToolsPanelState& panel = views.tools_panel;
    panel.search_query = "Anna";
    panel.match_case = true;
    panel.focus_search = true;
    panel.replace_review.emplace();
    panel.snapshot_choice = "s1";
    panel.confirm_restore = true;
    panel.export_preview = toolpanel::ExportPreview {};
    panel.status_message = "Saved.";
    panel.link_label = "echo";
    panel.word_count_cached = true;
    panel.search_entries.emplace();

    reset_project_views(state);

    EXPECT_FALSE(views.title_edit);
    EXPECT_FALSE(views.open_tool);
    EXPECT_FALSE(views.focus_mode);
    EXPECT_FALSE(views.progress_cache);
    EXPECT_FALSE(views.workspace) << "no project is open";
    EXPECT_TRUE(panel.search_query.empty());
    EXPECT_FALSE(panel.match_case);
    EXPECT_FALSE(panel.focus_search);
    EXPECT_FALSE(panel.replace_review);
    EXPECT_TRUE(panel.snapshot_choice.empty());
    EXPECT_FALSE(panel.confirm_restore);
    EXPECT_FALSE(panel.export_preview);
    EXPECT_TRUE(panel.status_message.empty());
    EXPECT_TRUE(panel.link_label.empty());
    EXPECT_FALSE(panel.word_count_cached);
    EXPECT_FALSE(panel.search_entries);
}
