/*
 * Converts a workspace's panes, tabs and binder settings to one JSON object and back. Writing
 * walks the layout tree and looks up the tabs of each leaf; reading collects tree and tabs
 * separately, drops tabs whose documents are gone, then deals the entries out between the
 * workspace's own fields (the focused pane) and `panes` (the rest). Restoring builds no editors,
 * and it appends to `panes`, so that list must be empty beforehand. Writing is driven by the
 * `view_changed` flag.
 */
#include "workspace/view_state.hpp"

#include "core/lookup.hpp"
#include "store/side_files.hpp"

#include <algorithm>
#include <optional>
#include <utility>

namespace mirefold::workspace {

namespace {

using store::Json;

Json pane_json(const std::string& id, const std::vector<std::string>& tabs, const std::optional<std::string>& active)
{
    Json pane = Json::object();
    pane["type"] = "pane";
    pane["id"] = id;
    pane["tabs"] = tabs;
    pane["active"] = active ? Json(*active) : Json(nullptr);
    return pane;
}

// Tabs of existing documents, each once, in stored order; the active tab falls back to the first.
PaneEntry surviving_tabs(PaneEntry entry, const core::Project& project)
{
    // With stored tabs a, x, a, b and x deleted, `kept` becomes a, b; an active tab of x then
    // turns into a.
    std::vector<std::string> kept;
    for (auto& tab : entry.tabs)
        if (core::find_file_from_root(project, tab) && std::ranges::find(kept, tab) == kept.end())
            kept.push_back(std::move(tab));
    // The check is against `kept`, so an active id that exists in the project but is not among the
    // pane's tabs also falls back.
    if (!entry.active_tab || std::ranges::find(kept, *entry.active_tab) == kept.end())
        entry.active_tab = kept.empty() ? std::nullopt : std::optional(kept.front());
    entry.tabs = std::move(kept);
    return entry;
}

void restore_view_keys(Workspace& workspace, const Json& view)
{
    // A missing or mistyped key gives the default here: nothing collapsed, binder open, manual
    // order, writing mode. Only a boolean true closes the binder.
    workspace.collapsed = collect_collapsed_ids(json_member(view, "collapsed"));
    const Json* binder_collapsed = json_member(view, "binderCollapsed");
    workspace.binder_open = !(binder_collapsed && binder_collapsed->is_boolean() && binder_collapsed->get<bool>());
    const Json* sort = json_member(view, "sort");
    workspace.sort_by_title = sort && *sort == "title";
    const Json* mode = json_member(view, "mode");
    workspace.outline_mode = mode && *mode == "outline";
}

}

std::set<std::string> collect_collapsed_ids(const Json* value)
{
    std::set<std::string> ids;
    if (!value || !value->is_array())
        return ids;
    for (const auto& element : *value)
        if (element.is_string())
            ids.insert(element.get<std::string>());
    return ids;
}

Json pane_layout_to_json(const PaneLayout& layout, const std::vector<std::string>& tabs,
    const std::optional<std::string>& active_tab, const std::vector<Pane>& panes)
{
    if (layout.is_leaf()) {
        // The focused pane normally has no entry in `panes`, which is why its tabs arrive as
        // separate arguments.
        auto pane = std::ranges::find(panes, layout.pane_id, &Pane::id);
        if (pane != panes.end())
            return pane_json(layout.pane_id, pane->tabs, pane->active_tab);
        return pane_json(layout.pane_id, tabs, active_tab);
    }
    Json split = Json::object();
    split["type"] = "split";
    split["direction"] = layout.direction == SplitDirection::Vertical ? "vertical" : "horizontal";
    split["first"] = pane_layout_to_json(layout.halves[0], tabs, active_tab, panes);
    split["second"] = pane_layout_to_json(layout.halves[1], tabs, active_tab, panes);
    return split;
}

Json view_state_json(const Workspace& workspace)
{
    Json view = Json::object();
    view["tree"] = pane_layout_to_json(workspace.layout, workspace.tabs, workspace.active_tab, workspace.panes);
    view["focused"] = workspace.pane_id;
    view["mode"] = workspace.outline_mode ? "outline" : "writing";
    view["sort"] = workspace.sort_by_title ? "title" : "manual";
    // The array is created before the loop so that an empty set is stored as an empty array, not
    // as a missing key.
    view["collapsed"] = Json::array();
    for (const auto& id : workspace.collapsed)
        view["collapsed"].push_back(id);
    view["binderCollapsed"] = !workspace.binder_open;
    return view;
}

void restore_view_state(Workspace& workspace, const store::LibraryStore& store)
{
    if (!store.project)
        return;
    std::optional<Json> view = store::read_layout(store, store.project->id);
    std::vector<PaneEntry> entries;
    std::optional<PaneLayout> tree;
    if (const Json* stored = view ? json_member(*view, "tree") : nullptr)
        tree = pane_layout_from_json(*stored, 0, entries);
    // Both are replaced together, so entries gathered while reading a refused tree cannot outlive
    // it.
    if (!tree) {
        tree = PaneLayout::leaf(std::string(FIRST_PANE_ID));
        entries = { PaneEntry { std::string(FIRST_PANE_ID), {}, std::nullopt } };
    }
    // Relies on an accepted tree having produced at least one entry. The first is focused unless
    // the stored id matches one of the entries.
    std::string focused = entries.front().id;
    if (const Json* stored = view ? json_member(*view, "focused") : nullptr; stored && stored->is_string())
        if (std::ranges::find(entries, stored->get<std::string>(), &PaneEntry::id) != entries.end())
            focused = stored->get<std::string>();
    workspace.layout = std::move(*tree);
    for (auto& stored : entries) {
        PaneEntry entry = surviving_tabs(std::move(stored), *store.project);
        if (entry.id == focused) {
            workspace.pane_id = std::move(entry.id);
            workspace.tabs = std::move(entry.tabs);
            workspace.active_tab = std::move(entry.active_tab);
        } else {
            // The two empty values are the editor and the title edit; `reload_pane_document`
            // builds the editor later.
            workspace.panes.push_back({ std::move(entry.id), std::move(entry.tabs), std::move(entry.active_tab), std::nullopt, std::nullopt });
        }
    }
    if (view)
        restore_view_keys(workspace, *view);
}

void write_view_state_if_changed(Workspace& workspace, const store::LibraryStore& store)
{
    if (!workspace.view_changed)
        return;
    // Cleared before the write, so a failing write is not tried again on every frame.
    workspace.view_changed = false;
    (void)store::write_layout(store, workspace.project_id, view_state_json(workspace));
}

}
