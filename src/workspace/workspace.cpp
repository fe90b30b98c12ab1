/*
 * Keeps the workspace in step with the open project and manages its panes. The focused pane's
 * values sit directly in the workspace while the others wait in `panes`, so code written for the
 * focused pane serves another one by swapping it in and out again. On a project change the old
 * state is cleared, the stored view restored and the editors loaded, in that order. Changes to
 * panes or the active tab set `view_changed`, which leads to the view being written later.
 */
#include "workspace/workspace.hpp"

#include "core/block_html.hpp"
#include "core/commands.hpp"
#include "core/ids.hpp"
#include "core/lookup.hpp"
#include "editor/session.hpp"
#include "workspace/save.hpp"
#include "workspace/view_state.hpp"

#include <algorithm>

namespace mirefold::workspace {

namespace {

// Everything of the previous project's panes goes; the fields the writer carries across projects
// (the outline switch, the binder selection, messages and popover texts) stay.
void reset_for_project(Workspace& workspace, const std::string& project_id)
{
    workspace.project_id = project_id;
    workspace.editor.reset();
    workspace.title_edit.reset();
    workspace.tabs.clear();
    workspace.active_tab.reset();
    workspace.collapsed.clear();
    workspace.binder_open = true;
    workspace.sort_by_title = false;
    // `layout` and `pane_id` are not touched here; `restore_view_state` sets both right after, and
    // it needs this list empty because it appends to it.
    workspace.panes.clear();
    workspace.pending_close.reset();
    workspace.tab_drag.reset();
    workspace.binder_drag.reset();
}

void open_first_document(Workspace& workspace, const core::Project& project)
{
    // A split layout is left as restored even when its focused pane is empty.
    if (workspace.active_tab || !workspace.panes.empty())
        return;
    std::vector<const core::File*> files;
    core::collect_files(project.tree.children, files);
    if (files.empty())
        return;
    workspace.tabs = { files.front()->id };
    workspace.active_tab = files.front()->id;
}

// Builds a new editor when the pane shows another file, otherwise refreshes the existing one if
// `stamp`, the store's change count, has moved on. For example, a document loaded at 7 is reloaded
// at stamp 9 if it has no unsaved edits; a dirty one is left alone, and a later call reloads it
// once it is no longer dirty and the numbers still differ.
void load_editor(Workspace& workspace, const core::File& file, std::uint64_t stamp, NewEditorCaret caret)
{
    auto& current = workspace.editor;
    if (!current || current->document.file_id != file.id) {
        current = editor::OpenDocument { editor::new_editor_document(file, stamp), {} };
        current->session.pane_id = workspace.pane_id;
        if (caret == NewEditorCaret::AtStart)
            editor::place_caret_at_start(current->document, current->session);
        // The title being typed belonged to the document that was just replaced.
        workspace.title_edit.reset();
        return;
    }
    if (current->document.loaded_revision != stamp && !current->document.dirty)
        editor::reload_document_blocks(current->document, current->session, file, stamp);
}

void run_pending_jump(Workspace& workspace)
{
    // The jump is taken out first, so it is tried once and dropped when the focused pane shows
    // another document.
    auto jump = std::exchange(workspace.pending_jump, std::nullopt);
    if (jump && workspace.editor && workspace.editor->document.file_id == jump->file_id)
        editor::select_text_in_block(workspace.editor->document, workspace.editor->session, jump->block_id, jump->text);
}

}

Workspace new_workspace(const store::LibraryStore& store)
{
    Workspace workspace;
    open_project_workspace(workspace, store);
    return workspace;
}

void open_project_workspace(Workspace& workspace, const store::LibraryStore& store)
{
    // Makes the call cheap to repeat: for the project already shown nothing is reset, so open tabs
    // and editors survive.
    if (!store.project || store.project->id == workspace.project_id)
        return;
    reset_for_project(workspace, store.project->id);
    // The stored view has to be in place before `open_first_document`, which acts only if that
    // left a single pane without an active tab.
    restore_view_state(workspace, store);
    open_first_document(workspace, *store.project);
    workspace.selected_item = workspace.active_tab;
}

void reload_pane_document(Workspace& workspace, const store::LibraryStore& store, NewEditorCaret caret)
{
    if (!store.project)
        return;
    const core::Project& project = *store.project;
    // Pruning comes first so that the fallback below picks from tabs that still exist.
    retain_existing_tabs(workspace.tabs, project);
    if (workspace.active_tab && !core::find_file_from_root(project, *workspace.active_tab)) {
        workspace.active_tab = workspace.tabs.empty() ? std::nullopt : std::optional(workspace.tabs.front());
        workspace.view_changed = true;
    }
    if (!workspace.active_tab) {
        workspace.editor.reset();
        return;
    }
    // The lookup can be dereferenced because the active tab was either found above or replaced by
    // one of the pruned tabs.
    load_editor(workspace, *core::find_file_from_root(project, *workspace.active_tab), store.change_count, caret);
}

void reload_all_panes(Workspace& workspace, const store::LibraryStore& store)
{
    reload_pane_document(workspace, store, NewEditorCaret::AtStart);
    for (std::size_t i = 0; i < workspace.panes.size(); ++i) {
        // The second swap undoes the first, so focus and the order of `panes` end up unchanged. In
        // between, `pane_id` is the side pane's, and a newly built editor session records that id.
        swap_focused_pane(workspace, i);
        reload_pane_document(workspace, store, NewEditorCaret::None);
        swap_focused_pane(workspace, i);
    }
}

void refresh_after_project_change(Workspace& workspace, const store::LibraryStore& store)
{
    if (!store.project)
        return;
    open_project_workspace(workspace, store);
    reload_all_panes(workspace, store);
    // Runs last because it needs the editor that the reload may only just have built.
    run_pending_jump(workspace);
}

// Leaves the layout and `side_views` alone, since both refer to panes by id and not by position.
// An index outside `panes` throws from `at`.
void swap_focused_pane(Workspace& workspace, std::size_t index)
{
    Pane& pane = workspace.panes.at(index);
    std::swap(workspace.pane_id, pane.id);
    std::swap(workspace.tabs, pane.tabs);
    std::swap(workspace.active_tab, pane.active_tab);
    std::swap(workspace.editor, pane.editor);
    std::swap(workspace.title_edit, pane.title_edit);
}

void focus_pane(Workspace& workspace, store::LibraryStore& store, std::size_t index)
{
    // After the swap, `panes[index]` holds the pane that lost the focus, under its own id.
    save_workspace(workspace, store);
    swap_focused_pane(workspace, index);
    workspace.palette_open = false;
    workspace.format_popover_open = false;
    // A pane without an active document leaves the binder selection as it was.
    if (workspace.active_tab)
        workspace.selected_item = workspace.active_tab;
    workspace.view_changed = true;
}

// `pane_id` must not refer to `workspace.pane_id` itself, because the focus swap would change it
// before the final removal.
void close_pane(Workspace& workspace, store::LibraryStore& store, const std::string& pane_id)
{
    auto reduced = remove_layout_pane(workspace.layout, pane_id);
    if (!reduced)
        return;
    // Saving comes after the refusal check and before any removal, as the closed pane's editor is
    // destroyed with it.
    save_workspace(workspace, store);
    workspace.layout = std::move(*reduced);
    workspace.view_changed = true;
    if (pane_id != workspace.pane_id) {
        remove_pane_editor(workspace.panes, pane_id);
        return;
    }
    // The focus goes to the first pane left, reading first halves before second halves.
    const std::string next = layout_pane_ids(workspace.layout).front();
    auto found = std::ranges::find(workspace.panes, next, &Pane::id);
    if (found == workspace.panes.end())
        return;
    // Focusing moves the closing pane into `panes`, where it can be removed. With p1 focused and
    // p2, p3 in the list, closing p1 swaps it with p2, giving p1, p3, and the removal leaves p3.
    focus_pane(workspace, store, static_cast<std::size_t>(found - workspace.panes.begin()));
    remove_pane_editor(workspace.panes, pane_id);
}

void split_pane(Workspace& workspace, SplitDirection direction)
{
    // `panes` leaves out the focused pane, hence the added one: with a limit of four, two entries
    // still allow a split and three do not.
    if (workspace.panes.size() + 1 >= MAX_PANES)
        return;
    std::string id = core::new_uuid_text();
    // The focused leaf is replaced by a split holding itself and the new leaf, so the focus stays
    // put. The id is copied here because it is moved into the pane below.
    replace_layout_pane(workspace.layout, workspace.pane_id,
        PaneLayout::split(direction, PaneLayout::leaf(workspace.pane_id), PaneLayout::leaf(id)));
    std::vector<std::string> tabs;
    if (workspace.active_tab)
        tabs.push_back(*workspace.active_tab);
    workspace.panes.push_back({ std::move(id), std::move(tabs), workspace.active_tab, std::nullopt, std::nullopt });
    workspace.view_changed = true;
}

void confirm_pending_delete(Workspace& workspace, store::LibraryStore& store)
{
    // Cleared before the command runs, so one confirmation gives one attempt whatever its outcome.
    auto pending = std::exchange(workspace.pending_delete, std::nullopt);
    if (!pending)
        return;
    (void)run_workspace_command(workspace, store, core::DeleteItem { pending->item_id });
    reload_all_panes(workspace, store);
}

void retain_existing_tabs(std::vector<std::string>& tabs, const core::Project& project)
{
    std::erase_if(tabs, [&](const std::string& id) { return core::find_file_from_root(project, id) == nullptr; });
}

// The pane's drawing state in `side_views` is not removed here; `draw_split_panes` erases it after
// closing a pane.
void remove_pane_editor(std::vector<Pane>& panes, const std::string& pane_id)
{
    std::erase_if(panes, [&](const Pane& pane) { return pane.id == pane_id; });
}

}
