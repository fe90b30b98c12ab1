/*
 * Finds subjects whose eye or hair colour is recorded in two different ways and turns each such
 * pair into a finding. colour_step runs the stages: link pronouns to characters, order all colour
 * facts by their place in the project, pair differing colours, emit the findings and attach the
 * model pairs. The order is essential, since check_attribute_colours takes the first usable fact
 * it meets as the baseline for later ones. The caller's built-in findings are changed in place at
 * the end.
 */
#include "continuity/scoring/colour_check.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "storyreaders/colour_details.hpp"
#include "continuity/entities/name_resolution.hpp"
#include "pattern/tokens.hpp"

namespace mirefold::continuity {

namespace {

constexpr std::string_view EYE_COLOUR = "eye colour";
constexpr std::string_view HAIR_COLOUR = "hair colour";
constexpr std::size_t MAX_COLOUR_FINDINGS = 100;

bool is_colour_kind(std::string_view kind)
{
    return kind == EYE_COLOUR || kind == HAIR_COLOUR;
}

// A null passage or one without plain text gives an empty view; otherwise the view borrows from
// the passage, which must outlive it.
std::string_view passage_text(const Passage* passage)
{
    return passage && passage->plain_text ? std::string_view(*passage->plain_text) : std::string_view();
}

// Where a colour fact stands in the manuscript.
struct ColourSortKey {
    std::uint64_t passage_position = 0;
    std::int64_t match_offset = 0;
};

// A ref without a passage sorts last. Matched text that is not found gets -1, ahead of the located
// facts in its passage. The offset is that of the first occurrence, so two facts with the same
// words in one passage tie.
ColourSortKey colour_sort_key(const Fact& fact, const PassageSet& passages)
{
    const auto found = passages.by_ref.find(fact.evidence.ref);
    if (found == passages.by_ref.end())
        return {UINT64_MAX, 0};
    const std::string_view text = passage_text(find_passage_by_ref(passages, fact.evidence.ref));
    const std::size_t at = text.find(fact.evidence.matched_text);
    return {found->second, at == std::string_view::npos ? -1 : static_cast<std::int64_t>(at)};
}

// Certainty and note are not compared, so the same words for the same entity are one item even
// when those differ.
bool same_evidence_item(const Evidence& a, const Evidence& b)
{
    return a.ref == b.ref && a.source_digest == b.source_digest && a.matched_text == b.matched_text &&
           a.entity.key == b.entity.key;
}

// Own evidence then context of each fact; a repeat takes the place of the earlier item; first 8 kept.
std::vector<Evidence> colour_pair_evidence(const Fact& first, const Fact& later)
{
    std::vector<Evidence> out;
    auto add = [&](const Evidence& item) {
        const auto same = std::find_if(out.begin(), out.end(), [&](const Evidence& e) { return same_evidence_item(e, item); });
        if (same != out.end())
            *same = item;
        else
            out.push_back(item);
    };
    // If the first fact has evidence A and context C, and the later one has evidence B and a
    // repeat of C, the result is A, the later copy of C, then B.
    for (const Fact* fact : {&first, &later}) {
        add(fact->evidence);
        for (const Evidence& item : fact->context)
            add(item);
    }
    if (out.size() > MAX_CANDIDATE_EVIDENCE)
        out.resize(MAX_CANDIDATE_EVIDENCE);
    return out;
}

CandidateFinding colour_candidate(const Fact& first, const Fact& later)
{
    CandidateFinding candidate;
    // check_attribute_colours pairs facts only within one subject key and attribute, so the later
    // fact can speak for both.
    candidate.subject = later.subject;
    candidate.record_key = "judge:" + later.attribute;
    candidate.group = "attributes";
    candidate.facts = {first, later};
    candidate.key_facts = candidate.facts;
    candidate.evidence = colour_pair_evidence(first, later);
    candidate.title = fmt::format("Different {} records for {}", later.attribute, later.subject.title);
    candidate.message = fmt::format(
        "The sources record {} and {}. These may be different accounts, names or circumstances; review the evidence.",
        first.object.title, later.object.title);
    candidate.interpreted_reference = !first.context.empty() || !later.context.empty();
    return candidate;
}

}

std::vector<LinkedColourFact> link_colour_pronouns(const std::vector<PronounMention>& requests,
                                                   const LinkScorer& scorer, const storyreaders::LinkerGenders& genders,
                                                   const EntityRegistry& registry)
{
    if (requests.empty() || !scorer)
        return {};
    // All requests go to the scorer in one batch, and the scores are then read against the same
    // list, so the list must not change in between. No scores means no linked facts.
    const std::optional<PairScores> scores = scorer(build_link_pairs(requests));
    if (!scores)
        return {};
    std::vector<LinkedColourFact> out;
    for (const PronounLink& link : choose_pronoun_antecedents(requests, *scores, genders)) {
        const std::optional<EntityRef> person =
            entity_ref_for_name(registry, link.name, std::optional<std::string_view>("character"));
        // A name that does not resolve to a confirmed entity is dropped, since its colour could
        // otherwise be charged to the wrong character.
        if (!person || !person->entity_id || person->unconfirmed)
            continue;
        // Works on a copy, so the request keeps its own subject. The note tells the reader that
        // the link is an interpretation.
        Fact fact = link.mention.fact;
        fact.subject = *person;
        fact.evidence.note = fmt::format("“{}” read as {} by the Continuity pack; inspect the passage.",
                                         link.mention.pronoun, person->title);
        out.push_back(LinkedColourFact{std::move(fact), link.name, link.score});
    }
    return out;
}

std::vector<std::string_view> manuscript_passage_texts(const PassageSet& passages)
{
    std::vector<std::string_view> out;
    // Iterates by reference because the returned views point into these passages; a copy would
    // leave them dangling.
    for (const Passage& passage : passages.passages)
        if (passage.group == GROUP_MANUSCRIPT)
            out.push_back(passage_text(&passage));
    return out;
}

std::vector<Fact> ordered_colour_candidates(const std::vector<Fact>& facts, const std::vector<Fact>& colour_facts,
                                            const std::vector<LinkedColourFact>& linked, const PassageSet& passages)
{
    std::vector<std::pair<ColourSortKey, Fact>> keyed;
    auto add = [&](const Fact& fact) { keyed.emplace_back(colour_sort_key(fact, passages), fact); };
    for (const Fact& fact : facts)
        if (is_colour_kind(fact.attribute))
            add(fact);
    for (const Fact& fact : colour_facts)
        add(fact);
    for (const LinkedColourFact& link : linked)
        add(link.fact);
    // Keys (3, 40), (1, 10) and (3, -1) come out as (1, 10), (3, -1), (3, 40). Stability keeps
    // ties in the order added: read facts, then colour facts, then linked ones.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return std::pair(a.first.passage_position, a.first.match_offset) <
               std::pair(b.first.passage_position, b.first.match_offset);
    });
    std::vector<Fact> out;
    out.reserve(keyed.size());
    for (auto& [key, fact] : keyed)
        out.push_back(std::move(fact));
    return out;
}

