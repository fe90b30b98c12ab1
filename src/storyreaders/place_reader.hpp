#pragma once

// The place reader: statements that put a person at a named place.

#include <compare>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storyreaders/reader.hpp"
#include "storyreaders/reader_text.hpp"

namespace mirefold::storyreaders {

// A person put at or in a named place: "Anna stayed at Oakford", "He dined at Brackley".
struct PlaceHit {
    std::string person;
    std::string place;
    std::string_view kind;
    std::size_t chapter = 0;
    std::size_t passage = 0;
    std::size_t place_start = 0;
    std::size_t place_end = 0;
    std::size_t sentence_start = 0;
    std::size_t sentence_end = 0;
};

struct SentencePosition {
    std::size_t chapter = 0;
    std::size_t passage = 0;
    std::size_t sentence_start = 0;
    friend auto operator<=>(const SentencePosition&, const SentencePosition&) = default;
};

// Each capitalised word with the sentences it occurs in, in reading order without repeats.
using CapitalisedWordIndex = std::map<std::string, std::vector<SentencePosition>, std::less<>>;

inline constexpr std::size_t PLACE_PAIR_CAP = 3;

std::vector<PlaceHit> read_places(const std::vector<ReaderChapter>& chapters, const PeopleIndex& people,
                                  ReasonCounts* reasons = nullptr);
CapitalisedWordIndex capitalised_word_counts(const std::vector<ReaderChapter>& chapters);
// Consecutive whereabouts of one person, close together in one chapter, of places that are not the same,
// not parted by a scene break and not named together elsewhere; at most `cap` per person.
std::vector<CandidatePair> place_candidates(const std::vector<ReaderChapter>& chapters,
                                            const std::vector<PlaceHit>& hits, std::size_t cap,
                                            const CapitalisedWordIndex& index);
models::ScorerPair place_pair(const std::vector<ReaderChapter>& chapters, const PlaceHit& earlier, const PlaceHit& later);

// Equal ignoring case, or equal in their first words ("Lyme" and "Lyme Regis").
bool same_place(std::string_view a, std::string_view b);
// Some sentence other than the excluded ones names a word of each place.
bool places_named_together(const CapitalisedWordIndex& index, std::string_view a, std::string_view b,
                           const std::vector<SentencePosition>& excluded);
// The one distinct name of the previous sentence with the pronoun's gender, when every name there has
// a known gender.
std::optional<std::string_view> resolve_pronoun(const std::vector<std::string_view>& previous, Gender gender,
                                                const PeopleIndex& people);

}
