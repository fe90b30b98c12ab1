#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>
#include "support/window_script.hpp"
#include "support/window_text.hpp"

namespace fs = std::filesystem;

namespace {

using mirefold::test_support::slurp;

struct Node {
    int depth = 0;
    std::string title;
    std::string id;
    bool operator==(const Node&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Node& n)
{
    return out << n.depth << " " << n.title << " " << n.id;
}

// A recorded tree: one "depth title id" line per node; the title may hold spaces.
std::vector<Node> tree(const fs::path& out, const std::string& name)
{
    std::vector<Node> nodes;
    std::istringstream lines(slurp(out / (name + ".tree")));
    for (std::string line; std::getline(lines, line);) {
        auto first = line.find(' '), last = line.rfind(' ');
        if (first == std::string::npos || last <= first)
            continue;
        nodes.push_back({ std::stoi(line.substr(0, first)), line.substr(first + 1, last - first - 1), line.substr(last + 1) });
    }
    return nodes;
}

std::vector<std::pair<int, std::string>> titles(const std::vector<Node>& nodes)
{
    std::vector<std::pair<int, std::string>> out;
    for (const auto& n : nodes)
        out.emplace_back(n.depth, n.title);
    return out;
}

// The panes of a recorded view-state file, in tree order, each as (tabs, active tab).
struct PaneView {
    std::vector<std::string> tabs;
    std::string active;
};

void collect_panes(const nlohmann::json& node, std::vector<PaneView>& panes)
{
    if (node.value("type", "") == "pane") {
        PaneView pane;
        for (const auto& tab : node.value("tabs", nlohmann::json::array()))
            pane.tabs.push_back(tab.get<std::string>());
        if (node.contains("active") && node["active"].is_string())
            pane.active = node["active"].get<std::string>();
        panes.push_back(pane);
        return;
    }
    for (const char* half : { "first", "second" })
        if (node.contains(half))
            collect_panes(node[half], panes);
    if (node.contains("children"))
        for (const auto& child : node["children"])
            collect_panes(child, panes);
}

std::vector<PaneView> panes(const fs::path& out, const std::string& name)
{
    std::vector<PaneView> result;
    auto text = slurp(out / (name + ".view.json"));
    auto view = nlohmann::json::parse(text, nullptr, false);
    if (view.is_discarded() || !view.contains("tree"))
        return result;
    collect_panes(view["tree"], result);
    return result;
}

bool holds(const std::vector<std::string>& tabs, const std::string& id)
{
    return std::find(tabs.begin(), tabs.end(), id) != tabs.end();
}

}

// The binder and the panes driven in the real window: each binder step shows in the project file
// on disk, Ctrl+Z brings back the tree before it and Ctrl+Y the tree after it; then the view-state
// file follows a split, a document opened in the second pane, a tab dragged across and a pane closed.
// The script finds rows, tabs and the entries of the small context menus by the words the window
// drew; drags go through the window system's pointer in steps, and keys are held over a few frames. The new folder's rename field is left with Escape,
// since committing it is a rename of its own that one Ctrl+Z would take back first.
TEST(OracleBinder, BinderStepsReachTheProjectFileAndPaneStepsTheViewState)
{
    std::string tmpl = (fs::temp_directory_path() / "mirefold-binder-XXXXXX").string();
    fs::path root = mkdtemp(tmpl.data());
    fs::path out = fs::path(MIREFOLD_ARTEFACTS_DIR) / "binder";
    auto run = mirefold::test_support::run_window_script({ .script = MIREFOLD_BINDER_SCRIPT,
        .args = { MIREFOLD_APP_BIN, MIREFOLD_DEV_BIN, root.string(), out.string() },
        .out = out });
    ASSERT_EQ(run.exit_code, 0) << run.command;
    EXPECT_EQ(run.problems, "");

    using T = std::vector<std::pair<int, std::string>>;
    EXPECT_EQ(titles(tree(out, "imported")), (T { { 0, "Part One" }, { 1, "CHAPTER VI" } }));
    EXPECT_EQ(titles(tree(out, "folder")), (T { { 0, "Part One" }, { 1, "CHAPTER VI" }, { 1, "New folder" } }))
        << "with the chapter selected the folder goes into its folder";
    EXPECT_EQ(titles(tree(out, "document")), (T { { 0, "Part One" }, { 1, "CHAPTER VI" }, { 1, "New folder" }, { 0, "Untitled document" } }));
    EXPECT_EQ(titles(tree(out, "rename")), (T { { 0, "Part One" }, { 1, "CHAPTER VI" }, { 1, "New folder" }, { 0, "Marsh Notes" } }));
    EXPECT_EQ(titles(tree(out, "drop")), (T { { 0, "Part One" }, { 1, "CHAPTER VI" }, { 1, "New folder" }, { 2, "Marsh Notes" } }));
    auto duplicated = tree(out, "duplicate");
    ASSERT_EQ(duplicated.size(), 5u);
    EXPECT_EQ(duplicated[4].title, "Marsh Notes") << "the copy lands directly after the item";
    EXPECT_NE(duplicated[4].id, duplicated[3].id);
    auto moved = tree(out, "moveup");
    ASSERT_EQ(moved.size(), 5u);
    EXPECT_EQ(moved[3], duplicated[4]) << "the copy moved up before the original";
    EXPECT_EQ(moved[4], duplicated[3]);
    auto deleted = tree(out, "delete");
    ASSERT_EQ(deleted.size(), 4u);
    EXPECT_EQ(deleted[3], moved[4]) << "the first of the two went";

    const char* steps[] = { "imported", "folder", "document", "rename", "drop", "duplicate", "moveup", "delete" };
    for (std::size_t i = 1; i < std::size(steps); ++i) {
        EXPECT_EQ(tree(out, std::string(steps[i]) + "-undone"), tree(out, steps[i - 1])) << "Ctrl+Z after " << steps[i];
        EXPECT_EQ(tree(out, std::string(steps[i]) + "-redone"), tree(out, steps[i])) << "Ctrl+Y after " << steps[i];
    }

    const std::string chapter = deleted[1].id, notes = deleted[3].id;
    auto split = panes(out, "split");
    ASSERT_EQ(split.size(), 2u) << slurp(out / "split.view.json");
    EXPECT_EQ(split[1].active, notes) << "the new pane opens the focused pane's document";
    auto two = panes(out, "two-documents");
    ASSERT_EQ(two.size(), 2u) << slurp(out / "two-documents.view.json");
    EXPECT_EQ(two[0].active, notes);
    EXPECT_EQ(two[1].active, chapter);
    auto dragged = panes(out, "tab-drag");
    ASSERT_EQ(dragged.size(), 2u) << slurp(out / "tab-drag.view.json");
    EXPECT_FALSE(holds(dragged[0].tabs, notes)) << "the left pane gave its tab away";
    EXPECT_TRUE(holds(dragged[1].tabs, notes));
    EXPECT_EQ(dragged[1].active, notes);
    auto closed = panes(out, "close-pane");
    EXPECT_EQ(closed.size(), 1u) << slurp(out / "close-pane.view.json");

    // Titles in Japanese, Korean with Arabic and Hebrew reach the project file, and every row, menu
    // entry, button and hover text that showed one drew it with no missing glyph.
    const std::string han = "第一部 始まり", hangul_arabic = "서장 مقدمة", hebrew = "שלום עולם";
    auto scripts = titles(tree(out, "scripts"));
    for (const auto& title : { han, hangul_arabic, hebrew })
        EXPECT_TRUE(std::ranges::any_of(scripts, [&](const auto& node) { return node.second == title; })) << title;
    struct Shown {
        std::string shot, title;
    };
    std::string seen = slurp(out / "missing-glyphs.txt");
    for (const Shown& shown : std::vector<Shown> { { "scripts", han }, { "scripts", hangul_arabic }, { "scripts", hebrew },
             { "move-menu", han }, { "move-menu", hangul_arabic }, { "tab-hover", "Close " + hebrew }, { "replace-list", hebrew } }) {
        SCOPED_TRACE(shown.shot + ": " + shown.title);
        EXPECT_TRUE(mirefold::test_support::has(seen, shown.shot + "\t" + shown.title + "\t0\n")) << seen;
    }
    EXPECT_EQ(slurp(out / "binder.rc"), "0\n");
    fs::remove_all(root);
}
