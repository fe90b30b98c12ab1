#pragma once

// The read-only copy of a project that the research tools work over: documents, pages, entities and their
// relations.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mirefold::research {

// Where a passage, page entry or entity sits; copied unchanged into every result that shows it.
struct ResearchSourceRef {
    // 1-based character position inside the document; set only for passages and page entries.
    std::optional<std::uint64_t> position;
    // "folder", "file", "block", "whiteboard" or "node".
    std::string kind;
    std::string id;
    std::optional<std::string> document_id;
    std::optional<std::string> board_id;
    std::string label;
    friend bool operator==(const ResearchSourceRef&, const ResearchSourceRef&) = default;
};

struct SnapshotPassage {
    ResearchSourceRef source;
    // The block id.
    std::string id;
    std::string text;
    friend bool operator==(const SnapshotPassage&, const SnapshotPassage&) = default;
};

struct PageEntry {
    ResearchSourceRef source;
    std::string text;
    std::string block_id;
    friend bool operator==(const PageEntry&, const PageEntry&) = default;
};

struct SnapshotPage {
    std::vector<PageEntry> entries;
    std::uint64_t number = 1;
    bool overflows = false;
    friend bool operator==(const SnapshotPage&, const SnapshotPage&) = default;
};

struct SnapshotDocument {
    std::string id;
    std::string title;
    std::string path;
    std::vector<std::string> folder_ids;
    std::vector<SnapshotPassage> passages;
    std::vector<SnapshotPage> pages;
    friend bool operator==(const SnapshotDocument&, const SnapshotDocument&) = default;
};

// A manuscript folder or file that a question can be limited to.
struct SnapshotScope {
    std::string id;
    // "folder" or "file".
    std::string kind;
    std::string title;
    std::string path;
    std::vector<std::string> document_ids;
    friend bool operator==(const SnapshotScope&, const SnapshotScope&) = default;
};

struct SnapshotEntity {
    ResearchSourceRef source;
    std::string id;
    // "folder", "file", "block", "whiteboard", or a card's type word.
    std::string kind;
    std::string title;
    std::vector<std::string> tags;
    // Set only for cards.
    std::optional<std::string> text;
    friend bool operator==(const SnapshotEntity&, const SnapshotEntity&) = default;
};

struct SnapshotRelation {
    std::string id;
    std::string from;
    std::string to;
    std::string label;
    // "board membership", "board edge" or "project link".
    std::string kind;
    friend bool operator==(const SnapshotRelation&, const SnapshotRelation&) = default;
};

// The plain-text picture of one project that every research question is answered against.
struct ResearchSnapshot {
    std::string project_id;
    std::string project_name;
    std::string content_modified;
    std::string page_size;
    // The manuscript root folder: the scope of a question that names none.
    std::string manuscript_id;
    std::vector<SnapshotDocument> documents;
    std::vector<SnapshotScope> scopes;
    std::vector<SnapshotEntity> entities;
    std::vector<SnapshotRelation> relations;
    friend bool operator==(const ResearchSnapshot&, const ResearchSnapshot&) = default;
};

}
