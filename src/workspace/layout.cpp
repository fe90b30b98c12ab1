/*
 * Builds, edits, measures and reads the binary tree of panes. A split has exactly two halves, and
 * the recursive functions rely on that when they index halves 0 and 1 unchecked. For stored
 * layouts, pane_layout_from_json checks each node and hands the leaves to pane_from_json. One
 * entry list is passed through the whole walk, so the pane limit and the uniqueness of ids hold
 * across the tree and not just within a branch.
 */
#include "workspace/layout.hpp"

#include <algorithm>
#include <cmath>

namespace mirefold::workspace {

namespace {

void collect_ids(const PaneLayout& layout, std::vector<std::string>& ids)
{
    if (layout.is_leaf()) {
        ids.push_back(layout.pane_id);
        return;
    }
    for (const auto& half : layout.halves)
        collect_ids(half, ids);
}

void collect_rects(const PaneLayout& layout, const ui::Rect& rect, std::vector<std::pair<std::string, ui::Rect>>& rects)
{
    if (layout.is_leaf()) {
        rects.emplace_back(layout.pane_id, rect);
        return;
    }
    ui::Rect first = rect, second = rect;
    if (layout.direction == SplitDirection::Vertical) {
        // std::round takes halves away from zero: with edges at 0 and 101 the middle is 50.5, so
        // the first half ends at 51 and the second starts there, giving heights of 51 and 50
        // without a gap.
        float middle = std::round((rect.min_y + rect.max_y) * 0.5f);
        first.max_y = middle;
        second.min_y = middle;
    } else {
        float middle = std::round((rect.min_x + rect.max_x) * 0.5f);
        first.max_x = middle;
        second.min_x = middle;
    }
    collect_rects(layout.halves[0], first, rects);
    collect_rects(layout.halves[1], second, rects);
}

// Appends the entry only after the checks have passed, so a refused leaf adds nothing to the list.
std::optional<PaneLayout> pane_from_json(const store::Json& value, std::vector<PaneEntry>& entries)
{
    const auto* id = json_member(value, "id");
    if (!id || !id->is_string() || id->get_ref<const std::string&>().empty())
        return std::nullopt;
    const auto& pane_id = id->get_ref<const std::string&>();
    // The list doubles as the count of leaves read so far: with four entries in it, a fifth leaf
    // fails the whole tree.
    if (entries.size() >= MAX_PANES)
        return std::nullopt;
    if (std::ranges::any_of(entries, [&](const PaneEntry& entry) { return entry.id == pane_id; }))
        return std::nullopt;
    const auto* tabs = json_member(value, "tabs");
    if (!tabs || !tabs->is_array())
        return std::nullopt;
    auto tab_ids = json_string_array(tabs->get_ref<const store::Json::array_t&>());
    if (!tab_ids || tab_ids->size() > MAX_TABS)
        return std::nullopt;
    // Unlike the id and the tabs, this member is optional: a missing or non-string value leaves
    // the pane valid with no active tab.
    const auto* active = json_member(value, "active");
    std::optional<std::string> active_tab;
    if (active && active->is_string())
        active_tab = active->get<std::string>();
    entries.push_back({ pane_id, std::move(*tab_ids), std::move(active_tab) });
    return PaneLayout::leaf(pane_id);
}

}

PaneLayout PaneLayout::leaf(std::string pane_id)
{
    PaneLayout layout;
    layout.pane_id = std::move(pane_id);
    return layout;
}

PaneLayout PaneLayout::split(SplitDirection direction, PaneLayout first, PaneLayout second)
{
    PaneLayout layout;
    layout.direction = direction;
    layout.halves.reserve(2);
    layout.halves.push_back(std::move(first));
    layout.halves.push_back(std::move(second));
    return layout;
}

// Works bottom up on a copy and leaves the given tree alone. Removing B from split(A, split(B, C))
// reduces the inner split to C and gives split(A, C); an id that is not in the tree gives an equal
// copy.
std::optional<PaneLayout> remove_layout_pane(const PaneLayout& layout, std::string_view pane_id)
{
    if (layout.is_leaf()) {
        if (layout.pane_id == pane_id)
            return std::nullopt;
        return layout;
    }
    auto first = remove_layout_pane(layout.halves[0], pane_id);
    auto second = remove_layout_pane(layout.halves[1], pane_id);
    if (!first)
        return second;
    if (!second)
        return first;
    return PaneLayout::split(layout.direction, std::move(*first), std::move(*second));
}

void replace_layout_pane(PaneLayout& layout, std::string_view pane_id, PaneLayout subtree)
{
    if (layout.is_leaf()) {
        if (layout.pane_id == pane_id)
            layout = std::move(subtree);
        return;
    }
    // Ids are unique in a valid tree, so the first leaf found is the only one.
    auto ids = layout_pane_ids(layout.halves[0]);
    // An id found in neither half also goes down the second side, ends at a leaf that does not
    // match, and changes nothing.
    bool in_first = std::ranges::find(ids, pane_id) != ids.end();
    replace_layout_pane(layout.halves[in_first ? 0 : 1], pane_id, std::move(subtree));
}

std::vector<std::string> layout_pane_ids(const PaneLayout& layout)
{
    std::vector<std::string> ids;
    collect_ids(layout, ids);
    return ids;
}

std::vector<std::pair<std::string, ui::Rect>> layout_pane_rects(const PaneLayout& layout, const ui::Rect& rect)
{
    std::vector<std::pair<std::string, ui::Rect>> rects;
    collect_rects(layout, rect, rects);
    return rects;
}

// The pointer refers into `value`, so it must not outlive it.
const store::Json* json_member(const store::Json& value, const char* key)
{
    if (!value.is_object())
        return nullptr;
    auto found = value.find(key);
    return found == value.end() ? nullptr : &*found;
}

std::optional<std::vector<std::string>> json_string_array(const store::Json::array_t& array)
{
    std::vector<std::string> texts;
    texts.reserve(array.size());
    for (const auto& element : array) {
        if (!element.is_string())
            return std::nullopt;
        texts.push_back(element.get<std::string>());
    }
    return texts;
}

// After a failure, entries of leaves read earlier are still in the list, so its content counts
// only together with a returned layout.
std::optional<PaneLayout> pane_layout_from_json(const store::Json& value, std::size_t depth, std::vector<PaneEntry>& entries)
{
    // The limit is inclusive: a node at depth 3 is read, one at depth 4 is refused. This also
    // bounds the recursion on stored data.
    if (depth > MAX_LAYOUT_DEPTH)
        return std::nullopt;
    const auto* type = json_member(value, "type");
    if (!type || !type->is_string())
        return std::nullopt;
    const auto& kind = type->get_ref<const std::string&>();
    if (kind == "pane")
        return pane_from_json(value, entries);
    if (kind != "split")
        return std::nullopt;
    const auto* direction = json_member(value, "direction");
    if (!direction || !direction->is_string())
        return std::nullopt;
    SplitDirection split_direction;
    if (*direction == "vertical")
        split_direction = SplitDirection::Vertical;
    else if (*direction == "horizontal")
        split_direction = SplitDirection::Horizontal;
    else
        return std::nullopt;
    const auto* first = json_member(value, "first");
    const auto* second = json_member(value, "second");
    if (!first || !second)
        return std::nullopt;
    // Reading the first half first keeps the entries in the same order as layout_pane_ids.
    auto first_half = pane_layout_from_json(*first, depth + 1, entries);
    if (!first_half)
        return std::nullopt;
    auto second_half = pane_layout_from_json(*second, depth + 1, entries);
    if (!second_half)
        return std::nullopt;
    return PaneLayout::split(split_direction, std::move(*first_half), std::move(*second_half));
}

}
