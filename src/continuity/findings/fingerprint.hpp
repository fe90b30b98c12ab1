#pragma once

// The fingerprint that keeps a finding's identity across scans, so the writer's decision on it stays with it.

#include <string>
#include <vector>

#include "continuity/facts/facts.hpp"
#include "continuity/findings/rule_candidates.hpp"

namespace mirefold::continuity {

// The compact JSON array of one fact's evidence key. The short form (a candidate resting only on
// direct records) is [ref, digest, value key]; the long form is [ref, digest, matched, value key,
// time key or null, relation or null, [[ref, digest] per context item]]. Stored review decisions
// are keyed by hashes of these texts, so every byte is a stored format.
void write_evidence_key_json(const Fact& fact, bool short_form, std::string& out);

// One evidence key text per fact to key (the key facts, or the facts when there are none), in
// fact order.
std::vector<std::string> fingerprint_key_records(const CandidateFinding& candidate);

// The keys ordered stably by the continuity layer's collation; equal keys keep their order.
void sort_fingerprint_keys(std::vector<std::string>& keys);

// [1,subject,first fact's kind,keys] for a direct record, else [2,record key,subject,keys].
std::string fingerprint_key_text(const CandidateFinding& candidate);

// SHA-256 of the key text as 64 lower-case hex digits: the finding's identity across scans.
std::string finding_fingerprint(const CandidateFinding& candidate);

}
