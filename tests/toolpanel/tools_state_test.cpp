#include "panel_fixture.hpp"

#include "toolpanel/project_search.hpp"

using namespace mirefold;
using namespace mirefold::toolpanel;

namespace {

class ToolsStateTest : public test::PanelSession { };

}

TEST_F(ToolsStateTest, TheWordCountIsCountedOncePerChangeOfTheProject)
{
    add_document("Fen", { "three small words" });
    EXPECT_EQ(cached_word_count(panel, *open_store), 3u);

    // A change that bypasses the store's counter stays unseen: the count is not taken per frame.
    project().tree.children.clear();
    EXPECT_EQ(cached_word_count(panel, *open_store), 3u);

    add_document("Moor", { "one" });
    EXPECT_EQ(cached_word_count(panel, *open_store), 1u) << "any applied command moves the key";
}

TEST_F(ToolsStateTest, ResetEmptiesEveryTabsMemory)
{
    panel.search_query = "Anna";
    panel.match_case = true;
    panel.focus_search = true;
    panel.replace_review.emplace();
    panel.snapshot_choice = "s1";
    panel.confirm_restore = true;
    panel.export_preview = ExportPreview {};
    panel.status_message = "Saved.";
    panel.link_label = "echo";
    (void)cached_word_count(panel, *open_store);
    (void)cached_search_entries(panel, *open_store);

    reset_tools_panel(panel);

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

TEST_F(ToolsStateTest, TabsByNumber)
{
    EXPECT_EQ(tool_tab_from_index(std::nullopt), std::nullopt);
    EXPECT_EQ(tool_tab_from_index(5), std::nullopt);
    EXPECT_EQ(tool_tab_from_index(-1), std::nullopt);
    ASSERT_EQ(tool_tab_from_index(4), ToolTab::ExportAndRecovery);
    EXPECT_EQ(tool_tab_title(ToolTab::ExportAndRecovery), "Export & recovery");
    EXPECT_EQ(tool_tab_heading(ToolTab::ExportAndRecovery), "Backups & manuscript exports");
    EXPECT_EQ(tool_tab_heading(ToolTab::SearchAndSnapshots), "Find & review");
}

TEST_F(ToolsStateTest, SearchFindsChangedTextOnlyAfterTheProjectChanged)
{
    std::string fen = add_document("Fen", { "heron" });
    panel.search_query = "egret";
    EXPECT_TRUE(project_search_hits(panel, *open_store).empty());

    ASSERT_TRUE(store::apply_project_command(*open_store, core::ReplaceDocument { fen, { core::new_block("p", "an egret") } }));
    auto hits = project_search_hits(panel, *open_store);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].kind, "block");
    EXPECT_EQ(search_hit_kind_line(hits[0]), "block · 1 match");
    auto target = search_hit_target(hits[0]);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->kind, OpenKind::DocumentItem);
    EXPECT_EQ(target->id, fen);
}

TEST_F(ToolsStateTest, TheRootFolderHitSelectsTheRoot)
{
    panel.search_query = project().tree.title.substr(0, 4);
    auto hits = project_search_hits(panel, *open_store);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits[0].kind, "folder");
    auto target = search_hit_target(hits[0]);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->kind, OpenKind::FolderItem);
    EXPECT_EQ(target->id, project().tree.id);

    carry_out({ *target });
    EXPECT_EQ(open_workspace->selected_item, project().tree.id);
}

TEST_F(ToolsStateTest, CountLine)
{
    struct Case {
        std::size_t hits;
        std::string line;
    };
    const Case cases[] = {
        { 0, "0 matching items" },
        { 1, "1 matching item" },
        { 200, "200 matching items" },
        { 201, "201 matching items · Showing the first 200" },
        { 1234, "1,234 matching items · Showing the first 200" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(search_count_line(c.hits), c.line);
}

TEST_F(ToolsStateTest, BoardFoldersAndLinksHaveNoTarget)
{
    core::SearchHit hit;
    hit.kind = "wbfolder";
    EXPECT_FALSE(search_hit_target(hit));
    hit.kind = "node";
    hit.board_id = "b1";
    ASSERT_TRUE(search_hit_target(hit));
    EXPECT_EQ(search_hit_target(hit)->kind, OpenKind::BoardItem);
}
