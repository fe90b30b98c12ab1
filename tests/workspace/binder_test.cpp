/*
 * Tests the binder's logic without drawing it: the list of rows, where new items go, and the
 * actions that menus, keys and drags send. Actions reach the project through the store, and the
 * tests read the result back from the store's tree and from the Workspace, which holds selection,
 * collapsed folders, open edits and errors. Several tests compare change_count before and after,
 * to prove that an action with nothing to do sends no command.
 */
#include "workspace_fixture.hpp"

#include "core/tree.hpp"
#include "workspace/binder.hpp"
#include "workspace/tabs.hpp"

using namespace mirefold;
using namespace mirefold::workspace;
namespace act = mirefold::workspace::binder_action;

namespace {

// Adds a folder with one document and a second document to the session's project, so there is a
// first, a middle and a last item in the root and an only child in the folder.
class BinderTest : public test::WorkspaceSession {
protected:
    void SetUp() override
    {
        test::WorkspaceSession::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before the store is used.
        if (HasFatalFailure())
            return;
        auto folder = core::new_folder_node("Part");
        // The ids are taken before the nodes are moved into the tree.
        folder_id = folder.id;
        auto inner = core::new_file_node("Inner");
        inner_id = inner.id;
        folder.children.emplace_back(std::move(inner));
        ASSERT_TRUE(store::apply_project_command(store, core::InsertItem { store.project->tree.id, std::nullopt, core::ManuscriptNode(std::move(folder)) }));
        second_id = add_file("Two");
        workspace = new_workspace(store);
        // Tests start without a selection, so one found later was made by the action under test.
        workspace.selected_item.reset();
    }

    // The ids of the folder's children in stored order.
    std::vector<std::string> children_of(const std::string& id) const
    {
        // An unknown id, or one that is no folder, gives an empty list. The result is a copy and
        // has to be read again after each change.
        const core::Folder* folder = core::find_folder_node(store.project->tree, id);
        std::vector<std::string> ids;
        if (folder)
            for (const auto& child : folder->children)
                ids.push_back(core::node_id(child));
        return ids;
    }

    std::string root() const { return store.project->tree.id; }

    // root: One (file_id), Part { Inner }, Two
    std::string folder_id, inner_id, second_id;
    Workspace workspace;
};

}

TEST_F(BinderTest, LinesListTheRootFirstThenTheTreeInStoredOrder)
{
    auto lines = binder_lines(*store.project, false);
    // The root, One, Part, Inner and Two. Folders are followed at once by their children, one
    // level deeper, and the root has no parent id.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], (BinderLine { root(), "Manuscript", "", 0, true, false })) << "an untitled root reads \"Manuscript\"";
    EXPECT_EQ(lines[2], (BinderLine { folder_id, "Part", root(), 1, true, false }));
    EXPECT_EQ(lines[3], (BinderLine { inner_id, "Inner", folder_id, 2, false, false }));
    EXPECT_EQ(lines[4].id, second_id);
    auto sorted = binder_lines(*store.project, true);
    std::vector<std::string> titles;
    for (const auto& line : sorted)
        titles.push_back(line.title);
    // Sorting works among siblings only: Inner stays below Part, although a flat list by title
    // would put it before One.
    EXPECT_EQ(titles, (std::vector<std::string> { "Manuscript", "One", "Part", "Inner", "Two" }));
    EXPECT_EQ(sorted[3].depth, 2u) << "title order keeps the depths of stored order";
    // Folders are not counted: the three are One, Inner and Two.
    EXPECT_EQ(document_count_label(*store.project), "3 docs");
}

// A folder takes the new item itself and a document passes it to its parent. No selection, or an
// id that is no longer in the tree, falls back to the root.
TEST_F(BinderTest, AddTargetFollowsTheSelection)
{
    EXPECT_EQ(binder_add_target(*store.project, std::nullopt), root());
    EXPECT_EQ(binder_add_target(*store.project, folder_id), folder_id);
    EXPECT_EQ(binder_add_target(*store.project, inner_id), folder_id);
    EXPECT_EQ(binder_add_target(*store.project, root()), root());
    EXPECT_EQ(binder_add_target(*store.project, std::string("gone")), root());
}

