/*
 * Tests the state behind the Tools panel: the cached word count, the tab numbers, and the project
 * search with its cached entries and hits. The caches live in the panel state and are renewed when
 * a command applied through the store gives the project a new revision. Several tests therefore
 * edit the project directly as well, which the caches must not notice, and then apply a real
 * command, which they must. Search hits are also turned into open actions, linking the search to
 * carry_out.
 */
#include "panel_fixture.hpp"

#include "toolpanel/project_search.hpp"

#include <functional>
#include <string_view>

using namespace mirefold;
using namespace mirefold::toolpanel;

namespace {

class ToolsStateTest : public test::PanelSession { };

}

TEST_F(ToolsStateTest, TheWordCountIsCountedOncePerChangeOfTheProject)
{
    add_document("Fen", { "three small words" });
    // The three words are those of the text; the title "Fen" is not counted.
    EXPECT_EQ(cached_word_count(panel, *open_store), 3u);

    // A change that bypasses the store's counter stays unseen: the count is not taken per frame.
    project().tree.children.clear();
    // A fresh count of the emptied tree would give 0, so 3 can only come from the cache.
    EXPECT_EQ(cached_word_count(panel, *open_store), 3u);

    add_document("Moor", { "one" });
    // The tree was emptied above, so the new document stands alone: the result is 1, not 3 + 1 =
    // 4.
    EXPECT_EQ(cached_word_count(panel, *open_store), 1u) << "any applied command moves the key";
}

TEST_F(ToolsStateTest, TabsByNumber)
{
    EXPECT_EQ(tool_tab_from_index(std::nullopt), std::nullopt);
    // The last valid index is 4. Numbers on either side of the range give no tab instead of being
    // clamped to the nearest one.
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
    // This empty result is now cached for "egret". The query stays the same below, so the new
    // revision alone has to bring about another search.
    EXPECT_TRUE(project_search_hits(panel, *open_store).shown.empty());

    ASSERT_TRUE(store::apply_project_command(*open_store, core::ReplaceDocument { fen, { core::new_block("p", "an egret") } }));
    auto hits = project_search_hits(panel, *open_store).shown;
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].entry->kind, "block");
    EXPECT_EQ(search_hit_kind_line(hits[0]), "block · 1 match");
    auto target = search_hit_target(hits[0]);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->kind, OpenKind::DocumentItem);
    // The hit is a block, but what gets opened is the document that holds it.
    EXPECT_EQ(target->id, fen);
}

TEST_F(ToolsStateTest, TheRootFolderHitSelectsTheRoot)
{
    // The query is taken from the root's own title, so the test does not depend on how the fixture
    // names it.
    panel.search_query = project().tree.title.substr(0, 4);
    auto hits = project_search_hits(panel, *open_store).shown;
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits[0].entry->kind, "folder");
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
    // The remark about the first 200 starts at 201, not at 200 itself. One hit takes the singular,
    // and 1234 is written with a thousands separator.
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
    // The same hit gains a target once it is a node with a board id, and that target is the board.
    hit.board_id = "b1";
    ASSERT_TRUE(search_hit_target(hit));
    EXPECT_EQ(search_hit_target(hit)->kind, OpenKind::BoardItem);
}

TEST_F(ToolsStateTest, ASecondSearchOfAnUnchangedProjectReusesTheEntries)
{
    std::string fen = add_document("Fen", { "heron" });
    panel.search_query = "heron";
    ASSERT_EQ(project_search_hits(panel, *open_store).total, 1u);
    // The address of the first entry serves as a mark: if it is unchanged after more searches, the
    // entries were not gathered again.
    const core::SearchEntry* first = panel.search_entries->data();

    // Changed behind the store's counter: a search that gathered the entries again would see it.
    std::get<core::File>(project().tree.children.back()).blocks[0].html = "egret";
    panel.search_query = "egret";
    // A new query does search again, but over the old entries: "egret" is missing from them and
    // "heron" is still there, though the block now says otherwise.
    EXPECT_EQ(project_search_hits(panel, *open_store).total, 0u);
    panel.search_query = "heron";
    EXPECT_EQ(project_search_hits(panel, *open_store).total, 1u);
    EXPECT_EQ(panel.search_entries->data(), first);

    // A new revision is seen at the next search.
    ASSERT_TRUE(store::apply_project_command(*open_store, core::ReplaceDocument { fen, { core::new_block("p", "a bittern") } }));
    // The query is still "heron" and the text is now "a bittern", so 0 shows that the entries were
    // renewed.
    EXPECT_EQ(project_search_hits(panel, *open_store).total, 0u);
    panel.search_query = "bittern";
    EXPECT_EQ(project_search_hits(panel, *open_store).total, 1u);
}

