/*
 * Builds small research snapshots in memory for the tests. manuscript_snapshot makes the base, a
 * root folder with one file, and the other two functions add documents or cards to it. They rely
 * on ids that agree: a document and its file scope share one id, and the root scope's id equals
 * manuscript_id.
 */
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
        // Ids and positions count from one, so passages[0] becomes block "b1" at position 1.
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

// Adds a document under the root folder with its own file scope; each inner list is one page
// whose entries are the next passages, in order.
inline void add_paged_document(ResearchSnapshot& snapshot, const std::string& id,
                               const std::vector<std::vector<std::string>>& pages)
{
    SnapshotDocument document{.id = id, .title = id, .path = "Manuscript / " + id, .folder_ids = {snapshot.manuscript_id},
                              .passages = {}, .pages = {}};
    for (const std::vector<std::string>& texts : pages) {
        SnapshotPage page{.entries = {}, .number = document.pages.size() + 1, .overflows = false};
        for (const std::string& text : texts) {
            // The number runs on through the whole document and does not restart on a new page:
            // after two passages on page 1, page 2 begins with b3.
            const std::string n = std::to_string(document.passages.size() + 1);
            const std::string block = id + "-b" + n;
            ResearchSourceRef source{.position = document.passages.size() + 1, .kind = "block", .id = block,
                                     .document_id = id, .board_id = {}, .label = document.path + " · Passage " + n};
            document.passages.push_back({source, block, text});
            // The passage above already holds its own copy of source, so the new label reaches
            // only the page entry.
            source.label = document.path + " · Page " + std::to_string(page.number) + " (A4, approximate)";
            page.entries.push_back({source, text, block});
        }
        document.pages.push_back(std::move(page));
    }
    // The root scope has to list the new document too, or a search of the whole manuscript would
    // miss it. If no scope has the manuscript id, nothing is added here.
    for (SnapshotScope& scope : snapshot.scopes)
        if (scope.id == snapshot.manuscript_id)
            scope.document_ids.push_back(id);
    // This reads document.path, so it has to come before the document is moved away.
    snapshot.scopes.push_back({id, "file", id, document.path, {id}});
    snapshot.documents.push_back(std::move(document));
}

// Leaving text out stores no text at all, which is not the same as an empty string.
inline void add_card(ResearchSnapshot& snapshot, const std::string& id, const std::string& kind, const std::string& title,
                     std::optional<std::string> text = std::nullopt)
{
    ResearchSourceRef source{.position = {}, .kind = "node", .id = id, .document_id = {}, .board_id = "board",
                             .label = "Board · " + title};
    snapshot.entities.push_back({source, id, kind, title, {}, std::move(text)});
}

}
