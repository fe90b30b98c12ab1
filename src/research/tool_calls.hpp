#pragma once

// The research tools' calls and results, and the answer the research panel shows for a question.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/result.hpp"
#include "research/keyword_search.hpp"
#include "research/lexical_stats.hpp"
#include "research/passage_index.hpp"
#include "research/scoped_context.hpp"
#include "research/snapshot.hpp"
#include "research/thesaurus.hpp"
#include "research/world_graph.hpp"

namespace mirefold::research {

// A byte range inside a passage text or an excerpt.
struct ByteRange {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// One passage ranked by meaning, with the words the keyword search matched in it.
struct MeaningHit {
    ResearchSourceRef location;
    std::string ref;
    std::string excerpt;
    // Ranges inside `excerpt`, in text order.
    std::vector<ByteRange> highlights;
    double score = 0.0;
    bool word_match = false;
    friend bool operator==(const MeaningHit&, const MeaningHit&) = default;
};

struct FindPassagesResult {
    std::string query;
    std::vector<MeaningHit> passages;
    std::string method;
    std::string scope_label;
    std::string index_modified;
    std::uint64_t scope_passage_count = 0;
    // Passages with text that the passage finder has not read yet.
    std::uint64_t unread_count = 0;
    bool out_of_date = false;
    friend bool operator==(const FindPassagesResult&, const FindPassagesResult&) = default;
};

// What one research tool returned; one alternative per tool.
using ToolResult = std::variant<KeywordSearchResult, LexicalStatsResult, WorldGraphResult, ScopedContextResult,
                                FindPassagesResult>;

inline constexpr std::string_view SEARCH_QUERY_RULE = "Search for a word, name or phrase of at most 500 characters.";
inline constexpr std::string_view SEARCH_KINDS_RULE = "Search manuscript passages, cards or both.";
inline constexpr std::uint64_t DEFAULT_SEARCH_LIMIT = 10;

// What every research tool reads and never changes.
struct ToolContext {
    const ResearchSnapshot& snapshot;
    const PassageIndex& index;
};

struct ToolCall {
    std::string tool;
    // The arguments exactly as passed to the tool.
    nlohmann::json arguments;
    ToolResult result;
    friend bool operator==(const ToolCall&, const ToolCall&) = default;
};

// The answer to one research question: its mode, the fixed explanation and the tool calls made.
struct ResearchAnswer {
    std::string mode;
    std::string explanation;
    std::vector<ToolCall> calls;
    std::optional<std::string> thesaurus_term;
    std::optional<ThesaurusEntry> thesaurus;
    friend bool operator==(const ResearchAnswer&, const ResearchAnswer&) = default;
};

ResearchAnswer research_answer_for_mode(std::string_view mode, std::vector<ToolCall> calls);

// Runs one of the four research tools by its exact id; "find_passages" is not one of them.
[[nodiscard]] Result<ToolResult> run_research_tool(const ToolContext& context, std::string_view tool,
                                                   const nlohmann::json& arguments);
// The tool's result kept with its id and arguments, or the tool's sentence.
[[nodiscard]] Result<ToolCall> run_tool_call(const ToolContext& context, std::string_view tool, nlohmann::json arguments);
// The keyword search as a tool: "query", "kinds", "limit" and "scopeId" only.
[[nodiscard]] Result<KeywordSearchResult> search_project_tool(const ToolContext& context, const nlohmann::json& arguments);

// Every match of the literal term that touches no other letter, mark, digit or underscore and is
// not part of an apostrophe word ("Mira" is not found in "Mira's"). An engine failure ends the list.
std::vector<ByteRange> whole_word_matches(std::string_view text, std::string_view term, bool case_sensitive);

}
