#pragma once

// The per-project view state: the panes' layout and tabs and the binder's state, read back at open
// and written when they change.

#include "store/json_read.hpp"
#include "store/library_store.hpp"
#include "workspace/workspace.hpp"

#include <set>
#include <string>
#include <vector>

namespace mirefold::workspace {

// The string elements of a "collapsed" array, each once; empty for a missing value or another type.
std::set<std::string> collect_collapsed_ids(const store::Json* value);

// The stored "tree": each leaf's tabs and active tab come from its Pane, or from the focused pane's
// values when no Pane has the leaf's id.
store::Json pane_layout_to_json(const PaneLayout& layout, const std::vector<std::string>& tabs,
    const std::optional<std::string>& active_tab, const std::vector<Pane>& panes);

// The whole stored view of the workspace.
store::Json view_state_json(const Workspace& workspace);

// Restores the project's stored view into a workspace just reset for it: the layout and every
// pane's tabs (kept only for documents that exist, each once). A missing, unreadable, oversized or
// broken file, or one whose tree is refused, gives the single pane "p1" with no tabs; the binder
// and mode keys apply whenever a file was read. Keys it does not know, such as the carets' places
// that earlier builds stored, are ignored.
void restore_view_state(Workspace& workspace, const store::LibraryStore& store);

// When a stored view setting changed: clears the flag and writes the view state. A failed write
// is not reported; the next change writes again.
void write_view_state_if_changed(Workspace& workspace, const store::LibraryStore& store);

}
