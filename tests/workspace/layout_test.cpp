/*
 * Checks the tree that divides the workspace into panes: removing and replacing leaves, listing
 * ids, computing rectangles and reading a stored tree from JSON. Small builders let each case be
 * written as one expression, and with() and without() spoil a single field of a valid value. The
 * reader returns the tree and adds each pane's tabs to a separate list supplied by the caller, so
 * a test that reuses the list clears it first. One broken rule anywhere refuses the whole tree.
 */
#include "workspace/layout.hpp"

#include <gtest/gtest.h>

using namespace mirefold;
using namespace mirefold::workspace;
using store::Json;

namespace {

PaneLayout leaf(const char* id)
{
    return PaneLayout::leaf(id);
}

// A vertical split puts the first half above the second.
PaneLayout vsplit(PaneLayout first, PaneLayout second)
{
    return PaneLayout::split(SplitDirection::Vertical, std::move(first), std::move(second));
}

// A horizontal split puts the first half to the left of the second.
PaneLayout hsplit(PaneLayout first, PaneLayout second)
{
    return PaneLayout::split(SplitDirection::Horizontal, std::move(first), std::move(second));
}

// Builds a pane that the reader accepts. The default tabs are an empty array and not null, since
// tabs that are not an array are refused. A null active tab means none.
Json pane(const char* id, Json tabs = Json::array())
{
    return { { "type", "pane" }, { "id", id }, { "tabs", std::move(tabs) }, { "active", nullptr } };
}

Json split(const char* direction, Json first, Json second)
{
    return { { "type", "split" }, { "direction", direction }, { "first", std::move(first) }, { "second", std::move(second) } };
}

// The names run from "d0" upwards and are all different, so a refusal of 13 tabs is due to their
// number and not to a repeat.
Json tab_list(std::size_t count)
{
    Json tabs = Json::array();
    for (std::size_t i = 0; i < count; ++i)
        tabs.push_back("d" + std::to_string(i));
    return tabs;
}

// The value is taken as a copy, so the one passed in stays valid for other cases. A key that is
// missing would be added.
Json with(Json value, const char* key, Json replacement)
{
    value[key] = std::move(replacement);
    return value;
}

Json without(Json value, const char* key)
{
    value.erase(key);
    return value;
}

}

TEST(PaneLayout, RemovingAPaneLetsItsSiblingTakeTheArea)
{
    // p1 beside (a above b): the tree the workspace builds by splitting p1, then a.
    const PaneLayout three = hsplit(leaf("p1"), vsplit(leaf("a"), leaf("b")));
    // A split left with one child gives way to that child. Removing "b" turns the inner split into
    // the leaf "a", so the root becomes "p1" beside "a". Removing the only pane leaves no layout
    // at all, and an unknown id changes nothing.
    struct Case {
        const char* name;
        PaneLayout layout;
        const char* remove;
        std::optional<PaneLayout> expected;
    } cases[] = {
        { "only pane", leaf("p1"), "p1", std::nullopt },
        { "other leaf", leaf("p1"), "x", leaf("p1") },
        { "first of a split", three, "p1", vsplit(leaf("a"), leaf("b")) },
        { "nested second", three, "b", hsplit(leaf("p1"), leaf("a")) },
        { "nested first", three, "a", hsplit(leaf("p1"), leaf("b")) },
        { "absent", three, "zz", three },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(remove_layout_pane(c.layout, c.remove), c.expected);
    }
}

TEST(PaneLayout, ReplacingALeafAndListingIds)
{
    PaneLayout layout = hsplit(leaf("p1"), leaf("a"));
    // The new subtree contains the id it replaces, which is how a pane is split. It must go in
    // once and not be searched again.
    replace_layout_pane(layout, "a", vsplit(leaf("a"), leaf("b")));
    EXPECT_EQ(layout, hsplit(leaf("p1"), vsplit(leaf("a"), leaf("b"))));
    replace_layout_pane(layout, "missing", leaf("c"));
    EXPECT_EQ(layout, hsplit(leaf("p1"), vsplit(leaf("a"), leaf("b")))) << "a subtree for no leaf is dropped";
    EXPECT_EQ(layout_pane_ids(layout), (std::vector<std::string> { "p1", "a", "b" }));
}

TEST(PaneLayout, PaneRectsSplitAtTheRoundedMiddle)
{
    using Rects = std::vector<std::pair<std::string, ui::Rect>>;
    // The middle of 51 is 25.5 and rounds up to 26. Both halves use that same edge, so there is
    // neither a gap nor an overlap.
    EXPECT_EQ(layout_pane_rects(vsplit(leaf("a"), leaf("b")), { 0, 0, 100, 51 }),
        (Rects { { "a", { 0, 0, 100, 26 } }, { "b", { 0, 26, 100, 51 } } }));
    // The middle is taken between the edges, not from zero: 10 and 111 give 60.5, rounded to 61.
    // The right half is then divided on its own, at 20.
    EXPECT_EQ(layout_pane_rects(hsplit(leaf("a"), vsplit(leaf("b"), leaf("c"))), { 10, 0, 111, 40 }),
        (Rects { { "a", { 10, 0, 61, 40 } }, { "b", { 61, 0, 111, 20 } }, { "c", { 61, 20, 111, 40 } } }));
    EXPECT_EQ(layout_pane_rects(leaf("a"), { 1, 2, 3, 4 }), (Rects { { "a", { 1, 2, 3, 4 } } }));
}

