#pragma once

// Running every story reader over one manuscript, with the people index they share.

#include <cstddef>
#include <vector>

#include "storyreaders/age_reader.hpp"
#include "storyreaders/death_reader.hpp"
#include "storyreaders/knowledge_reader.hpp"
#include "storyreaders/limit_reader.hpp"
#include "storyreaders/object_pairs.hpp"
#include "storyreaders/people_index.hpp"
#include "storyreaders/place_reader.hpp"
#include "storyreaders/relation_reader.hpp"
#include "storyreaders/weekday_reader.hpp"
#include "storyreaders/years_reader.hpp"

namespace mirefold::storyreaders {

// Pairs kept per person (or pair of people), as the model bridge asks for them.
inline constexpr std::size_t READER_PAIR_CAP = 2;

// Every story reader's hits and candidate pairs over one manuscript, with the people index they share.
struct StoryReading {
    std::size_t words = 0;
    PeopleIndex people;
    std::vector<AgeHit> ages;
    std::vector<CandidatePair> age_pairs;
    std::vector<YearsHit> years;
    std::vector<YearsCandidate> year_triples;
    std::vector<RelationHit> relations;
    std::vector<CandidatePair> relation_pairs;
    std::vector<DeathHit> deaths;
    std::vector<ActHit> acts;
    AmbiguousNames ambiguous_names;
    std::vector<CandidatePair> death_pairs;
    std::vector<MeetingHit> first_meetings;
    std::vector<MeetingHit> acquaintances;
    std::vector<KnowledgeCandidate> knowledge_pairs;
    std::vector<DayHit> days;
    std::vector<CandidatePair> day_pairs;
    std::vector<LimitHit> limits;
    std::vector<SkillActHit> skill_acts;
    std::vector<LimitCandidate> limit_pairs;
    std::vector<PlaceHit> places;
    std::vector<CandidatePair> place_pairs;
    std::vector<ObjectHit> objects;
    std::vector<CandidatePair> object_pairs;
};

StoryReading read_story(const std::vector<ReaderChapter>& chapters);

}
