#pragma once

// The weekday reader: the weekdays of story days, and the days counted between scenes.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "storyreaders/reader.hpp"
#include "storyreaders/reader_text.hpp"

namespace mirefold::storyreaders {

// A statement of the weekday of a story day, perhaps with the days counted since the last scene.
struct DayHit {
    bool has_count = false;
    std::uint32_t count = 0;
    std::string_view kind;
    std::string_view weekday;
    std::size_t chapter = 0;
    std::size_t passage = 0;
    std::size_t statement_start = 0;
    std::size_t match_end = 0;
    std::size_t day_start = 0;
    std::size_t day_end = 0;
    std::size_t sentence_start = 0;
    std::size_t sentence_end = 0;
};

std::vector<DayHit> read_weekdays(const std::vector<ReaderChapter>& chapters, ReasonCounts* reasons = nullptr);
// Neighbouring statements of one chapter whose counted days do not lead to the later weekday.
std::vector<CandidatePair> day_candidates(const std::vector<ReaderChapter>& chapters, const std::vector<DayHit>& hits,
                                          ReasonCounts* reasons = nullptr);
models::ScorerPair day_pair(const std::vector<ReaderChapter>& chapters, const DayHit& earlier, const DayHit& later);
// Monday 0 to Sunday 6.
std::size_t parse_weekday(std::string_view name);
std::uint32_t day_count_value(std::string_view phrase);
bool clause_is_subordinate(std::string_view sentence, std::size_t position);
// "day_between" or "count_between" when another weekday or day count stands between the two.
std::optional<std::string_view> day_between_reason(const std::vector<ReaderChapter>& chapters, const DayHit& earlier,
                                                   const DayHit& later);

}
