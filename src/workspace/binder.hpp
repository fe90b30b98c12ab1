#pragma once

// The binder of the manuscript: its rows, what the writer does with them, and the commands those actions
// send.

#include "core/model.hpp"
#include "store/library_store.hpp"
#include "workspace/workspace.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mirefold::workspace {

inline constexpr std::string_view NEW_FOLDER_TITLE = "New folder";
inline constexpr std::string_view ROOT_LABEL = "Manuscript";

namespace binder_action {
struct OpenDocument {
    std::string id;

    bool operator==(const OpenDocument&) const = default;
};
struct ToggleFolder {
    std::string id;

    bool operator==(const ToggleFolder&) const = default;
};
struct StartRename {
    std::string id;
    std::string title;

    bool operator==(const StartRename&) const = default;
};
struct CancelRename {
    bool operator==(const CancelRename&) const = default;
};
struct CommitRename {
    std::string id;
    std::string title;

    bool operator==(const CommitRename&) const = default;
};
struct AddItem {
    std::optional<std::string> parent;
    bool folder = false;

    bool operator==(const AddItem&) const = default;
};
struct MoveBy {
    std::string id;
    int step = 0;

    bool operator==(const MoveBy&) const = default;
};
struct MoveToFolder {
    std::string id;
    std::string folder;

    bool operator==(const MoveToFolder&) const = default;
};
struct DropMove {
    std::optional<std::int64_t> index;
    std::string id;
    std::string folder;

    bool operator==(const DropMove&) const = default;
};
struct Duplicate {
    std::string id;

    bool operator==(const Duplicate&) const = default;
};
struct RequestDelete {
    std::string id;
    std::string title;

    bool operator==(const RequestDelete&) const = default;
};
struct ToggleSort {
    bool operator==(const ToggleSort&) const = default;
};
}

// What the binder asks for in one frame; the panel carries it out after drawing.
using BinderAction = std::variant<binder_action::OpenDocument, binder_action::ToggleFolder, binder_action::StartRename,
    binder_action::CancelRename, binder_action::CommitRename, binder_action::AddItem, binder_action::MoveBy,
    binder_action::MoveToFolder, binder_action::DropMove, binder_action::Duplicate, binder_action::RequestDelete,
    binder_action::ToggleSort>;

// The root row, then every node in stored order or, sorted, in title order per folder.
std::vector<BinderLine> binder_lines(const core::Project& project, bool sort_by_title);

// Every folder line's id and title in line order; the root reads "Manuscript" when untitled.
std::vector<FolderEntry> binder_folder_list(const std::vector<BinderLine>& lines);

// The folder the add buttons fill: the selected folder, the selected document's folder, else the root.
std::string binder_add_target(const core::Project& project, const std::optional<std::string>& selected_item);

// "1 doc", "0 docs", "3 docs": every document of the manuscript at any depth.
std::string document_count_label(const core::Project& project);

// The item the highlight and the Delete key act on: the selection, else the active document.
std::optional<std::string> binder_current_item(const Workspace& workspace);

// The Delete key's request for the current item when the binder holds the keyboard and nothing else
// is in progress; never for the root or an item without a line.
std::optional<BinderAction> binder_delete_request(const Workspace& workspace, const std::vector<BinderLine>& lines);

// Adds "New folder" or "Untitled document": into a target folder at its end, after a target
// document in its folder, else at the end of the root. A folder opens for renaming, a document in
// the focused pane with its title field empty.
void add_binder_item(Workspace& workspace, store::LibraryStore& store, bool folder, const std::optional<std::string>& target);

// Carries out the frame's action; commands go through the workspace so a refusal becomes its error.
void apply_binder_action(Workspace& workspace, store::LibraryStore& store, const BinderAction& action);

}
