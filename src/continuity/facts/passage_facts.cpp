/*
 * Turns one passage into stored facts. A relationship link is read directly as a record, while
 * other passages are read sentence by sentence: a gate drops what is not plainly stated, names are
 * matched, a date phrase may renew the running date, the pattern readers extract facts, and last
 * the subject for later pronouns is updated. That running state lives in a PassageFactContext made
 * anew for each passage. Only the subject can outlive it, through FactContext::carried_subject, so
 * passages of one document have to arrive in reading order.
 */
#include "continuity/facts/passage_facts.hpp"

#include <algorithm>
#include <utility>

#include "storyreaders/reader.hpp"
#include "continuity/entities/name_resolution.hpp"
#include "continuity/facts/fact_patterns.hpp"
#include "continuity/facts/fact_rules.hpp"
#include "continuity/facts/fact_storage.hpp"
#include "continuity/facts/sentence_readers.hpp"
#include "continuity/facts/templates.hpp"
#include "continuity/facts/value_builders.hpp"
#include "continuity/scan/source_records.hpp"
#include "continuity/scoring/pair_frame.hpp"
#include "continuity/text/sentences.hpp"
#include "core/chars.hpp"
#include "core/text_offsets.hpp"
#include "core/utf8.hpp"
#include "pattern/tokens.hpp"

