#pragma once

// The continuity findings the writer sees, and how a scan's candidates become them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storyreaders/reader.hpp"
#include "continuity/facts/facts.hpp"
#include "continuity/findings/rule_candidates.hpp"
#include "continuity/memory/memory_records.hpp"
#include "continuity/scan/passage_modes.hpp"

namespace mirefold::continuity {

inline constexpr std::size_t MAX_SCAN_FINDINGS = 100;

// The checker model's answer on a finding of the continuity pack.
struct ModelAnswer {
    double conflict_probability = 0.0;
    double explained_probability = 0.0;
    double threshold = 0.0;
    friend bool operator==(const ModelAnswer&, const ModelAnswer&) = default;
};

// One continuity finding as the writer sees it.
struct Finding {
    std::optional<ModelAnswer> model_answer;
    std::string fingerprint;
    std::string group;
    std::string entity_title;
    std::string fact_kind;
    std::string content_modified;
    std::string title;
    std::string message;
    // 1 to 8 items, each still matching the current text of its passage.
    std::vector<Evidence> evidence;
    std::optional<std::string> entity_id;
    std::optional<models::ScorerPair> model_pair;
    bool unconfirmed_identity = false;
    bool interpreted_reference = false;
    bool reported_account = false;
    friend bool operator==(const Finding&, const Finding&) = default;
};

struct EmittedFindings {
    std::vector<Finding> findings;
    // Findings that passed every test, before the cap.
    std::uint64_t total = 0;
    bool cut = false;
};

// The item with its excerpt re-cut from the passage's current text, or nothing when the passage is
// gone, its digest changed or the matched words are no longer in it.
std::optional<Evidence> refresh_evidence(const Evidence& evidence, const PassageSet& passages);

// The findings of the candidates in order, at most `cap`: speculation, unrequested reported
// accounts, stale evidence, mixed subjects and repeated fingerprints are dropped.
EmittedFindings emit_findings(const std::vector<CandidateFinding>& candidates, const PassageSet& passages,
                              std::string_view content_modified, const Preferences& preferences, std::size_t cap);

}