TEST(PaneLayoutReader, AcceptsValidTrees)
{
    std::vector<PaneEntry> entries;
    // The root counts as depth 0, the next two splits as 1 and 2, and the panes "a" and "b" as 3,
    // the deepest level allowed.
    Json deepest = split("horizontal", split("vertical", split("horizontal", pane("a"), pane("b")), pane("c")), pane("d"));
    auto tree = pane_layout_from_json(deepest, 0, entries);
    ASSERT_TRUE(tree) << "four panes nested as deeply as they go reach depth 3";
    EXPECT_EQ(layout_pane_ids(*tree), (std::vector<std::string> { "a", "b", "c", "d" }));
    EXPECT_EQ(entries.size(), 4u);

    entries.clear();
    Json stored = pane("x", { "d1", "d1", "gone" });
    stored["active"] = "elsewhere";
    stored["unknown"] = 3;
    ASSERT_TRUE(pane_layout_from_json(stored, 0, entries));
    EXPECT_EQ(entries, (std::vector<PaneEntry> { { "x", { "d1", "d1", "gone" }, "elsewhere" } }))
        << "repeats, unknown ids, an active tab outside the tabs and unknown keys pass the reader";

    entries.clear();
    ASSERT_TRUE(pane_layout_from_json(pane("x", tab_list(12)), 0, entries));
    // The list is not cleared after the previous read, so this pane is the second entry.
    ASSERT_TRUE(pane_layout_from_json(with(pane("y"), "active", 7), 0, entries));
    EXPECT_FALSE(entries[1].active_tab) << "an active tab that is no string means none";
}

TEST(PaneLayoutReader, RefusesEveryBrokenRule)
{
    // Panes "a" and "b" lie at depth 4. Such a tree needs at least five panes, so it breaks the
    // limit on panes too; the call at the end of this test checks the depth alone.
    Json four_deep = split("horizontal", split("vertical", split("horizontal", split("vertical", pane("a"), pane("b")), pane("c")), pane("d")), pane("e"));
    // Nothing here lies deeper than 3, so only the number of panes is wrong.
    Json five = split("horizontal", split("vertical", pane("a"), pane("b")), split("vertical", pane("c"), split("vertical", pane("d"), pane("e"))));
    struct Case {
        const char* name;
        Json value;
    } cases[] = {
        { "not an object", Json::array({ pane("a") }) },
        { "null", Json(nullptr) },
        { "no type", without(pane("a"), "type") },
        { "unknown type", with(pane("a"), "type", "leaf") },
        { "type not a string", with(pane("a"), "type", 1) },
        { "no id", without(pane("a"), "id") },
        { "empty id", with(pane("a"), "id", "") },
        { "id not a string", with(pane("a"), "id", 4) },
        { "no tabs", without(pane("a"), "tabs") },
        { "tabs not an array", with(pane("a"), "tabs", "d1") },
        { "a tab that is no string", pane("a", { "d1", 5 }) },
        { "13 tabs", pane("a", tab_list(13)) },
        { "repeated pane id", split("vertical", pane("x"), pane("x")) },
        { "capitalised direction", split("Vertical", pane("a"), pane("b")) },
        { "no direction", without(split("vertical", pane("a"), pane("b")), "direction") },
        { "no second half", without(split("vertical", pane("a"), pane("b")), "second") },
        { "broken half", split("vertical", pane("a"), without(pane("b"), "tabs")) },
        { "five panes", five },
        { "deeper than 3", four_deep },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new list for each case keeps panes gathered before a refusal from affecting the next
        // one.
        std::vector<PaneEntry> entries;
        EXPECT_FALSE(pane_layout_from_json(c.value, 0, entries));
    }
    std::vector<PaneEntry> entries;
    EXPECT_FALSE(pane_layout_from_json(pane("a"), 4, entries)) << "the depth passed in counts";
}

// An empty array gives an empty list, which differs from a refusal. One element that is not a
// string refuses the whole array, and no shortened list is returned.
TEST(PaneLayoutReader, StringArrays)
{
    EXPECT_EQ(json_string_array(Json::array({ "a", "b" })), (std::vector<std::string> { "a", "b" }));
    EXPECT_EQ(json_string_array(Json::array()), std::vector<std::string> {});
    EXPECT_FALSE(json_string_array(Json::array({ "a", nullptr })));
    EXPECT_FALSE(json_string_array(Json::array({ "a", Json::array() })));
}
