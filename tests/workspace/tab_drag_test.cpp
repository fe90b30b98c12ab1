/*
 * Checks what happens when a dragged tab is let go: tab_drop_target turns a pointer position into
 * a pane and an optional strip index, and drop_tab carries the move out on the workspace. An index
 * means a place in the tab strip, no index means the pane's body. The focused pane's tabs live in
 * the workspace itself and the other panes in workspace.panes, so a drop that moves the focus also
 * swaps which of the two a pane is found in.
 */
#include "workspace_fixture.hpp"

#include "workspace/tab_drag.hpp"
#include "workspace/tabs.hpp"

using namespace mirefold;
using namespace mirefold::workspace;

namespace {

using Ids = std::vector<std::string>;

class TabDragTest : public test::WorkspaceSession {
protected:
    void SetUp() override
    {
        test::WorkspaceSession::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the setup would go on with a store that may not be ready.
        if (HasFatalFailure())
            return;
        b = add_file("B");
        c = add_file("C");
        workspace = new_workspace(store);
        workspace.tabs = { file_id, b, c };
        workspace.active_tab = file_id;
    }

    // Splits off a second pane holding exactly the given tabs, the first of them active.
    std::string split_with(Ids tabs)
    {
        // The new pane lands at the back of panes and the focus stays on "p1". An empty list
        // leaves it without an active tab.
        split_pane(workspace, SplitDirection::Horizontal);
        workspace.panes.back().tabs = tabs;
        workspace.panes.back().active_tab = tabs.empty() ? std::nullopt : std::optional(tabs.front());
        return workspace.panes.back().id;
    }

    // Looks only among the panes without focus, so the focused pane's id gives null. After a drop
    // has moved the focus away, "p1" is found here.
    const Pane* pane(const std::string& id) const
    {
        auto found = std::ranges::find(workspace.panes, id, &Pane::id);
        return found == workspace.panes.end() ? nullptr : &*found;
    }

    std::string b, c;
    Workspace workspace;
};

}

