#pragma once

// The arrangement of the open panes, split in two as deep as four panes go, and its stored form.

#include "store/json_read.hpp"
#include "ui/text_layout.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mirefold::workspace {

inline constexpr std::size_t MAX_PANES = 4;
inline constexpr std::size_t MAX_TABS = 12;
// The root is read at depth 0; four panes nested as deeply as they go reach depth 3.
inline constexpr std::size_t MAX_LAYOUT_DEPTH = 3;

// Vertical stacks the halves (first above); horizontal puts them side by side (first left).
enum class SplitDirection : std::uint8_t { Vertical = 0, Horizontal = 1 };

// The arrangement of the open panes: a leaf names one pane, a split holds exactly two halves.
struct PaneLayout {
    std::string pane_id;
    SplitDirection direction = SplitDirection::Vertical;
    // Empty for a leaf; first and second for a split.
    std::vector<PaneLayout> halves;

    static PaneLayout leaf(std::string pane_id);
    static PaneLayout split(SplitDirection direction, PaneLayout first, PaneLayout second);
    bool is_leaf() const { return halves.empty(); }

    bool operator==(const PaneLayout&) const = default;
};

// One pane as a stored view state names it.
struct PaneEntry {
    std::string id;
    std::vector<std::string> tabs;
    std::optional<std::string> active_tab;

    bool operator==(const PaneEntry&) const = default;
};

// The tree without the pane; nothing when nothing is left. A removed pane's sibling takes the
// whole area of their parent split.
std::optional<PaneLayout> remove_layout_pane(const PaneLayout& layout, std::string_view pane_id);

// Replaces the leaf with the id by the subtree; without such a leaf the tree stays as it is.
void replace_layout_pane(PaneLayout& layout, std::string_view pane_id, PaneLayout subtree);

// Pane ids depth first, first halves before second halves.
std::vector<std::string> layout_pane_ids(const PaneLayout& layout);

// The area of every pane, in tree order, when the layout fills the rectangle. A split divides at
// its middle rounded to a whole number; the halves share the dividing coordinate.
std::vector<std::pair<std::string, ui::Rect>> layout_pane_rects(const PaneLayout& layout, const ui::Rect& rect);

// Reads one stored tree node at `depth`, appending an entry per pane leaf in tree order; nothing
// when any rule fails anywhere in the tree.
std::optional<PaneLayout> pane_layout_from_json(const store::Json& value, std::size_t depth, std::vector<PaneEntry>& entries);

// The value under the key of an object; nothing for a missing key or a value that is no object.
const store::Json* json_member(const store::Json& value, const char* key);

// The elements' texts when every element of the array is a string, else nothing.
std::optional<std::vector<std::string>> json_string_array(const store::Json::array_t& array);

}