namespace mirefold::continuity {

namespace {

constexpr std::string_view LIE_PATTERN =
    R"re(\b(?:lied|lying|fibbed|spoke falsely|said falsely|knew it was a lie|knowing it was untrue|bluffed|fabricated the story|pretended not to)\b)re";
// One such word anywhere drops the whole sentence, not just its clause: "She could see Mara's blue
// eyes" gives no eye colour because of "could".
constexpr std::string_view HEDGE_PATTERN =
    R"re(\b(?:if|whether|perhaps|maybe|might|could|suppos\w*|allegedly|apparently|pretend\w*|dream\w*|imagin\w*|not true|untrue|false that|rumou?rs?|what if|as though|as if)\b)re";
constexpr std::string_view REPORTED_PATTERN =
    R"re(\b(?:said|says|say|told|heard|believ\w*|thought|claimed|claims that|according to|rumou?rs?|people say|they say|others say|folk say|whispered|insisted)\b)re";
// Covers both word orders. A tag with the verb first fills group 1 and one with the name first
// fills group 2, so the reader has to ask which group took part. The lookarounds keep a match from
// beginning or ending inside a longer word, accented letters included.
constexpr std::string_view SPEECH_TAG_TEMPLATE = R"re((?<![\p{L}])«SPEECH»\s+(«NAME»)|(«NAME»)\s+«SPEECH»(?![\p{L}]))re";
constexpr std::string_view LEADING_NAME_TEMPLATE = R"re(^(«NAME»)(?=\s+\p{Ll}))re";

const CardEntry* card_entry(const FactContext& context, std::string_view id)
{
    for (const CardEntry& card : context.input.cards)
        if (card.id == id)
            return &card;
    return nullptr;
}

// The first card with the id settles the result: if it is not a character the answer is null, and
// later cards are not tried.
const CardEntry* character_entry(const FactContext& context, std::string_view id)
{
    for (const CardEntry& card : context.input.cards)
        if (card.id == id)
            return card.type == CHARACTER_KIND ? &card : nullptr;
    return nullptr;
}

Fact link_fact(EntityRef subject, std::string attribute, EntityRef object, std::string_view group, Evidence evidence,
               bool multi_valued)
{
    Fact fact;
    fact.subject = std::move(subject);
    fact.attribute = std::move(attribute);
    fact.object = std::move(object);
    fact.group = group;
    fact.evidence = std::move(evidence);
    fact.mode = FACT_MODE_AUTHOR_RECORD;
    fact.certainty = CERTAINTY_AUTHOR_CONFIRMED;
    fact.multi_valued = multi_valued;
    return fact;
}

// A parent label can give a fact only in the first branch, since the second refuses it. With
// relationships on and parent names off, a "father of" link therefore gives nothing. The first
// branch needs two character cards, the second takes cards of any type.
void read_link(FactContext& context, const Passage& passage)
{
    if (!passage.relationship || passage.relationship->from_id.empty())
        return;
    const SourceRelationship& link = *passage.relationship;
    const std::string label(core::trim_unicode_white(link.label));
    const std::string lower = pattern::unicode_lower(label);
    const std::string_view text = passage_text(passage);
    if (context.preferences.parent_names) {
        const CardEntry* from = character_entry(context, link.from_id);
        const CardEntry* to = character_entry(context, link.to_id);
        if (from && to && core::utf16_length(from->title) <= MAX_NAME_UNITS &&
            core::utf16_length(to->title) <= MAX_NAME_UNITS && context.facts.size() < MAX_SCAN_FACTS &&
            is_parent_link_label(lower)) {
            // The label sets the direction. "father of" from A to B makes A the parent, while "has
            // father" from A to B makes B the parent. Either way the fact is stored on the child,
            // with the parent as its value.
            const bool from_is_parent = lower.ends_with(" of");
            const CardEntry* parent = from_is_parent ? from : to;
            const CardEntry* child = from_is_parent ? to : from;
            EntityRef parent_ref = entity_ref_with_key(parent->id, parent->title);
            // The evidence is built from parent_ref, so this must come before parent_ref is moved
            // into the fact.
            Evidence evidence = make_evidence(passage, text, parent_ref, EVIDENCE_AUTHOR_RECORD, "");
            // Only the four parent labels get this far, so a label without "father" must be one of
            // the two with "mother".
            store_fact(context, link_fact(entity_ref_with_key(child->id, child->title),
                                          lower.find("father") != std::string::npos ? "father" : "mother",
                                          std::move(parent_ref), "parentNames", std::move(evidence), false));
        }
    }
    if (!context.preferences.relationships)
        return;
    const CardEntry* from = card_entry(context, link.from_id);
    const CardEntry* to = card_entry(context, link.to_id);
    // The label itself becomes the attribute name, which is why an empty or overlong one is
    // refused.
    if (!from || !to || label.empty() || core::utf16_length(label) > MAX_NAME_UNITS || is_parent_link_label(lower) ||
        context.facts.size() >= MAX_SCAN_FACTS)
        return;
    EntityRef to_ref = entity_ref_with_key(to->id, to->title);
    Evidence evidence = make_evidence(passage, core::utf16_slice_including_straddler(text, core::ByteOffset{0}, 1'000), to_ref, EVIDENCE_AUTHOR_RECORD, "");
    store_fact(context, link_fact(entity_ref_with_key(from->id, from->title), label, std::move(to_ref),
                                  "relationships", std::move(evidence), true));
}

// Overwrites quotations byte for byte instead of cutting them out, so that an offset found in the
// result also holds in the original text. presence_fact depends on this when it slices the full
// sentence at a match found in the blanked one.
std::string blank_quotations(std::string_view text)
{
    std::string out(text);
    for (const pattern::Span& span : split_quoted_spans(text))
        for (std::size_t i = span.start; i < span.end && i < out.size(); ++i)
            out[i] = ' ';
    return out;
}

// Takes a speech tag in dated prose as a sign that the speaker is present and active at that date.
// It works on the whole sentence in record.sentence, not on the quoted piece in record.text,
// because the tag stands outside the quotation.
void presence_fact(PassageFactContext& passage, const SentenceRecord& record)
{
    FactContext& context = passage.scan;
    const std::string_view full = record.sentence;
    // The insert stands last so that an index is claimed only once the other checks have passed. A
    // later record with the same index then stops here, even if the first one gave no fact.
    if (!context.preferences.plot_states || record.lie || full.empty() ||
        !passage.presence_sentences.insert(record.index).second)
        return;
    const std::string blanked = blank_quotations(full);
    const std::string_view trimmed = core::trim_unicode_white(blanked);
    // These tests see the blanked text, so an "if" or "maybe" inside the speech does not discard
    // the tag around it.
    if (trimmed.empty() || record.flashback || record.unreliable || cached_js_is_match(LIE_PATTERN, blanked) ||
        cached_js_is_match(HEDGE_PATTERN, blanked) || pattern::js_is_match(non_living_presence_pattern(), blanked))
        return;
    // A date in the sentence's own prose wins over the running date. Without either there is no
    // fact, since presence matters only at a known time.
    std::optional<EntityRef> when = read_date_phrase(context, trimmed);
    if (!when)
        when = passage.date_context;
    if (!when)
        return;
    const pattern::RegexPtr tag = expand_template(context, SPEECH_TAG_TEMPLATE, "", "u");
    const auto caps = pattern::js_captures(*tag, blanked);
    if (!caps)
        return;
    const std::string_view name = pattern::capture_group_opt(*caps, blanked, 1)
                                      ? pattern::js_capture_text(*caps, blanked, 1)
                                      : pattern::js_capture_text(*caps, blanked, 2);
    std::optional<EntityRef> speaker = entity_ref_for_name(context.registry, name, CHARACTER_KIND);
    if (!speaker || context.facts.size() >= MAX_SCAN_FACTS)
        return;
    // The evidence runs from the tag to the next quotation, or to the end of the sentence. In
    // "Go," said Mara. "Now." the first quotation starts before the tag and is passed over, and
    // the second one sets the end.
    const std::size_t start = (*caps)[0]->start;
    std::size_t end = full.size();
    for (const pattern::Span& quote : split_quoted_spans(full))
        if (quote.start > start) {
            end = quote.start;
            break;
        }
    const std::string matched = replace_every_match(trailing_separator_pattern(), full.substr(start, end - start), "");
    EntityRef active = entity_ref_new("active", "spoke");
    Fact fact;
    fact.subject = std::move(*speaker);
    fact.attribute = "active presence";
    // Reads active, so it has to run before active is moved into fact.object.
    fact.evidence = make_evidence(passage.passage, matched, active, EVIDENCE_STATED, "");
    fact.object = std::move(active);
    fact.group = "plotStates";
    fact.when = std::move(when);
    fact.multi_valued = true;
    store_fact(context, std::move(fact));
}

// Quoted speech counts as a report. With reported accounts switched off, readable() therefore
// turns away every quoted record.
bool reported_sentence(const SentenceRecord& record, std::string_view text)
{
    return record.quoted || record.unreliable || record.mode == NarrativeMode::reported_thought ||
           cached_js_is_match(REPORTED_PATTERN, text);
}

// The reading gate: no hypothetical, question, lie or hedge, and reports only when asked for.
bool readable(const FactContext& context, const SentenceRecord& record, std::string_view text)
{
    // Inside a quotation a word such as "lied" belongs to the speaker and may concern something
    // else, so there only the record's own lie flag counts.
    const bool lie = record.lie || (!record.quoted && cached_js_is_match(LIE_PATTERN, text));
    return !record.hypothetical && text.find('?') == std::string_view::npos && !lie &&
           !cached_js_is_match(HEDGE_PATTERN, text) &&
           (context.preferences.reported_accounts || !reported_sentence(record, text));
}

// Keeps one entry for each key, the latest replacing the earlier in place. update_subject_state
// relies on this: it takes the size of the list as the number of different entities, so "Mara"
// named twice still counts as one.
void add_entity(std::vector<EntityRef>& entities, EntityRef ref)
{
    for (EntityRef& known : entities)
        if (known.key == ref.key) {
            known = std::move(ref);
            return;
        }
    entities.push_back(std::move(ref));
}

// Fills in who the sentence names and adds them to the names met in the passage. These keys pile
// up from sentence to sentence, and with two or more of them no pronoun subject is kept.
void read_mentions(PassageFactContext& passage, SentenceInput& sentence)
{
    FactContext& context = passage.scan;
    sentence.mentions = match_registry_names(context.registry, sentence.text);
    for (const RegistryMatch& mention : sentence.mentions) {
        if (mention.ambiguous)
            sentence.ambiguous = true;
        // A note, plain or image card named like someone is not who the sentence is about: its
        // title alone would make it the subject a later pronoun stands for, apart from the facts
        // that the same written name gives.
        else if (!mention.entities.empty() && !is_reference_card_type(mention.entities.front().kind))
            add_entity(sentence.entities,
                       entity_ref_with_key(mention.entities.front().id, mention.entities.front().title));
    }
    // Catches a name at the very start of the sentence when the registry match gave no entity. It
    // is noted only in mentioned_keys and not in sentence.entities, so it can make a later pronoun
    // unclear but does not become the subject here.
    const pattern::RegexPtr leading = expand_template(context, LEADING_NAME_TEMPLATE, "", "u");
    if (const auto caps = pattern::js_captures(*leading, sentence.text);
        caps && pattern::capture_group_opt(*caps, sentence.text, 1)) {
        const std::string_view name = pattern::js_capture_text(*caps, sentence.text, 1);
        if (!passage_stop_words().contains(pattern::word_tokens(name)) && sentence.entities.empty() &&
            !pattern::js_is_match(non_name_capital_word_pattern(), name))
            if (const auto ref = entity_ref_for_name(context.registry, name, CHARACTER_KIND)) {
                passage.mentioned_keys.insert(ref->key);
                // With Mara as the running subject and a sentence that opens with "Tomas", both
                // keys go in. The count is then at least two, and a following "he" or "she" is not
                // tied to Mara.
                if (passage.subject && passage.subject->subject.key != ref->key) {
                    passage.mentioned_keys.insert(passage.subject->subject.key);
                    passage.subject.reset();
                }
            }
    }
    for (const EntityRef& entity : sentence.entities)
        passage.mentioned_keys.insert(entity.key);
}

// The order decides when several flags are set: quoted speech inside a flashback is dialogue, and
// an unreliable flashback is an unreliable point of view.
std::string_view sentence_mode(const Passage& passage, const SentenceRecord& record)
{
    if (passage.group != GROUP_MANUSCRIPT)
        return FACT_MODE_AUTHOR_RECORD;
    if (record.quoted)
        return FACT_MODE_DIALOGUE;
    if (record.unreliable)
        return FACT_MODE_UNRELIABLE_POV;
    return record.flashback ? FACT_MODE_FLASHBACK : FACT_MODE_PRESENT;
}

// The excerpt starts up to 120 UTF-16 units before the first mentioned name and holds at most
// 1,000 units. Without a mention the candidate's title is searched for, and if that is not found
// the excerpt starts at the beginning of the text.
Evidence context_evidence(const Passage& passage, const SentenceInput& sentence, const EntityRef& candidate)
{
    const std::string_view text = sentence.text;
    const std::string_view name = sentence.mentions.empty() ? std::string_view(candidate.title)
                                                             : std::string_view(sentence.mentions.front().text);
    const auto found = pattern::find_text_from(text, name, 0);
    const std::size_t start = found ? core::to_size(core::utf16_step_back_including_straddler(text, core::ByteOffset{*found}, 120)) : 0;
    Evidence evidence;
    evidence.entity = entity_ref_new("context:" + passage.ref, "Reference context");
    evidence.ref = passage.ref;
    evidence.source_type = passage.group;
    evidence.location = passage.location;
    evidence.source_digest = passage.source_digest;
    evidence.excerpt = core::utf16_slice_including_straddler(text, core::ByteOffset{start}, 1'000);
    evidence.matched_text = evidence.excerpt;
    evidence.certainty = EVIDENCE_CONTEXT;
    evidence.note = "Context for a nearby pronoun.";
    return evidence;
}

// Chooses who a pronoun in the following sentences stands for. It must run after the facts of this
// sentence are extracted, because those are read against the subject from before it.
void update_subject_state(PassageFactContext& passage, const SentenceInput& sentence)
{
    if (sentence.reported || sentence.ambiguous || sentence.entities.size() >= 2) {
        passage.subject.reset();
        return;
    }
    // A single named entity becomes the subject. If nobody is named, the subject of the last fact
    // carries on.
    std::optional<EntityRef> candidate =
        sentence.entities.size() == 1 ? std::optional<EntityRef>(sentence.entities.front()) : passage.last_fact_subject;
    // Two known names make a pronoun unclear, so the subject is dropped. With fewer names and no
    // candidate, the earlier subject stays as it was.
    if (!candidate || passage.mentioned_keys.size() >= 2) {
        if (passage.mentioned_keys.size() >= 2)
            passage.subject.reset();
    } else {
        SubjectState state{*candidate, context_evidence(passage.passage, sentence, *candidate), {}};
        state.evidence_list.push_back(state.evidence);
        // A sentence that has only a pronoun inherits the evidence of the sentences before it, so
        // that the chain back to the written name is kept. Evidence with the same ref and matched
        // text is not added twice.
        if (sentence.entities.empty() && sentence.pronoun && sentence.subject)
            for (const Evidence& earlier : sentence.subject->evidence_list)
                if (std::none_of(state.evidence_list.begin(), state.evidence_list.end(), [&](const Evidence& e) {
                        return e.ref == earlier.ref && e.matched_text == earlier.matched_text;
                    }))
                    state.evidence_list.push_back(earlier);
        passage.sentences_since_subject = 0;
        // Limits how long a chain of pronouns is followed. A named sentence gives one piece of
        // evidence, two pronoun sentences after it raise that to two and three, and the next would
        // make four, so the subject is dropped.
        if (state.evidence_list.size() >= 4)
            passage.subject.reset();
        else
            passage.subject = std::move(state);
    }
    if (sentence.pronoun && !passage.last_fact_subject)
        ++passage.scan.counters.pronouns;
}

// The names and dates of a skipped sentence go largely unread, so a pronoun or an undated event
// after it might belong to someone or some time else. Both contexts are therefore cleared.
void drop_sentence_context(PassageFactContext& passage)
{
    ++passage.scan.counters.sentences_skipped;
    passage.subject.reset();
    passage.date_context.reset();
}

void read_sentence(PassageFactContext& passage, const SentenceRecord& record)
{
    FactContext& context = passage.scan;
    const std::string_view text = core::trim_unicode_white(record.text);
    if (text.empty())
        return;
    // A subject that is not renewed is gone when the fourth sentence after it is read. Empty
    // sentences return above and do not count.
    if (++passage.sentences_since_subject == 4)
        passage.subject.reset();
    if (core::utf16_length(text) > MAX_SENTENCE_UNITS) {
        context.truncated = true;
        drop_sentence_context(passage);
        return;
    }
    // Runs before the gate, so the name of a speaker counts as met even when the speech itself is
    // dropped. The key has to be spelled like the keys read_mentions adds, or one person would
    // count as two.
    if (record.attribution)
        for (const RegistryMatch& m : match_registry_names(context.registry, *record.attribution))
            if (!m.ambiguous && !m.entities.empty() && m.entities.front().kind == CHARACTER_KIND)
                passage.mentioned_keys.insert("entity:" + m.entities.front().id);
    // Also placed before the gate: the spoken words may be unreadable as fact while the tag beside
    // them still shows who was there.
    if (record.quoted)
        presence_fact(passage, record);
    if (!readable(context, record, text)) {
        drop_sentence_context(passage);
        return;
    }
    SentenceInput sentence(std::string(text), record);
    sentence.reported = reported_sentence(record, text);
    sentence.flashback = record.flashback;
    sentence.mentioned_count = passage.mentioned_keys.size();
    // Copied before read_mentions, which may clear the passage's subject, so the sentence keeps
    // the subject that held when it began. The mention count above is likewise the one from before
    // this sentence.
    sentence.subject = passage.subject;
    read_mentions(passage, sentence);
    // A sentence without a date phrase keeps the earlier date. One that has its own date uses it
    // at once, for its own facts as well as for later sentences.
    if (std::optional<EntityRef> date = read_date_phrase(context, text))
        passage.date_context = std::move(date);
    sentence.date_context = passage.date_context;
    sentence.mode = sentence_mode(passage.passage, record);
    extract_sentence_facts(passage, sentence);
    update_subject_state(passage, sentence);
}

}

// The comparison is exact, so the caller has to trim and lower-case the label first, as read_link
// does.
bool is_parent_link_label(std::string_view label)
{
    return label == "has father" || label == "has mother" || label == "father of" || label == "mother of";
}

void extract_passage_facts(FactContext& context, const Passage& passage)
{
    PassageFactContext reading(context, passage);
    reading.context_text = rolling_passage_context(context, passage);
    const std::string key(passage_document_key(passage));
    // The carried subject survives only from one manuscript passage to the next of the same
    // document with no gap between them. In any other case "she" at the start could refer to
    // someone from unrelated text.
    const bool keeps = context.carried_subject_document == key && !passage.after_gap && passage.group == GROUP_MANUSCRIPT;
    if (!keeps)
        context.carried_subject.reset();
    context.carried_subject_document = key;
    if (looks_like_assistant_instructions(passage_text(passage))) {
        context.carried_subject.reset();
        ++context.counters.sources_skipped;
        return;
    }
    // Placed before the branch on the group, so links and cards are searched for world rules too.
    collect_world_rules(context, passage);
    if (passage.group == GROUP_LINK) {
        context.carried_subject.reset();
        read_link(context, passage);
        return;
    }
    if (passage.group == GROUP_CARD && passage.card_id)
        reading.card_entity = card_entry(context, *passage.card_id);
    // Moves the subject out and leaves the carried slot empty. A passage that ends without a
    // usable subject thus cannot hand a stale one on.
    reading.subject = std::exchange(context.carried_subject, std::nullopt);
    if (passage.sentences)
        for (const SentenceRecord& record : *passage.sentences) {
            // The counter belongs to the scan, not to the passage, so the limit covers all
            // passages together. The 20,000th sentence is still read and the next one ends the
            // loop.
            if (++context.counters.sentences_examined > MAX_SCAN_SENTENCES || context.facts.size() >= MAX_SCAN_FACTS) {
                context.truncated = true;
                break;
            }
            read_sentence(reading, record);
        }
    // Only a subject whose evidence comes from this passage is handed on, so one that was itself
    // carried in and never renewed here goes no further.
    if (passage.group == GROUP_MANUSCRIPT && reading.subject && reading.subject->evidence.ref == passage.ref)
        context.carried_subject = std::move(reading.subject);
    context.counters.facts_at_last_passage_end = context.facts.size();
}

}
