/*
 * Checks how a project's view state, meaning panes, tabs, focus and binder settings, is written to
 * a JSON file and restored when the project is opened. Most tests store a hand-made view, open the
 * project in a workspace that showed another one before, and compare the result, so that missing
 * documents, wrong shapes and unreadable files are covered as well as good ones. Writing depends
 * on the view_changed flag, which a split sets and a write clears.
 */
#include "workspace_fixture.hpp"

#include "store/library_paths.hpp"
#include "store/side_files.hpp"
#include "workspace/view_state.hpp"

using namespace mirefold;
using namespace mirefold::workspace;
using store::Json;

namespace {

class ViewStateTest : public test::WorkspaceSession {
protected:
    // One file for each project, named after its id, in the layouts folder under the library's
    // root.
    std::filesystem::path view_file() const { return root / store::LAYOUTS_DIR / (store.project->id + ".json"); }

    // ASSERT returns only from this helper, so a test goes on after a failed write, though it is
    // marked as failed.
    void store_view(const Json& view) { ASSERT_TRUE(store::write_layout(store, store.project->id, view)); }

    // A workspace that showed another project before switching to the open one.
    Workspace reopened(bool outline_before = true)
    {
        Workspace workspace;
        // The differing project id makes this a switch between projects. The outline switch set
        // beforehand shows whether a test's result was read from the file or carried over from the
        // earlier project.
        workspace.project_id = "earlier-project";
        workspace.outline_mode = outline_before;
        open_project_workspace(workspace, store);
        return workspace;
    }

    void expect_default_layout(const Workspace& workspace)
    {
        EXPECT_EQ(workspace.layout, PaneLayout::leaf("p1"));
        EXPECT_EQ(workspace.pane_id, "p1");
        EXPECT_TRUE(workspace.panes.empty());
        EXPECT_EQ(workspace.tabs, std::vector<std::string> { file_id }) << "the first document opens in the default pane";
        EXPECT_EQ(workspace.active_tab, file_id);
    }
};

// The active value is Json, not a string, so that tests can store null, a missing document's id or
// a number there.
Json pane_with_active(const std::string& id, std::vector<std::string> tabs, Json active)
{
    return { { "type", "pane" }, { "id", id }, { "tabs", tabs }, { "active", std::move(active) } };
}

}

TEST_F(ViewStateTest, RefusedFilesFallBackToTheDefaultLayoutAndLoseNothing)
{
    auto before = *store.project;
    struct Case {
        const char* name;
        std::string bytes;
        // Whether the file's content gets through to the workspace. Text cut off midway and a file
        // over the size limit do not, although the large one is well-formed JSON; an array or null
        // does, but has no keys to offer.
        bool read;
    } cases[] = {
        { "damaged", R"({"tree": {"type": "pane", "id": "a", "tabs": [)", false },
        { "too large", R"({"tree":{"type":"pane","id":"q","tabs":[],"active":null},"pad":")" + std::string(20'000, 'x') + "\"}", false },
        { "an array", "[1, 2]", true },
        { "null", "null", true },
        { "invalid tree", R"({"tree": {"type": "pane", "id": "a", "tabs": [1]}, "mode": "outline", "binderCollapsed": true})", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::put_bytes(view_file(), c.bytes);
        Workspace workspace = reopened();
        expect_default_layout(workspace);
        if (c.read) {
            // The workspace started with the outline on. A file that was read without a mode
            // resets it to off, so only the last case, whose mode is "outline", keeps it on. One
            // bad tab refuses the whole tree there, yet the keys beside the tree count.
            EXPECT_EQ(workspace.outline_mode, std::string_view(c.name) == "invalid tree") << "the other keys of a file read still apply";
            EXPECT_EQ(workspace.binder_open, std::string_view(c.name) != "invalid tree");
        } else {
            EXPECT_TRUE(workspace.outline_mode) << "without a file read the outline switch carries over";
            EXPECT_TRUE(workspace.binder_open);
        }
        EXPECT_EQ(test::read_bytes(view_file()), c.bytes) << "reading never rewrites the file";
        EXPECT_EQ(*store.project, before);
    }
}

