#pragma once

// The age reader: statements of how old a person is, and the numbers written in words that they use.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storyreaders/reader.hpp"
#include "storyreaders/reader_text.hpp"

namespace mirefold::storyreaders {

// One statement of how old a person is.
struct AgeHit {
    std::string person;
    std::size_t chapter = 0;
    std::size_t passage = 0;
    std::size_t start = 0;
    std::size_t end = 0;
    std::string text;
    std::int32_t low = 0;
    std::int32_t high = 0;
    std::string_view kind;
    std::optional<std::string> noun;
};

// Age statements about people of the index, ordered by chapter, passage and start.
std::vector<AgeHit> read_ages(const std::vector<ReaderChapter>& chapters, const PeopleIndex& people,
                              ReasonCounts* reasons = nullptr);

// Per person, (earlier, later) pairs where the later statement allows only younger ages; at most
// `cap` per person, ordered by the later hit.
// The indexes of the hits of each person, in hit order, and the persons in order of first hit.
struct AgeHitsByPerson {
    std::vector<std::string_view> order;
    std::map<std::string_view, std::vector<std::size_t>> members;
};
AgeHitsByPerson age_hits_by_person(const std::vector<AgeHit>& hits);

std::vector<CandidatePair> age_candidates(const std::vector<AgeHit>& hits, std::size_t cap);

models::ScorerPair age_pair(const std::vector<ReaderChapter>& chapters, const AgeHit& earlier, const AgeHit& later);
std::string age_excerpt(const std::vector<ReaderChapter>& chapters, const AgeHit& hit);
std::string_view age_hit_span(const std::vector<ReaderChapter>& chapters, const AgeHit& hit);

// "twenty-six", "six and twenty", "17": the number written; 0 when there is none.
// What a number phrase ("forty-two", "six and twenty", "17") is worth, its words split at spaces
// and dashes; nothing when its digits overflow, or (when `unknown` refuses) a word is no number word.
enum class UnknownNumberWord { CountsZero, Refuses };
std::optional<std::int32_t> number_phrase_value(std::string_view text, UnknownNumberWord unknown);
std::int32_t parse_age_number(std::string_view text);
std::optional<std::int32_t> number_word_value(std::string_view word);
// The punctuation that may close an age or years phrase ("--" gives its first "-"), when the rest
// of the sentence begins with one.
std::optional<char32_t> stop_after_phrase(std::string_view rest);

}
