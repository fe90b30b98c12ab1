#pragma once

// The word tools of the research panel: vocabulary, occurrences, echoes and the comparison of word counts.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "pattern/js_regex.hpp"
#include "platform/result.hpp"
#include "research/snapshot.hpp"
#include "research/tool_scope.hpp"

namespace mirefold::research {

inline constexpr std::size_t MAX_VOCABULARY_ENTRIES = 50;
inline constexpr std::size_t MAX_OCCURRENCES = 100;
inline constexpr std::size_t MAX_ECHOES = 100;
inline constexpr std::size_t MAX_COMPARISON_LOCATIONS = 5;
inline constexpr std::uint64_t DEFAULT_ECHO_WINDOW = 25;
inline constexpr std::uint64_t MAX_ECHO_WINDOW = 500;
inline constexpr std::size_t MAX_TERM_UNITS = 200;
inline constexpr std::size_t MAX_COMPARE_TERMS = 20;
inline constexpr std::string_view TERM_TOO_LONG = "Use a word or phrase of at most 200 characters.";
inline constexpr std::string_view COMPARE_WORDS_ONLY = "Compare up to 20 individual words.";

struct VocabularyEntry {
    // Where the word was first seen.
    ResearchSourceRef location;
    std::string word;
    std::uint64_t count = 0;
    friend bool operator==(const VocabularyEntry&, const VocabularyEntry&) = default;
};

struct Occurrence {
    ResearchSourceRef location;
    std::uint64_t count = 0;
    friend bool operator==(const Occurrence&, const Occurrence&) = default;
};

// A word used again within the echo window of its previous use in the same document.
struct Echo {
    ResearchSourceRef earlier;
    ResearchSourceRef later;
    std::string word;
    std::uint64_t distance = 0;
    friend bool operator==(const Echo&, const Echo&) = default;
};

struct TermComparison {
    std::string term;
    std::vector<ResearchSourceRef> locations;
    std::uint64_t count = 0;
    friend bool operator==(const TermComparison&, const TermComparison&) = default;
};

struct LexicalStatsResult {
    std::string scope_label;
    std::string term;
    std::vector<VocabularyEntry> vocabulary;
    std::vector<Occurrence> occurrences;
    std::vector<Echo> echoes;
    std::vector<TermComparison> comparisons;
    std::vector<ResearchSourceRef> scope_locations;
    std::uint64_t page_count = 0;
    // The counts are complete; only the lists above are cut.
    std::uint64_t term_count = 0;
    std::uint64_t total_words = 0;
    std::uint64_t distinct_words = 0;
    std::uint64_t echo_count = 0;
    std::uint64_t echo_window = DEFAULT_ECHO_WINDOW;
    bool capped = false;
    friend bool operator==(const LexicalStatsResult&, const LexicalStatsResult&) = default;
};

struct LexicalOptions {
    // Empty: nothing is counted as the term.
    std::string term{};
    std::uint64_t echo_window = DEFAULT_ECHO_WINDOW;
    bool case_sensitive = false;
    std::vector<std::string> compare_terms{};
};

// One pass over the excerpts in scope order: the term's matches, the vocabulary, the echoes and the
// comparisons. The scope fields (label, pages, scope location) are left for the caller.
LexicalStatsResult lexical_statistics(const std::vector<ScopeExcerpt>& excerpts, const LexicalOptions& options);
std::vector<TermComparison> compare_term_counts(const std::vector<std::string>& terms,
                                                const std::vector<ScopeExcerpt>& excerpts, bool case_sensitive);
// The words lexical statistics counts, as byte ranges of the text: a letter or digit, then letters,
// marks and digits, runs of them joined by single apostrophes (' or ’). A text that is not UTF-8
// as a whole has none.
std::vector<pattern::Span> lexical_words(std::string_view text);
// Most used first; equal counts in the one display order of words.
void sort_vocabulary(std::vector<VocabularyEntry>& entries);

// The "query_lexical_stats" tool: reads its arguments and scope, then counts.
[[nodiscard]] Result<LexicalStatsResult> run_query_lexical_stats(const ResearchSnapshot& snapshot,
                                                                 const nlohmann::json& arguments);
// The first snapshot entity with exactly this id.
const SnapshotEntity* find_snapshot_entity(const ResearchSnapshot& snapshot, std::string_view id);

}
