/*
 * Keeps a pane's ordered tab ids and its active tab consistent. The list helpers work on any
 * pane's tabs, while opening and closing act on the focused pane, save the editors first and flag
 * the view as changed.
 */
#include "workspace/tabs.hpp"

#include "core/lookup.hpp"
#include "workspace/display.hpp"
#include "workspace/layout.hpp"
#include "workspace/save.hpp"

#include <algorithm>

namespace mirefold::workspace {

std::optional<OpenTab> open_tab_filter_map(const core::Project& project, const std::string& tab_id)
{
    const core::File* file = core::find_file_from_root(project, tab_id);
    if (!file)
        return std::nullopt;
    return OpenTab { file->id, file->title };
}

std::string tab_title(std::string_view title)
{
    return std::string(title.empty() ? UNTITLED_DOCUMENT : title);
}

std::string tab_label(std::string_view title, std::size_t max_chars)
{
    return truncate_with_ellipsis(tab_title(title), max_chars);
}

// With no active tab every id counts as inactive, so the first tab goes. Below the limit nothing
// happens.
void evict_for_new_tab(std::vector<std::string>& tabs, const std::optional<std::string>& active_tab)
{
    if (tabs.size() < MAX_TABS)
        return;
    auto leftmost_inactive = std::ranges::find_if(tabs, [&](const std::string& id) { return id != active_tab; });
    if (leftmost_inactive != tabs.end())
        tabs.erase(leftmost_inactive);
}

// The file id is read again after the erase, so it must not refer to an element of the list
// itself.
bool remove_tab(std::vector<std::string>& tabs, std::optional<std::string>& active_tab, const std::string& file_id)
{
    auto found = std::ranges::find(tabs, file_id);
    if (found == tabs.end())
        return false;
    auto position = static_cast<std::size_t>(found - tabs.begin());
    tabs.erase(found);
    if (active_tab == file_id) {
        if (tabs.empty())
            active_tab.reset();
        else
            active_tab = tabs[std::min(position, tabs.size() - 1)];
    }
    return true;
}

void open_document_tab(Workspace& workspace, store::LibraryStore& store, const std::string& file_id)
{
    save_workspace(workspace, store);
    auto& tabs = workspace.tabs;
    if (std::ranges::find(tabs, file_id) == tabs.end()) {
        // Eviction runs before the active tab is looked up, as erasing would invalidate that
        // iterator. With A B C and A active, D gives A D B C; without an active tab it goes to the
        // end.
        evict_for_new_tab(tabs, workspace.active_tab);
        auto active = workspace.active_tab ? std::ranges::find(tabs, *workspace.active_tab) : tabs.end();
        tabs.insert(active == tabs.end() ? tabs.end() : active + 1, file_id);
    }
    workspace.active_tab = file_id;
    workspace.selected_item = file_id;
    workspace.view_changed = true;
}

void close_document_tab(Workspace& workspace, store::LibraryStore& store, const std::string& file_id)
{
    save_workspace(workspace, store);
    if (!remove_tab(workspace.tabs, workspace.active_tab, file_id))
        return;
    // The other panes are in workspace.panes, so an empty list means this pane is the only one and
    // stays open without tabs.
    if (workspace.tabs.empty() && !workspace.panes.empty())
        workspace.pending_close = workspace.pane_id;
    workspace.view_changed = true;
}

}