TEST(TabDropTarget, StripIndexCountsTabMiddlesLeftOfThePointer)
{
    PaneRects panes = { { "p1", { 0, 0, 400, 300 } }, { "p2", { 400, 0, 800, 300 } } };
    // The tab middles are at x 57, 151 and 457. The index counts the middles strictly left of the
    // pointer in that pane: 57 gives 0, 58 gives 1 and 390 gives 2. The last argument, 34, is
    // where the strip ends and the body begins.
    std::vector<TabRect> tabs = { { "p1", { 14, 0, 100, 33 } }, { "p1", { 102, 0, 200, 33 } }, { "p2", { 414, 0, 500, 33 } } };
    struct Case {
        float x, y;
        std::optional<TabDropTarget> expected;
    } cases[] = {
        { 10, 10, TabDropTarget { "p1", 0 } },
        { 57, 10, TabDropTarget { "p1", 0 } }, // exactly on a middle does not count it
        { 58, 10, TabDropTarget { "p1", 1 } },
        { 390, 33.9f, TabDropTarget { "p1", 2 } },
        { 390, 34, TabDropTarget { "p1", std::nullopt } }, // below the strip: the body
        { 400, 10, TabDropTarget { "p1", 2 } }, // the shared edge belongs to the first pane
        { 460, 10, TabDropTarget { "p2", 1 } },
        { 600, 200, TabDropTarget { "p2", std::nullopt } },
        { 900, 10, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(tab_drop_target(panes, tabs, c.x, c.y, 34), c.expected) << c.x << "," << c.y;
    EXPECT_EQ(tab_drop_target(panes, {}, 300, 5, 34), (TabDropTarget { "p1", 0 })) << "no drawn tab: position 0";
}

TEST_F(TabDragTest, ReorderWithinTheStrip)
{
    // The index counts places with the dragged tab still in the strip, so moving right loses one
    // place once the tab is taken out. From "a b c", index 2 puts "a" between "b" and "c", while 0
    // and 1 both leave it where it was.
    struct Case {
        std::size_t index;
        Ids expected;
    } cases[] = {
        { 3, { "b", "c", "a" } }, // the first of three dropped right of the third's middle goes last
        { 0, { "a", "b", "c" } }, // its own place
        { 1, { "a", "b", "c" } },
        { 2, { "b", "a", "c" } },
    };
    for (const auto& k : cases) {
        workspace.tabs = { file_id, b, c };
        drop_tab(workspace, store, { file_id, "p1", "One" }, { "p1", k.index });
        Ids named;
        for (const auto& id : workspace.tabs)
            named.push_back(id == file_id ? "a" : id == b ? "b" : "c");
        EXPECT_EQ(named, k.expected) << "index " << k.index;
    }
    workspace.active_tab = b;
    drop_tab(workspace, store, { file_id, "p1", "One" }, { "p1", std::nullopt });
    EXPECT_EQ(workspace.active_tab, file_id) << "a drop on its own body only activates it";
    EXPECT_EQ(workspace.selected_item, file_id);
}

TEST_F(TabDragTest, DropOnAnotherPaneMovesTheTabAndClosesAnEmptiedSource)
{
    // The document is now open in both panes. The target already has it, so the drop activates
    // that tab without adding a second one, and the emptied source pane closes, leaving the layout
    // a single leaf.
    std::string other = split_with({ c });
    workspace.view_changed = false;
    drop_tab(workspace, store, { c, other, "C" }, { "p1", std::nullopt });
    EXPECT_EQ(workspace.pane_id, "p1");
    EXPECT_EQ(workspace.tabs, (Ids { file_id, b, c })) << "a body drop keeps the target's order for a tab it holds";
    EXPECT_EQ(workspace.active_tab, c);
    EXPECT_TRUE(workspace.panes.empty()) << "the source lost its last tab and closed";
    EXPECT_EQ(workspace.layout, PaneLayout::leaf("p1"));
    EXPECT_TRUE(workspace.view_changed);
}

TEST_F(TabDragTest, DropIntoTheOtherPaneFocusesItAndInsertsAtTheIndex)
{
    std::string other = split_with({ c });
    drop_tab(workspace, store, { b, "p1", "B" }, { other, 0 });
    EXPECT_EQ(workspace.pane_id, other) << "the target becomes the focused pane";
    EXPECT_EQ(workspace.tabs, (Ids { b, c }));
    EXPECT_EQ(workspace.active_tab, b);
    const Pane* source = pane("p1");
    ASSERT_TRUE(source);
    EXPECT_EQ(source->tabs, (Ids { file_id, c }));
    // The moved tab was not the source's active one, so the active tab there stays as it was.
    EXPECT_EQ(source->active_tab, file_id);
}

TEST_F(TabDragTest, ARemovedActiveSourceTabHandsOverToItsNeighbour)
{
    std::string other = split_with({});
    workspace.active_tab = b;
    drop_tab(workspace, store, { b, "p1", "B" }, { other, std::nullopt });
    const Pane* source = pane("p1");
    ASSERT_TRUE(source);
    EXPECT_EQ(source->tabs, (Ids { file_id, c }));
    // The moved tab stood between two others. The tab on its right takes over, not the first one.
    EXPECT_EQ(source->active_tab, c);
}

TEST_F(TabDragTest, AFullTargetLosesItsLeftmostInactiveTab)
{
    Ids full;
    for (int i = 0; i < 12; ++i)
        full.push_back(add_file("F" + std::to_string(i)));
    std::string other = split_with(full);
    // Set before the drop and not used after it, since drop_tab rearranges the panes and may leave
    // this reference dangling.
    auto& target = workspace.panes.back();
    target.active_tab = full[0];
    drop_tab(workspace, store, { b, "p1", "B" }, { other, 5 });
    EXPECT_EQ(workspace.tabs.size(), 12u);
    EXPECT_EQ(workspace.tabs[0], full[0]) << "the active tab stays";
    EXPECT_EQ(std::ranges::count(workspace.tabs, full[1]), 0) << "the leftmost inactive tab went";
    // Twelve tabs fill a pane, so full[1] goes first and eleven remain. The new tab still goes in
    // at 5, after full[0] and full[2] to full[5], although one tab left of that place has gone.
    EXPECT_EQ(workspace.tabs[5], b) << "the index is not corrected for the evicted tab";
}

TEST_F(TabDragTest, AMissingSourceOnlyFocusesTheTarget)
{
    std::string other = split_with({ c });
    // With an unknown source pane the focus moves but nothing is inserted. With an unknown target
    // pane, as below, not even the focus moves.
    drop_tab(workspace, store, { b, "gone", "B" }, { other, 0 });
    EXPECT_EQ(workspace.pane_id, other);
    EXPECT_EQ(workspace.tabs, (Ids { c }));
    drop_tab(workspace, store, { b, "p1", "B" }, { "closed-pane", 0 });
    EXPECT_EQ(workspace.pane_id, other);
    EXPECT_EQ(workspace.tabs, (Ids { c })) << "a pane no longer open changes nothing";
}