// Each colour is compared with the record's first one, not with its neighbours. Blue, green, blue
// and brown eyes in four passages give blue/green and blue/brown but never green/brown; with
// `per_record` at 1 only blue/green remains.
std::vector<CandidateFinding> check_attribute_colours(const std::vector<Fact>& facts, std::size_t per_record,
                                                      std::size_t total)
{
    struct First {
        const Fact* fact;
        std::string colour_class;
    };
    // Holds pointers into `facts`, which stays unchanged throughout the call.
    std::map<std::string, First> first_colour;
    std::map<std::string, std::size_t> pairs_made;
    std::set<std::string> seen;
    std::vector<CandidateFinding> out;
    for (const Fact& fact : facts) {
        if (!is_colour_kind(fact.attribute))
            continue;
        const std::string_view word = fact.attribute == EYE_COLOUR ? "eyes" : "hair";
        const auto colour_class = storyreaders::normalize_colour_word(word, pattern::word_tokens(fact.object.title));
        // Skipped before anything is stored, so a reported or hypothetical colour can neither
        // become the baseline nor use up a pair.
        if (!colour_class || fact.evidence.certainty == EVIDENCE_REPORTED || fact.certainty == CERTAINTY_HYPOTHETICAL)
            continue;
        std::string record = fact.subject.key + '\0' + fact.attribute;
        // The same colour class for one record counts once per passage, while the same class in
        // another passage gets through to the comparison.
        if (!seen.insert(record + '\0' + fact.evidence.ref + '\0' + std::string(*colour_class)).second)
            continue;
        const auto stored = first_colour.find(record);
        if (stored == first_colour.end()) {
            first_colour.emplace(std::move(record), First{&fact, std::string(*colour_class)});
            continue;
        }
        std::size_t& made = pairs_made[record];
        if (stored->second.colour_class == *colour_class || made >= per_record)
            continue;
        // Tested only when a further pair is due, so reaching the total ends the whole loop rather
        // than just this record.
        if (out.size() >= total)
            break;
        ++made;
        out.push_back(colour_candidate(*stored->second.fact, fact));
    }
    return out;
}

