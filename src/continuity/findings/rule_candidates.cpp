/*
 * Builds the candidates raised by the rules, limits their number and collects their evidence
 * without repeats.
 */
#include "continuity/findings/rule_candidates.hpp"

#include <set>
#include <tuple>

#include "core/text_offsets.hpp"

namespace mirefold::continuity {

namespace {

using EvidenceIdentity = std::tuple<std::string_view, std::string_view, std::string_view, std::string_view>;

// Excerpts do not count, so two quotations with the same entity, source and matched text are one.
// The views must point into the source facts, not into the gathered copies, which move when that
// vector grows.
EvidenceIdentity evidence_identity(const Evidence& evidence)
{
    return {evidence.entity.key, evidence.ref, evidence.source_digest, evidence.matched_text};
}

bool any_context(const std::vector<Fact>& facts)
{
    for (const Fact& fact : facts)
        if (!fact.context.empty())
            return true;
    return false;
}

bool any_reported(const std::vector<Fact>& facts)
{
    for (const Fact& fact : facts)
        if (fact.evidence.certainty == EVIDENCE_REPORTED)
            return true;
    return false;
}

}

std::vector<Evidence> gather_candidate_evidence(const std::vector<Fact>& facts)
{
    std::vector<Evidence> gathered;
    std::set<EvidenceIdentity> seen;
    auto add = [&](const Evidence& evidence) {
        // The size is tested first, so nothing is recorded as seen once the list is full.
        if (gathered.size() < MAX_CANDIDATE_EVIDENCE && seen.insert(evidence_identity(evidence)).second)
            gathered.push_back(evidence);
    };
    // Each fact's own evidence comes before its context and so gets a place first when space runs
    // short.
    for (const Fact& fact : facts) {
        add(fact.evidence);
        for (const Evidence& item : fact.context)
            add(item);
    }
    return gathered;
}

std::string cut_finding_title(std::string_view title)
{
    return std::string(core::utf16_slice_including_straddler(title, core::ByteOffset{0}, MAX_FINDING_TITLE_UNITS));
}

void push_candidate(CandidateList& list, std::string record_key, std::string_view group, const EntityRef& subject,
                    std::vector<Fact> facts, std::string title, std::string message,
                    std::optional<std::vector<Fact>> key_facts, bool direct_record)
{
    // A list that is exactly full is not yet marked; the flag is set when a further candidate is
    // dropped.
    if (list.candidates.size() >= MAX_RULE_CANDIDATES) {
        list.overflowed = true;
        return;
    }
    CandidateFinding candidate;
    candidate.subject = subject;
    candidate.record_key = std::move(record_key);
    candidate.group = group;
    candidate.evidence = gather_candidate_evidence(facts);
    candidate.interpreted_reference = any_context(facts);
    candidate.reported_account = any_reported(facts);
    // Without separate key facts the facts themselves are copied, which must happen before they
    // are moved away on the next line.
    candidate.key_facts = key_facts ? std::move(*key_facts) : facts;
    candidate.facts = std::move(facts);
    candidate.title = cut_finding_title(title);
    candidate.message = std::move(message);
    candidate.direct_record = direct_record;
    list.candidates.push_back(std::move(candidate));
}

}
