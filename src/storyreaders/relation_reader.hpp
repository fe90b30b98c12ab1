#pragma once

// The relation reader: statements of how two people are related.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "storyreaders/reader.hpp"

namespace mirefold::storyreaders {

// A statement that `y` is `x`'s relation (`kin_word`, as matched and lower-cased).
struct RelationHit {
    std::string x;
    std::string y;
    std::string kin_word;
    std::string_view relation;
    std::string_view kind;
    std::size_t chapter = 0;
    std::size_t passage = 0;
    std::size_t kin_start = 0;
    std::size_t kin_end = 0;
};

std::vector<RelationHit> read_relations(const std::vector<ReaderChapter>& chapters, const PeopleIndex& people);
// Per pair of people, the first anchoring statement with later statements of another relation.
std::vector<CandidatePair> relation_candidates(const std::vector<RelationHit>& hits, std::size_t cap);
models::ScorerPair relation_pair(const std::vector<ReaderChapter>& chapters, const RelationHit& anchor,
                         const RelationHit& later);
std::string relation_excerpt(const std::vector<ReaderChapter>& chapters, const RelationHit& hit);
std::string_view relation_hit_span(const std::vector<ReaderChapter>& chapters, const RelationHit& hit);
// What b is to a by the statement, or nothing when the statement is about other people.
std::optional<std::string_view> relation_between(const RelationHit& hit, std::string_view a, std::string_view b);
std::optional<std::pair<std::string_view, Gender>> relation_of_word(std::string_view word);
std::optional<std::string_view> inverse_relation(std::string_view relation);
std::string_view relation_label(std::string_view relation, Gender gender);
// An apostrophe-s at the position, not followed by a letter or digit.
bool possessive_at(std::string_view text, std::size_t position);
std::optional<std::string_view> choose_antecedent(const std::vector<std::string_view>& candidates, Gender gender,
                                                  const PeopleIndex& people);

}
