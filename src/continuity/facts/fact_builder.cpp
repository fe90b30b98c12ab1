/*
 * Turns what a sentence reader matched into a stored fact. build_sentence_fact is the entry for a
 * whole request: it fixes where the statement stands in the sentence, resolves the subject, picks
 * the evidence text and hands the fact to store_fact. resolve_subject chooses among an entity id,
 * a pronoun, a quoted "your" and a plain name. The steps talk through SentenceInput: the builder
 * sets statement_position for the pronoun reader, which leaves the antecedent's offset there for
 * the builder to widen the evidence with. Doubt about a pronoun or addressee ends in an empty
 * result and a raised counter.
 */
#include "continuity/facts/fact_builder.hpp"

#include <algorithm>
#include <cctype>

#include "continuity/entities/name_resolution.hpp"
#include "continuity/facts/fact_patterns.hpp"
#include "continuity/facts/fact_storage.hpp"
#include "core/text_offsets.hpp"
#include "pattern/tokens.hpp"

namespace mirefold::continuity {

namespace {

// Common exit for a pronoun or a quoted "your" that stays in doubt. It returns the empty result
// itself, so a caller that returns its value counts the failure exactly once.
std::optional<EntityRef> unresolved(FactContext& context)
{
    ++context.counters.pronouns;
    return std::nullopt;
}

bool ascii_caseless_equal(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal reads as many characters of b as a has. The
    // casts matter for UTF-8 text: std::tolower is undefined for negative values other than EOF,
    // which bytes above 127 become where char is signed.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The pointer leads into the scan input's own card list, so it is borrowed and must not outlive
// that input.
const CardEntry* entity_entry(const FactContext& context, std::string_view id)
{
    for (const CardEntry& card : context.input.cards)
        if (card.id == id)
            return &card;
    return nullptr;
}

// The in-sentence character named before the cut, one per entity (a later mention replaces an earlier one).
struct NamedCharacter {
    RegistryEntity entity;
    std::uint64_t start = 0;
};

std::vector<NamedCharacter> named_before(const SentenceInput& sentence, std::size_t cut)
{
    std::vector<NamedCharacter> out;
    for (const RegistryMatch& mention : sentence.mentions) {
        if (mention.ambiguous || mention.entities.empty())
            continue;
        const RegistryEntity& first = mention.entities.front();
        if (first.kind != "character" || mention.start >= cut)
            continue;
        // Replacing in place keeps one entry per id, so the size of the list is the number of
        // different people. With Mara at 0, Tom at 10, Mara at 20 and a cut at 30, the result is
        // Mara at 20 and Tom at 10.
        auto same = std::find_if(out.begin(), out.end(), [&](const NamedCharacter& c) { return c.entity.id == first.id; });
        if (same != out.end())
            *same = {first, mention.start};
        else
            out.push_back({first, mention.start});
    }
    return out;
}

// Falls back on the person carried over from earlier text. A known gender that conflicts with the
// pronoun rules that person out, while an unknown gender, or a subject without an entity id, is
// let through.
std::optional<EntityRef> carried_subject(FactContext& context, SentenceInput& sentence, std::string_view gender)
{
    // With more than one key already mentioned in the passage, the carried person is no longer the
    // only likely owner of the pronoun.
    if (!sentence.subject || sentence.mentioned_count > 1)
        return unresolved(context);
    const EntityRef& subject = sentence.subject->subject;
    if (subject.entity_id) {
        const auto known = infer_entity_gender(context, *subject.entity_id);
        if (known && *known != gender)
            return unresolved(context);
    }
    sentence.pronoun = true;
    return subject;
}

// Looks for the owner in the sentence first and in the carried context second. Two or more people
// named before the pronoun, or a kin word there, end the search at once.
std::optional<EntityRef> resolve_pronoun(FactContext& context, SentenceInput& sentence, std::string_view pronoun)
{
    if (!context.preferences.contextual_references || sentence.ambiguous)
        return unresolved(context);
    const std::string lower = pattern::unicode_lower(pronoun);
    // Everything but "she" and "her" counts as male, which holds because resolve_subject passes on
    // just the four words of is_third_person_pronoun. A further pronoun added there needs a case
    // here too.
    const std::string_view gender = lower == "she" || lower == "her" ? "f" : "m";
    std::optional<std::size_t> cut = sentence.statement_position;
    // Outside build_sentence_fact no statement position is set, so the first whole-word occurrence
    // of the pronoun, in the case it was written, serves as the cut.
    if (!cut) {
        const auto re = pattern::cached_js_regex(
            "(?<![\\p{L}])" + std::string(pronoun) + "(?![\\p{L}])", "u");
        cut = pattern::js_find_start(*re, sentence.text);
    }
    const bool located = cut.has_value();
    // When the pronoun can't be found, the kin check covers the text up to one UTF-16 unit before
    // its end. The candidate list then stays empty, so only the carried subject can answer.
    const std::size_t position = located ? *cut : core::to_size(core::utf16_step_back_including_straddler(sentence.text, core::ByteOffset{sentence.text.size()}, 1));
    // A kin word before the cut may be the real owner without having a name: in "Mara's sister
    // said she was tired" the pronoun need not mean Mara.
    if (pattern::js_is_match(kin_word_pattern(), std::string_view(sentence.text).substr(0, position)))
        return unresolved(context);
    const std::vector<NamedCharacter> candidates = located ? named_before(sentence, position) : std::vector<NamedCharacter>{};
    if (candidates.size() > 1)
        return unresolved(context);
    if (candidates.size() == 1) {
        const NamedCharacter& candidate = candidates.front();
        const auto known = infer_entity_gender(context, candidate.entity.id);
        // A single candidate is accepted directly only when the gender is known and agrees. The
        // offset recorded here lets the builder start the evidence at the name.
        if (known && *known == gender) {
            sentence.antecedent = candidate.start;
            return entity_ref_with_key(candidate.entity.id, candidate.entity.title);
        }
        // A candidate of unknown gender is accepted only if the carried context already points to
        // the same entity, and carried_subject still applies its own checks. A known gender that
        // reaches this line is the wrong one, so it gives up.
        const bool carried = sentence.subject && sentence.subject->subject.entity_id == candidate.entity.id;
        if (known || !carried)
            return unresolved(context);
    }
    return carried_subject(context, sentence, gender);
}

// The one person addressed in a quotation: named around it in the passage, and not its speaker.
std::optional<EntityRef> resolve_addressee(FactContext& context, const Passage& passage, const SentenceInput& sentence)
{
    const std::string_view text = passage.plain_text ? std::string_view(*passage.plain_text) : std::string_view();
    const SentenceRecord& record = sentence.record;
    // Clamping keeps start within the text and end at or after start, so the substr calls below
    // can't throw. For a text of 50 bytes, a record of 40 to 70 becomes 40 to 50.
    const std::size_t start = std::min<std::size_t>(record.start, text.size());
    const std::size_t end = std::min<std::size_t>(std::max<std::size_t>(record.end, start), text.size());
    // The quotation itself is left out, so a name spoken inside it is no candidate. The space
    // keeps the words on either side from running together.
    const std::string surroundings = std::string(text.substr(0, start)) + " " + std::string(text.substr(end));
    const std::vector<RegistryMatch> around = match_registry_names(context.registry, surroundings);
    if (std::any_of(around.begin(), around.end(), [](const RegistryMatch& m) { return m.ambiguous; }))
        return unresolved(context);
    std::vector<std::string> speakers;
    if (record.attribution)
        for (const RegistryMatch& m : match_registry_names(context.registry, *record.attribution))
            if (!m.entities.empty())
                speakers.push_back(m.entities.front().id);
    std::vector<RegistryEntity> candidates;
    for (const RegistryMatch& m : around) {
        if (m.entities.empty())
            continue;
        const RegistryEntity& first = m.entities.front();
        if (std::find(speakers.begin(), speakers.end(), first.id) != speakers.end())
            continue;
        auto same = std::find_if(candidates.begin(), candidates.end(), [&](const auto& c) { return c.id == first.id; });
        if (same != candidates.end())
            same->title = first.title;
        else
            candidates.push_back(first);
    }
    // Nobody left and several people left are treated alike: the addressee is known only when
    // exactly one person remains.
    if (candidates.size() != 1)
        return unresolved(context);
    return entity_ref_with_key(candidates.front().id, candidates.front().title);
}

// A reported sentence is labelled as such even when it comes from a card, so this test must come
// before the one on the group.
std::string_view evidence_certainty(const Passage& passage, const SentenceInput& sentence)
{
    if (sentence.reported)
        return EVIDENCE_REPORTED;
    return passage.group == GROUP_CARD ? EVIDENCE_AUTHOR_RECORD : EVIDENCE_STATED;
}

// Here the source group is tested before the reported flag, the reverse of evidence_certainty. A
// reported sentence outside the manuscript thus gives a fact confirmed by the author whose
// evidence is still marked as reported.
std::string_view fact_certainty(const Passage& passage, const SentenceInput& sentence, bool pronoun)
{
    if (passage.group != GROUP_MANUSCRIPT)
        return CERTAINTY_AUTHOR_CONFIRMED;
    if (sentence.reported)
        return CERTAINTY_REPORTED_BELIEF;
    return pronoun ? CERTAINTY_INFERRED : CERTAINTY_EXPLICIT;
}

}

bool is_third_person_pronoun(std::string_view text)
{
    const std::string lower = pattern::unicode_lower(text);
    return lower == "he" || lower == "she" || lower == "her" || lower == "his";
}

std::optional<EntityRef> resolve_subject(FactContext& context, const Passage& passage, SentenceInput& sentence,
                                         std::string_view subject, const std::optional<std::string>& entity_id)
{
    // An id wins over the subject text, which may then be empty. An id that no card has gives
    // nothing and leaves the pronoun counter alone, since no pronoun was in doubt.
    if (entity_id) {
        const CardEntry* entry = entity_entry(context, *entity_id);
        if (entry == nullptr)
            return std::nullopt;
        return entity_ref_with_key(*entity_id, entry->title);
    }
    if (is_third_person_pronoun(subject))
        return resolve_pronoun(context, sentence, subject);
    if (ascii_caseless_equal(subject, "your") && sentence.record.quoted)
        return resolve_addressee(context, passage, sentence);
    return entity_ref_for_name(context.registry, subject, std::string_view("character"));
}

void build_sentence_fact(PassageFactContext& passage, SentenceInput& sentence, FactRequest request)
{
    FactContext& context = passage.scan;
    // The limit is tested before the subject is resolved, so a dropped request changes neither the
    // counters nor the sentence.
    if (context.facts.size() >= MAX_SCAN_FACTS) {
        context.truncated = true;
        return;
    }
    // One sentence can serve several requests. An antecedent left from an earlier one would
    // stretch this fact's evidence back to the wrong name.
    sentence.antecedent.reset();
    const std::size_t found = sentence.text.find(request.matched);
    sentence.statement_position =
        found == std::string::npos ? std::nullopt : std::optional<std::size_t>(found);
    std::optional<EntityRef> subject =
        resolve_subject(context, passage.passage, sentence, request.subject, request.subject_entity_id);
    sentence.statement_position.reset();
    // The object is tested only after the subject was resolved, so a request without an object
    // still counts its unresolved pronoun.
    if (!subject || !request.object)
        return;
    const bool pronoun = is_third_person_pronoun(request.subject);
    std::string_view evidence_text = request.matched;
    std::vector<Evidence> further;
    // Widens the evidence so that it shows the name as well as the statement. In "Mara sighed and
    // she had red hair" the name starts at 0 and the 16-byte match "she had red hair" at 16, so
    // the evidence takes 16 + 16 - 0 = 32 bytes.
    if (sentence.antecedent) {
        const std::size_t at = sentence.text.find(request.matched);
        if (at != std::string::npos && *sentence.antecedent < at)
            evidence_text = std::string_view(sentence.text)
                                .substr(*sentence.antecedent, at + request.matched.size() - *sentence.antecedent);
    } else if (pronoun && sentence.subject) {
        further = sentence.subject->evidence_list;
    }
    const std::string note =
        pronoun ? "Reference read as " + subject->title + "; inspect the linked context." : std::string();
    Fact fact;
    // The evidence must be made while request.object still holds its value, because the object is
    // moved into the fact a few lines below.
    fact.evidence = make_evidence(passage.passage, evidence_text, *request.object,
                                  evidence_certainty(passage.passage, sentence), note);
    fact.certainty = fact_certainty(passage.passage, sentence, pronoun);
    fact.subject = *subject;
    fact.attribute = std::move(request.attribute);
    fact.object = std::move(*request.object);
    fact.group = request.group;
    fact.when = std::move(request.when);
    fact.related = std::move(request.related);
    fact.related_second = std::move(request.related_second);
    fact.context = std::move(further);
    fact.mode = sentence.mode;
    fact.multi_valued = request.multi_valued;
    fact.travel_exempt = request.travel_exempt;
    fact.flashback = sentence.flashback;
    // This test and the copy of the object key must come before store_fact, which is handed the
    // fact by move.
    const bool parent_attribute = pattern::js_is_match(parent_role_pattern(), fact.attribute);
    std::string object_key = fact.object.key;
    store_fact(context, std::move(fact));
    passage.last_fact_subject = std::move(subject);
    if (pronoun)
        ++context.counters.inferred_subjects;
    // A parent given by the fact counts as mentioned in the passage from here on.
    if (parent_attribute)
        passage.mentioned_keys.insert(std::move(object_key));
}

}
