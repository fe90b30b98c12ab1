#pragma once

// The writing space's state: panes and tabs, the open editor, the binder's choices and what the frame
// must save or show.

#include "document/document.hpp"
#include "editor/document_column.hpp"
#include "editor/session.hpp"
#include "store/library_session.hpp"
#include "store/library_store.hpp"
#include "ui/text_layout.hpp"
#include "workspace/binder_line.hpp"
#include "workspace/layout.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace mirefold::workspace {

inline constexpr std::string_view FIRST_PANE_ID = "p1";

struct PendingDelete {
    std::string item_id;
    std::string title;
};

struct PendingJump {
    std::string file_id;
    std::string block_id;
    std::string text;
};

// A document title or binder name being typed: the item id and the text so far.
struct TitleEdit {
    std::string item_id;
    std::string text;

    bool operator==(const TitleEdit&) const = default;
};

// The tab being dragged: its document, the pane it left and the label it shows.
struct TabDrag {
    std::string file_id;
    std::string pane_id;
    std::string title;
};

// A tab drawn in the current frame, where drops between panes look for it.
struct TabRect {
    std::string pane_id;
    ui::Rect rect;
};

// One open pane other than the focused one; the focused pane's five values live in the workspace.
struct Pane {
    std::string id;
    std::vector<std::string> tabs;
    std::optional<std::string> active_tab;
    std::optional<editor::OpenDocument> editor;
    std::optional<TitleEdit> title_edit;
};

// The manuscript workspace of the open project, owned by the window thread.
struct Workspace {
    std::string project_id;
    std::vector<std::string> tabs;
    std::optional<std::string> active_tab;
    std::optional<std::string> selected_item;
    std::set<std::string> collapsed;
    std::optional<editor::OpenDocument> editor;
    std::optional<TitleEdit> rename;
    std::optional<TitleEdit> title_edit;
    std::optional<PendingDelete> pending_delete;
    std::optional<std::string> error;
    // The saves of the editors since the window last took them, oldest first: what the window's
    // word count reads again instead of every block of the book.
    std::vector<store::ReplacedDocument> saved_documents;
    std::string link_url_text;
    std::optional<std::string> format_message;
    std::string palette_query;
    std::optional<PendingJump> pending_jump;
    std::string pane_id = std::string(FIRST_PANE_ID);
    PaneLayout layout = PaneLayout::leaf(std::string(FIRST_PANE_ID));
    std::vector<Pane> panes;
    std::optional<std::string> pending_close;
    std::optional<TabDrag> tab_drag;
    std::vector<TabRect> tab_rects;
    // The drawing state of every pane but the focused one, which draws with the window's own view.
    std::map<std::string, editor::EditorView> side_views;
    std::optional<std::string> binder_drag;
    bool binder_open = true;
    bool sort_by_title = false;
    bool view_changed = false;
    bool outline_mode = false;
    bool palette_open = false;
    bool format_popover_open = false;
    bool binder_focused = false;
    // The binder's tree area as last drawn, with the frame it was drawn in.
    std::optional<std::pair<ui::Rect, std::uint64_t>> binder_area;
    std::optional<BinderRows> binder_rows;
};

// A workspace with the defaults, switched to the store's open project.
Workspace new_workspace(const store::LibraryStore& store);

// When the open project is not the one shown: resets the panes and tabs for it and restores its
// stored view; with no stored active tab and one pane, its first document is opened.
void open_project_workspace(Workspace& workspace, const store::LibraryStore& store);

// Where an editor built for a newly shown document puts its caret: nowhere, or at the start.
enum class NewEditorCaret : bool { None, AtStart };

// Brings the focused pane's tabs and editor in line with the project: tabs of deleted documents
// go, the active tab falls back to the first left, and the editor is built or refreshed when its
// file or the project changed. An editor with unsaved edits keeps its text.
void reload_pane_document(Workspace& workspace, const store::LibraryStore& store, NewEditorCaret caret);

// Every pane reloaded, the focused one with the caret placed at the start of a new document.
void reload_all_panes(Workspace& workspace, const store::LibraryStore& store);

// The per-frame step: the project switch, every pane's reload, then the pending jump.
void refresh_after_project_change(Workspace& workspace, const store::LibraryStore& store);

// Exchanges the focused pane's five values with those of `panes[index]`.
void swap_focused_pane(Workspace& workspace, std::size_t index);

// Saves the editors and makes `panes[index]` the focused pane.
void focus_pane(Workspace& workspace, store::LibraryStore& store, std::size_t index);

// Closes the pane; the last pane cannot be closed. Closing the focused pane focuses the first pane
// of what is left.
void close_pane(Workspace& workspace, store::LibraryStore& store, const std::string& pane_id);

// Splits the focused pane; the new pane opens the focused pane's active document. Nothing with four
// panes open.
void split_pane(Workspace& workspace, SplitDirection direction);

// Runs the deletion waiting for confirmation and reloads every pane at once.
void confirm_pending_delete(Workspace& workspace, store::LibraryStore& store);

// The tab ids that name a document of the project, in their order.
void retain_existing_tabs(std::vector<std::string>& tabs, const core::Project& project);

// Removes every pane with the id, with its editor document.
void remove_pane_editor(std::vector<Pane>& panes, const std::string& pane_id);

}
