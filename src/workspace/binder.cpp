/*
 * Turns a project's tree into the flat list of lines the binder shows, and turns each binder
 * action into a project command or a change of workspace state. The list comes from the tree
 * walks, with the root line put in front by hand. Actions arrive as one variant and are told apart
 * by type: those that change the project go through run_workspace_command, the others set
 * workspace fields directly. Adding, duplicating and dropping check the command's result before
 * they touch the selection or the collapsed set.
 */
#include "workspace/binder.hpp"

#include "core/block_html.hpp"
#include "core/commands.hpp"
#include "core/ids.hpp"
#include "core/lookup.hpp"
#include "workspace/save.hpp"
#include "workspace/tabs.hpp"
#include "workspace/tree_walks.hpp"

#include <algorithm>

namespace mirefold::workspace {

namespace {

namespace act = binder_action;

BinderLine line_of(const BinderRow& row)
{
    BinderLine line;
    line.parent_id = row.parent_id;
    line.depth = row.depth;
    // The node is a variant; each kind it can hold has an id and a title, so one generic visitor
    // reads them all.
    std::visit([&](const auto& item) {
        line.id = item.id;
        line.title = item.title;
    }, *row.node);
    if (const auto* folder = std::get_if<core::Folder>(row.node)) {
        line.folder = true;
        line.empty_folder = folder->children.empty();
    }
    return line;
}

// Positions in the tree are unsigned, while commands take an optional signed index in which an
// empty value means the folder's end.
std::optional<std::int64_t> signed_index(std::size_t index)
{
    return static_cast<std::int64_t>(index);
}

void run(Workspace& workspace, store::LibraryStore& store, const core::ProjectCommand& command)
{
    (void)run_workspace_command(workspace, store, command);
}

void move_by(Workspace& workspace, store::LibraryStore& store, const act::MoveBy& move)
{
    if (!store.project)
        return;
    // The place is looked up in stored order, even while the binder shows titles in order. The
    // index is unsigned, so a step up from 0 has to stop here or the subtraction below would wrap
    // round.
    auto place = find_parent_folder_id(store.project->tree, move.id);
    if (!place || (move.step < 0 && place->index == 0))
        return;
    // Only the sign of the step counts, and the item moves by one place. In a folder of three, the
    // item at 1 goes to 0 or 2; the one at 2 would go to 3 and is stopped by the size check.
    std::size_t index = move.step < 0 ? place->index - 1 : place->index + 1;
    const core::Folder* folder = core::find_folder_node(store.project->tree, place->folder_id);
    if (!folder || index >= folder->children.size())
        return;
    run(workspace, store, core::MoveItem { move.id, place->folder_id, signed_index(index) });
}

void duplicate(Workspace& workspace, store::LibraryStore& store, const std::string& id)
{
    if (!store.project)
        return;
    auto place = find_parent_folder_id(store.project->tree, id);
    if (!place)
        return;
    // The copy goes right behind the original: an item at index 2 is copied to index 3.
    auto copied = run_workspace_command(workspace, store, core::DuplicateItem { id, place->folder_id, signed_index(place->index + 1) });
    if (!copied)
        return;
    // The result is looked up by the original's id and gives the id of its copy, which becomes the
    // selection.
    if (auto found = copied->find(id); found != copied->end())
        workspace.selected_item = found->second;
}

void drop_move(Workspace& workspace, store::LibraryStore& store, const act::DropMove& drop)
{
    // A refused move leaves the selection and the collapsed set as they were.
    if (!run_workspace_command(workspace, store, core::MoveItem { drop.id, drop.folder, drop.index }))
        return;
    // If the target folder stayed collapsed, the dropped and now selected item would be hidden.
    workspace.collapsed.erase(drop.folder);
    workspace.selected_item = drop.id;
    workspace.view_changed = true;
}

}

std::vector<BinderLine> binder_lines(const core::Project& project, bool sort_by_title)
{
    std::vector<BinderRow> rows;
    if (sort_by_title) {
        flatten_binder_sorted(project.tree, 0, rows);
        // The sorted walk is started with 0 where the stored-order walk gets 1, so one is added to
        // each row here. Both ways the root's children end up at depth 1, below the root line at
        // 0.
        for (auto& row : rows)
            ++row.depth;
    } else {
        walk_manuscript_tree(project.tree, 1, rows);
    }
    std::vector<BinderLine> lines;
    lines.reserve(rows.size() + 1);
    // The values follow BinderLine's field order: the empty braces are the parent id, 0 is the
    // depth and true marks a folder.
    lines.push_back({ project.tree.id, project.tree.title.empty() ? std::string(ROOT_LABEL) : project.tree.title, {}, 0, true,
        project.tree.children.empty() });
    for (const auto& row : rows)
        lines.push_back(line_of(row));
    return lines;
}

std::vector<FolderEntry> binder_folder_list(const std::vector<BinderLine>& lines)
{
    std::vector<FolderEntry> folders;
    for (const auto& line : lines)
        if (line.folder)
            folders.push_back({ line.id, line.title });
    return folders;
}

std::string binder_add_target(const core::Project& project, const std::optional<std::string>& selected_item)
{
    if (!selected_item)
        return project.tree.id;
    if (core::find_folder_node(project.tree, *selected_item))
        return *selected_item;
    // An id that is no longer in the tree has no place, and the root takes the new item instead.
    auto place = find_parent_folder_id(project.tree, *selected_item);
    return place ? place->folder_id : project.tree.id;
}

std::string document_count_label(const core::Project& project)
{
    std::vector<const core::File*> files;
    core::collect_files(project.tree.children, files);
    return std::to_string(files.size()) + (files.size() == 1 ? " doc" : " docs");
}

std::optional<std::string> binder_current_item(const Workspace& workspace)
{
    return workspace.selected_item ? workspace.selected_item : workspace.active_tab;
}

std::optional<BinderAction> binder_delete_request(const Workspace& workspace, const std::vector<BinderLine>& lines)
{
    if (!workspace.binder_focused || workspace.rename || workspace.pending_delete)
        return std::nullopt;
    auto current = binder_current_item(workspace);
    if (!current)
        return std::nullopt;
    // The lines take no account of collapsed folders, so an item hidden inside one is still found.
    auto line = std::ranges::find(lines, *current, &BinderLine::id);
    if (line == lines.end() || line->depth == 0)
        return std::nullopt;
    return act::RequestDelete { line->id, line->title };
}

void add_binder_item(Workspace& workspace, store::LibraryStore& store, bool folder, const std::optional<std::string>& target)
{
    if (!store.project)
        return;
    const core::Folder& root = store.project->tree;
    std::string parent = root.id;
    // Left empty, the index appends to the parent. Only a target that is not a folder sets it: a
    // document at index 3 puts the new item at 4.
    core::ChildIndex index;
    if (target && core::find_folder_node(root, *target)) {
        parent = *target;
    } else if (target) {
        if (auto place = find_parent_folder_id(root, *target)) {
            parent = place->folder_id;
            index = signed_index(place->index + 1);
        }
    }
    core::ManuscriptNode node = folder ? core::ManuscriptNode(core::new_folder_node(std::string(NEW_FOLDER_TITLE)))
                                       : core::ManuscriptNode(core::new_file_node(std::string(UNTITLED_DOCUMENT)));
    // The id is read now because the node is moved into the command below, and the id is still
    // needed afterwards.
    std::string id = std::visit([](const auto& item) { return item.id; }, node);
    if (!run_workspace_command(workspace, store, core::InsertItem { parent, index, std::move(node) }))
        return;
    // Opens the parent so that the new item's row can be seen.
    workspace.collapsed.erase(parent);
    if (folder) {
        workspace.selected_item = id;
        // The panel draws a text field in place of the row whose id matches this edit.
        workspace.rename = TitleEdit { id, std::string(NEW_FOLDER_TITLE) };
        return;
    }
    open_document_tab(workspace, store, id);
    workspace.title_edit = TitleEdit { id, {} };
}

void apply_binder_action(Workspace& workspace, store::LibraryStore& store, const BinderAction& action)
{
    std::visit(
        [&](const auto& a) {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, act::OpenDocument>) {
                open_document_tab(workspace, store, a.id);
            } else if constexpr (std::is_same_v<A, act::ToggleFolder>) {
                // erase returns how many entries it removed, so 0 means the folder was open and
                // has to be collapsed now.
                if (!workspace.collapsed.erase(a.id))
                    workspace.collapsed.insert(a.id);
                workspace.selected_item = a.id;
                workspace.view_changed = true;
            } else if constexpr (std::is_same_v<A, act::StartRename>) {
                workspace.rename = TitleEdit { a.id, a.title };
            } else if constexpr (std::is_same_v<A, act::CancelRename>) {
                workspace.rename.reset();
            } else if constexpr (std::is_same_v<A, act::CommitRename>) {
                // The edit ends in either case; an empty title sends no command and the old title
                // stays. The action holds its own copy of the text, so the reset does not lose it.
                workspace.rename.reset();
                if (!a.title.empty())
                    run(workspace, store, core::Rename { a.id, a.title });
            } else if constexpr (std::is_same_v<A, act::AddItem>) {
                add_binder_item(workspace, store, a.folder, a.parent);
            } else if constexpr (std::is_same_v<A, act::MoveBy>) {
                move_by(workspace, store, a);
            } else if constexpr (std::is_same_v<A, act::MoveToFolder>) {
                run(workspace, store, core::MoveItem { a.id, a.folder, std::nullopt });
                workspace.collapsed.erase(a.folder);
            } else if constexpr (std::is_same_v<A, act::DropMove>) {
                drop_move(workspace, store, a);
            } else if constexpr (std::is_same_v<A, act::Duplicate>) {
                duplicate(workspace, store, a.id);
            } else if constexpr (std::is_same_v<A, act::RequestDelete>) {
                // No command is sent here. While this is set, binder_delete_request makes no
                // further request.
                workspace.pending_delete = PendingDelete { a.id, a.title };
            } else {
                // The last branch takes ToggleSort, the one type not tested above. A type added to
                // BinderAction without its own branch would land here and flip the order.
                workspace.sort_by_title = !workspace.sort_by_title;
                workspace.view_changed = true;
            }
        },
        action);
}

}
