/*
 * Keeps the tab strip, selection and error text of a Workspace in step with the project open in
 * the store. Opening another project resets the record to that project's first file, and the
 * per-frame refresh then drops tabs whose files are gone. Commands, undo and tab changes call
 * save_workspace before they do their own work, and a store failure becomes text in `error`.
 */
#include "app/workspace.hpp"

#include "core/block_html.hpp"
#include "core/lookup.hpp"
#include "store/library_session.hpp"

#include <algorithm>

namespace mirefold::app {

Workspace new_workspace(const store::LibraryStore& store)
{
    Workspace workspace;
    open_project_workspace(workspace, store);
    return workspace;
}

void open_project_workspace(Workspace& workspace, const store::LibraryStore& store)
{
    // The id comparison lets this run every frame: while the same project stays open its tabs and
    // folding are kept, and with no project open nothing is touched.
    if (!store.project || store.project->id == workspace.project_id)
        return;
    workspace.project_id = store.project->id;
    workspace.tabs.clear();
    workspace.active_tab.reset();
    workspace.collapsed.clear();
    workspace.binder_open = true;
    workspace.sort_by_title = false;
    std::vector<const core::File*> files;
    core::collect_files(store.project->tree.children, files);
    if (!files.empty()) {
        workspace.tabs.push_back(files.front()->id);
        workspace.active_tab = files.front()->id;
    }
    workspace.selected_item = workspace.active_tab;
}

void refresh_after_project_change(Workspace& workspace, const store::LibraryStore& store)
{
    open_project_workspace(workspace, store);
    if (!store.project)
        return;
    auto gone = [&](const std::string& id) { return core::find_file_from_root(*store.project, id) == nullptr; };
    std::erase_if(workspace.tabs, gone);
    // The tabs are pruned first, so front() is a surviving one. With tabs A, B, C and B active and
    // deleted, A becomes active; with no tab left, none is.
    if (workspace.active_tab && gone(*workspace.active_tab)) {
        workspace.active_tab = workspace.tabs.empty() ? std::nullopt : std::optional(workspace.tabs.front());
        workspace.view_changed = true;
    }
    // A jump selects text in the pane's editor; with no editor document shown it is dropped.
    workspace.pending_jump.reset();
}

void save_workspace(Workspace&, store::LibraryStore&)
{
}

std::optional<std::chrono::nanoseconds> autosave_after_pause(Workspace&, store::LibraryStore&)
{
    return std::nullopt;
}

std::optional<core::CopiedIds> run_workspace_command(Workspace& workspace, store::LibraryStore& store,
    const core::ProjectCommand& command, std::optional<std::string> merge_key)
{
    save_workspace(workspace, store);
    auto outcome = store::apply_project_command(store, command, std::move(merge_key));
    if (!outcome) {
        workspace.error = outcome.error().to_string();
        return std::nullopt;
    }
    return std::move(*outcome);
}

void undo_redo_project_change(Workspace& workspace, store::LibraryStore& store, HistoryStep step)
{
    save_workspace(workspace, store);
    if (auto stepped = store::undo_or_redo(store, step); !stepped)
        workspace.error = stepped.error().to_string();
}

void open_document_tab(Workspace& workspace, store::LibraryStore& store, const std::string& file_id)
{
    save_workspace(workspace, store);
    auto& tabs = workspace.tabs;
    if (std::ranges::find(tabs, file_id) == tabs.end()) {
        if (tabs.size() >= MAX_TABS) {
            // An empty active_tab compares unequal to any id, so the first tab is then the one
            // closed. With 12 tabs A to L and A active, B goes.
            auto leftmost_inactive = std::ranges::find_if(tabs, [&](const std::string& id) { return id != workspace.active_tab; });
            if (leftmost_inactive != tabs.end())
                tabs.erase(leftmost_inactive);
        }
        // Looked up after the erase, which invalidates iterators into the vector. Opening M in
        // that example gives A, M, C to L, again 12 tabs; without an active tab the new one goes
        // last.
        auto active = workspace.active_tab ? std::ranges::find(tabs, *workspace.active_tab) : tabs.end();
        tabs.insert(active == tabs.end() ? tabs.end() : active + 1, file_id);
    }
    workspace.active_tab = file_id;
    workspace.selected_item = file_id;
    workspace.view_changed = true;
}

}
