/*
 * Finds records of one kind that contradict each other, and names written almost like a known
 * entity's. The first check groups facts by subject, kind and story time, reduces each group to
 * its distinct values and reports the first pair that disagrees. The second starts from a "name
 * spelling" fact and looks for a source that backs the usual spelling, trying earlier facts, then
 * the card, then the manuscript. Both pass their results to push_candidate, and grouped facts are
 * pointers into the caller's span, which must stay unchanged meanwhile.
 */
#include "continuity/findings/record_rules.hpp"

#include <fmt/format.h>

#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "core/chars.hpp"
#include "core/text_offsets.hpp"
#include "pattern/patterns.hpp"
#include "pattern/tokens.hpp"

namespace mirefold::continuity {

namespace {

// (subject key, kind, time key or none): "none" differs from every time key, the empty one included.
using RecordKey = std::tuple<std::string, std::string, std::optional<std::string>>;

// Multi-valued facts are left out because several values for them are no contradiction. Event
// orders, name spellings and knowledge have checks of their own or serve as support elsewhere.
bool takes_part(const Fact& fact, const Preferences& preferences)
{
    return preferences_flag_for_group(preferences, fact.group) && !fact.multi_valued && fact.attribute != "event order" &&
           fact.attribute != "name spelling" && !std::string_view(fact.attribute).starts_with("knowledge:");
}

// An open range (a start without an end) stands for its one day.
bool values_agree(const EntityRef& a, const EntityRef& b)
{
    // Two dated values agree when their ranges share at least a day. Days 3-5 agree with day 5,
    // but day 3 alone disagrees with 4-6: 3 <= 6 holds and 4 <= 3 fails. If either lacks a start,
    // the general comparison below decides.
    if (a.start && b.start)
        return *a.start <= b.end.value_or(*b.start) && *b.start <= a.end.value_or(*a.start);
    return record_values_agree(a, b);
}

struct RecordGroup {
    std::vector<const Fact*> facts;
};

// Agreement does not carry over from one pair to the next, so comparing everything with the first
// value would miss clashes. The range 1-10 agrees with both 2-3 and 8-9, yet those two disagree
// and are the pair returned.
std::optional<std::pair<const Fact*, const Fact*>> first_disagreement(const std::vector<const Fact*>& kept)
{
    for (const Fact* m : kept)
        for (const Fact* o : kept)
            if (!values_agree(m->object, o->object))
                return std::pair(m, o);
    return std::nullopt;
}

// One fact with context or a reported account anywhere in the group is enough to lose the direct
// status, even if it is not in the disagreeing pair.
bool rests_on_direct_records(const std::vector<const Fact*>& group)
{
    for (const Fact* fact : group)
        if (!fact->context.empty() || fact->evidence.certainty == EVIDENCE_REPORTED)
            return false;
    return true;
}

void push_record_candidate(const std::vector<const Fact*>& group, const Fact& m, const Fact& o, CandidateList& candidates)
{
    const std::string& kind = m.attribute;
    const std::string suffix = m.when ? " at " + m.when->title : std::string();
    // Only the shown text is shortened; the record key below keeps the full kind, so different
    // possessions stay apart.
    const std::string shown = std::string_view(kind).starts_with("possession:") ? "possession" : kind;
    // Direct status changes the title and is handed on to the candidate, where it selects the
    // other form of the fingerprint key.
    const bool direct = (kind == "father" || kind == "mother" || kind == "birthplace") && rests_on_direct_records(group);
    std::string title = direct ? fmt::format("Different {} recorded for {}",
                                             kind == "birthplace" ? std::string("birthplaces") : fmt::format("{} names", kind),
                                             m.subject.title)
                               : fmt::format("Different {} records for {}{}", shown, m.subject.title, suffix);
    std::string message = fmt::format(
        "The sources record {} and {}{}. These may be different accounts, names or circumstances; review the evidence.",
        m.object.title, o.object.title, suffix);
    // The evidence shown comes from the disagreeing pair alone, while the key facts cover the
    // whole group, repeated values included. Another record joining the group therefore changes
    // the finding's identity.
    std::vector<Fact> key_facts;
    for (const Fact* fact : group)
        key_facts.push_back(*fact);
    push_candidate(candidates, "different:" + kind, m.group, m.subject, {m, o}, std::move(title), std::move(message),
                   std::move(key_facts), direct);
}

std::string_view plain_text_of(const Passage& passage)
{
    return passage.plain_text ? std::string_view(*passage.plain_text) : std::string_view();
}

// The spelling the writer gave the entity, as a fact that can stand beside the unusual one.
Fact canonical_spelling(const Fact& unusual, std::string_view name, const Passage& passage, std::string excerpt,
                        std::string_view matched, std::string_view certainty)
{
    Fact fact;
    fact.subject = unusual.subject;
    fact.object = entity_ref_new("canonical:" + pattern::word_tokens(name), name);
    fact.attribute = "name spelling";
    fact.group = "attributes";
    // The evidence names the same entity as the fact's object, so the object must be set first.
    fact.evidence.entity = fact.object;
    fact.evidence.ref = passage.ref;
    fact.evidence.source_type = passage.group;
    fact.evidence.location = passage.location;
    fact.evidence.source_digest = passage.source_digest;
    fact.evidence.excerpt = std::move(excerpt);
    fact.evidence.matched_text = matched;
    fact.evidence.certainty = certainty;
    return fact;
}

std::optional<Fact> earlier_fact_of_entity(std::span<const Fact> facts, std::size_t before, const Fact& unusual)
{
    // Only facts before the unusual one are searched. One from the same passage is refused, since
    // the finding must set two sources side by side.
    for (std::size_t i = 0; i < before; ++i) {
        const Fact& fact = facts[i];
        if (fact.attribute != "name spelling" && fact.subject.entity_id == unusual.subject.entity_id &&
            fact.evidence.ref != unusual.evidence.ref) {
            // The copy is relabelled so that both halves of the pair carry the same kind; the
            // original fact is left as it was.
            Fact other = fact;
            other.attribute = "name spelling";
            return other;
        }
    }
    return std::nullopt;
}

std::optional<Fact> spelling_on_card(const PassageSet& passages, const Fact& unusual)
{
    for (const Passage& passage : passages.passages) {
        const std::string_view text = plain_text_of(passage);
        // A card passage without a digest or with only white space cannot serve as evidence, so
        // the search moves on to the next.
        if (passage.group != GROUP_CARD || passage.card_id != unusual.subject.entity_id || passage.source_digest.empty() ||
            core::trim_unicode_white(text).empty())
            continue;
        const std::string& title = unusual.subject.title;
        // The matched text is the title where the card contains it, otherwise the trimmed opening
        // of the card, up to 120 UTF-16 units. The excerpt starts at the beginning of the card in
        // either case.
        const std::string_view matched = !title.empty() && text.find(title) != std::string_view::npos
                                             ? std::string_view(title)
                                             : core::trim_unicode_white(core::utf16_slice_including_straddler(text, core::ByteOffset{0}, 120));
        // The opening can be blank even when the card is not, for instance after a long run of
        // empty lines. The search then ends without a result.
        if (matched.empty())
            return std::nullopt;
        return canonical_spelling(unusual, title, passage,
                                  std::string(core::utf16_slice_including_straddler(text, core::ByteOffset{0}, EXCERPT_UNITS)),
                                  matched, EVIDENCE_AUTHOR_RECORD);
    }
    return std::nullopt;
}

std::optional<Fact> spelling_in_manuscript(const PassageSet& passages, const Fact& unusual)
{
    const std::string& name = unusual.subject.title;
    // The name must stand as a whole word: "Ann" is not found inside "Anna". Its special
    // characters are escaped, so a dot in "J. Reed" matches only a dot, and case must agree.
    const pattern::RegexPtr re =
        pattern::cached_js_regex("(?<![\\p{L}\\p{N}])" + pattern::escape_regex_meta(name) + "(?![\\p{L}\\p{N}])", "u");
    for (const Passage& passage : passages.passages) {
        if (passage.group != GROUP_MANUSCRIPT || passage.ref == unusual.evidence.ref || passage.source_digest.empty())
            continue;
        const std::string_view text = plain_text_of(passage);
        const std::optional<std::size_t> start = pattern::js_find_start(*re, text);
        if (!start)
            continue;
        // The excerpt runs from 200 UTF-16 units before the name to 800 after its start. Both ends
        // are moved by whole characters, so the cut does not split a UTF-8 sequence.
        const std::size_t from = core::to_size(core::utf16_step_back_including_straddler(text, core::ByteOffset{*start}, 200));
        const std::size_t to = core::to_size(core::utf16_advance_including_straddler(text, core::ByteOffset{*start}, 800));
        return canonical_spelling(unusual, name, passage, std::string(text.substr(from, to - from)), name, EVIDENCE_STATED);
    }
    return std::nullopt;
}

}

void check_different_records(std::span<const Fact> facts, const EventGraph& graph, const Preferences& preferences,
                             CandidateList& candidates)
{
    // The map gives only the position of a group; the groups themselves stay in order of first
    // appearance. That order decides which candidates get in before the list is full.
    std::map<RecordKey, std::size_t> group_of;
    std::vector<RecordGroup> groups;
    for (const Fact& fact : facts) {
        if (!takes_part(fact, preferences))
            continue;
        RecordKey key{fact.subject.key, fact.attribute, fact.when ? std::optional(fact.when->key) : std::nullopt};
        const auto [at, added] = group_of.try_emplace(std::move(key), groups.size());
        if (added)
            groups.emplace_back();
        groups[at->second].facts.push_back(&fact);
    }
    for (const RecordGroup& group : groups) {
        std::vector<const Fact*> kept;
        std::set<std::string_view> values;
        // Keeps the first fact for each distinct value, so ten records of one value cost one
        // comparison and the earliest source is cited.
        for (const Fact* fact : group.facts)
            if (values.insert(fact->object.key).second)
                kept.push_back(fact);
        const auto pair = first_disagreement(kept);
        if (!pair)
            continue;
        const auto [m, o] = *pair;
        const std::string& kind = m->attribute;
        const EntityRef both[] = {m->object, o->object};
        // Eye and hair colour may change within a story, so a change found in the graph for this
        // subject and these two values explains the difference and nothing is raised.
        if ((kind == "eye colour" || kind == "hair colour") && graph_has_change(graph, m->subject.key, kind, both))
            continue;
        push_record_candidate(group.facts, *m, *o, candidates);
    }
}


void check_name_spelling(std::span<const Fact> facts, const PassageSet& passages, const Preferences& preferences,
                         CandidateList& candidates)
{
    if (!preferences.attributes)
        return;
    for (std::size_t i = 0; i < facts.size(); ++i) {
        const Fact& fact = facts[i];
        // The entity id is needed by the searches below, where two facts without one would compare
        // as equal.
        if (fact.attribute != "name spelling" || !fact.subject.entity_id)
            continue;
        // Family members often share a name, so a spelling read beside a kin word proves nothing.
        if (pattern::js_is_match(pattern::kin_words_pattern(), fact.evidence.excerpt))
            continue;
        std::optional<Fact> other = earlier_fact_of_entity(facts, i, fact);
        // The card is consulted only when the writer lets cards be read, and only if no earlier
        // fact was found.
        if (!other && preferences.include_cards)
            other = spelling_on_card(passages, fact);
        if (!other)
            other = spelling_in_manuscript(passages, fact);
        // With no second source for the usual spelling there is nothing to set the unusual one
        // against.
        if (!other)
            continue;
        // The usual spelling comes first and the unusual one second, matching the order of the
        // message.
        std::vector<Fact> pair{std::move(*other), fact};
        push_candidate(candidates, "name spelling", "attributes", fact.subject, pair,
                       fmt::format("Possible name spelling difference for {}", fact.subject.title),
                       fmt::format("One source refers to {} while another writes {}. Confirm an alias if this is "
                                   "intentional or a distinct character.",
                                   fact.subject.title, fact.object.title),
                       pair);
    }
}

}
