#pragma once

// The pairs of an object lost and later used, with the mentions of the thing between them.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "storyreaders/object_reader.hpp"

namespace mirefold::storyreaders {

// A sentence of the chapters as the caller gave them (not the aligned text).
struct ObjectSentence {
    std::size_t chapter = 0;
    std::size_t passage = 0;
    std::size_t start = 0;
    std::string_view text;
    friend bool operator==(const ObjectSentence&, const ObjectSentence&) = default;
};

inline constexpr std::size_t OBJECT_PAIR_CAP = 3;
// The furthest a use may lie after its loss, in passages.
inline constexpr std::size_t OBJECT_USE_REACH = 40;

// A loss with the use of the same thing by the same person that directly follows it, within reach and
// not in the loss's sentence; at most `cap` per person, the earliest uses first.
std::vector<CandidatePair> object_candidates(const std::vector<ReaderChapter>& chapters,
                                             const std::vector<ObjectHit>& hits, std::size_t cap);
std::vector<CandidatePair> cap_pairs_per_person(const std::vector<CandidatePair>& pairs,
                                                const std::vector<ObjectHit>& hits, std::size_t cap);
// Excerpt B holds the last mentions of the thing before the use, then the use's window, joined by " ... ".
models::ScorerPair object_pair(const std::vector<ReaderChapter>& chapters, const ObjectHit& loss, const ObjectHit& use);
// The text in which the caller looks for words that explain the thing's return.
std::string object_evidence_text(const std::vector<ReaderChapter>& chapters, const ObjectHit& loss,
                                 const ObjectHit& use);
// Found, bought again, dreamt of, remembered and the like, as whole words in any case.
bool has_recovery_word(std::string_view text);

std::vector<ObjectSentence> sentences_between_hits(const std::vector<ReaderChapter>& chapters, const ObjectHit& loss,
                                                   const ObjectHit& use);
std::vector<std::string_view> last_thing_mentions(const std::vector<ObjectSentence>& sentences, std::string_view thing,
                                                  std::size_t n);
std::vector<std::string_view> thing_mention_excerpts(const std::vector<ObjectSentence>& sentences,
                                                     std::string_view thing);
// Where the noun starts in each mention such as "his old watch" or "Tom's watches", in text order.
std::vector<std::size_t> thing_mention_offsets(std::string_view sentence, std::string_view thing);
std::string object_plural(std::string_view noun);

}
