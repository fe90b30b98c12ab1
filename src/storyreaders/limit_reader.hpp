#pragma once

// The limit reader: statements that a person cannot read, write or swim, and later ones of that person doing
// it.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "storyreaders/reader.hpp"

namespace mirefold::storyreaders {

// A stated limit: a person cannot read, write or swim, or is illiterate.
struct LimitHit {
    std::string person;
    std::vector<std::string_view> skills;
    std::string text;
    std::string_view kind;
    std::size_t chapter = 0;
    std::size_t passage = 0;
    std::size_t start = 0;
    std::size_t end = 0;
};

// A person reading, writing or swimming; start and end hold the verb phrase.
struct SkillActHit {
    std::string person;
    std::string text;
    std::string_view skill;
    std::string_view kind;
    std::size_t chapter = 0;
    std::size_t passage = 0;
    std::size_t start = 0;
    std::size_t end = 0;
};

struct LimitCandidate {
    std::size_t limit = 0;
    std::size_t act = 0;
    std::string_view skill;
    friend bool operator==(const LimitCandidate&, const LimitCandidate&) = default;
};

std::vector<LimitHit> read_stated_limits(const std::vector<ReaderChapter>& chapters, const PeopleIndex& people);
std::vector<SkillActHit> read_skill_acts(const std::vector<ReaderChapter>& chapters, const PeopleIndex& people);
// Each person's first limit of a skill with that person's later acts of it, at most `cap` per person and
// skill, unless the person is told to learn the skill in between.
std::vector<LimitCandidate> limit_candidates(const std::vector<ReaderChapter>& chapters,
                                             const std::vector<LimitHit>& limits,
                                             const std::vector<SkillActHit>& acts, std::size_t cap);
models::ScorerPair limit_pair(const std::vector<ReaderChapter>& chapters, const LimitHit& limit, const SkillActHit& act);
Span limit_hit_span(const std::vector<ReaderChapter>& chapters, std::size_t chapter, std::size_t passage,
                    std::size_t position);

// The mentions of the previous sentence name exactly one person of the pronoun's gender, every one of
// them gendered; a name mentioned twice counts twice.
std::optional<std::string_view> resolve_limit_pronoun(const std::vector<std::string_view>& previous, Gender gender,
                                                      const PeopleIndex& people);
// The skill's learning words near a learning verb, with no negation in the sentence.
bool learned_between(std::string_view sentence, std::string_view skill);

}
