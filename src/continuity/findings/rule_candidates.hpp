#pragma once

// The possible findings the checks propose, and the bounded list they gather in.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "continuity/entities/entity_ref.hpp"
#include "continuity/facts/facts.hpp"

namespace mirefold::continuity {

// A manuscript that contradicts itself everywhere must not flood the scan: later candidates are
// dropped and the list says so.
inline constexpr std::size_t MAX_RULE_CANDIDATES = 150;
inline constexpr std::size_t MAX_CANDIDATE_EVIDENCE = 8;
inline constexpr std::size_t MAX_FINDING_TITLE_UNITS = 480;

// A possible difference or reminder that a check proposes; emission decides whether it is shown.
struct CandidateFinding {
    EntityRef subject;
    // The check's key for this kind of candidate; part of a difference's fingerprint.
    std::string record_key;
    std::string group;
    std::vector<Fact> facts;
    // The facts whose evidence keys make the fingerprint.
    std::vector<Fact> key_facts;
    std::string title;
    std::string message;
    std::vector<Evidence> evidence;
    // Rests only on direct records: the short fingerprint form.
    bool direct_record = false;
    bool interpreted_reference = false;
    bool reported_account = false;
};

struct CandidateList {
    std::vector<CandidateFinding> candidates;
    // A push was refused because the list was full, or a check hit one of its bounds.
    bool overflowed = false;
};

// Appends a candidate with the evidence of its facts (own evidence, then context, each item once,
// at most 8) and its title cut to 480 UTF-16 units. A full list only sets `overflowed`.
void push_candidate(CandidateList& list, std::string record_key, std::string_view group, const EntityRef& subject,
                    std::vector<Fact> facts, std::string title, std::string message,
                    std::optional<std::vector<Fact>> key_facts = std::nullopt, bool direct_record = false);

// The evidence of the facts in order, own evidence before context, repeats (same entity key, ref,
// digest and matched words) left out, at most 8.
std::vector<Evidence> gather_candidate_evidence(const std::vector<Fact>& facts);

// Whole characters while fewer than 480 units are taken; a two-unit character at the limit stays whole.
std::string cut_finding_title(std::string_view title);

}