TEST_F(BinderTest, AddingPlacesTheItemAndOpensItForNaming)
{
    // Collapsed first, so that the expansion checked below is the work of the add.
    workspace.collapsed.insert(folder_id);
    add_binder_item(workspace, store, false, inner_id);
    auto part = children_of(folder_id);
    ASSERT_EQ(part.size(), 2u);
    EXPECT_EQ(part[0], inner_id);
    EXPECT_EQ(workspace.active_tab, part[1]) << "a new document opens in the focused pane";
    // A new document is named in its title field, which starts empty although the stored title is
    // "Untitled document". A new folder is renamed in the tree, starting from its stored name.
    EXPECT_EQ(workspace.title_edit, (TitleEdit { part[1], "" }));
    EXPECT_FALSE(workspace.collapsed.contains(folder_id)) << "the new item is visible";

    add_binder_item(workspace, store, true, folder_id);
    part = children_of(folder_id);
    ASSERT_EQ(part.size(), 3u);
    EXPECT_EQ(workspace.selected_item, part[2]) << "a folder goes last into a target folder";
    EXPECT_EQ(workspace.rename, (TitleEdit { part[2], "New folder" }));

    add_binder_item(workspace, store, false, std::nullopt);
    EXPECT_EQ(children_of(root()).back(), workspace.active_tab) << "no target: last in the root";
    EXPECT_EQ(core::find_file_from_root(*store.project, *workspace.active_tab)->title, "Untitled document");
}

TEST_F(BinderTest, MoveByStepsAmongSiblingsAndSendsNothingAtTheEnds)
{
    // One is first, Two is last and Inner has no siblings, so each of these steps would leave its
    // folder's range.
    auto changes = store.change_count;
    apply_binder_action(workspace, store, act::MoveBy { file_id, -1 });
    apply_binder_action(workspace, store, act::MoveBy { second_id, +1 });
    apply_binder_action(workspace, store, act::MoveBy { inner_id, +1 });
    apply_binder_action(workspace, store, act::MoveBy { "gone", +1 });
    EXPECT_EQ(store.change_count, changes) << "no command at either end or for a missing item";
    EXPECT_FALSE(workspace.error);

    // From One, Part, Two the step up gives One, Two, Part. The next step moves One down past Two,
    // and a single undo takes back that step alone.
    apply_binder_action(workspace, store, act::MoveBy { second_id, -1 });
    EXPECT_EQ(children_of(root()), (std::vector<std::string> { file_id, second_id, folder_id }));
    apply_binder_action(workspace, store, act::MoveBy { file_id, +1 });
    EXPECT_EQ(children_of(root()), (std::vector<std::string> { second_id, file_id, folder_id }));
    ASSERT_TRUE(store::undo_or_redo(store, store::HistoryStep::Undo));
    EXPECT_EQ(children_of(root()), (std::vector<std::string> { file_id, second_id, folder_id }));
}

TEST_F(BinderTest, MoveToFolderExpandsTheTargetEvenWhenRefused)
{
    auto sub = core::new_folder_node("Sub");
    std::string sub_id = sub.id;
    ASSERT_TRUE(store::apply_project_command(store, core::InsertItem { folder_id, std::nullopt, core::ManuscriptNode(std::move(sub)) }));
    // Both folders start collapsed, to tell which of them each move opens.
    workspace.collapsed = { sub_id, folder_id };

    // Part goes into its own subfolder, which the store refuses. The target is expanded all the
    // same, and the tree keeps its order.
    apply_binder_action(workspace, store, act::MoveToFolder { folder_id, sub_id });
    ASSERT_TRUE(workspace.error);
    EXPECT_NE(workspace.error->find("cannot move an item inside itself"), std::string::npos) << *workspace.error;
    EXPECT_FALSE(workspace.collapsed.contains(sub_id));
    EXPECT_EQ(children_of(folder_id), (std::vector<std::string> { inner_id, sub_id }));

    apply_binder_action(workspace, store, act::MoveToFolder { file_id, folder_id });
    EXPECT_EQ(children_of(folder_id), (std::vector<std::string> { inner_id, sub_id, file_id }));
    EXPECT_FALSE(workspace.collapsed.contains(folder_id));
    EXPECT_FALSE(workspace.view_changed) << "the automatic expansion is not a view change";
}

