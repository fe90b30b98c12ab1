/*
 * Reads facts out of one sentence with regular expression templates whose «…» parts are filled in
 * from the scan. Apart from the spelling reader, a reader first tests for a word cue, then runs
 * its templates, looks up the captured name or colour and hands a request to build_sentence_fact.
 * Stated colour changes and near-miss name spellings take their own ways into storage. The readers
 * share one passage context and one sentence, both passed by non-const reference, and their order
 * is also the order in which results are stored.
 */
#include "continuity/sentence_readers.hpp"

#include "checkers/reader.hpp"
#include "continuity/fact_builder.hpp"
#include "continuity/fact_patterns.hpp"
#include "continuity/fact_storage.hpp"
#include "continuity/name_resolution.hpp"
#include "continuity/templates.hpp"
#include "continuity/value_builders.hpp"
#include "pattern/tokens.hpp"

namespace mirefold::continuity {

namespace {

using pattern::Captures;

// The reader addresses groups by number (1 possessor, 2 kind, 3 parent word, 4 name), so the
// inserted parts must bring no capturing groups of their own. The lookahead after the verb turns
// down "was not".
constexpr std::string_view PARENT_TEMPLATE =
    R"re((«POSSESSOR»)\s+(?:(biological|adoptive|step)\s+)?(father|dad|mother|mum|mom)(?:['’]s\s+name)?\s+(?:is|was|had been)(?!\s+not\b)(?:\s+(?:named|called))?\s+(«NAME»)«END»)re";
constexpr std::string_view OFFSPRING_TEMPLATE =
    R"re((«SUBJECT»)\s+(?:was|is)(?!\s+not\b)\s+(?:the\s+)?(son|daughter|child)\s+of\s+(«NAME»)«END»)re";
// Needs a comma or one of the listed verbs after the name, as in "Mara's father, Tom, had left".
constexpr std::string_view APPOSITIVE_PARENT_TEMPLATE =
    R"re((«POSSESSOR»|[Yy]our)\s+(father|mother),\s+(«NAME»)(?=,|\s+(?:had|has|was|is|died|never)\b))re";
constexpr std::string_view BIRTHPLACE_TEMPLATE =
    R"re((«SUBJECT»)\s+(?:was|is|had been)(?!\s+not\b)\s+born\s+(?:in|at)\s+(«NAME»)«END»)re";
constexpr std::string_view PARTNER_TEMPLATE =
    R"re((«POSSESSOR»)\s+(spouse|husband|wife|guardian|mentor)\s+(?:is|was)(?!\s+not\b)\s+(«NAME»)«END»)re";
constexpr std::string_view MEMBERSHIP_TEMPLATE =
    R"re((«SUBJECT»)\s+(?:is|was)(?!\s+not\b)\s+(?:a\s+)?(?:member\s+of|loyal\s+to)\s+(«NAME»)«END»)re";
constexpr std::string_view EXCLUSIVE_MEMBERSHIP_TEMPLATE =
    R"re((«SUBJECT»)\s+(?:is|was)(?!\s+not\b)\s+(?:a\s+)?member\s+of\s+only\s+(«NAME»)«END»)re";

// Colour templates keep the owner in group 1 and the colour in group 2, the numbers that
// colour_change and colour_fact rely on.
constexpr std::string_view HAIR_DYED_TEMPLATE =
    R"re((«SUBJECT»)\s+(?:had\s+)?(?:dyed|bleached|coloured|colored|stained|tinted|painted)\s+(?:her|his|their|«NAME»['’]s)\s+hair\s+(«HAIR»)\b)re";
constexpr std::string_view HAIR_TURNED_TEMPLATE =
    R"re((«POSSESSOR»)\s+hair\s+(?:had\s+)?(?:turned|grown|gone|shifted(?:\s+to)?|bleached(?:\s+to)?)\s+(«HAIR»)\b)re";
constexpr std::string_view EYES_TURNED_TEMPLATE =
    R"re((«POSSESSOR»)\s+eyes\s+(?:had\s+)?(?:turned|glowed|shifted|changed)(?:\s+(?:to|into))?\s+(«EYE»)\b)re";
constexpr std::string_view EYES_BY_MAGIC_TEMPLATE =
    R"re((?:glamour|spell|potion|ritual|curse|illusion|lenses)\s+(?:turned|changed|shifted|made)\s+(«POSSESSOR»)\s+eyes\s+(?:to\s+)?(«EYE»)\b)re";
constexpr std::string_view EYES_WERE_TEMPLATE = R"re((«POSSESSOR»)\s+eyes\s+(?:are|were)(?!\s+not\b)\s+(«EYE»)\b)re";
constexpr std::string_view HAS_EYES_TEMPLATE =
    R"re((«SUBJECT»)\s+(?:has|had)(?!\s+not\b)\s+(?:(?:piercing|bright|pale|dark|deep|warm|cold|sharp|clear|vivid|striking|wide)\s+)?(«EYE»)\s+eyes\b)re";
constexpr std::string_view LOOKED_WITH_EYES_TEMPLATE =
    R"re((«SUBJECT»)\s+(?:looked|gazed|stared)(?:\s+(?:up|back|down|out|away))?\s+with\s+(?:(?:piercing|bright|pale|dark|deep|warm|cold|sharp)\s+)?(«EYE»)\s+eyes\b)re";
// Allows up to two lower-case words between owner and colour, but none that NOT_DESCRIBING lists,
// with or without a final "s".
constexpr std::string_view POSSESSED_EYES_TEMPLATE =
    R"re((«POSSESSOR»)\s+(?:(?!«NOT_DESCRIBING»s?\b)\p{Ll}[\p{Ll}-]*\s+){0,2}(«EYE»)\s+eyes\b)re";
constexpr std::string_view HAIR_WAS_TEMPLATE = R"re((«POSSESSOR»)\s+hair\s+(?:is|was)(?!\s+not\b)\s+(«HAIR»)\b)re";
constexpr std::string_view HAS_HAIR_TEMPLATE =
    R"re((«SUBJECT»)\s+(?:has|had)(?!\s+not\b)\s+(?:(?:long|short|thick|curly|straight|wavy|braided|cropped|pale|dark)\s+)*(«HAIR»)\s+hair\b)re";
constexpr std::string_view RESIDENCE_TEMPLATE =
    R"re((«SUBJECT»)\s+(?:lives|lived|resides|resided)(?!\s+not\b)\s+(?:in|at)\s+(«NAME»)«END»)re";

constexpr std::size_t NEGATION_LOOK_BACK_UNITS = 8;

constexpr std::string_view CHARACTER = "character";

// One match as a reader's step sees it. It borrows the captures and the sentence text, so it may
// not be kept past the step.
struct Match {
    const Captures& caps;
    std::string_view text;
    std::string_view group(std::size_t n) const { return pattern::js_capture_text(caps, text, n); }
    bool has(std::size_t n) const { return pattern::capture_group_opt(caps, text, n).has_value(); }
    std::string_view whole() const { return group(0); }
};

// Runs `step` on every match of the template in the sentence.
template<class Step>
void each_match(PassageFactContext& passage, const SentenceInput& sentence, std::string_view template_text, Step step,
                std::string_view flags = "u")
{
    const pattern::RegexPtr re = expand_template(passage.scan, template_text, "", flags);
    for (const Captures& caps : re->captures_all(sentence.text))
        step(Match{caps, sentence.text});
}

// The result may be empty. The fact readers pass it on unchecked and leave that case to
// build_sentence_fact.
std::optional<EntityRef> named(const FactContext& context, std::string_view name,
                               const std::optional<std::string_view>& kind)
{
    return entity_ref_for_name(context.registry, name, kind);
}

bool matches_whole_word(std::string_view known, std::string_view text)
{
    // An empty name would leave just the two lookarounds, which match after the full stop of "He
    // left."
    if (known.empty())
        return false;
    // A letter or digit on either side rules a match out: "Ann" is found in "ann's" but not in
    // "Annabel". Escaping makes a dot in a title match only a dot.
    const auto re = pattern::cached_js_regex(
        "(?<![\\p{L}\\p{N}])" + pattern::escape_regex_meta(known) + "(?![\\p{L}\\p{N}])", "iu");
    return pattern::js_is_match(*re, text);
}

std::size_t word_count(std::string_view text)
{
    return split_on_whitespace(text).size();
}

// Finds names that resolve to an unconfirmed character close to a known one, and files the
// spelling as a fact about the known one. It bypasses build_sentence_fact, so mode, flashback,
// certainty and evidence are set here by hand.
void name_spelling(PassageFactContext& passage, const SentenceInput& sentence)
{
    FactContext& context = passage.scan;
    for (const Captures& caps : generic_name_group_pattern().captures_all(sentence.text)) {
        const std::string_view name = checkers::unicode_trim(pattern::js_capture_text(caps, sentence.text, 1));
        if (word_count(name) < 2)
            continue;
        const std::optional<EntityRef> ref = named(context, name, CHARACTER);
        if (!ref || !ref->unconfirmed || !ref->near_canonical)
            continue;
        const NearCanonical& near = *ref->near_canonical;
        // If the sentence also holds the known title or name, the near form may belong to a second
        // person, so nothing is stored.
        if (matches_whole_word(near.title, sentence.text) || matches_whole_word(near.name, sentence.text))
            continue;
        Fact fact;
        fact.subject = entity_ref_with_key(near.entity_id, near.title);
        // The key is built from the name's word tokens, while the name itself is passed on as
        // written.
        fact.object = entity_ref_from_key("spelling:" + pattern::word_tokens(name), name);
        fact.attribute = "name spelling";
        fact.group = "attributes";
        fact.certainty = CERTAINTY_EXPLICIT;
        fact.mode = sentence.mode;
        fact.flashback = sentence.flashback;
        // Reads fact.object, so it has to come after the object is set and before the fact is
        // moved away.
        fact.evidence = make_evidence(passage.passage, name, fact.object, EVIDENCE_STATED, "");
        store_fact(context, std::move(fact));
    }
}

void parents(PassageFactContext& passage, SentenceInput& sentence)
{
    const FactContext& context = passage.scan;
    if (attribute_cue_matches("parent", sentence.text))
        each_match(passage, sentence, PARENT_TEMPLATE, [&](const Match& m) {
            // Whatever father_word_pattern does not match counts as mother, as the template admits
            // no other kind of word. "Mara's adoptive father was Tom" gives the attribute
            // "adoptive father".
            std::string attribute = pattern::js_is_match(father_word_pattern(), m.group(3)) ? "father" : "mother";
            if (m.has(2))
                attribute = std::string(m.group(2)) + " " + attribute;
            build_sentence_fact(passage, sentence,
                                FactRequest(strip_possessor(m.group(1)), std::move(attribute), named(context, m.group(4), CHARACTER), m.whole(), "parentNames"));
        });
    if (attribute_cue_matches("offspring", sentence.text))
        each_match(passage, sentence, OFFSPRING_TEMPLATE, [&](const Match& m) {
            // Son, daughter and child all give the neutral attribute "parent", because the
            // sentence does not tell which parent is named; a child can have two, hence multi.
            build_sentence_fact(passage, sentence,
                                FactRequest(m.group(1), "parent", named(context, m.group(3), CHARACTER), m.whole(), "parentNames").multi(true));
        });
    if (attribute_cue_matches("parent", sentence.text))
        each_match(passage, sentence, APPOSITIVE_PARENT_TEMPLATE, [&](const Match& m) {
            // No father test is needed: group 2 can be just "father" or "mother", so it serves as
            // the attribute itself.
            build_sentence_fact(passage, sentence,
                                FactRequest(strip_possessor(m.group(1)), pattern::unicode_lower(m.group(2)), named(context, m.group(3), CHARACTER), m.whole(), "parentNames"));
        });
}

void birthplace(PassageFactContext& passage, SentenceInput& sentence)
{
    if (!attribute_cue_matches("born", sentence.text))
        return;
    each_match(passage, sentence, BIRTHPLACE_TEMPLATE, [&](const Match& m) {
        build_sentence_fact(passage, sentence,
                            FactRequest(m.group(1), "birthplace", named(passage.scan, m.group(2), std::string_view("location")),
                                        m.whole(), "birthplaces"));
    });
}

void partners(PassageFactContext& passage, SentenceInput& sentence)
{
    if (!attribute_cue_matches("partner", sentence.text))
        return;
    each_match(passage, sentence, PARTNER_TEMPLATE, [&](const Match& m) {
        std::string attribute = pattern::js_is_match(spouse_word_pattern(), m.group(2))
                                    ? std::string("spouse")
                                    : pattern::unicode_lower(m.group(2));
        // Only a spouse without a date is marked multi: "Mara's spouse was Tom" alone is, but with
        // a date context, or with guardian or mentor as the word, it is not.
        const bool undated_spouse = !sentence.date_context && attribute == "spouse";
        build_sentence_fact(passage, sentence,
                            FactRequest(strip_possessor(m.group(1)), std::move(attribute), named(passage.scan, m.group(3), CHARACTER),
                                        m.whole(), "relationships")
                                .dated(sentence.date_context)
                                .multi(undated_spouse));
    });
}

void memberships(PassageFactContext& passage, SentenceInput& sentence)
{
    if (!attribute_cue_matches("member", sentence.text))
        return;
    auto read = [&](std::string_view template_text, bool multi_valued) {
        each_match(passage, sentence, template_text, [&](const Match& m) {
            // Without a date context no membership is recorded, whichever template matched.
            if (!sentence.date_context)
                return;
            build_sentence_fact(passage, sentence,
                                FactRequest(m.group(1), "allegiance", named(passage.scan, m.group(2), std::nullopt), m.whole(), "relationships").dated(sentence.date_context).multi(multi_valued));
        });
    };
    // The plain form is marked multi, so one allegiance does not claim to be the only one; "member
    // of only" makes that claim and is not.
    read(MEMBERSHIP_TEMPLATE, true);
    read(EXCLUSIVE_MEMBERSHIP_TEMPLATE, false);
}

using ColourValue = std::optional<EntityRef> (*)(std::string_view);

// A stated change of colour: stored beside the facts, never as a fact.
void colour_change(PassageFactContext& passage, SentenceInput& sentence, const Match& m, std::string_view subject,
                   std::string_view attribute, ColourValue value, bool by_magic)
{
    std::optional<EntityRef> owner = resolve_subject(passage.scan, passage.passage, sentence, subject, std::nullopt);
    std::optional<EntityRef> colour = value(m.group(2));
    // Both values are dereferenced below, so a change whose owner or colour cannot be resolved is
    // dropped.
    if (owner && colour)
        store_attribute_change(passage.scan, passage.passage, sentence.reported, std::move(*owner), attribute,
                               std::move(*colour), by_magic, m.whole());
}

// Unlike colour_change, passes the colour along without testing whether one was found.
void colour_fact(PassageFactContext& passage, SentenceInput& sentence, const Match& m, std::string_view subject,
                 std::string_view attribute, ColourValue value)
{
    build_sentence_fact(passage, sentence,
                        FactRequest(subject, std::string(attribute), value(m.group(2)), m.whole(), "attributes"));
}

// "not", "never" or "no" just before the match.
bool negated_before(std::string_view text, std::size_t start)
{
    // Looks back at most 8 units, enough for "never " with its 6. The slice ends right where the
    // match begins, so the pattern sees the words next to it.
    const std::size_t from = pattern::js_step_back(text, start, NEGATION_LOOK_BACK_UNITS);
    return pattern::js_is_match(trailing_negation_pattern(), text.substr(from, start - from));
}

void colours_and_residence(PassageFactContext& passage, SentenceInput& sentence)
{
    // Kept because hair is read in two blocks around the eyes: changes first, plain facts last.
    // Moving a block changes the order in which owners are resolved and results stored.
    const bool hair = attribute_cue_matches("hair", sentence.text);
    if (hair) {
        each_match(passage, sentence, HAIR_DYED_TEMPLATE, [&](const Match& m) {
            colour_change(passage, sentence, m, m.group(1), "hair colour", hair_colour_value, false);
        });
        each_match(passage, sentence, HAIR_TURNED_TEMPLATE, [&](const Match& m) {
            colour_change(passage, sentence, m, strip_possessor(m.group(1)), "hair colour", hair_colour_value, false);
        });
    }
    if (attribute_cue_matches("eyes", sentence.text)) {
        each_match(passage, sentence, EYES_TURNED_TEMPLATE, [&](const Match& m) {
            colour_change(passage, sentence, m, strip_possessor(m.group(1)), "eye colour", eye_colour_value, false);
        });
        // Case is ignored here so that "Glamour" at the start of a sentence matches too. This is
        // also the one template whose changes are marked as made by magic.
        each_match(
            passage, sentence, EYES_BY_MAGIC_TEMPLATE,
            [&](const Match& m) {
                colour_change(passage, sentence, m, strip_possessor(m.group(1)), "eye colour", eye_colour_value, true);
            },
            "iu");
        each_match(passage, sentence, EYES_WERE_TEMPLATE, [&](const Match& m) {
            colour_fact(passage, sentence, m, strip_possessor(m.group(1)), "eye colour", eye_colour_value);
        });
        each_match(passage, sentence, HAS_EYES_TEMPLATE, [&](const Match& m) {
            colour_fact(passage, sentence, m, m.group(1), "eye colour", eye_colour_value);
        });
        each_match(passage, sentence, LOOKED_WITH_EYES_TEMPLATE, [&](const Match& m) {
            colour_fact(passage, sentence, m, m.group(1), "eye colour", eye_colour_value);
        });
        each_match(passage, sentence, POSSESSED_EYES_TEMPLATE, [&](const Match& m) {
            // The template has no verb on which to hang a "not" lookahead, so a negation has to be
            // looked for before the match, as in "not Mara's green eyes".
            if (!negated_before(sentence.text, m.caps[0]->start))
                colour_fact(passage, sentence, m, strip_possessor(m.group(1)), "eye colour", eye_colour_value);
        });
    }
    if (hair) {
        each_match(passage, sentence, HAIR_WAS_TEMPLATE, [&](const Match& m) {
            colour_fact(passage, sentence, m, strip_possessor(m.group(1)), "hair colour", hair_colour_value);
        });
        each_match(passage, sentence, HAS_HAIR_TEMPLATE, [&](const Match& m) {
            colour_fact(passage, sentence, m, m.group(1), "hair colour", hair_colour_value);
        });
    }
    if (!attribute_cue_matches("reside", sentence.text))
        return;
    // As with a spouse, a residence is multi only when undated; a date context ties it to one time
    // and makes it single.
    each_match(passage, sentence, RESIDENCE_TEMPLATE, [&](const Match& m) {
        build_sentence_fact(passage, sentence,
                            FactRequest(m.group(1), "residence", named(passage.scan, m.group(2), std::string_view("location")),
                                        m.whole(), "attributes")
                                .dated(sentence.date_context)
                                .multi(!sentence.date_context));
    });
}

}

// Returns a view into `text`, valid as long as its characters are. "Mara's" loses 2 bytes and
// "Mara’s" 4, as the curly apostrophe takes 3 in UTF-8. Text without either ending, such as "her"
// or "your", comes back whole.
std::string_view strip_possessor(std::string_view text)
{
    if (text.size() >= 2 && text.ends_with("'s"))
        return text.substr(0, text.size() - 2);
    if (text.ends_with("’s"))
        return text.substr(0, text.size() - std::string_view("’s").size());
    return text;
}

void extract_sentence_facts(PassageFactContext& passage, SentenceInput& sentence)
{
    const Preferences& preferences = passage.scan.preferences;
    // Spellings are read only in manuscript sentences that are not reported. The readers below
    // test neither condition here, so they also run on other passage groups and on reported
    // sentences.
    if (preferences.attributes && passage.passage.group == GROUP_MANUSCRIPT && !sentence.reported)
        name_spelling(passage, sentence);
    if (preferences.parent_names)
        parents(passage, sentence);
    if (preferences.birthplaces)
        birthplace(passage, sentence);
    if (preferences.relationships) {
        partners(passage, sentence);
        memberships(passage, sentence);
    }
    if (preferences.attributes)
        colours_and_residence(passage, sentence);
}

}
