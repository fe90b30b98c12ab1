#pragma once

// The death reader: statements that a person died, and later ones of that person acting.

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "storyreaders/reader.hpp"

namespace mirefold::storyreaders {

// What stands before a name and tells one bearer of it from another ("Mrs", "Colonel Sir James").
struct NameQualifier {
    std::string title;
    std::vector<std::string> words;
    bool empty() const { return title.empty() && words.empty(); }
    friend bool operator==(const NameQualifier&, const NameQualifier&) = default;
    friend auto operator<=>(const NameQualifier&, const NameQualifier&) = default;
};

struct DeathHit {
    std::string name;
    std::string phrase;
    NameQualifier qualifier;
    std::size_t chapter = 0;
    std::size_t passage = 0;
    std::size_t name_offset = 0;
    std::size_t phrase_end = 0;
};

struct ActHit {
    std::string name;
    std::string verb;
    NameQualifier qualifier;
    std::string_view kind;
    std::size_t chapter = 0;
    std::size_t passage = 0;
    std::size_t start = 0;
    std::size_t end = 0;
};

using AmbiguousNames = std::set<std::string, std::less<>>;

std::vector<DeathHit> read_deaths(const std::vector<ReaderChapter>& chapters, const PeopleIndex& people);
std::vector<ActHit> read_after_death_acts(const std::vector<ReaderChapter>& chapters, const PeopleIndex& people);
// Names met with two or more different qualifiers: they stand for more than one person.
AmbiguousNames death_name_pattern(const std::vector<ReaderChapter>& chapters, const PeopleIndex& people);
// Each person's first death with that person's first acts in later passages, at most `cap` each.
std::vector<CandidatePair> death_candidates(const std::vector<DeathHit>& deaths, const std::vector<ActHit>& acts,
                                            std::size_t cap, const AmbiguousNames& ambiguous);
models::ScorerPair death_pair(const std::vector<ReaderChapter>& chapters, const DeathHit& death, const ActHit& act);
Span death_hit_span(const std::vector<ReaderChapter>& chapters, std::size_t chapter, std::size_t passage,
                    std::size_t offset);

NameQualifier name_qualifier(std::string_view text, std::size_t name_offset,
                             const std::unordered_set<std::string_view>& known);
// One byte per byte of the text: 1 inside quoted speech, quote marks included.
std::vector<unsigned char> quoted_speech_mask(std::string_view text);
// Duplicates removed, longest first by characters, ties in byte order, escaped, joined with "|".
std::string verb_alternation(std::vector<std::string_view> words);

}
