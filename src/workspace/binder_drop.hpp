#pragma once

// Where a binder row dragged over another lands: before it, after it or inside it.

#include "core/model.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace mirefold::workspace {

enum class DropPlacement : std::uint8_t { Before, After, Inside };

// Where the pointer falls on a row: the root always takes the item inside; a folder row splits into
// quarters (before, inside, after), a document row into halves. `y` may lie in the band above `top`.
DropPlacement drop_placement(bool root, bool folder, float y, float top, float bottom);

struct BinderDrop {
    std::string folder_id;
    // Absent: after the folder's last child.
    std::optional<std::int64_t> index;

    bool operator==(const BinderDrop&) const = default;
};

// The move a drop of the dragged item on the hovered row makes, counted among the children left
// after the item is taken out; nothing for a drop onto the item itself, into its own subtree, back
// onto its own place, or within its own folder in title order (where no drop picks a position).
std::optional<BinderDrop> resolve_binder_drop(const core::Project& project, const std::string& dragged_id, const std::string& hovered_id,
    DropPlacement placement, bool sort_by_title);

}
