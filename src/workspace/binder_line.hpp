#pragma once

// The binder's rows as a list, apart from the workspace that keeps the last one built.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mirefold::workspace {

// One line of the binder list: the root first (depth 0), then the manuscript below it.
struct BinderLine {
    std::string id;
    std::string title;
    // The folder holding the item; empty for the root.
    std::string parent_id;
    std::size_t depth = 0;
    bool folder = false;
    bool empty_folder = false;

    bool operator==(const BinderLine&) const = default;
};

struct FolderEntry {
    std::string id;
    std::string title;

    bool operator==(const FolderEntry&) const = default;
};

// The binder's lines and folders as built for one state of the project: the store's change count,
// the project and the order. Built again only when one of them changes, not every frame.
struct BinderRows {
    std::uint64_t change_count = 0;
    std::string project_id;
    bool sort_by_title = false;
    std::vector<BinderLine> lines;
    std::vector<FolderEntry> folders;
};

}
