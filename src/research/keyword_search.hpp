#pragma once

// The research panel's word search: passages ranked by the question's words and the entities its names
// mention.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"
#include "research/passage_index.hpp"

namespace mirefold::research {

struct EntityCandidate {
    std::string entity_id;
    std::string title;
    std::string kind;
    // The source word of the name that matched: "title", "derived" or "author".
    std::string name_source;
    friend bool operator==(const EntityCandidate&, const EntityCandidate&) = default;
};

struct EntityMention {
    // The matched query words joined by single spaces.
    std::string text;
    std::vector<EntityCandidate> candidates;
    // UTF-16 units of the query before the mention.
    std::uint64_t offset = 0;
    bool ambiguous = false;
    friend bool operator==(const EntityMention&, const EntityMention&) = default;
};

struct ResolvedMention {
    std::string text;
    std::string entity_id;
    std::string title;
    std::string kind;
    std::string name_source;
    friend bool operator==(const ResolvedMention&, const ResolvedMention&) = default;
};

struct PassageHit {
    ResearchSourceRef location;
    std::string ref;
    std::string kind;
    std::string snippet;
    // The query terms found in the record, in query-term order.
    std::vector<std::string> terms;
    // Rounded to three decimals.
    double score = 0.0;
    friend bool operator==(const PassageHit&, const PassageHit&) = default;
};

struct KeywordSearchResult {
    std::string query;
    std::vector<PassageHit> hits;
    std::vector<EntityMention> ambiguous_mentions;
    std::vector<ResolvedMention> resolved_mentions;
    std::string scope_label;
    std::vector<std::string> kinds;
    std::uint64_t searched_count = 0;
    std::uint64_t match_count = 0;
    std::uint64_t indexed_count = 0;
    bool whole_project = false;
    std::string index_modified;
    bool out_of_date = false;
    friend bool operator==(const KeywordSearchResult&, const KeywordSearchResult&) = default;
};

inline constexpr std::string_view OTHER_PROJECT_INDEX = "This index belongs to a different project.";
inline constexpr std::string_view NO_MANUSCRIPT_SCOPE = "Choose an available manuscript scope.";
inline constexpr std::size_t MAX_KEYWORD_HITS = 50;
// Snippets longer than this are cut around the first match.
inline constexpr std::size_t SNIPPET_UNITS = 240;

// Ranks the records of the requested kinds inside one manuscript scope (cards are in every scope)
// by BM25 over the query words, with 2 added per quoted phrase, which every hit must contain.
[[nodiscard]] Result<KeywordSearchResult> search_passage_index(const PassageIndex& index,
                                                               const ResearchSnapshot& snapshot,
                                                               std::string_view query,
                                                               const std::optional<std::string>& scope_id,
                                                               const std::vector<std::string>& kinds,
                                                               std::size_t limit);

// The entity names in the query: longer windows first, then left to right.
std::vector<EntityMention> score_index_matches(const std::vector<continuity::EntityEntry>& entities,
                                               std::string_view query);
// The quoted phrases of a query, trimmed, empty ones dropped.
std::vector<std::string> quoted_phrases(std::string_view query);
// The score rounded to three decimals, halves away from zero.
double round_score(double score);
std::string passage_snippet(std::string_view text, const std::vector<std::string>& terms);

}