// Tabs naming only documents the project does not have are dropped one by one: the panes, the
// focus and the other keys stay as stored.
TEST_F(ViewStateTest, AViewWhoseTabsAllNameMissingDocumentsKeepsItsPanesAndKeys)
{
    const Json stored = { { "tree", { { "type", "split" }, { "direction", "vertical" },
                                        { "first", pane_with_active("left-pane", { "gone-doc-1", "gone-doc-2" }, "gone-doc-2") },
                                        { "second", pane_with_active("right-pane", { "gone-doc-3" }, "gone-doc-3") } } },
        { "focused", "right-pane" }, { "collapsed", { "a-folder" } }, { "mode", "writing" }, { "binderCollapsed", true } };
    store_view(stored);
    const std::string bytes = test::read_bytes(view_file());
    Workspace workspace = reopened();
    EXPECT_EQ(workspace.layout, PaneLayout::split(SplitDirection::Vertical, PaneLayout::leaf("left-pane"), PaneLayout::leaf("right-pane")));
    EXPECT_EQ(workspace.pane_id, "right-pane");
    // Two leaves in the layout mean one entry here, since the focused pane is held by the
    // workspace itself.
    ASSERT_EQ(workspace.panes.size(), 1u);
    EXPECT_EQ(workspace.panes[0].id, "left-pane");
    EXPECT_TRUE(workspace.panes[0].tabs.empty());
    EXPECT_FALSE(workspace.panes[0].active_tab);
    EXPECT_TRUE(workspace.tabs.empty()) << "with two panes open, neither takes the first document by itself";
    EXPECT_FALSE(workspace.active_tab);
    EXPECT_FALSE(workspace.outline_mode) << "the stored mode applies";
    EXPECT_EQ(workspace.collapsed, (std::set<std::string> { "a-folder" }));
    EXPECT_FALSE(workspace.binder_open);
    EXPECT_EQ(test::read_bytes(view_file()), bytes) << "reading never rewrites the file";
}

TEST_F(ViewStateTest, AStoredTabOfThisProjectKeepsTheStoredLayout)
{
    // The focused pane's active tab names a missing document. It is dropped, and the tab that
    // remains becomes the active one.
    store_view({ { "tree", { { "type", "split" }, { "direction", "vertical" },
                             { "first", pane_with_active("a", { "gone-doc", file_id }, "gone-doc") },
                             { "second", pane_with_active("b", { "gone-doc-2" }, nullptr) } } },
        { "focused", "a" } });
    Workspace workspace = reopened();
    EXPECT_EQ(workspace.pane_id, "a");
    EXPECT_EQ(workspace.tabs, std::vector<std::string> { file_id }) << "tabs of deleted documents go, the others stay";
    EXPECT_EQ(workspace.active_tab, file_id);
    ASSERT_EQ(workspace.panes.size(), 1u);
    EXPECT_TRUE(workspace.panes[0].tabs.empty());
}

TEST_F(ViewStateTest, RestoresTabsPanesAndBinderKeys)
{
    std::string d2 = add_file("Two");
    // Pane "a" holds a repeated and a missing document, so four stored tabs come down to two. Its
    // active tab is among those dropped, and the first one left takes its place.
    Json tree = { { "type", "split" }, { "direction", "horizontal" },
        { "first", pane_with_active("a", { file_id, "gone", file_id, d2 }, "gone") }, { "second", pane_with_active("b", { "gone" }, "gone") } };
    // The repeated "f1" and the number 3 are skipped one by one, leaving "f1" and "f2". Unlike a
    // number among the tabs, a number here does not spoil the rest.
    store_view({ { "tree", tree }, { "focused", "b" }, { "mode", "outline" }, { "sort", "title" },
        { "collapsed", Json::array({ "f1", "f1", 3, "f2" }) }, { "binderCollapsed", true } });
    // The outline starts off, so finding it on below shows that the stored mode was applied.
    Workspace workspace = reopened(false);
    EXPECT_EQ(workspace.layout, PaneLayout::split(SplitDirection::Horizontal, PaneLayout::leaf("a"), PaneLayout::leaf("b")));
    EXPECT_EQ(workspace.pane_id, "b");
    EXPECT_TRUE(workspace.tabs.empty());
    EXPECT_FALSE(workspace.active_tab) << "a pane left without tabs shows nothing";
    ASSERT_EQ(workspace.panes.size(), 1u);
    EXPECT_EQ(workspace.panes[0].id, "a");
    EXPECT_EQ(workspace.panes[0].tabs, (std::vector<std::string> { file_id, d2 })) << "tabs of deleted documents and repeats go";
    EXPECT_EQ(workspace.panes[0].active_tab, file_id);
    // The focused pane has no tab, so there is no document to select either.
    EXPECT_FALSE(workspace.selected_item);
    EXPECT_EQ(workspace.collapsed, (std::set<std::string> { "f1", "f2" }));
    EXPECT_FALSE(workspace.binder_open);
    EXPECT_TRUE(workspace.sort_by_title);
    EXPECT_TRUE(workspace.outline_mode);
}

