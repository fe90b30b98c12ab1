/*
 * Matches a sentence against fixed regular expression templates and turns each match into a fact,
 * or into an attribute change kept apart from the facts. extract_sentence_facts is the entry point
 * and runs the readers that the preferences allow. A reader often tests a cue first, then runs its
 * templates through each_match and passes the captured texts to build_sentence_fact as a
 * FactRequest; event facts, name spellings and card dates are built directly instead. The readers
 * depend on the date, mode, subject and reported flag already set in SentenceInput. They address
 * captures by number, so a template and its reader have to change together.
 */
#include "continuity/facts/sentence_readers.hpp"

#include "storyreaders/reader.hpp"
#include "continuity/entities/name_resolution.hpp"
#include "continuity/facts/colour_statements.hpp"
#include "continuity/facts/fact_builder.hpp"
#include "continuity/facts/fact_patterns.hpp"
#include "continuity/facts/fact_storage.hpp"
#include "continuity/facts/templates.hpp"
#include "continuity/facts/value_builders.hpp"
#include "core/chars.hpp"
#include "core/text_offsets.hpp"
#include "pattern/tokens.hpp"

namespace mirefold::continuity {

namespace {

using pattern::Captures;

// Groups are the owner, an optional kind, the parent word and the name. The reader counts just the
// parentheses written here, so the text put in for a placeholder must not capture anything itself.
// The lookahead after the verb refuses "is not".
constexpr std::string_view PARENT_TEMPLATE =
    R"re((«POSSESSOR»)\s+(?:(biological|adoptive|step)\s+)?(father|dad|mother|mum|mom)(?:['’]s\s+name)?\s+(?:is|was|had been)(?!\s+not\b)(?:\s+(?:named|called))?\s+(«NAME»)«END»)re";
constexpr std::string_view OFFSPRING_TEMPLATE =
    R"re((«SUBJECT»)\s+(?:was|is)(?!\s+not\b)\s+(?:the\s+)?(son|daughter|child)\s+of\s+(«NAME»)«END»)re";
// Reads "Mara's father, Tomas, had left". The name has to be followed by a comma or one of the
// listed verbs, which keeps the pattern from taking any capitalised word after "father," as his
// name.
constexpr std::string_view APPOSITIVE_PARENT_TEMPLATE =
    R"re((«POSSESSOR»|[Yy]our)\s+(father|mother),\s+(«NAME»)(?=,|\s+(?:had|has|was|is|died|never)\b))re";
constexpr std::string_view BIRTHPLACE_TEMPLATE =
    R"re((«SUBJECT»)\s+(?:was|is|had been)(?!\s+not\b)\s+born\s+(?:in|at)\s+(«NAME»)«END»)re";
constexpr std::string_view PARTNER_TEMPLATE =
    R"re((«POSSESSOR»)\s+(spouse|husband|wife|guardian|mentor)\s+(?:is|was)(?!\s+not\b)\s+(«NAME»)«END»)re";
constexpr std::string_view MEMBERSHIP_TEMPLATE =
    R"re((«SUBJECT»)\s+(?:is|was)(?!\s+not\b)\s+(?:a\s+)?(?:member\s+of|loyal\s+to)\s+(«NAME»)«END»)re";
// The word "only" is what lets the reader store this allegiance as a single value, where plain
// membership may have several.
constexpr std::string_view EXCLUSIVE_MEMBERSHIP_TEMPLATE =
    R"re((«SUBJECT»)\s+(?:is|was)(?!\s+not\b)\s+(?:a\s+)?member\s+of\s+only\s+(«NAME»)«END»)re";

// In all the hair and eye templates group 1 is the owner and group 2 the colour. colour_change and
// colour_fact both read group 2 without knowing which template matched, so a new template must
// keep this layout.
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
// Lets up to two lower-case words stand between the owner and the colour, as in "Mara's tired
// green eyes", unless one is listed in «NOT_DESCRIBING». There is no verb to hang a "not" check
// on, so the reader tests for a negation in front of the match.
constexpr std::string_view POSSESSED_EYES_TEMPLATE =
    R"re((«POSSESSOR»)\s+(?:(?!«NOT_DESCRIBING»s?\b)\p{Ll}[\p{Ll}-]*\s+){0,2}(«EYE»)\s+eyes\b)re";
constexpr std::string_view HAIR_WAS_TEMPLATE = R"re((«POSSESSOR»)\s+hair\s+(?:is|was)(?!\s+not\b)\s+(«HAIR»)\b)re";
constexpr std::string_view HAS_HAIR_TEMPLATE =
    R"re((«SUBJECT»)\s+(?:has|had)(?!\s+not\b)\s+(?:(?:long|short|thick|curly|straight|wavy|braided|cropped|pale|dark)\s+)*(«HAIR»)\s+hair\b)re";
constexpr std::string_view RESIDENCE_TEMPLATE =
    R"re((«SUBJECT»)\s+(?:lives|lived|resides|resided)(?!\s+not\b)\s+(?:in|at)\s+(«NAME»)«END»)re";

// The last lookahead refuses a date that runs on into a digit or a hyphen, so that the front part
// of a longer number or range is not read as the whole date.
constexpr std::string_view LIFE_DATE_TEMPLATE =
    R"re((«SUBJECT»)\s+(?:was\s+born|died|perished|was\s+killed|was\s+slain)\s+(?:in|on)\s+(«DATE»)(?![\d-]))re";
constexpr std::string_view LIFE_SEASON_TEMPLATE =
    R"re((«SUBJECT»)\s+(?:was\s+born|died|perished|was\s+killed|was\s+slain)\s+in\s+(«SEASON»)(?![\d-]))re";
constexpr std::string_view DEATH_EVENT_TEMPLATE =
    R"re((«SUBJECT»)\s+(?:died|perished|was\s+killed|was\s+slain)\s+(?:at|during)\s+(«NAME»)«END»)re";
// At most three digits are taken, which keeps the number that timeline_facts computes at 999 or
// below.
constexpr std::string_view AGE_TEMPLATE = R"re((«SUBJECT»)\s+(?:was|is)(?!\s+not\b)\s+(\d{1,3})\s+years?\s+old\b)re";
constexpr std::string_view EVENT_ORDER_TEMPLATE =
    R"re((«NAME»)\s+(?:happened|occurred|took place)\s+(before|after)\s+(«NAME»)«END»)re";
constexpr std::string_view EVENT_DATE_TEMPLATE =
    R"re((«NAME»)\s+(?:happened|occurred|took place|began|started)\s+(?:in|on)\s+(«DATE»)(?![\d-]))re";
constexpr std::string_view DATED_PLACE_TEMPLATE =
    R"re((«SUBJECT»)\s+(?:was\s+(?:in|at)|arrived\s+(?:in|at)|reached|departed(?:\s+from)?|set\s+out\s+from)\s+(«NAME»)«END»)re";

constexpr std::string_view RESURRECTED_TEMPLATE =
    R"re((«SUBJECT»)\s+(?:was|had\s+been)(?!\s+not\b)\s+(?:resurrected|revived|restored\s+to\s+life|brought\s+back\s+to\s+life|raised\s+from\s+the\s+dead|reborn)\b)re";
constexpr std::string_view REVIVED_NAME_TEMPLATE =
    R"re((?:resurrected|revived|restored|brought\s+back)\s+(«NAME»)(?:\s+(?:to\s+life|from\s+the\s+dead|through|by|via))?\b)re";
// Groups are the subject, an optional "already", the verb, the topic and an optional date. The
// reader uses the third, fourth and fifth.
constexpr std::string_view KNOWLEDGE_TEMPLATE =
    R"re((«SUBJECT»)\s+(?:(already)\s+)?(knew|did not know|first learned|first learnt)\s+about\s+(«NAME»)(?:\s+(?:in|on)\s+(«DATE»))?«END»)re";
constexpr std::string_view LIFE_STATE_TEMPLATE = R"re((«SUBJECT»)\s+(?:was|is)(?!\s+not\b)\s+(alive|dead)\b)re";
constexpr std::string_view PRESENCE_TEMPLATE =
    R"re((«SUBJECT»)\s+(rode|walked|entered|spoke|fought|drew\s+(?:his|her|their)\s+\p{L}+|addressed|commanded|marched|sailed|signed|stepped|stood)\b)re";
// The negative forms are listed as verbs of their own, so that "did not have" arrives whole in
// group 2 and the reader can tell a lack from a possession.
constexpr std::string_view POSSESSION_TEMPLATE =
    R"re((«SUBJECT»)\s+(carried|held|had|bore|wore|wielded|did not have|no longer had)\s+(?:the\s+|an?\s+)?(«NAME»)«OBJ_END»)re";
// Group 2 takes the role noun with up to two words before it, so "a Grey Tower mage" is captured
// as "Grey Tower mage". role_key needs the words in front to tell one group from another.
constexpr std::string_view ROLE_TEMPLATE =
    R"re((«SUBJECT»)\s+(?:is|was)(?!\s+not\b)\s+(?:an?\s+)((?:[A-Z][\p{L}'’-]*\s+)?(?:[\p{L}'’-]+\s+)?(?:mage|wizard|priest|priestess|knight|warden|channeler|sorcerer|alchemist|healer|monk|paladin|initiate|mortal))\b)re";
// The object is one letter and then 2 to 50 further characters, so 3 to 51 in all. The repeat is
// lazy and stops at the first place where «END» fits.
constexpr std::string_view ACTION_TEMPLATE =
    R"re((«SUBJECT»)\s+(cast|casts|opened|opens|wielded|wields|channeled|channelled|summoned|summons|used|uses)\s+([A-Za-z][\p{L}\s'-]{2,50}?)«END»)re";

// The negation windows are counted in UTF-16 units back from the start of a match. A wider one
// finds a negation further off, but may also pick up one that belongs to an earlier clause.
constexpr std::size_t NEGATION_LOOK_BACK_UNITS = 8;
constexpr std::size_t PRESENCE_NEGATION_WINDOW_UNITS = 12;
constexpr std::size_t ACTION_NEGATION_WINDOW_UNITS = 18;
constexpr std::size_t LIFE_NEGATION_WINDOW_UNITS = 16;

// A short-lived view of one match. It refers to the Captures of the current loop step in
// each_match, so a step must not keep it, though the text views it gives out point into the
// sentence and last as long as that does. has() tells whether an optional group took part.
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
    // The captures refer to positions in sentence.text, so a step must leave that text unchanged
    // while the loop runs.
    const pattern::RegexPtr re = expand_template(passage.scan, template_text, "", flags);
    for (const Captures& caps : re->captures_all(sentence.text))
        step(Match{caps, sentence.text});
}

// The result may be empty. Some readers check for that, while others place the empty optional in
// the FactRequest and leave the decision to build_sentence_fact.
std::optional<EntityRef> named(const FactContext& context, std::string_view name,
                               const std::optional<std::string_view>& kind)
{
    return entity_ref_for_name(context.registry, name, kind);
}

bool matches_whole_word(std::string_view known, std::string_view text)
{
    // An empty name would leave only the two lookarounds, which match at any spot with no letter
    // or digit on either side. name_spelling would then take the known name as present.
    if (known.empty())
        return false;
    // The name is escaped so that a dot or bracket in a title stands for itself. Lookarounds are
    // used in place of \b so that names with accented first or last letters are bounded correctly.
    const auto re = pattern::cached_js_regex(
        "(?<![\\p{L}\\p{N}])" + pattern::escape_regex_meta(known) + "(?![\\p{L}\\p{N}])", "iu");
    return pattern::js_is_match(*re, text);
}

std::size_t word_count(std::string_view text)
{
    return split_on_whitespace(text).size();
}

// Finds a written name that is close to a known character's but spelled differently, and stores it
// as a fact about the known character with the written form as its value.
void name_spelling(PassageFactContext& passage, const SentenceInput& sentence)
{
    FactContext& context = passage.scan;
    for (const Captures& caps : generic_name_group_pattern().captures_all(sentence.text)) {
        const std::string_view name = core::trim_unicode_white(pattern::js_capture_text(caps, sentence.text, 1));
        // A single word is passed over, so a bare first name does not count as a variant spelling.
        if (word_count(name) < 2)
            continue;
        const std::optional<EntityRef> ref = named(context, name, CHARACTER_KIND);
        // Goes on only with a name that has no confirmed entity of its own but has a near one. A
        // confirmed name is simply that character.
        if (!ref || !ref->unconfirmed || !ref->near_canonical)
            continue;
        const NearCanonical& near = *ref->near_canonical;
        // If the known title or name also stands in the sentence, the similar name may well be a
        // second person mentioned beside the first, so it is not taken as a spelling of it.
        if (matches_whole_word(near.title, sentence.text) || matches_whole_word(near.name, sentence.text))
            continue;
        Fact fact;
        fact.subject = entity_ref_with_key(near.entity_id, near.title);
        fact.object = entity_ref_from_key("spelling:" + pattern::word_tokens(name), name);
        fact.attribute = "name spelling";
        fact.group = "attributes";
        // The certainty can be fixed here because extract_sentence_facts calls this reader for
        // unreported manuscript sentences only.
        fact.certainty = CERTAINTY_EXPLICIT;
        fact.mode = sentence.mode;
        fact.flashback = sentence.flashback;
        // Uses fact.object, so the object has to be set before this line.
        fact.evidence = make_evidence(passage.passage, name, fact.object, EVIDENCE_STATED, "");
        store_fact(context, std::move(fact));
    }
}

void parents(PassageFactContext& passage, SentenceInput& sentence)
{
    const FactContext& context = passage.scan;
    if (attribute_cue_matches("parent", sentence.text))
        each_match(passage, sentence, PARENT_TEMPLATE, [&](const Match& m) {
            // The template offers only words for a father or a mother, so whatever the father
            // pattern does not match is stored as "mother".
            std::string attribute = pattern::js_is_match(father_word_pattern(), m.group(3)) ? "father" : "mother";
            // A kind makes an attribute of its own: "Mara's adoptive mother was Ilse" gives
            // "adoptive mother", which does not collide with a "mother" stated elsewhere.
            if (m.has(2))
                attribute = std::string(m.group(2)) + " " + attribute;
            build_sentence_fact(passage, sentence,
                                FactRequest(strip_possessor(m.group(1)), std::move(attribute), named(context, m.group(4), CHARACTER_KIND), m.whole(), "parentNames"));
        });
    if (attribute_cue_matches("offspring", sentence.text))
        each_match(passage, sentence, OFFSPRING_TEMPLATE, [&](const Match& m) {
            // "Daughter of" does not say which parent is meant, so the attribute is the neutral
            // "parent". It is multi-valued because a father and a mother can both be named in this
            // way.
            build_sentence_fact(passage, sentence,
                                FactRequest(m.group(1), "parent", named(context, m.group(3), CHARACTER_KIND), m.whole(), "parentNames").multi(true));
        });
    if (attribute_cue_matches("parent", sentence.text))
        each_match(passage, sentence, APPOSITIVE_PARENT_TEMPLATE, [&](const Match& m) {
            build_sentence_fact(passage, sentence,
                                FactRequest(strip_possessor(m.group(1)), pattern::unicode_lower(m.group(2)), named(context, m.group(3), CHARACTER_KIND), m.whole(), "parentNames"));
        });
}

void birthplace(PassageFactContext& passage, SentenceInput& sentence)
{
    if (!attribute_cue_matches("born", sentence.text))
        return;
    each_match(passage, sentence, BIRTHPLACE_TEMPLATE, [&](const Match& m) {
        // The kind "location" narrows the lookup, so that a person or group with the same name is
        // not taken for the birthplace.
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
        // Words for a spouse are stored under one attribute, so that "husband" in one sentence and
        // "spouse" in another can be compared. Guardian and mentor keep their own word.
        std::string attribute = pattern::js_is_match(spouse_word_pattern(), m.group(2))
                                    ? std::string("spouse")
                                    : pattern::unicode_lower(m.group(2));
        // Has to be worked out before attribute is moved into the request below. Without a date,
        // two spouses may belong to different times, so several are allowed; with a date the value
        // is single. Guardians and mentors are single-valued either way.
        const bool undated_spouse = !sentence.date_context && attribute == "spouse";
        build_sentence_fact(passage, sentence,
                            FactRequest(strip_possessor(m.group(1)), std::move(attribute), named(passage.scan, m.group(3), CHARACTER_KIND),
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
            // Allegiance can change over time, so a membership without a date in its sentence or
            // carried from an earlier one gives no fact.
            if (!sentence.date_context)
                return;
            build_sentence_fact(passage, sentence,
                                FactRequest(m.group(1), "allegiance", named(passage.scan, m.group(2), std::nullopt), m.whole(), "relationships").dated(sentence.date_context).multi(multi_valued));
        });
    };
    read(MEMBERSHIP_TEMPLATE, true);
    read(EXCLUSIVE_MEMBERSHIP_TEMPLATE, false);
}

using ColourValue = std::optional<EntityRef> (*)(std::string_view);

// A stated change of colour: stored beside the facts, never as a fact.
void colour_change(PassageFactContext& passage, SentenceInput& sentence, const Match& m, std::string_view subject,
                   std::string_view attribute, ColourValue value, bool by_magic)
{
    // The owner goes through resolve_subject with the sentence's context, not through a plain name
    // lookup, because the captured text may be a pronoun such as "her". Both the owner and the
    // colour have to resolve before anything is stored.
    std::optional<EntityRef> owner = resolve_subject(passage.scan, passage.passage, sentence, subject, std::nullopt);
    std::optional<EntityRef> colour = value(m.group(2));
    if (owner && colour)
        store_attribute_change(passage.scan, passage.passage, sentence.reported, std::move(*owner), attribute,
                               std::move(*colour), by_magic, m.whole());
}

void colour_fact(PassageFactContext& passage, SentenceInput& sentence, const Match& m, std::string_view subject,
                 std::string_view attribute, ColourValue value)
{
    build_sentence_fact(passage, sentence,
                        FactRequest(subject, std::string(attribute), value(m.group(2)), m.whole(), "attributes"));
}

// "not", "never" or "no" just before the match, or as the possessor's first word: at the start of a
// sentence the capitalised-name pattern takes "Not Mara's" whole, so the look-back finds nothing there.
bool negated_before(std::string_view text, std::size_t start, std::string_view possessor)
{
    // In "It was not Mara's green eyes" the match starts at 11, so the slice runs from 3 to 11 and
    // holds "was not ", which ends in a negation. Only one directly before the match counts.
    const std::size_t from = core::to_size(core::utf16_step_back_including_straddler(text, core::ByteOffset{start}, NEGATION_LOOK_BACK_UNITS));
    if (pattern::js_is_match(trailing_negation_pattern(), text.substr(from, start - from)))
        return true;
    // A possessor of a single word has nothing in front of the name, so it cannot hide a negation.
    const std::size_t gap = possessor.find_first_of(" \t");
    return gap != std::string_view::npos && pattern::js_is_match(trailing_negation_pattern(), possessor.substr(0, gap));
}

// Verbs of change such as "turned" and "dyed" go to colour_change, while statements such as "were"
// and "has" go to colour_fact. "Mara's hair turned white" is therefore not stored as a second hair
// colour that disagrees with an earlier "black".
void colours_and_residence(PassageFactContext& passage, SentenceInput& sentence)
{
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
        // Runs without regard to case, unlike the other templates here, because its first word is
        // a common noun that is capitalised when it opens the sentence, as in "Lenses turned her
        // eyes green".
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
            // The possessor is passed with its ending still on, since negated_before looks at its
            // first word. It is stripped only for the fact.
            if (!negated_before(sentence.text, m.caps[0]->start, m.group(1)))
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
    // Tested on its own pattern and not on the two cues above, so these statements are read even
    // where neither "hair" nor "eyes" cue matched.
    if (pattern::js_is_match(eye_or_hair_word_pattern(), sentence.text))
        read_colour_statements(passage, sentence);
    if (!attribute_cue_matches("reside", sentence.text))
        return;
    each_match(passage, sentence, RESIDENCE_TEMPLATE, [&](const Match& m) {
        // Without a date several homes can be true at different times, so the fact is
        // multi-valued. With a date it is a single value for that time.
        build_sentence_fact(passage, sentence,
                            FactRequest(m.group(1), "residence", named(passage.scan, m.group(2), std::string_view("location")),
                                        m.whole(), "attributes")
                                .dated(sentence.date_context)
                                .multi(!sentence.date_context));
    });
}

// A negation word from `units` before the match to its end.
bool negated_around(std::string_view text, const Captures& caps, std::size_t units)
{
    // The slice starts `units` before the match and runs to the match's end, so a negation inside
    // the match counts as well as one before it. In plain ASCII text, a match from 20 to 31 with
    // 12 units is searched from 8 to 31.
    const std::size_t from = core::to_size(core::utf16_step_back_including_straddler(text, core::ByteOffset{caps[0]->start}, units));
    return pattern::js_is_match(negation_word_pattern(), text.substr(from, caps[0]->end - from));
}

// The number was part of a longer phrase ("in 1203 of the old count").
bool followed_by_of(std::string_view text, const Captures& caps)
{
    return pattern::js_is_match(leading_of_pattern(), text.substr(caps[0]->end));
}

// The templates whose matches come here offer one phrase for birth and several for death, so a
// match without "born" is filed as a death. A new verb for birth would need its own test.
std::string_view life_date_attribute(std::string_view matched)
{
    return matched.find("born") != std::string_view::npos ? "birth date" : "death date";
}

// Event order and event date facts name no person, so they are built here rather than resolved.
void store_event_fact(PassageFactContext& passage, const SentenceInput& sentence, EntityRef subject,
                      std::string_view attribute, EntityRef object, std::string_view matched,
                      std::optional<std::string> relation)
{
    FactContext& context = passage.scan;
    // This path calls store_fact itself and does not pass through build_sentence_fact, so it
    // checks the limit on facts first.
    if (context.facts.size() >= MAX_SCAN_FACTS)
        return;
    Fact fact;
    fact.subject = std::move(subject);
    fact.attribute = attribute;
    fact.group = "timeline";
    fact.relation = std::move(relation);
    // Reads object, and so has to come before object is moved on the next line.
    fact.evidence = make_evidence(passage.passage, matched, object, sentence.reported ? EVIDENCE_REPORTED : EVIDENCE_STATED, "");
    fact.object = std::move(object);
    // The group is asked first: outside the manuscript a statement is confirmed by the author even
    // when it is worded as a report. Only in the manuscript does a report lower the certainty to a
    // belief.
    fact.certainty = passage.passage.group != GROUP_MANUSCRIPT ? CERTAINTY_AUTHOR_CONFIRMED
                     : sentence.reported                      ? CERTAINTY_REPORTED_BELIEF
                                                              : CERTAINTY_EXPLICIT;
    fact.mode = sentence.mode;
    fact.flashback = sentence.flashback;
    store_fact(context, std::move(fact));
}

// Runs for either the timeline or the plot state preference. The dated place part at the end
// returns early, so a reader that needs no date has to be added above it.
void timeline_facts(PassageFactContext& passage, SentenceInput& sentence)
{
    const FactContext& context = passage.scan;
    const std::string_view text = sentence.text;
    const std::optional<std::string_view> timeline = std::string_view("timeline");
    if (attribute_cue_matches("lifeEvent", text)) {
        each_match(passage, sentence, LIFE_DATE_TEMPLATE, [&](const Match& m) {
            // Both guards reject the whole match: "of" after the number means it may not be a year
            // of the usual count, and a nearby negation may mean that the birth or death did not
            // happen.
            if (followed_by_of(text, m.caps) || negated_around(text, m.caps, LIFE_NEGATION_WINDOW_UNITS))
                return;
            build_sentence_fact(passage, sentence,
                                FactRequest(m.group(1), std::string(life_date_attribute(m.whole())),
                                            parse_date_value(m.group(2)), m.whole(), "timeline"));
        });
        each_match(passage, sentence, LIFE_SEASON_TEMPLATE, [&](const Match& m) {
            if (negated_around(text, m.caps, LIFE_NEGATION_WINDOW_UNITS))
                return;
            build_sentence_fact(passage, sentence,
                                FactRequest(m.group(1), std::string(life_date_attribute(m.whole())),
                                            parse_season_value(m.group(2)), m.whole(), "timeline"));
        });
        each_match(passage, sentence, DEATH_EVENT_TEMPLATE, [&](const Match& m) {
            if (pattern::js_is_match(negation_word_pattern(), m.whole()))
                return;
            build_sentence_fact(passage, sentence,
                                FactRequest(m.group(1), "death event", named(context, m.group(2), timeline), m.whole(),
                                            "timeline")
                                    .multi(true));
        });
    }
    if (attribute_cue_matches("age", text))
        each_match(passage, sentence, AGE_TEMPLATE, [&](const Match& m) {
            // An age says something about a person's birth only when the year is known, so a date
            // without a year is not enough.
            if (!sentence.date_context || !sentence.date_context->year)
                return;
            EntityRef age = entity_ref_new(m.group(2), m.group(2));
            std::int64_t number = 0;
            // For "37" the number goes from 0 to 3 and then to 37. The template captures digits
            // only, so subtracting '0' yields each digit's value.
            for (char digit : m.group(2))
                number = number * 10 + (digit - '0');
            age.number = number;
            build_sentence_fact(passage, sentence,
                                FactRequest(m.group(1), "age", std::move(age), m.whole(), "timeline")
                                    .dated(sentence.date_context)
                                    .multi(true));
        });
    if (attribute_cue_matches("happened", text))
        each_match(passage, sentence, EVENT_ORDER_TEMPLATE, [&](const Match& m) {
            // The first event named is always the subject, and the captured word tells the
            // direction. "The Siege happened before the Feast" gives the Siege as subject,
            // "before" as relation and the Feast as object. Both have to be known timeline
            // entries.
            auto first = named(context, m.group(1), timeline);
            auto second = named(context, m.group(3), timeline);
            if (first && second)
                store_event_fact(passage, sentence, std::move(*first), "event order", std::move(*second), m.whole(),
                                 std::string(m.group(2)));
        });
    if (attribute_cue_matches("happenedOrBegan", text))
        each_match(passage, sentence, EVENT_DATE_TEMPLATE, [&](const Match& m) {
            if (followed_by_of(text, m.caps))
                return;
            auto event = named(context, m.group(1), timeline);
            auto date = parse_date_value(m.group(2));
            // Nothing is stored unless both the event and the date can be read, as
            // store_event_fact takes plain references with no way to mark one as absent.
            if (event && date)
                store_event_fact(passage, sentence, std::move(*event), "event date", std::move(*date), m.whole(),
                                 std::nullopt);
        });
    // Places are compared day by day, so a date with only a year or season is too coarse. A
    // flashback is left out because its events do not happen at the running date.
    if (!sentence.date_context || !sentence.date_context->day_index || sentence.flashback)
        return;
    each_match(passage, sentence, DATED_PLACE_TEMPLATE, [&](const Match& m) {
        auto place = named(context, m.group(2), std::string_view("location"));
        if (!place || pattern::js_is_match(negation_word_pattern(), m.whole()))
            return;
        FactRequest request(m.group(1), "dated location", std::move(place), m.whole(), "timeline");
        // Tested on the whole sentence, because the means of travel may be told outside the
        // matched words.
        request.travel_exempt = pattern::js_is_match(instant_travel_pattern(), text);
        build_sentence_fact(passage, sentence, std::move(request).dated(sentence.date_context).multi(true));
    });
}

// Revivals are stored as attribute changes, while knowledge, life state and presence become facts.
// All these facts need a date, either their own or the running one.
void plot_states(PassageFactContext& passage, SentenceInput& sentence)
{
    FactContext& context = passage.scan;
    const std::string_view text = sentence.text;
    if (attribute_cue_matches("revive", text)) {
        const EntityRef alive = entity_ref_new("alive", "resurrected");
        each_match(passage, sentence, RESURRECTED_TEMPLATE, [&](const Match& m) {
            if (auto subject = resolve_subject(context, passage.passage, sentence, m.group(1), std::nullopt))
                store_attribute_change(context, passage.passage, sentence.reported, std::move(*subject), "resurrection",
                                       alive, false, m.whole());
        });
        // Here the name is the object of the verb, as in "the ritual revived Mara". It is looked
        // up directly, with no pronoun to resolve, where the template above resolves the
        // sentence's subject.
        each_match(passage, sentence, REVIVED_NAME_TEMPLATE, [&](const Match& m) {
            if (auto subject = named(context, m.group(1), CHARACTER_KIND))
                store_attribute_change(context, passage.passage, sentence.reported, std::move(*subject), "resurrection",
                                       alive, false, m.whole());
        });
    }
    if (attribute_cue_matches("knowledge", text))
        each_match(passage, sentence, KNOWLEDGE_TEMPLATE, [&](const Match& m) {
            std::optional<EntityRef> topic = named(context, m.group(4), std::nullopt);
            // A date written in the match wins over the running date. If it is written but cannot
            // be parsed there is no fallback, and the match gives nothing.
            std::optional<EntityRef> when =
                m.group(5).empty() ? sentence.date_context : parse_date_value(m.group(5));
            if (!topic || !when)
                return;
            const std::string_view verb = m.group(3);
            // "did not know" becomes "unknown", "first learned" becomes "learned" and "knew"
            // becomes "known". The title built below keeps the verb as written.
            const std::string_view value = verb.find("not") != std::string_view::npos     ? "unknown"
                                           : verb.find("first") != std::string_view::npos ? "learned"
                                                                                          : "known";
            // The topic's key is part of the attribute, so what a person knows about one topic is
            // kept apart from what they know about another. The key and title are read here,
            // before topic is moved into request.related.
            FactRequest request(m.group(1), "knowledge:" + topic->key,
                                entity_ref_with_title(value, std::string(verb) + " about " + topic->title), m.whole(),
                                "plotStates");
            request.related = std::move(topic);
            build_sentence_fact(passage, sentence, std::move(request).dated(std::move(when)).multi(true));
        });
    if (attribute_cue_matches("alive", text))
        each_match(passage, sentence, LIFE_STATE_TEMPLATE, [&](const Match& m) {
            if (!sentence.date_context)
                return;
            // At a given date a person is alive or dead, so the fact is single-valued. In a
            // flashback the running date may not be the time told of, so there several values are
            // allowed.
            build_sentence_fact(passage, sentence,
                                FactRequest(m.group(1), "life state", entity_ref_new(m.group(2), m.group(2)), m.whole(),
                                            "plotStates")
                                    .dated(sentence.date_context)
                                    .multi(sentence.flashback));
        });
    if (!sentence.date_context || sentence.flashback || pattern::js_is_match(non_living_presence_pattern(), text))
        return;
    // Each verb gives the same key, "active", with the verb kept as the title. "rode" and "spoke"
    // thus count as the same state, and it matches the one presence_fact stores for speech tags.
    each_match(passage, sentence, PRESENCE_TEMPLATE, [&](const Match& m) {
        if (negated_around(text, m.caps, PRESENCE_NEGATION_WINDOW_UNITS))
            return;
        build_sentence_fact(passage, sentence,
                            FactRequest(m.group(1), "active presence", entity_ref_new("active", m.group(2)), m.whole(),
                                        "plotStates")
                                .dated(sentence.date_context)
                                .multi(true));
    });
}

void possessions_roles_actions(PassageFactContext& passage, SentenceInput& sentence)
{
    FactContext& context = passage.scan;
    const std::string_view text = sentence.text;
    if (attribute_cue_matches("possess", text))
        each_match(passage, sentence, POSSESSION_TEMPLATE, [&](const Match& m) {
            std::optional<EntityRef> item = named(context, m.group(3), std::nullopt);
            if (!item)
                return;
            const std::string_view verb = m.group(2);
            const bool negative =
                verb.find("not") != std::string_view::npos || verb.find("no longer") != std::string_view::npos;
            // With a date, possession is a state that can be present or absent at that time.
            // Without one, only the positive statement is kept, as a "bearer" fact, because "no
            // longer had" says little without knowing when.
            if (sentence.date_context && pattern::js_is_match(possession_verb_line_pattern(), verb)) {
                // The item's key and title go into the request before item is moved on the
                // following line. The key in the attribute keeps each item's history separate, and
                // both outcomes share it, so "present" and "absent" can be set against each other.
                FactRequest request(m.group(1), "possession:" + item->key,
                                    entity_ref_with_title(negative ? "absent" : "present",
                                                          std::string(verb) + " " + item->title),
                                    m.whole(), "plotStates");
                request.related_second = std::move(item);
                build_sentence_fact(passage, sentence, std::move(request).dated(sentence.date_context));
                return;
            }
            if (!negative)
                build_sentence_fact(passage, sentence,
                                    FactRequest(m.group(1), "bearer", std::move(item), m.whole(), "plotStates").multi(true));
        });
    if (attribute_cue_matches("order", text))
        each_match(passage, sentence, ROLE_TEMPLATE, [&](const Match& m) {
            std::string key = role_key(m.group(2));
            // An empty key means that the phrase names no group role_key can tell apart, so
            // nothing is stored.
            if (key.empty())
                return;
            build_sentence_fact(passage, sentence,
                                FactRequest(m.group(1), "role_group",
                                            entity_ref_from_key("group:" + key, core::trim_unicode_white(m.group(2))),
                                            m.whole(), "plotStates")
                                    .multi(true));
        });
    if (!attribute_cue_matches("action", text))
        return;
    each_match(passage, sentence, ACTION_TEMPLATE, [&](const Match& m) {
        if (negated_around(text, m.caps, ACTION_NEGATION_WINDOW_UNITS))
            return;
        // Verb and object are joined before they are normalised, so the key stands for the whole
        // action: "opened" and "the gate" become "opened the gate". The readable text stays as the
        // title.
        const std::string action(core::trim_unicode_white(std::string(m.group(2)) + " " + std::string(m.group(3))));
        std::string key = normalize_action_key(action);
        if (key.empty())
            return;
        EntityRef object = entity_ref_new("action:" + key, action);
        // The key is moved only after the line above has used it to build the object's own key.
        object.action_key = std::move(key);
        build_sentence_fact(passage, sentence,
                            FactRequest(m.group(1), "performed_action", std::move(object), m.whole(), "plotStates")
                                .dated(sentence.date_context)
                                .multi(true));
    });
}

// Reads a date line on a timeline card as the date of the card's own event. The author wrote the
// record, so it is confirmed, and a value that does not parse gives nothing.
void timeline_card_line(PassageFactContext& passage, const CardEntry& entity, std::string_view line)
{
    const auto caps = pattern::js_captures(card_date_line_pattern(), line);
    if (!caps)
        return;
    std::optional<EntityRef> date = parse_date_value(core::trim_unicode_white(pattern::js_capture_text(*caps, line, 2)));
    if (!date)
        return;
    Fact fact;
    fact.subject = entity_ref_with_key(entity.id, entity.title);
    fact.attribute = "event date";
    fact.group = "timeline";
    fact.certainty = CERTAINTY_AUTHOR_CONFIRMED;
    fact.mode = FACT_MODE_AUTHOR_RECORD;
    fact.evidence = make_evidence(passage.passage, pattern::js_capture_text(*caps, line, 0), *date, EVIDENCE_AUTHOR_RECORD, "");
    fact.object = std::move(*date);
    store_fact(passage.scan, std::move(fact));
}

struct RecordField {
    std::string_view attribute;
    std::string_view group;
};

// Maps the name of a card field to the attribute and preference group that prose uses for the same
// matter, so that a card and the manuscript can be compared. It expects a lower-case field that
// card_record_field_pattern has accepted.
RecordField record_field(std::string_view field)
{
    if (pattern::js_is_match(father_word_pattern(), field))
        return {"father", "parentNames"};
    if (pattern::js_is_match(mother_word_pattern(), field))
        return {"mother", "parentNames"};
    if (pattern::js_is_match(birthplace_word_pattern(), field))
        return {"birthplace", "birthplaces"};
    if (field.find("eye") != std::string_view::npos)
        return {"eye colour", "attributes"};
    if (field.find("hair") != std::string_view::npos)
        return {"hair colour", "attributes"};
    // The fallback: any accepted field not caught above, other than "birth year", is read as a
    // death date. A field added to the accepting pattern therefore needs a branch here too.
    return {field == "birth year" ? "birth date" : "death date", "timeline"};
}

// Picks the parser by attribute, with "date" covering both birth and death date. A value the
// parser cannot read yields an empty result, which the caller passes on in its request.
std::optional<EntityRef> record_value(const FactContext& context, std::string_view attribute, std::string_view value)
{
    if (attribute.find("date") != std::string_view::npos)
        return parse_date_value(value);
    if (attribute == "eye colour")
        return eye_colour_value(value);
    if (attribute == "hair colour")
        return hair_colour_value(value);
    // Parents and birthplaces end up here. An opening preposition is removed first, so that a
    // birthplace written as "in Harrow" is looked up as "Harrow". No kind is asked for.
    return entity_ref_for_name(context.registry, replace_first_match(leading_in_at_pattern(), value, ""), std::nullopt);
}

void character_card_line(PassageFactContext& passage, SentenceInput& sentence, const CardEntry& entity,
                         std::string_view line)
{
    const Preferences& preferences = passage.scan.preferences;
    const auto caps = pattern::js_captures(card_field_line_pattern(), line);
    if (!caps)
        return;
    const std::string field = pattern::unicode_lower(pattern::js_capture_text(*caps, line, 1));
    const std::string_view value = core::trim_unicode_white(pattern::js_capture_text(*caps, line, 2));
    const std::string_view matched = pattern::js_capture_text(*caps, line, 0);
    if (pattern::js_is_match(card_record_field_pattern(), field)) {
        const RecordField record = record_field(field);
        // Birth and death dates are also wanted when only plot states are on, the same rule
        // extract_sentence_facts uses for the timeline readers.
        const bool wanted = preferences_flag_for_group(preferences, record.group) ||
                            (record.group == "timeline" && preferences.plot_states);
        if (!wanted)
            return;
        FactRequest request("", std::string(record.attribute), record_value(passage.scan, record.attribute, value),
                            matched, record.group);
        // A field line names no subject, so the request has an empty subject text and points to
        // the card's entity by id.
        request.subject_entity_id = entity.id;
        build_sentence_fact(passage, sentence, std::move(request));
        return;
    }
    if (!preferences.plot_states)
        return;
    if (field == "status") {
        // Of all status values only a return to life is recorded, as an attribute change beside
        // the facts. Other values end here without giving anything.
        if (!pattern::js_is_match(resurrection_word_pattern(), value))
            return;
        EntityRef alive = entity_ref_with_title("alive", std::string(value));
        Evidence evidence = make_evidence(passage.passage, matched, alive, EVIDENCE_AUTHOR_RECORD, "");
        // The evidence was built from alive before this line moves it. The final false marks the
        // change as not made by magic, as for revivals told in prose.
        passage.scan.attribute_changes.push_back(AttributeChange{entity_ref_with_key(entity.id, entity.title),
                                                                 std::move(alive), std::move(evidence), "resurrection",
                                                                 std::string(matched), false});
        return;
    }
    // Fields that are neither records nor a status are tried as a role or group, and role_key
    // decides whether the value counts as one.
    std::string key = role_key(value);
    if (key.empty())
        return;
    FactRequest request("", "role_group", entity_ref_new("group:" + key, value), matched, "plotStates");
    request.subject_entity_id = entity.id;
    build_sentence_fact(passage, sentence, std::move(request).multi(true));
}

// A card's own field lines ("Father: Tomas", "Date: 1203"), as facts about the card's entity.
void card_field_lines(PassageFactContext& passage, SentenceInput& sentence)
{
    // The caller has checked that card_entity is set, which extract_passage_facts does only for
    // passages of a card that was found.
    const CardEntry& entity = *passage.card_entity;
    // The closing mark belongs to the sentence and not to the field, so it is removed before it
    // can become part of a name or date.
    const std::string line = replace_first_match(closing_mark_pattern(), sentence.text, "");
    const Preferences& preferences = passage.scan.preferences;
    if (entity.type == "timeline" && (preferences.timeline || preferences.plot_states))
        timeline_card_line(passage, entity, line);
    else if (entity.type == "character")
        character_card_line(passage, sentence, entity, line);
}

}

// Removes a straight or a curly possessive ending and leaves all else as it is, so "her" passes
// through unchanged. The curly apostrophe takes three bytes in UTF-8, so "Mara’s" has 8 bytes and
// is cut by 4. The result is a view into the argument and must not outlive it.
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
    // Cards and links hold the author's own spelling, and a report may repeat someone's mistake,
    // so variant spellings are looked for only in the manuscript's own telling.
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
    if (preferences.timeline || preferences.plot_states)
        timeline_facts(passage, sentence);
    if (preferences.plot_states) {
        plot_states(passage, sentence);
        possessions_roles_actions(passage, sentence);
    }
    // Runs in addition to the readers above, because a card may hold both prose and field lines.
    // The preferences are checked further in, as one card line can belong to several groups.
    if (passage.card_entity)
        card_field_lines(passage, sentence);
}

}
