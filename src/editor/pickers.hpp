#pragma once

// The lists the editor's pickers offer: binder items, link endpoints, folders and boards.

#include "core/model.hpp"

#include <string>
#include <vector>

namespace mirefold::editor {

struct BinderChoice {
    std::string id;
    std::string label;

    bool operator==(const BinderChoice&) const = default;
};

struct LinkEndpointChoice {
    // "file" or "block".
    std::string type;
    std::string id;
    std::string label;

    bool operator==(const LinkEndpointChoice&) const = default;
};

struct FolderChoice {
    std::string id;
    std::string title;

    bool operator==(const FolderChoice&) const = default;
};

// The node's choice ("—" per level of depth, the kind word and the title), then a folder's children
// one level deeper.
void outline_entry_label(const core::ManuscriptNode& node, std::size_t depth, std::vector<BinderChoice>& choices);

// A file's choice and one per block ("Passage N"), under paths "prefix / title"; folders are walked.
void collect_file_blocks(const core::ManuscriptNode& node, const std::string& prefix, std::vector<LinkEndpointChoice>& choices);

// Every folder below `folder`, each before its own children; files are passed over.
void collect_folders(const core::Folder& folder, std::vector<FolderChoice>& choices);

// The board of every board reference below `folder`, as often as the tree holds it.
void collect_board_ids(const core::BoardFolder& folder, std::vector<std::string>& ids);

}