TEST_F(ViewStateTest, KeysOfTheWrongShapeReadAsTheirDefaults)
{
    // Each case spoils one key. The loop then adds a valid tree, so what the checks see comes from
    // that one key and not from a refused layout.
    struct Case {
        const char* name;
        Json view;
    } cases[] = {
        { "focused names no pane", { { "focused", "nobody" } } },
        { "binderCollapsed not a boolean", { { "binderCollapsed", "yes" } } },
        { "sort capitalised", { { "sort", "Title" } } },
        { "mode with a space", { { "mode", "outline " } } },
        { "collapsed a string", { { "collapsed", "f1" } } },
        { "active not a string", { { "active", 7 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json view = c.view;
        // The case with an "active" key has its number put into the second pane, where it matters;
        // the other cases store the document's id there. Pane "a" is left empty, so that the focus
        // falling to it is easy to tell from focus on "b".
        view["tree"] = { { "type", "split" }, { "direction", "vertical" }, { "first", pane_with_active("a", {}, nullptr) },
            { "second", pane_with_active("b", { file_id }, view.contains("active") ? view["active"] : Json(file_id)) } };
        store_view(view);
        Workspace workspace = reopened();
        EXPECT_EQ(workspace.pane_id, "a") << "the first pane in tree order takes the focus";
        EXPECT_TRUE(workspace.tabs.empty()) << "with two panes nothing is opened for an empty focused pane";
        ASSERT_EQ(workspace.panes.size(), 1u);
        EXPECT_EQ(workspace.panes[0].active_tab, file_id) << "a stored active tab that is no string falls back to the first tab";
        EXPECT_TRUE(workspace.binder_open);
        EXPECT_FALSE(workspace.sort_by_title);
        // The workspace started with the outline on, so off is the default for a file without a
        // valid mode and not a value carried over. With the trailing space, "outline " does not
        // match.
        EXPECT_FALSE(workspace.outline_mode);
        EXPECT_TRUE(workspace.collapsed.empty());
    }
}

TEST_F(ViewStateTest, WrittenAfterASplitAndReadBack)
{
    Workspace workspace = new_workspace(store);
    // The folders are kept in a std::set, so they are written in sorted order whatever order they
    // were added in.
    workspace.collapsed = { "f2", "f1" };
    workspace.sort_by_title = true;
    split_pane(workspace, SplitDirection::Horizontal);
    ASSERT_TRUE(workspace.view_changed);
    write_view_state_if_changed(workspace, store);
    EXPECT_FALSE(workspace.view_changed);
    // The new pane's id is made during the split, so it is read back here and built into the
    // expected text.
    const std::string other = workspace.panes.at(0).id;
    EXPECT_EQ(other.size(), 36u);
    // The comparison is byte for byte: keys in alphabetical order at every level and no spaces.
    // Both panes hold the same document because a split gives the new pane the active tab.
    const std::string expected = R"({"binderCollapsed":false,"collapsed":["f1","f2"],"focused":"p1","mode":"writing","sort":"title","tree":)"
                                 R"({"direction":"horizontal","first":{"active":")"
        + file_id + R"(","id":"p1","tabs":[")" + file_id + R"("],"type":"pane"},"second":{"active":")" + file_id + R"(","id":")" + other
        + R"(","tabs":[")" + file_id + R"("],"type":"pane"},"type":"split"}})";
    EXPECT_EQ(test::read_bytes(view_file()), expected);

    test::put_bytes(view_file(), "changed by hand");
    write_view_state_if_changed(workspace, store);
    EXPECT_EQ(test::read_bytes(view_file()), "changed by hand") << "nothing is written while no view setting changed";

    // Setting the flag by hand forces a write over the damaged text. Without it the file would not
    // be readable, and the reopened workspace would show the default single pane.
    workspace.view_changed = true;
    write_view_state_if_changed(workspace, store);
    Workspace restored = reopened();
    EXPECT_EQ(restored.layout, workspace.layout);
    EXPECT_EQ(restored.pane_id, "p1");
    ASSERT_EQ(restored.panes.size(), 1u);
    EXPECT_EQ(restored.panes[0].id, other);
    EXPECT_EQ(restored.panes[0].tabs, std::vector<std::string> { file_id });
    EXPECT_EQ(restored.collapsed, workspace.collapsed);
    EXPECT_TRUE(restored.sort_by_title);
    // The workspace was reopened with the outline on, so this comes from the stored "writing".
    EXPECT_FALSE(restored.outline_mode);
}

