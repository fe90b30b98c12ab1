#pragma once

#include <string>
#include <vector>

#include "research/snapshot.hpp"

namespace mirefold::research::testing {

// A snapshot of one manuscript file holding the given passages, under a root folder "root".
inline ResearchSnapshot manuscript_snapshot(const std::vector<std::string>& passages)
{
    ResearchSnapshot snapshot;
    snapshot.project_id = "project";
    snapshot.content_modified = "2026-01-01T00:00:00Z";
    snapshot.page_size = "a4";
    snapshot.manuscript_id = "root";
    SnapshotDocument document{.id = "file", .title = "Chapter", .path = "Manuscript / Chapter", .folder_ids = {"root"},
                              .passages = {}, .pages = {}};
    for (std::size_t i = 0; i < passages.size(); ++i) {
        const std::string id = "b" + std::to_string(i + 1);
        ResearchSourceRef source{.position = i + 1, .kind = "block", .id = id, .document_id = "file", .board_id = {},
                                 .label = "Manuscript / Chapter · Passage " + std::to_string(i + 1)};
        document.passages.push_back({source, id, passages[i]});
    }
    snapshot.documents.push_back(std::move(document));
    snapshot.scopes.push_back({"root", "folder", "Manuscript", "Manuscript", {"file"}});
    snapshot.scopes.push_back({"file", "file", "Chapter", "Manuscript / Chapter", {"file"}});
    return snapshot;
}

inline void add_card(ResearchSnapshot& snapshot, const std::string& id, const std::string& kind, const std::string& title,
                     std::optional<std::string> text = std::nullopt)
{
    ResearchSourceRef source{.position = {}, .kind = "node", .id = id, .document_id = {}, .board_id = "board",
                             .label = "Board · " + title};
    snapshot.entities.push_back({source, id, kind, title, {}, std::move(text)});
}

}
