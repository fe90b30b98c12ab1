/*
 * Finds statements of eye and hair colour in a sentence and turns them into facts. Five sentence
 * shapes are tried for each of the two words, and the owner in each hit is then resolved to an
 * entity. A resolved owner gives a colour fact, an unresolved pronoun may give a link request, and
 * other hits are dropped. Facts and requests gather in the shared scan context up to fixed limits,
 * while the keys that stop repeats last for one sentence.
 */
#include "continuity/facts/colour_statements.hpp"

#include <array>
#include <unordered_set>

#include "continuity/facts/fact_builder.hpp"
#include "continuity/facts/fact_patterns.hpp"
#include "continuity/facts/sentence_readers.hpp"
#include "continuity/facts/templates.hpp"
#include "pattern/tokens.hpp"

namespace mirefold::continuity {

namespace {

using pattern::Captures;

// The placeholders are filled in by expand_template. «C» brings a capture group of its own, which
// the group numbers in colour_hits count on, so a group added to one of these templates shifts the
// numbers after it.
constexpr std::string_view POSSESSED_COLOUR_TEMPLATE = R"re((«POSSESSOR»)\s+«FEW»«C»\s+«WORD»\b)re";
// One lower-case word may stand before the colour, as "very" does in "were very green".
constexpr std::string_view COLOUR_WAS_TEMPLATE =
    R"re((«POSSESSOR»)\s+«WORD»\s+(?:was|were|is|are|had\s+been|looked|seemed)\s+(?:\p{Ll}+\s+)?«C»\b)re";
// Hyphenated words may stand between the colour and the name, as in "long-legged". They form group
// 2, which makes the name group 3.
constexpr std::string_view COLOURED_NAME_TEMPLATE =
    R"re(«C»-«ED»((?:,?\s+\p{Ll}+(?:-\p{Ll}+)+)*)(?:\s+\p{Ll}+,)?\s+(«NAME»))re";
constexpr std::string_view NAME_COLOURED_TEMPLATE =
    R"re((«NAME»),\s+(?:(?:a|an|the)\s+)?«LIST»(?:\p{Ll}+\s+)?«C»-«ED»)re";
// Anchored at the sentence start, with room for a short opening such as "Later that night,". Group
// 2 holds the words between subject and determiner and cannot cross a full stop, semicolon,
// exclamation or question mark.
constexpr std::string_view SUBJECT_OWN_COLOUR_TEMPLATE =
    R"re(^(?:\p{Lu}\p{Ll}+(?:\s+\p{Ll}+){0,2},\s+)?(«SUBJECT»)(\b[^.;!?]*?\b)(the|his|her)\s+«FEW»«C»\s+«WORD»\b)re";

struct ColourWord {
    std::string_view word;
    std::string_view attribute;
    // Tested on the sentence first, so that the templates are expanded only where the word can
    // occur.
    const pattern::Regex& (*gate)();
};

constexpr std::array<ColourWord, 2> COLOUR_WORDS{{
    {"eyes", "eye colour", eye_word_pattern},
    {"hair", "hair colour", hair_word_pattern},
}};

// One candidate statement: who owns the colour, the colour, and the whole match.
struct ColourHit {
    // Owner and colour are views, not copies, so a hit may be used only while the text it was read
    // from exists.
    std::string_view owner;
    std::string_view colour;
    pattern::Span match;
};

std::string_view group_text(const Captures& caps, std::string_view text, std::size_t n)
{
    return pattern::js_capture_text(caps, text, n);
}

// Template E reads "She pushed back her black hair"; the words between owner and determiner must
// not name someone else ("her mother's"), and the pronouns must agree.
bool own_colour_holds(const Captures& caps, std::string_view text)
{
    const std::string_view between = group_text(caps, text, 2);
    // A capital letter between owner and determiner suggests another person: in "She watched Anna
    // brush the black hair" the hair need not be hers.
    if (pattern::js_is_match(uppercase_letter_pattern(), between) ||
        pattern::js_is_match(possessive_kin_phrase_pattern(), between))
        return false;
    const std::string owner = pattern::unicode_lower(group_text(caps, text, 1));
    const std::string_view determiner = group_text(caps, text, 3);
    // "His" and "her" are possessives here and not subjects, so they cannot own the colour. Below,
    // "he" with "her" and "she" with "his" are refused, while "the" goes with either pronoun.
    if (owner == "his" || owner == "her")
        return false;
    return !(owner == "he" && determiner == "her") && !(owner == "she" && determiner == "his");
}

std::vector<ColourHit> colour_hits(FactContext& context, std::string_view text, std::string_view word)
{
    struct Shape {
        std::string_view template_text;
        std::size_t owner;
        std::size_t colour;
        bool possessive;
    };
    // The order matters: when two shapes find the same colour for the same owner, the later hit is
    // dropped as a repeat. The numbers are the capture groups of owner and colour, and the flag
    // marks owners whose possessive form must be stripped.
    const Shape shapes[] = {
        {POSSESSED_COLOUR_TEMPLATE, 1, 2, true},
        {COLOUR_WAS_TEMPLATE, 1, 2, true},
        {COLOURED_NAME_TEMPLATE, 3, 1, false},
        {NAME_COLOURED_TEMPLATE, 1, 2, false},
        {SUBJECT_OWN_COLOUR_TEMPLATE, 1, 4, false},
    };
    std::vector<ColourHit> hits;
    for (const Shape& shape : shapes) {
        const pattern::RegexPtr re = expand_template(context, shape.template_text, word, "u");
        for (const Captures& caps : re->captures_all(text)) {
            // Only this template has the groups for the words between and the determiner that
            // own_colour_holds reads.
            if (shape.template_text == SUBJECT_OWN_COLOUR_TEMPLATE && !own_colour_holds(caps, text))
                continue;
            const std::string_view owner = group_text(caps, text, shape.owner);
            hits.push_back(ColourHit{shape.possessive ? strip_possessor(owner) : owner,
                                     group_text(caps, text, shape.colour), *caps[0]});
        }
    }
    return hits;
}

// Where the part first occurs in the match, as an offset into the sentence (the match start when it
// does not occur).
std::size_t position_in_match(std::string_view text, const pattern::Span& match, std::string_view part)
{
    const std::string_view whole = text.substr(match.start, match.end - match.start);
    // For a match "Anna's green eyes" that starts at 4, "green" lies 7 bytes in, so the result is
    // 11.
    const std::size_t at = whole.find(part);
    return match.start + (at == std::string_view::npos ? 0 : at);
}

struct Resolution {
    std::optional<EntityRef> subject;
    std::optional<std::uint64_t> antecedent;
};

// The subject resolver, leaving the sentence's pronoun state and the pronoun counter as they were, so
// colour phrases never change how later statements of the sentence resolve.
Resolution resolve_owner(PassageFactContext& passage, SentenceInput& sentence, std::string_view owner,
                         std::size_t position)
{
    FactContext& context = passage.scan;
    // Cleared before the call, so that an antecedent found afterwards comes from this resolution
    // and not from an earlier statement.
    const auto saved_antecedent = std::exchange(sentence.antecedent, std::nullopt);
    const bool saved_pronoun = sentence.pronoun;
    const auto saved_position = std::exchange(sentence.statement_position, position);
    const std::uint64_t saved_pronouns = context.counters.pronouns;
    Resolution out;
    out.subject = resolve_subject(context, passage.passage, sentence, owner, std::nullopt);
    // Must be read before the next line puts the old value back. If resolve_subject comes to
    // change more of the sentence or the counters, that state needs saving and restoring here too.
    out.antecedent = sentence.antecedent;
    sentence.antecedent = saved_antecedent;
    sentence.pronoun = saved_pronoun;
    sentence.statement_position = saved_position;
    context.counters.pronouns = saved_pronouns;
    return out;
}

// The running context and the passage text before this sentence: what the linker may look back on.
std::string linker_prior_text(const PassageFactContext& passage, const SentenceInput& sentence)
{
    std::string prior = passage.context_text + " ";
    if (!passage.passage.plain_text)
        return prior;
    const std::string& text = *passage.passage.plain_text;
    // The search starts at the sentence's recorded position, so an earlier sentence with the same
    // words is not taken for it. If the sentence is not found, the running context alone is
    // returned.
    const std::size_t at = text.find(sentence.text, std::min<std::size_t>(sentence.record.start, text.size()));
    if (at != std::string::npos)
        prior.append(text, 0, at);
    return prior;
}

// The subject is left unset: keep_colour_fact fills it in, while a link request carries the fact
// without one. Mode and certainty are emptied on the fact itself; the certainty stands in its
// evidence.
Fact colour_fact(std::string_view attribute, EntityRef colour, Evidence evidence)
{
    Fact fact;
    fact.attribute = attribute;
    fact.object = std::move(colour);
    fact.group = "attributes";
    fact.evidence = std::move(evidence);
    fact.mode.clear();
    fact.certainty.clear();
    return fact;
}

// One set of keys serves both colour words of a sentence, which is why the attribute is part of
// every key.
struct CallKeys {
    std::unordered_set<std::string> links;
    std::unordered_set<std::string> facts;
};

void request_link(PassageFactContext& passage, const SentenceInput& sentence, const ColourHit& hit,
                  std::string_view attribute, const EntityRef& colour, std::size_t owner_position, CallKeys& keys)
{
    FactContext& context = passage.scan;
    if (!context.preferences.contextual_references)
        return;
    const std::size_t colour_position = position_in_match(sentence.text, hit.match, hit.colour);
    // The owner is not part of this key, so one colour in the sentence asks for at most one link
    // for each attribute, whichever shape found it.
    std::string key = "link" + std::string(attribute) + std::to_string(colour_position);
    // The key is stored before the linker runs, so a colour for which it returns nothing is not
    // tried again in this sentence.
    if (context.pronoun_requests.size() >= MAX_PRONOUN_LINK_REQUESTS || !keys.links.insert(std::move(key)).second)
        return;
    const std::string_view whole =
        std::string_view(sentence.text).substr(hit.match.start, hit.match.end - hit.match.start);
    Fact fact = colour_fact(attribute, colour, make_evidence(passage.passage, whole, colour, EVIDENCE_STATED, ""));
    std::optional<PronounMention> mention = link_passage_pronouns(linker_prior_text(passage, sentence), sentence.text,
                                                                  owner_position, hit.owner, std::move(fact));
    if (mention)
        context.pronoun_requests.push_back(std::move(*mention));
}

// The owner's subject must be set, as it is read without a check.
void keep_colour_fact(PassageFactContext& passage, const SentenceInput& sentence, const ColourHit& hit,
                      std::string_view attribute, EntityRef colour, const Resolution& owner, bool pronoun,
                      CallKeys& keys)
{
    FactContext& context = passage.scan;
    const std::size_t colour_position = position_in_match(sentence.text, hit.match, hit.colour);
    // The entity's key is included, so one colour can still be recorded for two different owners.
    std::string key = owner.subject->key + std::string(attribute) + std::to_string(colour_position);
    if (context.colour_facts.size() >= MAX_COLOUR_FACTS || !keys.facts.insert(std::move(key)).second)
        return;
    std::size_t from = hit.match.start;
    // The matched text is stretched back to an earlier antecedent so that it shows whom the
    // pronoun means. In "Anna smiled, and her green eyes shone" the match starts at 17; with an
    // antecedent at 0, the text kept is "Anna smiled, and her green eyes".
    if (owner.antecedent && *owner.antecedent < hit.match.start)
        from = *owner.antecedent;
    const std::string_view matched = std::string_view(sentence.text).substr(from, hit.match.end - from);
    Fact fact = colour_fact(attribute, colour, make_evidence(passage.passage, matched, colour, EVIDENCE_STATED, ""));
    fact.subject = *owner.subject;
    // The pronoun was resolved without an antecedent in this sentence, so the evidence held with
    // the sentence's subject goes along as context to support the choice.
    if (pronoun && !owner.antecedent && sentence.subject)
        fact.context = sentence.subject->evidence_list;
    context.colour_facts.push_back(std::move(fact));
}

void handle_hit(PassageFactContext& passage, SentenceInput& sentence, const ColourHit& hit,
                std::string_view attribute, CallKeys& keys)
{
    const bool pronoun = is_third_person_pronoun(hit.owner);
    const std::string_view whole =
        std::string_view(sentence.text).substr(hit.match.start, hit.match.end - hit.match.start);
    // A match that opens with the colour names its owner after it, as in the third template. A
    // pronoun in that place is dropped before anything is resolved.
    if (pronoun && whole.starts_with(hit.colour))
        return;
    const std::size_t owner_position = position_in_match(sentence.text, hit.match, hit.owner);
    const Resolution owner = resolve_owner(passage, sentence, hit.owner, owner_position);
    EntityRef colour = entity_ref_from_key(pattern::word_tokens(hit.colour), hit.colour);
    // The colour is moved only in this branch, so the other one can still use it. An owner that is
    // neither resolved nor a pronoun leaves no trace.
    if (owner.subject)
        keep_colour_fact(passage, sentence, hit, attribute, std::move(colour), owner, pronoun, keys);
    else if (pronoun)
        request_link(passage, sentence, hit, attribute, colour, owner_position, keys);
}

}

void read_colour_statements(PassageFactContext& passage, SentenceInput& sentence)
{
    // Made anew for each call, so the same colour and owner in another sentence is recorded again.
    CallKeys keys;
    for (const ColourWord& word : COLOUR_WORDS) {
        if (!pattern::js_is_match(word.gate(), sentence.text))
            continue;
        for (const ColourHit& hit : colour_hits(passage.scan, sentence.text, word.word))
            handle_hit(passage, sentence, hit, word.attribute, keys);
    }
}

}
