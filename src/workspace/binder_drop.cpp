/*
 * Works out a drop in two steps: the pointer's height on a row gives a placement, then the
 * placement and the two item ids give a target folder and index.
 */
#include "workspace/binder_drop.hpp"

#include "core/lookup.hpp"
#include "workspace/tree_walks.hpp"

namespace mirefold::workspace {

DropPlacement drop_placement(bool root, bool folder, float y, float top, float bottom)
{
    if (root)
        return DropPlacement::Inside;
    // A row from 100 to 132 with the pointer at 116 gives 0.5. Above the top the fraction is
    // negative, which counts as Before.
    float f = (y - top) / (bottom - top);
    if (folder) {
        if (f < 0.25f)
            return DropPlacement::Before;
        return f > 0.75f ? DropPlacement::After : DropPlacement::Inside;
    }
    return f < 0.5f ? DropPlacement::Before : DropPlacement::After;
}

std::optional<BinderDrop> resolve_binder_drop(const core::Project& project, const std::string& dragged_id, const std::string& hovered_id,
    DropPlacement placement, bool sort_by_title)
{
    if (hovered_id == dragged_id)
        return std::nullopt;
    auto own = find_parent_folder_id(project.tree, dragged_id);
    if (!own)
        return std::nullopt;
    BinderDrop drop;
    if (placement == DropPlacement::Inside) {
        drop.folder_id = hovered_id;
    } else {
        auto hovered = find_parent_folder_id(project.tree, hovered_id);
        if (!hovered)
            return std::nullopt;
        drop.folder_id = hovered->folder_id;
        if (!sort_by_title) {
            // Dragging the item at 1 to behind the one at 3 in the same folder gives 4, less one
            // for its own removal: 3.
            std::size_t index = hovered->index + (placement == DropPlacement::After ? 1 : 0);
            if (drop.folder_id == own->folder_id && own->index < index)
                --index;
            drop.index = static_cast<std::int64_t>(index);
        }
    }
    const core::ManuscriptNode* dragged = core::find_node_below(project.tree, dragged_id);
    if (const auto* folder = dragged ? std::get_if<core::Folder>(dragged) : nullptr; folder && core::find_folder_node(*folder, drop.folder_id))
        return std::nullopt;
    // A drop inside has no index, so dropping on its own folder in stored order still moves the
    // item to the end.
    if (drop.folder_id == own->folder_id && (sort_by_title || drop.index == static_cast<std::int64_t>(own->index)))
        return std::nullopt;
    return drop;
}

}
