#pragma once

// The knowledge reader: first meetings of two people, and earlier chapters where they already knew each
// other.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "storyreaders/reader.hpp"

namespace mirefold::storyreaders {

// A statement about two people: that they had never met, or that they knew each other.
struct MeetingHit {
    std::string x;
    std::string y;
    std::string_view kind;
    std::size_t chapter = 0;
    std::size_t passage = 0;
    std::size_t start = 0;
    std::size_t end = 0;
};

// An acquaintance in an earlier chapter than a first meeting of the same two people.
struct KnowledgeCandidate {
    std::size_t acquaintance = 0;
    std::size_t first_meeting = 0;
    friend bool operator==(const KnowledgeCandidate&, const KnowledgeCandidate&) = default;
};

std::vector<MeetingHit> read_first_meetings(const std::vector<ReaderChapter>& chapters, const PeopleIndex& people);
std::vector<MeetingHit> read_acquaintance(const std::vector<ReaderChapter>& chapters, const PeopleIndex& people);
std::vector<KnowledgeCandidate> knowledge_candidates(const std::vector<MeetingHit>& first_meetings,
                                                     const std::vector<MeetingHit>& acquaintances, std::size_t cap);
models::ScorerPair knowledge_pair(const std::vector<ReaderChapter>& chapters, const MeetingHit& acquaintance,
                          const MeetingHit& first_meeting);
std::string_view knowledge_hit_span(const std::vector<ReaderChapter>& chapters, const MeetingHit& hit);

}
