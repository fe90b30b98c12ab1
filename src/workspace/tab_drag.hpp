#pragma once

// Where a dragged tab lands: in a pane's strip or on its body.

#include "store/library_store.hpp"
#include "ui/input.hpp"
#include "ui/palette.hpp"
#include "ui/text_layout.hpp"
#include "workspace/workspace.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mirefold::ui {
class Shell;
}

namespace mirefold::workspace {

using PaneRects = std::vector<std::pair<std::string, ui::Rect>>;

// Where a dragged tab would land: a pane's strip at an insertion index, or (no index) its body.
struct TabDropTarget {
    std::string pane_id;
    std::optional<std::size_t> strip_index;

    bool operator==(const TabDropTarget&) const = default;
};

// The first pane containing the pointer (edges included); its strip when the pointer lies within
// the strip height, the index counting that pane's drawn tabs whose middle lies left of the pointer.
std::optional<TabDropTarget> tab_drop_target(const PaneRects& panes, const std::vector<TabRect>& tab_rects, float x, float y,
    float strip_height);

// Where a pointer button went down in this frame, read from the press itself, or none. A quick
// click (a tap, or a press and release that reach the window together) is released within the same
// frame, and the release has already cleared the frame's held press origin by the time it is drawn.
std::optional<ui::Point> press_position(const ui::FrameInput& input);

// Saves, focuses the target pane, takes the tab out of a different source pane (closing a pane left
// without tabs), then reorders it in or inserts it into the target, a full target losing its leftmost
// inactive tab. The document ends active and selected.
void drop_tab(Workspace& workspace, store::LibraryStore& store, const TabDrag& drag, const TabDropTarget& target);

// One frame of a running tab drag, after every pane drew its strip: Escape cancels, a release drops
// on the target under the pointer, else the insertion line or the body highlight and the label follow
// the pointer.
void handle_tab_drag(Workspace& workspace, ui::Shell& shell, const ui::FrameInput& input, store::LibraryStore& store,
    const ui::Palette& palette, const PaneRects& panes, float strip_height);

}
