/*
 * Reads each sentence that holds an object noun against an ordered list of regexes and turns the
 * matches that pass the checks into hits for a thing lost or used. read_objects builds the regexes
 * from the word lists below and the names of known gender, then hands them to an ObjectWalk that
 * gathers hits across the whole walk. For each match, accepts and subject drop doubtful wording
 * and settle who the person is. The list's order sets priority: once a pattern has claimed a noun,
 * later ones skip it. Hits therefore arrive in pattern order within a sentence and are sorted by
 * position at the end.
 */
#include "storyreaders/object_reader.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <unordered_set>

#include "storyreaders/place_reader.hpp"
#include "storyreaders/reader_helpers.hpp"
#include "storyreaders/reader_spans.hpp"
#include "storyreaders/time_kin_patterns.hpp"
#include "core/chars.hpp"
#include "core/utf8.hpp"

namespace mirefold::storyreaders {

namespace {

// The order matters at the tail: has_state_adjective takes the last STATE_ADJECTIVES entries,
// "new" to "sold". Put an ordinary adjective before "new"; a further state adjective goes behind
// it and needs the constant raised by one.
const std::vector<std::string_view>& ADJECTIVE_WORDS = *new const std::vector<std::string_view>{
    "old", "gold", "golden", "silver", "little", "own", "trusty", "good", "heavy", "light", "fine", "favourite",
    "favorite", "precious", "pocket", "wedding", "signet", "diamond", "pearl", "coral", "amber", "ivory", "ebony",
    "steel", "iron", "bright", "rusty", "ancient", "great", "long", "short", "broad", "naked", "faithful",
    "beloved", "cherished", "treasured", "dear", "best", "battered", "worn", "thick", "thin", "big", "small",
    "slender", "oaken", "black", "white", "red", "blue", "green", "brown", "horn", "gilt", "jewelled", "jeweled",
    "enamelled", "carved", "plain", "cheap", "costly", "valuable", "walking", "riding", "hunting", "clasp", "new",
    "other", "spare", "second", "borrowed", "extra", "fresh", "broken", "shattered", "smashed", "ruined",
    "damaged", "cracked", "bent", "useless", "lost", "stolen", "missing", "mended", "repaired", "recovered",
    "pawned", "sold"};
// The last 23 adjectives: a replacement, or a thing already gone.
constexpr std::size_t STATE_ADJECTIVES = 23;

// An entry may hold several words, such as "at once", because adverb_run puts a space only after
// the whole entry.
const std::vector<std::string_view>& ADVERB_WORDS = *new const std::vector<std::string_view>{
    "still", "now", "then", "again", "slowly", "quickly", "at once", "suddenly", "quietly", "hastily", "instantly",
    "calmly", "carefully", "silently", "gently", "also", "once more", "at last", "presently", "immediately",
    "mechanically", "nervously", "absently", "impatiently", "angrily", "coolly", "deliberately", "solemnly",
    "proudly", "sadly", "softly", "thoughtfully", "eagerly", "hurriedly", "promptly", "abruptly", "finally",
    "first", "next", "even", "only", "just", "soon", "afterwards", "accordingly", "therefore", "unluckily",
    "unfortunately", "somehow", "foolishly", "actually", "really", "clumsily", "boldly", "coldly", "grimly"};

// The possessive must follow the verb directly, so a verb with a particle needs its own entry:
// "drew" alone does not match "drew out his watch".
const std::vector<std::string_view>& USE_VERBS = *new const std::vector<std::string_view>{
    "drew", "drew out", "took out", "pulled out", "produced", "consulted", "wound", "wound up", "looked at",
    "looked down at", "glanced at", "put on", "slipped on", "took off", "slipped off", "pulled off", "twisted",
    "turned", "fingered", "opened", "raised", "lifted", "held", "held up", "waved", "flourished", "grasped",
    "gripped", "clutched", "brandished", "sheathed", "unsheathed", "cocked", "loaded", "fired", "levelled",
    "leveled", "aimed", "polished", "wiped", "adjusted", "played", "tuned", "swung", "shouldered", "handed",
    "showed", "closed", "shut", "wore", "carried", "tapped", "twirled", "shook", "put up", "furled", "unfurled",
    "fastened", "unfastened", "clasped", "unclasped", "touched", "kissed", "pressed", "buckled on", "girded on",
    "cracked", "lit", "lighted", "took up", "picked up", "set down", "laid down", "put down", "laid", "pocketed",
    "examined", "studied", "snapped", "tucked", "slung", "hung", "thrust", "plunged", "sharpened", "hefted",
    "emptied", "pinned on", "pinned", "fluttered", "levelled at", "pointed"};

// Words that turn the noun before them into part of another thing: in "his watch chain" the thing
// is the chain, not the watch. The lookup is exact, so singular and plural are listed separately.
const std::unordered_set<std::string_view>& compound_words()
{
    static const std::unordered_set<std::string_view>& words = *new const std::unordered_set<std::string_view>{
        "arm", "bag", "barrel", "bearer", "belt", "blade", "bow", "box", "case", "cases", "chain", "chains", "cord",
        "finger", "fingers", "fire", "fob", "frame", "glass", "guard", "hand", "handle", "hands", "hilt", "holder",
        "key", "keys", "knot", "light", "lock", "maker", "makers", "money", "pocket", "pockets", "point", "rack",
        "ribbon", "scabbard", "sheath", "shop", "shot", "spring", "stand", "stock", "strap", "string", "strings",
        "stroke", "thrust"};
    return words;
}

// WITH_USE_VERBS takes any word in "-ed", so these would pass as uses; "toyed with his watch" is
// dropped by this list.
const std::vector<std::string_view>& NOT_A_USE_WITH = *new const std::vector<std::string_view>{"toyed", "parted", "trifled", "finished", "dispensed"};
// Words between the verb and "with" that spoil the reading as a use, as in "walked away with his
// watch".
const std::vector<std::string_view>& WITH_GAP_WORDS = *new const std::vector<std::string_view>{"not", "away", "never", "nothing", "without", "parted"};

// Here the particle stands before the thing, as in "gave away his watch"; GIVE_VERBS serves the
// order "gave his watch away".
const std::string& LOSS_VERBS = *new const std::string("(?:lost|broke|broken|smashed|shattered|sold|pawned|gave away|given away|threw away|"
                               "thrown away|flung away|cast away|parted with)");
// The named group lets accepts compare the gender of this word with that of the person.
const std::string& POSSESSIVE = *new const std::string("(?P<poss>his|her)");
const std::string& GIVE_VERBS = *new const std::string("(?:gave|given|threw|thrown|flung|cast|tossed)");
// These count as a loss only together with a destination from WATER, so "dropped his watch" alone
// is no hit.
const std::string& THROW_VERBS = *new const std::string("(?:threw|thrown|flung|dropped|tossed|hurled|cast)");
// The "|" before "overboard" is not enclosed here, so the text must be placed inside a group, as
// the "w" group does; otherwise it would split the whole pattern in two.
const std::string& WATER = *new const std::string("(?:into|in) the (?:sea|river|lake|pond|water|well|canal|stream|harbour|harbor|bay|waves|"
                          "ocean|mere|moat|torrent|flood|abyss|chasm|pit|depths)|overboard");
const std::string& WITH_USE_VERBS = *new const std::string("(?:[a-z]+ed|struck|hit|beat|cut|smote|shot|fought|wrote|drew|made|held|shook|swept|broke|caught|kept|led|paid|"
    "set|stood|tore|wore|won|felt|dug|stuck|swung|took|rode|ran|sat|lay|came|went|got|stole|sprang|spun|fell|knelt|"
    "leant|leapt|crept|stepped|walked|waited)");
const std::string& PASSIVE = *new const std::string("(?:lost|stolen|gone|missing|broken|smashed|shattered|sold|pawned|taken)");

std::string object_word_alternation(const std::vector<std::string_view>& words)
{
    return longest_first_alternation(words);
}

const std::string& noun_alternation()
{
    static const std::string& text = *new const std::string(object_word_alternation(models::object_nouns()));
    return text;
}

// Each adjective brings its own trailing space, so an empty run still fits "his watch". "his old
// gold watch" fits with two adjectives, while "his big old gold watch" has three and does not.
const std::string& adjective_run()
{
    static const std::string& text = *new const std::string("(?:(?:" + object_word_alternation(ADJECTIVE_WORDS) + ") ){0,2}");
    return text;
}

// Up to two adverbs, each with an optional comma, as in "then, slowly ".
const std::string& adverb_run()
{
    static const std::string& text = *new const std::string("(?:(?:" + object_word_alternation(ADVERB_WORDS) + "),? ){0,2}");
    return text;
}

const std::string& use_verb_group()
{
    static const std::string& text = *new const std::string("(?:" + object_word_alternation(USE_VERBS) + ")");
    return text;
}

// The source expression is evaluated on the first call and not at start-up, so the word lists it
// draws on are built by then. The function's own name is passed along as the label of the pattern.
#define MIREFOLD_OBJECT_PATTERN(name, source)                                                         \
    const Regex& name()                                                                               \
    {                                                                                                 \
        static const auto& re = *new const auto(pattern::compile_reader_regex_or_die(source, #name)); \
        return *re;                                                                                   \
    }
// There is no word boundary at the end, so "watchman" passes too. The filter may let too much
// through but must not miss a noun that the full patterns could match.
MIREFOLD_OBJECT_PATTERN(noun_prefilter_pattern, "\\b(?:" + noun_alternation() + ")")
MIREFOLD_OBJECT_PATTERN(after_noun_word_pattern, std::string("^ ([a-z]+)"))
MIREFOLD_OBJECT_PATTERN(letter_or_number_pattern, std::string(R"re(^[\p{L}\p{N}]$)re"))
MIREFOLD_OBJECT_PATTERN(
    hypothetical_reported_pattern,
    std::string(R"re(\b(?i:thought|think|thinking|believed|believing|feared|fearing|supposed|imagined|fancied|dreamed|dreamt|dream|dreaming|perhaps|maybe|said|says|told|heard|rumou?red|seemed|appeared|pretended|that|wished|hoped|would|could|might|should|must|lest|almost|nearly|whether|how|why|what|where|who)\b)re"))
#undef MIREFOLD_OBJECT_PATTERN

struct Entry {
    // Has to view a string literal, because the view is copied into ObjectHit::kind and outlives
    // the entry.
    std::string_view tag;
    // "gone" or "use", also a literal; only "gone" leads to a loss code.
    std::string_view role;
    std::string text;
};

// Every text has the groups obj, adj and v, and either x for a name or p for a pronoun. The
// entries that start from "Tom's watch" or "His watch" have no poss group, since the owner's word
// itself shows possession.
std::vector<Entry> object_pattern_texts(const std::string& names)
{
    // A name may stand anywhere in the sentence, so subject has to look at the clause before it.
    const std::string named = "\\b" + optional_title_prefix() + "(?P<x>" + names + ")";
    // Anchored at the start, so a pronoun is read only when it opens the sentence, after leading
    // space and whatever pronoun_sentence_opener allows.
    const std::string pronoun = "^[\\s\\x1c-\\x1f]*" + pronoun_sentence_opener() + "(?P<p>[Hh]e|[Ss]he)";
    // Nothing limits the end of the noun here; is_compound judges the text behind it afterwards.
    const std::string thing = "(?P<adj>" + adjective_run() + ")(?P<obj>" + noun_alternation() + ")";
    // Together with the adverbs in front of it this takes both "then had lost" and "had then
    // lost".
    const std::string had = "(?:had " + adverb_run() + ")?";
    const std::string& adv = adverb_run();
    const std::string act = " " + adv + had + "(?P<v>" + LOSS_VERBS + ") " + POSSESSIVE + " " + thing;
    const std::string away = " " + adv + had + "(?P<v>" + GIVE_VERBS + ") " + POSSESSIVE + " " + thing + " away\\b";
    const std::string into =
        " " + adv + had + "(?P<v>" + THROW_VERBS + ") " + POSSESSIVE + " " + thing + " (?P<w>" + WATER + ")\\b";
    const std::string robbed = " " + adv + "(?:was|had been) (?P<v>robbed) of " + POSSESSIVE + " " + thing;
    // Without the optional "had", so "Tom had opened his watch" is not read as a use, whereas "Tom
    // had lost his watch" is read as a loss.
    const std::string use = " " + adv + "(?P<v>" + use_verb_group() + ") " + POSSESSIVE + " " + thing;
    const std::string with =
        " " + adv + "(?P<v>" + WITH_USE_VERBS + ")(?P<gap>" + WORD_GAP + ") with " + POSSESSIVE + " " + thing;
    // Follows the thing and not the person, as in "Tom's watch was lost".
    const std::string passive = " (?:was|were|had been|had) " + adv + "(?P<v>" + PASSIVE + ")\\b";
    // Losses stand before uses, and within each role names stand before pronouns. For "Tom parted
    // with his watch" the "act" entry thus claims the noun before "with" is tried.
    return {
        {"act", "gone", named + act},
        {"away", "gone", named + away},
        {"into", "gone", named + into},
        {"robbed", "gone", named + robbed},
        {"pass", "gone", named + "['’]s " + thing + passive},
        {pronoun_tag("act"), "gone", pronoun + act},
        {pronoun_tag("away"), "gone", pronoun + away},
        {pronoun_tag("into"), "gone", pronoun + into},
        {pronoun_tag("robbed"), "gone", pronoun + robbed},
        {"pron_pass", "gone", "^[\\s\\x1c-\\x1f]*" + pronoun_sentence_opener() + "(?P<p>His|Her) " + thing + passive},
        {"use", "use", named + use},
        {"with", "use", named + with},
        {pronoun_tag("use"), "use", pronoun + use},
        {pronoun_tag("with"), "use", pronoun + with},
    };
}

// A compiled entry with its group numbers looked up once, so that reading a match needs no search
// by name.
struct ObjectPattern {
    std::string_view tag;
    std::string_view role;
    pattern::RegexPtr re;
    std::size_t obj, adj, v;
    // Empty where the pattern lacks the group; one of x and p is set, and gap exists only in the
    // "with" patterns.
    std::optional<std::size_t> x, p, poss, gap;
};

// Pairs regexes with entries by index, so the compiled list must keep the order and number of the
// texts.
std::vector<ObjectPattern> compile_object_patterns(const std::vector<Entry>& entries)
{
    PatternTexts texts;
    for (const Entry& e : entries)
        texts.emplace_back(e.tag, e.text);
    const PatternList list = compile_object_pattern_texts(texts);
    std::vector<ObjectPattern> out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Regex& re = *list[i].second;
        const auto obj = re.group_index("obj"), adj = re.group_index("adj"), v = re.group_index("v");
        // The dereferences that follow rely on stop not returning.
        if (!obj || !adj || !v)
            stop("every pattern has a thing");
        out.push_back(ObjectPattern{entries[i].tag, entries[i].role, list[i].second, *obj, *adj, *v, re.group_index("x"),
                               re.group_index("p"), re.group_index("poss"), re.group_index("gap")});
    }
    return out;
}

bool contains(const std::vector<std::string_view>& words, std::string_view word)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

// Takes the text directly behind the noun. "watchman" and "watch-chain" carry on the word,
// "watch's" makes the watch an owner, and " chain" is looked up in compound_words.
bool is_compound(std::string_view after)
{
    if (noun_continues(after) || after.starts_with("'s") || after.starts_with("\u2019s"))
        return true;
    const auto caps = after_noun_word_pattern().captures_at(after);
    // The capture takes the whole run of lower-case letters, so " chained" gives "chained" and is
    // not mistaken for "chain".
    return caps && (*caps)[1] && compound_words().contains(slice(after, *(*caps)[1]));
}

// "old gold " gives false; "new gold " gives true, because "new" is the first of the 23 state
// adjectives.
bool has_state_adjective(std::string_view adjectives)
{
    const std::vector<std::string_view> state(ADJECTIVE_WORDS.end() - STATE_ADJECTIVES, ADJECTIVE_WORDS.end());
    for (std::string_view word : models::collect_name_words(adjectives))
        if (contains(state, word))
            return true;
    return false;
}

// The tag outranks the verb: a pattern with a destination gives U'T' whichever verb it has.
// Testing the end of the tag covers the pronoun forms, such as "pron_into".
char32_t loss_code(std::string_view tag, std::string_view verb)
{
    if (tag.ends_with("into"))
        return U'T';
    if (tag.ends_with("robbed"))
        return U'S';
    // Only the first word is compared: "gave away" becomes "gave", meets none of the tests and
    // ends at U'G'. A verb without a space is taken whole.
    const std::string_view word = verb.substr(0, verb.find(' '));
    if (word == "lost" || word == "gone" || word == "missing")
        return U'L';
    if (word == "sold")
        return U'D';
    if (word == "taken" || word == "stolen")
        return U'S';
    if (word == "broke" || word == "broken" || word == "smashed" || word == "shattered")
        return U'B';
    if (word == "pawned")
        return U'P';
    return U'G';
}

// Anything but "he" or "his" counts as female, so callers may pass only the p and poss groups,
// which hold nothing but he, she, his or her.
Gender word_gender(std::string_view word)
{
    const std::string lower = core::ascii_lower(word);
    return lower == "he" || lower == "his" ? Gender::male : Gender::female;
}

// Borrows the people and the patterns, so both must outlive the walk.
struct ObjectWalk {
    const PeopleIndex& people;
    const std::vector<ObjectPattern>& patterns;
    ReasonCounts* reasons;
    std::vector<ObjectHit> hits;

    // Returns false so that accepts can count the reason and leave in one statement.
    bool reject(std::string_view reason)
    {
        bump_reason_count(reasons, reason);
        return false;
    }

    // The person of a match with that person's gender, or nothing when a check drops it.
    std::optional<std::pair<std::string_view, Gender>> subject(const ObjectPattern& pat, std::string_view s,
                                                               const pattern::Captures& caps,
                                                               const std::vector<std::string_view>& previous)
    {
        // The gender comes from the pronoun and the person from the sentences before; if no person
        // can be settled, the match is dropped rather than guessed.
        if (pat.p && caps[*pat.p]) {
            const Gender gender = word_gender(slice(s, *caps[*pat.p]));
            const auto person = resolve_pronoun(previous, gender, people);
            if (!person) {
                reject("pron_unclear");
                return std::nullopt;
            }
            return std::pair(*person, gender);
        }
        if (!pat.x || !caps[*pat.x])
            stop("every named pattern has x");
        const Span x = *caps[*pat.x];
        const std::string clause = clause_before_hit(s, x.start);
        // Drops what is only thought, said, wished or made dependent on something else: in
        // "Perhaps Tom lost his watch" the word before the name stops the hit. Only the text
        // before the name is tested.
        if (day_subordinator_pattern().is_match(clause) || hypothetical_reported_pattern().is_match(clause)) {
            reject("subordinate");
            return std::nullopt;
        }
        // The pattern's names come from gendered_simple_names on the same index, so a miss or an
        // unknown gender means the two have gone out of step.
        const auto it = people.find(slice(s, x));
        if (it == people.end() || it->second == Gender::unknown)
            stop("only people of known gender are read");
        // The view points at the key in the index; read_sentence copies it into the hit.
        return std::pair(std::string_view(it->first), it->second);
    }

    // Sets person only when it returns true. A dropped match counts one reason, that of the first
    // check it fails, so changing the order of the checks changes the counts.
    bool accepts(const ObjectPattern& pat, std::string_view s, const pattern::Captures& caps,
                 const std::vector<std::string_view>& previous, std::string_view& person)
    {
        const Span obj = *caps[pat.obj];
        if (is_compound(s.substr(obj.end)))
            return reject("compound");
        if (caps[pat.adj] && has_state_adjective(slice(s, *caps[pat.adj])))
            return reject("adjective");
        const auto who = subject(pat, s, caps, previous);
        if (!who)
            return false;
        // "Tom lost her watch" pairs a male person with a female possessive, so the thing is not
        // his own.
        if (pat.poss && caps[*pat.poss] && word_gender(slice(s, *caps[*pat.poss])) != who->second)
            return reject("not_own");
        if (pat.tag.ends_with("with")) {
            const bool gap_word = pat.gap && caps[*pat.gap] && [&] {
                for (std::string_view w : models::collect_name_words(slice(s, *caps[*pat.gap])))
                    if (contains(WITH_GAP_WORDS, w))
                        return true;
                return false;
            }();
            if (contains(NOT_A_USE_WITH, slice(s, *caps[pat.v])) || gap_word)
                return reject("with_gap");
        }
        person = who->first;
        return true;
    }

    void read_sentence(const SentenceSpan& sentence, std::size_t chapter, std::size_t passage,
                       const std::vector<std::string_view>& previous)
    {
        const std::string_view s = sentence.text;
        // Spans of nouns already claimed, as offsets in the sentence. A rejected match is not
        // entered, so a later pattern may still claim its noun.
        std::vector<Span> taken;
        for (const ObjectPattern& pat : patterns) {
            for (const pattern::Captures& caps : pat.re->captures_all(s)) {
                if (!caps[pat.obj])
                    stop("every pattern has a thing");
                const Span obj = *caps[pat.obj];
                if (std::any_of(
                        taken.begin(), taken.end(), [&](Span t) { return t.start <= obj.start && obj.start < t.end; }))
                    continue;
                std::string_view person;
                if (!accepts(pat, s, caps, previous, person))
                    continue;
                taken.push_back(obj);
                std::optional<char32_t> code;
                if (pat.role == "gone")
                    code = loss_code(pat.tag, slice(s, *caps[pat.v]));
                // Regex offsets count from the sentence and hits from the passage. With "Tom lost
                // his watch." starting at 120, the noun at 13 to 18 is stored as 133 to 138 and
                // the sentence as 120 to 139.
                hits.push_back(ObjectHit{std::string(person), std::string(slice(s, obj)), pat.role, pat.tag, chapter,
                                         passage, sentence.start + obj.start, sentence.start + obj.end,
                                         sentence.start, sentence.start + s.size(), code});
            }
        }
    }

};

}

// Decoding needs at least one character, hence the early return. Afterwards pos is the length of
// that character, so the regex sees it alone; plain ASCII is settled without the regex.
bool noun_continues(std::string_view after)
{
    if (after.empty())
        return false;
    std::size_t pos = 0;
    const char32_t c = core::decode_utf8(after, pos);
    return core::is_ascii_alnum(c) || c == U'-' || c == U'_' || c == 0x2010 ||
           (c >= 0x80 && letter_or_number_pattern().is_match(after.substr(0, pos)));
}

// Leaving out unknown gender here is what lets subject treat such a person as impossible. The
// views point into the index.
std::vector<std::string_view> gendered_simple_names(const PeopleIndex& people)
{
    std::vector<std::string_view> out;
    for (std::string_view name : capitalised_people_names(people))
        if (people.find(name)->second != Gender::unknown)
            out.push_back(name);
    return out;
}

// Whatever is not listed ends as "pron_with", so a new tag needs its own branch. The original tag
// stays at the end of the result, which the ends_with tests depend on.
std::string_view pronoun_tag(std::string_view tag)
{
    if (tag == "act")
        return "pron_act";
    if (tag == "use")
        return "pron_use";
    if (tag == "away")
        return "pron_away";
    if (tag == "into")
        return "pron_into";
    if (tag == "robbed")
        return "pron_robbed";
    return "pron_with";
}

std::vector<ObjectHit> read_objects(const std::vector<ReaderChapter>& chapters, const PeopleIndex& people,
                                    ReasonCounts* reasons)
{
    const auto names = gendered_simple_names(people);
    // The name alternation needs at least one name; without one the pronoun patterns are not tried
    // either.
    if (names.empty())
        return {};
    // Compiled anew for each call because the names are part of the texts.
    const std::vector<ObjectPattern> patterns = compile_object_patterns(object_pattern_texts(word_alternation(names)));
    ObjectWalk walk{people, patterns, reasons, {}};
    // A passage or sentence without any object noun costs one search.
    auto has_noun = [](std::string_view text) { return noun_prefilter_pattern().find_at(text).has_value(); };
    // The noun test is given to the walk and repeated for the single sentence, since a passage
    // with a noun also has sentences without one.
    walk_reader_sentences(chapters, people, has_noun,
                          [&](std::size_t c, std::size_t p, std::string_view, const SentenceSpan& sentence,
                              const std::vector<std::string_view>& previous) {
                              if (has_noun(sentence.text))
                                  walk.read_sentence(sentence, c, p, previous);
                          });
    // A sentence that tells of a use and then of a loss yields the loss first, because the loss
    // patterns run first.
    sort_reader_hits(walk.hits, [](const ObjectHit& h) { return std::tie(h.chapter, h.passage, h.start); });
    // A member is not moved implicitly on return, so without std::move the vector would be copied.
    return std::move(walk.hits);
}

}
