#pragma once

// Ranking the passages in scope by meaning, fused with the word search's ranking.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/result.hpp"
#include "research/keyword_search.hpp"
#include "research/passage_index.hpp"
#include "research/snapshot.hpp"
#include "research/tool_calls.hpp"

namespace mirefold::research {

inline constexpr std::string_view MEANING_QUESTION_MISSING = "Type a question to find passages by meaning.";
inline constexpr std::string_view SCORES_DO_NOT_MATCH = "The passage scores do not match the passages in scope.";
inline constexpr std::string_view FUSED_METHOD = "fused-0.5";
// The fusion constants the passage finder's description must carry.
inline constexpr double FUSION_K = 60.0;
inline constexpr double FUSION_WORD_WEIGHT = 0.5;
inline constexpr std::size_t FUSION_WORDS_TOP = 50;

// The passage finder's best score for one scope passage and the piece that earned it; minus
// infinity and no piece while nothing of the passage is embedded.
struct PassageScore {
    float score = 0.0F;
    std::optional<ByteRange> piece;
    friend bool operator==(const PassageScore&, const PassageScore&) = default;
};

struct MeaningRanking {
    std::vector<std::uint64_t> scope_passages;
    std::vector<std::uint64_t> meaning_order;
    KeywordSearchResult keyword_result;
    std::vector<std::uint64_t> keyword_order;
    // Best first.
    std::vector<std::pair<std::uint64_t, double>> fused;
};

// Ranks the passages of a manuscript scope by their meaning scores fused with the keyword ranking
// and answers with one "find_passages" call; writing requests get the refusal answer.
[[nodiscard]] Result<ResearchAnswer> search_by_meaning(const PassageIndex& index, const ResearchSnapshot& snapshot,
                                                       std::string_view question,
                                                       const std::optional<std::string>& scope_id,
                                                       const std::vector<PassageScore>& scores, std::size_t limit);
// The index positions of the manuscript passages in the scope, ascending; the scores come in this order.
[[nodiscard]] Result<std::vector<std::uint64_t>> passages_in_scope(const PassageIndex& index,
                                                                   const ResearchSnapshot& snapshot,
                                                                   const std::optional<std::string>& scope_id);
[[nodiscard]] Result<MeaningRanking> meaning_search_ranked(const PassageIndex& index, const ResearchSnapshot& snapshot,
                                                           std::string_view question,
                                                           const std::optional<std::string>& scope_id,
                                                           const std::vector<float>& scores);
[[nodiscard]] Result<KeywordSearchResult> keyword_ranks_in_scope(const PassageIndex& index,
                                                                 const ResearchSnapshot& snapshot,
                                                                 std::string_view question,
                                                                 const std::optional<std::string>& scope_id);
// Higher scores first; minus infinity after every finite score and NaN last; ties keep scope order.
std::vector<std::uint64_t> rank_passages_by_meaning(const std::vector<std::uint64_t>& scope_passages,
                                                    const std::vector<float>& scores);
// Reciprocal-rank fusion: 1/(r+k+1) by meaning plus word_weight/(q+k+1) for the first keyword hits.
std::vector<std::pair<std::uint64_t, double>> fuse_ranks(const std::vector<std::uint64_t>& meaning_order,
                                                         const std::vector<std::uint64_t>& keyword_order,
                                                         double word_weight, double k);
// The piece with an ellipsis on each side that has more text, or the whole trimmed text.
std::string piece_excerpt(std::string_view text, const std::optional<ByteRange>& piece);

}
