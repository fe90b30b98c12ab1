#pragma once

#include "core/commands.hpp"
#include "store/library_session.hpp"
#include "store/library_store.hpp"

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace mirefold::app {

inline constexpr std::size_t MAX_TABS = 12;
inline constexpr std::chrono::nanoseconds EDITOR_PAUSE = std::chrono::milliseconds(500);

struct PendingDelete {
    std::string item_id;
    std::string title;
};

struct PendingJump {
    std::string file_id;
    std::string block_id;
    std::string text;
};

// The manuscript workspace of the open project. The panes' editor documents join this record
// with the editor; until then no pane holds unflushed typing, so flushing has nothing to send.
struct Workspace {
    std::string project_id;
    std::vector<std::string> tabs;
    std::optional<std::string> active_tab;
    std::optional<std::string> selected_item;
    std::set<std::string> collapsed;
    std::optional<PendingDelete> pending_delete;
    std::optional<std::string> error;
    std::optional<PendingJump> pending_jump;
    std::string pane_id = "p1";
    bool binder_open = true;
    bool sort_by_title = false;
    bool view_changed = false;
    bool outline_mode = false;
};

using store::HistoryStep;

// A workspace for the store's open project: one pane "p1" showing the first document.
Workspace new_workspace(const store::LibraryStore& store);
void open_project_workspace(Workspace& workspace, const store::LibraryStore& store);

// The per-frame step that keeps the workspace in line with the project: a switched project resets
// it, tabs of documents that are gone are dropped, and a pending jump is carried out.
void refresh_after_project_change(Workspace& workspace, const store::LibraryStore& store);

// Turns every pane's unflushed typing into ReplaceDocument commands; failures become `error`.
void save_workspace(Workspace& workspace, store::LibraryStore& store);
// The wait until every dirty editor has been idle for half a second, or none after saving them.
std::optional<std::chrono::nanoseconds> autosave_after_pause(Workspace& workspace, store::LibraryStore& store);
// Flushes the editors, then runs one command; a refusal becomes `error` and gives none.
std::optional<core::CopiedIds> run_workspace_command(Workspace& workspace, store::LibraryStore& store,
    const core::ProjectCommand& command, std::optional<std::string> merge_key = std::nullopt);
void undo_redo_project_change(Workspace& workspace, store::LibraryStore& store, HistoryStep step);
// Activates the document's tab in the focused pane, or opens one after the active tab; a full
// strip first closes its leftmost inactive tab.
void open_document_tab(Workspace& workspace, store::LibraryStore& store, const std::string& file_id);

}
