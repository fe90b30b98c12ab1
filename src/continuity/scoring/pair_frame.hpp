#pragma once

// What every pair builder reads, and the budget of candidates each network may examine.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "storyreaders/age_reader.hpp"
#include "storyreaders/people_index.hpp"
#include "storyreaders/reader.hpp"
#include "continuity/entities/entity_registry.hpp"
#include "continuity/facts/facts.hpp"
#include "continuity/memory/memory_records.hpp"
#include "continuity/scan/passage_modes.hpp"
#include "continuity/scoring/pack_networks.hpp"
#include "continuity/scoring/reader_chapters.hpp"

namespace mirefold::continuity {

// However busy the manuscript, a network examines this many candidates per scan, so at most this many
// pairs wait for its checker.
inline constexpr std::size_t PAIR_CANDIDATE_BUDGET = 80;

// What every pair builder reads: the manuscript as chapters beside the scan's passages, the registry
// that names subjects (absent for the story's days), and what emission needs.
struct PairFrame {
    const ReaderManuscript& manuscript;
    const PassageSet& passages;
    const EntityRegistry* registry = nullptr;
    std::string_view revision;
    const Preferences& preferences;
};

// The first candidates up to the budget; the rest are never looked at.
template<class T>
std::span<const T> budgeted(const std::vector<T>& candidates)
{
    return std::span<const T>(candidates).first(std::min(candidates.size(), PAIR_CANDIDATE_BUDGET));
}

// The people of the manuscript, with the larger mention threshold of a long one.
storyreaders::PeopleIndex manuscript_people(const ReaderManuscript& manuscript);

// The manuscript as every pair builder of one scan reads it. The chapters are made at once; the
// people index and the age statements, which several builders read alike, the first time one asks.
// Lives no longer than the passages it was made from.
class ManuscriptReading {
public:
    explicit ManuscriptReading(const PassageSet& passages);

    const PassageSet& passages() const { return passages_; }
    const ReaderManuscript& manuscript() const { return manuscript_; }
    bool empty() const { return manuscript_.chapters.empty(); }
    const storyreaders::PeopleIndex& people() const;
    const std::vector<storyreaders::AgeHit>& ages() const;

private:
    const PassageSet& passages_;
    ReaderManuscript manuscript_;
    mutable std::optional<storyreaders::PeopleIndex> people_;
    mutable std::optional<std::vector<storyreaders::AgeHit>> ages_;
};

std::string_view passage_text(const Passage& passage);

// The passage a hit's chapter and passage index lead back to, or null when they name none.
const Passage* hit_passage(const ReaderManuscript& manuscript, std::size_t chapter, std::size_t passage);

// A flashback or an unreliable narrator can explain any difference, so such passages give no pairs.
// A missing passage counts as marked.
bool marked_passage(const Passage* passage);

// The character the registry takes the name for, or nothing.
std::optional<EntityRef> pack_subject(const PairFrame& frame, std::string_view name);

// A reference carrying only a key and a title.
EntityRef statement_ref(std::string key, std::string title);

// What one hit of a pair states, with its passage as evidence.
struct PackFactText {
    std::string_view evidence_text;
    std::string statement;
    std::string_view label;
    std::string_view group;
    std::string_view note;
};

Fact pack_fact(const EntityRef& person, const Passage& passage, const EntityRef& value, const PackFactText& text);

// The sentence quoted for a hit: whole (trimmed) up to 800 UTF-16 units, else a window of at most
// 300 units before the match and 200 after it, pulled in to word boundaries.
std::string clip_to_hit(std::string_view text, std::size_t sentence_start, std::size_t sentence_end,
                        std::size_t match_start, std::size_t match_end);

// A network's worded difference about two facts, earlier statement first.
struct PackCandidate {
    EntityRef subject;
    std::string_view record_key;
    std::string_view group;
    std::vector<Fact> facts;
    std::string title;
    std::string message;
};

// The candidate's finding as emission makes it, or nothing when emission refuses it.
std::optional<Finding> emit_pack_finding(const PairFrame& frame, PackCandidate candidate);

// Appends the pending pair, the finding carrying a copy of the pair it waits on.
void keep_pending_pair(std::vector<PendingPair>& out, Finding finding, models::ScorerPair pair);

}
