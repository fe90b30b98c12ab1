#pragma once

// The part of the project a research tool reads, and the passages of it the word tools take.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/result.hpp"
#include "research/snapshot.hpp"

namespace mirefold::research {

inline constexpr std::string_view SCOPE_HAS_NO_PAGES = "This scope has no pages.";
inline constexpr std::string_view PAGE_OR_RANGE = "Choose a page or a passage range, not both.";
inline constexpr std::string_view RANGE_NEEDS_DOCUMENT = "Passage ranges require a single document.";

// One passage of a manuscript scope as the word tools read it.
struct ScopeExcerpt {
    ResearchSourceRef location;
    std::string text;
    std::string block_id;
    std::string document_id;
    friend bool operator==(const ScopeExcerpt&, const ScopeExcerpt&) = default;
};

// The passages a tool call works on, the scope they were taken from and its page count.
struct ToolScope {
    std::vector<ScopeExcerpt> excerpts;
    // Points into the snapshot the scope was resolved against.
    const SnapshotScope* scope = nullptr;
    // Every page of the scope's documents, whatever page or range was chosen.
    std::uint64_t page_count = 0;
};

// Reads "scopeId", "page", "blockFrom" and "blockTo": the whole scope, one of its pages (numbered
// through the scope) or a range of the passages of a document scope (numbered from 1).
[[nodiscard]] Result<ToolScope> resolve_tool_scope(const ResearchSnapshot& snapshot, const nlohmann::json& arguments);

}
