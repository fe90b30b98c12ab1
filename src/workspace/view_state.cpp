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
    std::vector<std::string> kept;
    for (auto& tab : entry.tabs)
        if (core::find_file_from_root(project, tab) && std::ranges::find(kept, tab) == kept.end())
            kept.push_back(std::move(tab));
    if (!entry.active_tab || std::ranges::find(kept, *entry.active_tab) == kept.end())
        entry.active_tab = kept.empty() ? std::nullopt : std::optional(kept.front());
    entry.tabs = std::move(kept);
    return entry;
}

constexpr std::pair<const char*, std::size_t CaretPlace::*> PLACE_FIELDS[] = {
    { "block", &CaretPlace::block },
    { "offset", &CaretPlace::offset },
    { "unit", &CaretPlace::unit },
};

bool shown_in_a_tab(const Workspace& workspace, const std::string& file_id)
{
    if (std::ranges::find(workspace.tabs, file_id) != workspace.tabs.end())
        return true;
    return std::ranges::any_of(workspace.panes, [&](const Pane& pane) { return std::ranges::find(pane.tabs, file_id) != pane.tabs.end(); });
}

// The caret's place in every document shown in a tab of any pane, by file id.
Json places_json(const Workspace& workspace)
{
    Json places = Json::object();
    for (const auto& [file_id, place] : workspace.places) {
        if (!shown_in_a_tab(workspace, file_id))
            continue;
        Json stored = Json::object();
        for (const auto& [key, field] : PLACE_FIELDS)
            stored[key] = place.*field;
        places[file_id] = std::move(stored);
    }
    return places;
}

// A stored place: an object whose "block", "unit" and "offset" are all whole numbers of at least 0.
std::optional<CaretPlace> caret_place_from_json(const Json& value)
{
    CaretPlace place;
    for (const auto& [key, field] : PLACE_FIELDS) {
        const Json* number = json_member(value, key);
        if (!number || !number->is_number_unsigned())
            return std::nullopt;
        place.*field = number->get<std::size_t>();
    }
    return place;
}

// Places of documents shown in a restored tab; the others, and any that is not a place, are left
// out, as is the whole key when it is not an object.
void restore_places(Workspace& workspace, const Json& view)
{
    const Json* places = json_member(view, "places");
    if (!places || !places->is_object())
        return;
    for (const auto& [file_id, value] : places->items()) {
        if (!shown_in_a_tab(workspace, file_id))
            continue;
        if (auto place = caret_place_from_json(value)) {
            workspace.places[file_id] = *place;
            workspace.restored_places[file_id] = *place;
        }
    }
}

void restore_view_keys(Workspace& workspace, const Json& view)
{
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
    view["collapsed"] = Json::array();
    for (const auto& id : workspace.collapsed)
        view["collapsed"].push_back(id);
    view["binderCollapsed"] = !workspace.binder_open;
    // Left out while no caret is known, so that such a view is written as it always was.
    if (Json places = places_json(workspace); !places.empty())
        view["places"] = std::move(places);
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
    if (!tree) {
        tree = PaneLayout::leaf(std::string(FIRST_PANE_ID));
        entries = { PaneEntry { std::string(FIRST_PANE_ID), {}, std::nullopt } };
    }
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
            workspace.panes.push_back({ std::move(entry.id), std::move(entry.tabs), std::move(entry.active_tab), std::nullopt, std::nullopt });
        }
    }
    if (view) {
        restore_view_keys(workspace, *view);
        restore_places(workspace, *view);
    }
}

void note_caret_place(Workspace& workspace, bool closing)
{
    const auto& editor = workspace.editor;
    if (editor && editor->session.focus) {
        const editor::Session& session = editor->session;
        CaretPlace now { session.focus->block, session.focus->unit, core::to_size(session.caret) };
        auto [known, added] = workspace.places.try_emplace(editor->document.file_id, now);
        if (added || known->second.block != now.block || known->second.unit != now.unit)
            workspace.view_changed = true;
        else if (known->second.offset != now.offset)
            workspace.places_unwritten = true;
        known->second = now;
    }
    if (closing && workspace.places_unwritten)
        workspace.view_changed = true;
}

void write_view_state_if_changed(Workspace& workspace, const store::LibraryStore& store)
{
    if (!workspace.view_changed)
        return;
    workspace.view_changed = false;
    workspace.places_unwritten = false;
    (void)store::write_layout(store, workspace.project_id, view_state_json(workspace));
}

}
