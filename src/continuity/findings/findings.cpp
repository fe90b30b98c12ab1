/*
 * Turns rule candidates into the findings shown to the writer. emit_findings takes the candidates
 * in order, drops those that fail a test, checks their evidence against the current passages
 * through refresh_evidence, and removes repeats by fingerprint. Earlier candidates therefore win,
 * both over later duplicates and for places under the cap. Evidence is tied to a passage by its
 * digest and by the matched words, and one stale item among those checked discards its whole
 * candidate.
 */
#include "continuity/findings/findings.hpp"

#include <algorithm>
#include <unordered_set>

#include "continuity/findings/fingerprint.hpp"
#include "core/text_offsets.hpp"

namespace mirefold::continuity {

namespace {

inline constexpr std::size_t DIGEST_LENGTH = 64;

// Upper-case digits are refused, so the digests compared later share one spelling and plain string
// equality is enough.
bool is_lower_hex_digest(std::string_view digest)
{
    return digest.size() == DIGEST_LENGTH && std::all_of(digest.begin(), digest.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// An excerpt longer than the budget keeps the 1,000 units from the matched words, or the last
// 1,000 when the words sit nearer the end.
std::string trim_excerpt(std::string_view excerpt, std::string_view matched)
{
    const std::size_t length = core::utf16_length(excerpt);
    if (length <= EXCERPT_UNITS)
        return std::string(excerpt);
    const std::size_t found = excerpt.find(matched);
    // The byte position is converted to UTF-16 units because the budget is counted in them. Words
    // that are not found count as position 0.
    const std::size_t found_units =
        found == std::string_view::npos ? 0 : core::to_size(core::utf16_index_at(excerpt, core::ByteOffset{found}));
    // The subtraction cannot wrap, since shorter excerpts have already returned. With 1,500 units,
    // words at 200 keep units 200 to 1,200, while words at 900 start at 500 so that the full
    // budget is used.
    const std::size_t start_units = std::min(found_units, length - EXCERPT_UNITS);
    const core::ByteOffset start = core::utf16_advance_including_straddler(excerpt, core::ByteOffset{0}, start_units);
    return std::string(core::utf16_slice_including_straddler(excerpt, start, EXCERPT_UNITS));
}

bool speculative(const CandidateFinding& candidate)
{
    return std::any_of(candidate.facts.begin(), candidate.facts.end(),
                       [](const Fact& fact) { return fact.certainty == CERTAINTY_HYPOTHETICAL; });
}

// Either level is enough: the evidence may be marked as reported, or the fact itself may be a
// reported belief.
bool rests_on_reported_account(const CandidateFinding& candidate)
{
    return std::any_of(candidate.facts.begin(), candidate.facts.end(), [](const Fact& fact) {
        return fact.evidence.certainty == EVIDENCE_REPORTED || fact.certainty == CERTAINTY_REPORTED_BELIEF;
    });
}

// Items beyond the maximum are neither checked nor kept. A single item that cannot be refreshed
// gives nothing at all, which differs from the empty list returned for a candidate without
// evidence.
std::optional<std::vector<Evidence>> refresh_all(const CandidateFinding& candidate, const PassageSet& passages)
{
    std::vector<Evidence> refreshed;
    const std::size_t count = std::min(candidate.evidence.size(), MAX_CANDIDATE_EVIDENCE);
    for (std::size_t i = 0; i < count; ++i) {
        std::optional<Evidence> item = refresh_evidence(candidate.evidence[i], passages);
        if (!item)
            return std::nullopt;
        refreshed.push_back(std::move(*item));
    }
    return refreshed;
}

// Two facts about different people cannot make one difference of one subject; rule facts and the
// event facts that only support a finding take no part.
bool subjects_consistent(const CandidateFinding& candidate)
{
    std::vector<const Fact*> own;
    for (const Fact& fact : candidate.facts)
        if (!fact.subject.key.starts_with("rule:") && fact.attribute != "event order" && fact.attribute != "event date")
            own.push_back(&fact);
    // With fewer than two facts left there is nothing to mix, so a lone fact passes even if its
    // subject differs from the candidate's.
    if (own.size() < 2)
        return true;
    return std::all_of(own.begin(), own.end(),
                       [&](const Fact* fact) { return fact->subject.key == candidate.subject.key; });
}

// The candidate must have at least one fact, because the first one supplies fact_kind;
// emit_findings makes sure of it. The model fields stay unset here.
Finding make_finding(const CandidateFinding& candidate, std::string fingerprint, std::vector<Evidence> evidence,
                     std::string_view content_modified)
{
    Finding finding;
    finding.fingerprint = std::move(fingerprint);
    finding.group = candidate.group;
    finding.entity_title = candidate.subject.title;
    finding.fact_kind = candidate.facts.front().attribute;
    finding.content_modified = content_modified;
    finding.title = cut_finding_title(candidate.title);
    finding.message = candidate.message;
    finding.evidence = std::move(evidence);
    // An empty id is treated like a missing one, so a finding never carries an empty entity_id.
    if (candidate.subject.entity_id && !candidate.subject.entity_id->empty())
        finding.entity_id = candidate.subject.entity_id;
    finding.unconfirmed_identity = candidate.subject.unconfirmed;
    finding.interpreted_reference = candidate.interpreted_reference;
    finding.reported_account = candidate.reported_account;
    return finding;
}

}

std::optional<Evidence> refresh_evidence(const Evidence& evidence, const PassageSet& passages)
{
    if (!is_lower_hex_digest(evidence.source_digest))
        return std::nullopt;
    const Passage* passage = find_passage_by_ref(passages, evidence.ref);
    if (!passage || passage->source_digest.size() != DIGEST_LENGTH || passage->source_digest != evidence.source_digest)
        return std::nullopt;
    // A passage without plain text reads as empty, so the search below fails and the evidence is
    // dropped.
    const std::string_view text = passage->plain_text ? std::string_view(*passage->plain_text) : std::string_view();
    const std::string_view matched = evidence.matched_text;
    // Empty matched words need their own test, because an empty string is found in any text.
    if (matched.empty() || text.find(matched) == std::string_view::npos)
        return std::nullopt;
    Evidence refreshed = evidence;
    // The excerpt is cut anew only when it no longer holds the matched words; otherwise the stored
    // one is kept and merely trimmed.
    if (refreshed.excerpt.find(matched) == std::string::npos) {
        const pattern::Span span = evidence_excerpt_span(text, matched);
        refreshed.excerpt = std::string(text.substr(span.start, span.end - span.start));
    }
    refreshed.excerpt = trim_excerpt(refreshed.excerpt, matched);
    // Trimming can cut into the matched words, for instance when they are longer than the budget.
    // Evidence that no longer shows them is refused.
    if (refreshed.excerpt.find(matched) == std::string::npos)
        return std::nullopt;
    return refreshed;
}

EmittedFindings emit_findings(const std::vector<CandidateFinding>& candidates, const PassageSet& passages,
                              std::string_view content_modified, const Preferences& preferences, std::size_t cap)
{
    EmittedFindings out;
    std::unordered_set<std::string> emitted;
    for (const CandidateFinding& candidate : candidates) {
        // Tests that need no passage lookup come first. The check for facts also protects
        // make_finding, which reads the first one.
        if (candidate.subject.title.empty() || candidate.facts.empty() || speculative(candidate))
            continue;
        if (!preferences.reported_accounts && rests_on_reported_account(candidate))
            continue;
        std::optional<std::vector<Evidence>> evidence = refresh_all(candidate, passages);
        // An open thread can rest on one piece of evidence, while the other groups need two to
        // show a difference.
        const std::size_t needed = candidate.group == "openThreads" ? 1 : 2;
        if (!evidence || evidence->size() < needed || !subjects_consistent(candidate))
            continue;
        std::string fingerprint = finding_fingerprint(candidate);
        // The fingerprint is recorded only after the other tests, so a rejected candidate does not
        // block a later one with the same fingerprint.
        if (!emitted.insert(fingerprint).second)
            continue;
        // Counting goes on past the cap so the caller learns the full number: with a cap of 100
        // and 130 passing candidates, 100 are returned, total is 130 and cut is true.
        ++out.total;
        if (out.findings.size() < cap)
            out.findings.push_back(make_finding(candidate, std::move(fingerprint), std::move(*evidence), content_modified));
    }
    out.cut = out.total > cap;
    return out;
}

}