void attach_colour_pairs(std::vector<Finding>& findings, const PassageSet& passages)
{
    for (Finding& finding : findings) {
        std::vector<storyreaders::ColourEvidenceItem> items;
        // Evidence without a passage still adds an item, with empty text, so the items match the
        // finding's evidence one for one.
        for (const Evidence& evidence : finding.evidence)
            items.push_back(storyreaders::ColourEvidenceItem{std::string(passage_text(find_passage_by_ref(passages, evidence.ref))),
                                                         evidence.matched_text, evidence.entity.key,
                                                         evidence.certainty == EVIDENCE_CONTEXT});
        finding.model_pair = storyreaders::read_colour_details(finding.entity_title, finding.fact_kind, items);
    }
}

std::vector<Finding> colour_step(const ColourStepInput& input, std::vector<Finding>& built_in_findings)
{
    // With the network off, the built-in findings are left untouched as well.
    if (!input.colour_network)
        return {};
    std::vector<LinkedColourFact> linked;
    // Linking is optional: without requests or a scorer the remaining facts are still ordered and
    // checked. With link_names off the scorer still runs, but the choice is made with empty
    // genders.
    if (!input.pronoun_requests.empty() && input.link_scorer) {
        const storyreaders::LinkerGenders genders =
            input.link_names ? storyreaders::gather_linker_names(fmt::format("{}", fmt::join(manuscript_passage_texts(input.passages), "\n\n")))
                             : storyreaders::LinkerGenders{};
        linked = link_colour_pronouns(input.pronoun_requests, input.link_scorer, genders, input.registry);
    }
    const std::vector<Fact> ordered =
        ordered_colour_candidates(input.facts, input.colour_facts, linked, input.passages);
    const std::vector<CandidateFinding> candidates =
        check_attribute_colours(ordered, COLOUR_PAIRS_PER_RECORD, MAX_COLOUR_CANDIDATES);
    EmittedFindings emitted =
        emit_findings(candidates, input.passages, input.content_modified, input.preferences, MAX_COLOUR_FINDINGS);
    attach_colour_pairs(emitted.findings, input.passages);
    // Done even when no candidate was found, because the built-in findings need their pairs
    // regardless.
    attach_colour_pairs(built_in_findings, input.passages);
    // The explicit move is needed: returning a member of a local object would otherwise copy the
    // vector.
    return std::move(emitted.findings);
}

}