TEST_F(ViewStateTest, AWriteThatFailsIsIgnored)
{
    Workspace workspace = new_workspace(store);
    // A file where the folder should be makes every write fail.
    ASSERT_TRUE(platform::remove_all(root / store::LAYOUTS_DIR));
    // The folder must be removed first, because a file cannot take the name of an existing folder.
    test::put_bytes(root / store::LAYOUTS_DIR, "");
    workspace.view_changed = true;
    write_view_state_if_changed(workspace, store);
    // The flag is cleared even though nothing was written, so the same state is not tried again
    // until another view setting changes.
    EXPECT_FALSE(workspace.view_changed);
    EXPECT_FALSE(workspace.error) << "a failed view write is not reported";
}

namespace {

Json place(Json block, Json unit, Json offset)
{
    return { { "block", std::move(block) }, { "offset", std::move(offset) }, { "unit", std::move(unit) } };
}

}

// Earlier builds stored each document's caret place under "places"; such a file still opens, its
// other keys apply, the caret starts where a newly opened document's does, and the key is not
// written back.
TEST_F(ViewStateTest, StoredCaretPlacesAreIgnored)
{
    // Three paragraphs give the first case a place that really exists: block 1, offset 5, inside
    // the second one. Were it honoured, the caret would not be at the top.
    ASSERT_TRUE(store::apply_project_command(store, core::ReplaceDocument { file_id,
        { core::new_block("p", "Once upon"), core::new_block("p", "a time there"), core::new_block("p", "the end") } }));
    std::string other = add_file("Two");
    // The places range from valid through out of bounds to the wrong shape. None of them may upset
    // the reading of the tree, the focus or the sort key stored beside them.
    struct Case {
        const char* name;
        Json places;
    } cases[] = {
        { "valid places", Json { { file_id, place(1, 0, 5) }, { other, place(0, 0, 1) } } },
        { "a place past the end", Json { { file_id, place(40, 0, 99) } } },
        { "a place that is an array", Json { { file_id, Json::array({ 1, 0, 2 }) } } },
        { "places as an array", Json::array({ place(1, 0, 2) }) },
        { "places as text", "everywhere" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store_view({ { "tree", pane_with_active("p1", { file_id, other }, file_id) }, { "focused", "p1" }, { "sort", "title" },
            { "places", c.places } });
        Workspace workspace = reopened();
        // Opening the project restores the tabs, and the refresh makes the editor for the active
        // one, whose focus and caret are checked below.
        refresh_after_project_change(workspace, store);
        EXPECT_TRUE(workspace.sort_by_title) << "the other keys are read as ever";
        EXPECT_EQ(workspace.tabs, (std::vector<std::string> { file_id, other }));
        ASSERT_TRUE(workspace.editor);
        EXPECT_EQ(workspace.editor->document.file_id, file_id);
        ASSERT_TRUE(workspace.editor->session.focus);
        EXPECT_EQ(*workspace.editor->session.focus, (document::UnitRef { 0, 0 })) << "the caret starts at the top";
        EXPECT_EQ(core::to_size(workspace.editor->session.caret), 0u);
        // The JSON is built from the workspace, not from the file that was read, so the old key
        // disappears with the next write.
        EXPECT_FALSE(view_state_json(workspace).contains("places"));
    }
}
