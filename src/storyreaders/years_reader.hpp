#pragma once

// The years reader: statements that years went by in the story.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "storyreaders/age_reader.hpp"

namespace mirefold::storyreaders {

// A statement that years went by in the story ("Ten years later", "The following year").
struct YearsHit {
    std::string text;
    std::string_view kind;
    std::size_t chapter = 0;
    std::size_t passage = 0;
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t sentence_start = 0;
    std::size_t sentence_end = 0;
    std::int32_t low = 0;
    std::int32_t high = 0;
};

// Two age statements about one person and the one years statement between them.
struct YearsCandidate {
    std::size_t earlier = 0;
    std::size_t later = 0;
    std::size_t years = 0;
    friend bool operator==(const YearsCandidate&, const YearsCandidate&) = default;
};

std::vector<YearsHit> read_years(const std::vector<ReaderChapter>& chapters, ReasonCounts* reasons = nullptr);
// Close age statements of one person whose later age does not fit the years counted between them.
std::vector<YearsCandidate> year_candidates(const std::vector<ReaderChapter>& chapters,
                                            const std::vector<AgeHit>& ages, const std::vector<YearsHit>& years,
                                            ReasonCounts* reasons = nullptr);
models::ScorerPair year_pair(const std::vector<ReaderChapter>& chapters, const AgeHit& earlier, const AgeHit& later,
                     const YearsHit& years);
std::string year_pair_subject(const AgeHit& earlier, const YearsHit& years);
std::string format_year_count(std::int32_t low, std::int32_t high);
// The byte range of the sentence holding the age hit, in the aligned passage.
std::pair<std::size_t, std::size_t> year_hit_span(const std::vector<ReaderChapter>& chapters, const AgeHit& hit);
std::optional<std::int32_t> parse_year_count(std::string_view text);

}