TEST_F(BinderTest, DuplicateLandsDirectlyAfterTheItemAndBecomesTheSelection)
{
    apply_binder_action(workspace, store, act::Duplicate { folder_id });
    auto top = children_of(root());
    ASSERT_EQ(top.size(), 4u);
    EXPECT_EQ(top[1], folder_id);
    EXPECT_EQ(top[3], second_id);
    // The copy sits at index 2, between the original at 1 and Two, which moved from 2 to 3.
    EXPECT_EQ(workspace.selected_item, top[2]);
    auto copied = children_of(top[2]);
    ASSERT_EQ(copied.size(), 1u) << "the whole subtree is copied";
    // Copies get ids of their own. Selection, tabs and moves all find items by id, so a shared one
    // would be ambiguous.
    EXPECT_NE(copied[0], inner_id);
}

TEST_F(BinderTest, DropMoveRenameAndSortActions)
{
    workspace.collapsed.insert(folder_id);
    apply_binder_action(workspace, store, act::DropMove { 0, second_id, folder_id });
    EXPECT_EQ(children_of(folder_id), (std::vector<std::string> { second_id, inner_id }));
    EXPECT_EQ(workspace.selected_item, second_id);
    EXPECT_FALSE(workspace.collapsed.contains(folder_id));

    // Both are cleared after the successful drop, so that any trace of the refused one would show.
    workspace.view_changed = false;
    workspace.selected_item.reset();
    // Part has two children at this point, so index 9 lies outside the folder and the move fails.
    apply_binder_action(workspace, store, act::DropMove { 9, file_id, folder_id });
    EXPECT_TRUE(workspace.error);
    EXPECT_FALSE(workspace.selected_item) << "a refused drop changes no selection";
    EXPECT_FALSE(workspace.view_changed);

    auto changes = store.change_count;
    apply_binder_action(workspace, store, act::StartRename { folder_id, "Part" });
    // An empty title still closes the rename field, and the folder keeps its old name.
    apply_binder_action(workspace, store, act::CommitRename { folder_id, "" });
    EXPECT_FALSE(workspace.rename);
    EXPECT_EQ(store.change_count, changes) << "an empty title sends nothing";
    apply_binder_action(workspace, store, act::CommitRename { folder_id, "Act One" });
    EXPECT_EQ(core::find_folder_node(store.project->tree, folder_id)->title, "Act One");

    // The first drop left Part expanded, so this toggle collapses it; it also selects the folder.
    // Unlike the automatic expansion of a drop, toggles made by the user count as a view change.
    apply_binder_action(workspace, store, act::ToggleFolder { folder_id });
    apply_binder_action(workspace, store, act::ToggleSort {});
    EXPECT_TRUE(workspace.collapsed.contains(folder_id));
    EXPECT_EQ(workspace.selected_item, folder_id);
    EXPECT_TRUE(workspace.sort_by_title);
    EXPECT_TRUE(workspace.view_changed);
}

TEST_F(BinderTest, DeleteKeyGate)
{
    // One list serves all the checks, since neither ids nor titles change before the deletion at
    // the end.
    auto lines = binder_lines(*store.project, false);
    workspace.binder_focused = true;
    workspace.active_tab = second_id;
    EXPECT_EQ(binder_delete_request(workspace, lines), (std::optional<BinderAction>(act::RequestDelete { second_id, "Two" })))
        << "without a selection the active document is the current item";
    workspace.selected_item = root();
    EXPECT_FALSE(binder_delete_request(workspace, lines)) << "never the root";
    workspace.selected_item = folder_id;
    workspace.rename = TitleEdit { folder_id, "P" };
    EXPECT_FALSE(binder_delete_request(workspace, lines)) << "not while renaming";
    workspace.rename.reset();
    workspace.binder_focused = false;
    EXPECT_FALSE(binder_delete_request(workspace, lines)) << "not when the last press fell outside the tree";
    workspace.binder_focused = true;

    // The selection is still Part and the gate is open again, so the request has a value. The
    // action only records a pending deletion; the tree changes when it is confirmed.
    apply_binder_action(workspace, store, *binder_delete_request(workspace, lines));
    ASSERT_TRUE(workspace.pending_delete);
    confirm_pending_delete(workspace, store);
    EXPECT_EQ(children_of(root()), (std::vector<std::string> { file_id, second_id }));
    ASSERT_TRUE(store::undo_or_redo(store, store::HistoryStep::Undo));
    // Undo puts the folder back in its old place between the documents, not at the end.
    EXPECT_EQ(children_of(root()), (std::vector<std::string> { file_id, folder_id, second_id }));
}