TEST_F(ToolsStateTest, EveryHitIsCountedButOnlyTheCardsAreKept)
{
    struct Case {
        std::size_t blocks;
        std::size_t shown;
    };
    // The sizes lie around the limit of 200 cards: below it, exactly on it, one above and far
    // above.
    const Case cases[] = { { 3, 3 }, { 200, 200 }, { 201, 200 }, { 450, 200 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blocks);
        // Every block matches once and the title does not match, so the total equals the number of
        // blocks.
        std::string fen = add_document("Fen", std::vector<std::string>(c.blocks, "a heron"));
        panel.search_query = "heron";
        ProjectSearchHits hits = project_search_hits(panel, *open_store);
        EXPECT_EQ(hits.total, c.blocks);
        // The reference result: the same entries searched without the limit on cards.
        const auto all = core::search_project_text(*panel.search_entries, "heron", false, false);
        ASSERT_EQ(all.size(), c.blocks);
        std::vector<core::SearchHit> shown;
        // A shown hit points at its entry and has its excerpt made on request, so a full SearchHit
        // is put together here to compare with the reference.
        for (const ShownSearchHit& hit : hits.shown)
            shown.push_back(core::SearchHit { *hit.entry, search_hit_excerpt(hit), hit.match_count });
        EXPECT_EQ(shown, std::vector<core::SearchHit>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(c.shown)));
        EXPECT_EQ(search_count_line(hits.total), search_count_line(c.blocks));
        // Removes this case's blocks; otherwise the second case would count 3 + 200 = 203.
        ASSERT_TRUE(store::apply_project_command(*open_store, core::DeleteItem { fen }));
    }
}

TEST_F(ToolsStateTest, TheHitsAreSearchedAgainOnlyWhenTheQueryAnOptionOrTheProjectChanged)
{
    std::string fen = add_document("Fen", { "a Heron", "herons", "heron", "Heron" });
    panel.search_query = "heron";
    ASSERT_EQ(project_search_hits(panel, *open_store).total, 4u);

    struct Case {
        const char* change;
        std::function<void()> make;
        std::size_t total;
    };
    // The changes add up, so the order of the cases matters. Ignoring case, all four blocks match;
    // with match case "herons" and "heron" remain; whole words drops "herons"; the query "Heron"
    // then finds "a Heron" and "Heron"; the replaced document has one block left.
    const Case cases[] = {
        { "nothing", [] {}, 4 },
        { "match case", [&] { panel.match_case = true; }, 2 },
        { "whole words", [&] { panel.whole_words = true; }, 1 },
        { "query", [&] { panel.search_query = "Heron"; }, 2 },
        { "project", [&] { ASSERT_TRUE(store::apply_project_command(*open_store, core::ReplaceDocument { fen, { core::new_block("p", "Heron") } })); }, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        const std::uint64_t before = panel.searches_run;
        c.make();
        // Several frames draw the tab after the change; only the first of them may search.
        for (int frame = 0; frame < 4; ++frame)
            EXPECT_EQ(project_search_hits(panel, *open_store).total, c.total);
        // The search before the loop already filled the cache, so "nothing" costs no search, and
        // every other change costs one over four frames.
        EXPECT_EQ(panel.searches_run - before, std::string_view(c.change) == "nothing" ? 0u : 1u);
    }
}
