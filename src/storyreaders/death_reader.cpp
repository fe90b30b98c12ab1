/*
 * Finds statements that a named person died and later passages where a person of that name acts or
 * speaks, and pairs them. read_deaths() and read_after_death_acts() search the passages with
 * patterns built from the known names, and drop matches inside speech or after words that change
 * their meaning. Both record the title and names in front of each mention. death_name_pattern()
 * uses these to find names that more than one person bears, and its result goes into
 * death_candidates(), which expects hits in story order and returns indexes into both lists.
 */
#include "storyreaders/death_reader.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <tuple>

#include <unicode/uchar.h>

#include "storyreaders/reader_helpers.hpp"
#include "storyreaders/reader_text.hpp"
#include "storyreaders/time_kin_patterns.hpp"
#include "core/utf8.hpp"

namespace mirefold::storyreaders {

namespace {

const std::vector<std::string_view>& DEATH_PHRASES = *new const std::vector<std::string_view>{
    "died", "had died", "was dead", "had been dead", "was killed", "had been killed", "was drowned",
    "had been drowned", "drowned", "had drowned", "was murdered", "had been murdered", "was hanged",
    "had been hanged", "was slain", "had been slain", "was executed", "had been executed", "was found dead",
    "had been found dead", "lay dead", "passed away", "had passed away", "breathed his last", "breathed her last",
    "had breathed his last", "had breathed her last", "perished", "had perished"};

// Every verb here shows a living person at work. "Returned", "laughed" and some others are also
// speech verbs, and then the place of the name decides which pattern matches.
const std::vector<std::string_view>& ACT_VERBS = *new const std::vector<std::string_view>{
    "walked", "went", "came", "ran", "rode", "drove", "entered", "returned", "arrived", "rose", "got up",
    "stood up", "sat down", "opened", "shut", "closed", "took", "gave", "put", "turned", "smiled", "laughed",
    "nodded", "shook", "wrote", "ate", "drank", "sang", "danced", "kissed", "followed", "knocked", "crossed",
    "climbed", "jumped", "waved", "pointed", "picked", "caught", "threw", "pushed", "pulled", "lit", "poured",
    "bowed", "reached", "hurried", "stepped", "glanced", "whispered", "shouted", "said", "asked", "replied",
    "answered", "told", "met", "found", "brought", "carried", "sent", "bought", "paid", "signed", "handed",
    "held", "touched", "grinned", "frowned", "sighed", "called", "exclaimed", "muttered", "began", "seized",
    "grasped", "lifted", "raised", "dropped", "rang", "struck", "leaned", "stooped", "knelt", "wept", "listened",
    "watched", "waited", "hastened", "galloped", "marched", "strode", "wandered", "crept", "rushed", "sprang",
    "winked", "shrugged", "beckoned", "slammed", "unlocked", "fetched", "led", "helped", "embraced", "greeted",
    "thanked", "promised", "spoke", "cried", "murmured", "added", "continued", "repeated", "interrupted",
    "declared", "insisted"};

const std::vector<std::string_view>& SPEECH_VERBS = *new const std::vector<std::string_view>{
    "said", "asked", "replied", "cried", "answered", "exclaimed", "whispered", "shouted", "called", "muttered",
    "added", "continued", "repeated", "observed", "remarked", "returned", "rejoined", "interrupted", "murmured",
    "laughed", "growled", "retorted", "declared", "insisted", "urged", "pleaded", "begged", "protested",
    "went on", "began"};

// Compared by exact case and without a final full stop, so "Old" before a name is a title and
// "old" is not.
const std::unordered_set<std::string_view>& person_titles()
{
    static const std::unordered_set<std::string_view>& titles = *new const std::unordered_set<std::string_view>{
        "Mr", "Mrs", "Miss", "Ms", "Mx", "Dr", "Doctor", "Lady", "Sir", "Lord", "Dame", "Master", "Madam",
        "Madame", "Mme", "Mlle", "Mademoiselle", "Monsieur", "M", "Herr", "Frau", "Signor", "Signora", "Don",
        "Donna", "Captain", "Capt", "Colonel", "Col", "Major", "General", "Gen", "Lieutenant", "Lieut",
        "Sergeant", "Admiral", "Professor", "Prof", "Rev", "Reverend", "Father", "Mother", "Brother", "Sister",
        "Uncle", "Aunt", "Cousin", "Grandfather", "Grandmother", "Granny", "Grandma", "Grandpa", "Old", "Young",
        "Little", "Dowager", "Count", "Countess", "Duke", "Duchess", "Baron", "Baroness", "Prince", "Princess",
        "King", "Queen", "Emperor", "Empress", "Saint", "St", "Judge", "Squire", "Parson", "Widow", "Goody",
        "Mistress", "Elder", "Younger"};
    return titles;
}

const std::unordered_set<std::string_view>& name_particles()
{
    static const std::unordered_set<std::string_view>& particles = *new const std::unordered_set<std::string_view>{
        "de", "du", "le", "la", "di", "da", "della", "von", "van", "del", "der", "den", "ten", "ter", "des"};
    return particles;
}

// At most one adverb may stand between name and verb. Its trailing space belongs to the optional
// group, so "John died" and "John suddenly died" both match.
const std::string& DEATH_ADVERBS = *new const std::string("(?:(?:quietly|peacefully|suddenly|soon|then|at last|at length|that night|that winter|in the night) )?");
const std::string& DEATH_ACT_ADVERBS = *new const std::string("(?:(?:then|now|again|slowly|quickly|suddenly|quietly|softly|gently|presently|instantly|immediately|calmly|"
    "hastily|eagerly|silently|at once|at last|abruptly|cheerfully|briskly|coldly|gravely) )?");

// Makes a function that compiles its pattern on the first call and keeps it for the rest of the
// run. The function's name is passed along as the label for a pattern that fails to compile.
#define MIREFOLD_DEATH_FILTER(name, source)                                                           \
    const Regex& name()                                                                               \
    {                                                                                                 \
        static const auto& re = *new const auto(pattern::compile_reader_regex_or_die(source, #name)); \
        return *re;                                                                                   \
    }
// The filters come in two forms. Those for the words after a phrase are tied to the start of the
// text, so they must be given the text from the end of the phrase, as in "was dead" followed by "
// tired". Those for the word before a match end with white space and the end of the text, so they
// must be given text that stops where the match starts.
MIREFOLD_DEATH_FILTER(dead_idiom_pattern,
                      R"re((?i)^(?:[\s\x1c-\x1f]+(?:tired|drunk|asleep|beat|set|against|to\b|white|pale|silent|still|sure|certain|serious|weary|lame|broke|level|calm|right|wrong|keen|earnest|in earnest|quiet|cold|heavy|weight|centre|center|ahead|straight|true|loss|letter|end|of night|with fatigue|with sleep|in love|now to\b|or alive|and alive|nor alive|or living)|-))re")
MIREFOLD_DEATH_FILTER(died_idiom_pattern,
                      R"re((?i)^(?:[\s\x1c-\x1f]+(?:away|down|out|off|of laughing|of laughter|laughing|with laughter|of shame|of curiosity|of boredom|of embarrassment|of envy|inside|a little|to the world|to self|to sin|to me|to him|to her|a thousand|a hundred|a million|on (?:his|her) lips|in (?:his|her) throat|for want|within)\b|-))re")
MIREFOLD_DEATH_FILTER(passed_away_motion_pattern,
                      R"re((?i)^[\s\x1c-\x1f]+(?:into|from|out|over|through|beyond|like|along|across|toward|towards|behind|up|down|among|between|under|round|around)\b)re")
MIREFOLD_DEATH_FILTER(drowned_in_pattern,
                      R"re((?i)^[\s\x1c-\x1f]+(?:in|with) (?:tears|sorrow|grief|debt|work|thought|sleep|noise)\b)re")
MIREFOLD_DEATH_FILTER(killed_with_pattern, R"re((?i)^[\s\x1c-\x1f]+(?:with|by) (?:kindness|laughter|boredom|work)\b)re")
MIREFOLD_DEATH_FILTER(hearsay_after_pattern,
                      R"re((?i)^[^.;!?]*?(?:,[\s\x1c-\x1f]*(?:he|she|they|I|we|it|everyone|everybody|people|some|all)[\s\x1c-\x1f]+(?:thought|believed|supposed|feared|imagined|fancied|said|says|heard|seemed|appeared|declared|insisted|guessed|was said|was thought|was believed|was rumou?red|were told|was told)\b|\bor so\b))re")
MIREFOLD_DEATH_FILTER(preposition_before_pattern,
                      R"re((?i)\b(?:of|by|to|with|for|from|than|like|at|on|in|into|onto|upon|about|whom|whose|the|a|an|ghost|spirit|shade|phantom|portrait|picture|statue|memory|image)[\s\x1c-\x1f]+$)re")
MIREFOLD_DEATH_FILTER(relation_word_before_pattern,
                      R"re((?i)\b(?:of|by|to|with|for|from|than|like|at|on|in|into|onto|upon|about|whom|whose|the|a|an|ghost|spirit|shade|phantom|portrait|picture|statue|memory|image|son|daughter|widow)[\s\x1c-\x1f]+$)re")
MIREFOLD_DEATH_FILTER(auxiliary_before_pattern,
                      R"re((?i)\b(?:had|has|have|did|does|do|would|could|should|will|might|must|shall|can|may|was|were|is|are)[\s\x1c-\x1f]+$)re")
MIREFOLD_DEATH_FILTER(hedge_word_pattern,
                      R"re((?i)\b(?:if|unless|lest|whether|though|although|as if|as though|suppose|supposing|believed|believing|believe|thought|thinking|think|supposed|feared|fearing|fear|imagined|imagining|fancied|dreamed|dreamt|dream|dreaming|said|say|says|saying|heard|hearing|reported|rumou?red|told|telling|wrote|announced|declared|hoped|hoping|wished|wishing|pretended|pretending|assumed|guessed|perhaps|maybe|probably|possibly|nearly|almost|wondered|wondering|doubted|denied|whom|who|belief|beliefs|impressed|impression|notion|idea|suspicion|suspected|suspecting|convinced|persuaded|afraid|expected|expecting|sworn|swore|news|rumou?r|report|story|tale|legend|would|might|could|should|may|shall|will|must|seemed|seeming|seems|appeared|apparently)\b)re")
#undef MIREFOLD_DEATH_FILTER

pattern::RegexPtr compile_or_stop(const std::string& source, const char* message)
{
    auto re = pattern::compile_reader_regex(source);
    if (!re)
        stop(message);
    return std::move(*re);
}

bool matches_folded(const Regex& re, std::string_view text) { return re.is_match(fold_dotted_i_cow(text).view()); }

// The last `count` characters before `end`, fewer at the start.
std::string_view chars_before(std::string_view text, std::size_t end, std::size_t count)
{
    // Steps back over whole characters, so the view never begins inside a multi-byte one.
    std::size_t start = end;
    for (std::size_t n = 0; n < count && start > 0; ++n)
        start = core::floor_char_boundary(text, start - 1);
    return text.substr(start, end - start);
}

std::string_view trim_end_space(std::string_view text)
{
    while (!text.empty()) {
        const std::size_t prev = core::floor_char_boundary(text, text.size() - 1);
        std::size_t p = prev;
        if (!models::reader_space(core::decode_utf8(text, p)))
            break;
        text = text.substr(0, prev);
    }
    return text;
}

// The text must not be empty, as the size is reduced by one without a check; both callers test for
// that first.
char32_t last_char(std::string_view text, std::size_t* start = nullptr)
{
    std::size_t prev = core::floor_char_boundary(text, text.size() - 1);
    if (start)
        *start = prev;
    return core::decode_utf8(text, prev);
}

// Looks through closing quotation marks and brackets for the real end mark, so a question that
// ends in ?” or ?) is still found. A text of nothing but such marks is no question.
bool is_question(std::string_view sentence)
{
    std::string_view t = trim_end_space(sentence);
    while (!t.empty()) {
        std::size_t at = 0;
        const char32_t c = last_char(t, &at);
        if (c != 0x2019 && c != 0x201D && c != U'"' && c != U'\'' && c != U')')
            return c == U'?';
        t = t.substr(0, at);
    }
    return false;
}

// The clause that ends at `end`: after the last "(", ",", ":", ";", "–" or "—" before it.
std::string_view clause_before(std::string_view sentence, std::size_t end)
{
    // Each separator moves the start behind itself. For "He feared it, but John died" the clause
    // before "John" is " but ", so "feared" in the earlier clause does not weaken the death.
    std::size_t start = 0;
    for (std::size_t pos = 0; pos < end;) {
        const char32_t c = core::decode_utf8(sentence, pos);
        if (c == U'(' || c == U',' || c == U':' || c == U';' || c == 0x2013 || c == 0x2014)
            start = pos;
    }
    return sentence.substr(start, end - start);
}

// The range is half-open and must lie within the mask; an empty range is never marked.
bool any_marked(const std::vector<unsigned char>& mask, std::size_t start, std::size_t end)
{
    return std::any_of(mask.begin() + static_cast<std::ptrdiff_t>(start),
                       mask.begin() + static_cast<std::ptrdiff_t>(end), [](unsigned char b) { return b != 0; });
}

bool is_letter(char32_t c)
{
    if (c < 0x80)
        return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
    return u_isalpha(static_cast<UChar32>(c));
}

bool ends_dead_phrase(std::string_view phrase, std::string_view word) { return phrase.ends_with(word); }

// Whether the words after a death phrase turn it into a figure of speech or hearsay.
bool idiom_after(std::string_view phrase, std::string_view rest)
{
    // Covers these two phrases alone, so "lay dead" and "was found dead" are not tested for "dead
    // tired" and the like.
    if ((phrase == "was dead" || phrase == "had been dead") && matches_folded(dead_idiom_pattern(), rest))
        return true;
    // Testing the end of the phrase covers both "died" and "had died", so "died away" and "had
    // died of laughing" are both caught. The tests below work the same way.
    if (ends_dead_phrase(phrase, "died") && matches_folded(died_idiom_pattern(), rest))
        return true;
    if (ends_dead_phrase(phrase, "passed away") && matches_folded(passed_away_motion_pattern(), rest))
        return true;
    if (ends_dead_phrase(phrase, "drowned") && matches_folded(drowned_in_pattern(), rest))
        return true;
    if (ends_dead_phrase(phrase, "killed") && matches_folded(killed_with_pattern(), rest))
        return true;
    // Applies to every phrase: "John was dead, they said" is hearsay whichever verb was used.
    return matches_folded(hearsay_after_pattern(), rest);
}

// The names, a set of them for quick lookup and the pattern text made from them. Names are views,
// so the text they point to must outlive this struct.
struct NamePatterns {
    std::vector<std::string_view> names;
    std::unordered_set<std::string_view> known;
    std::string alternation;
};

NamePatterns name_patterns(const PeopleIndex& people)
{
    NamePatterns out;
    out.names = collect_name_keys_for_relations(people);
    out.known.insert(out.names.begin(), out.names.end());
    out.alternation = escaped_alternation(out.names);
    return out;
}

// Numbers of the name group x and the verb group v, which both kinds of pattern must have.
struct Group {
    std::size_t x, v;
};

Group groups_of(const Regex& re, const char* x_message, const char* v_message)
{
    const auto x = re.group_index("x");
    if (!x)
        stop(x_message);
    const auto v = re.group_index("v");
    if (!v)
        stop(v_message);
    return Group{*x, *v};
}

using PersonKey = std::pair<std::string, std::optional<NameQualifier>>;

// Decides which mentions count as one person. A name that only one person bears is its own key, so
// "Mr Brown" and plain "Brown" meet. An ambiguous name needs its qualifier; without one there is
// no telling who is meant, and the mention gets no key.
std::optional<PersonKey> person_key(const std::string& name, const NameQualifier& q, const AmbiguousNames& ambiguous)
{
    if (!ambiguous.contains(name))
        return PersonKey{name, std::nullopt};
    if (q.empty())
        return std::nullopt;
    return PersonKey{name, q};
}

}

// Joins the words into one escaped alternation. Takes its list by value because it sorts it and
// drops repeated words.
std::string verb_alternation(std::vector<std::string_view> words)
{
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    auto chars = [](std::string_view w) { return core::to_utf32(w).size(); };
    // Longer words go first, so an alternation that tries its choices in order would test "went
    // on" before "went". Length is counted in characters, and equal lengths are ordered by text to
    // keep the result the same for the same words.
    std::stable_sort(words.begin(), words.end(), [&](std::string_view a, std::string_view b) {
        const auto ca = chars(a), cb = chars(b);
        return ca != cb ? ca > cb : a < b;
    });
    std::string out;
    for (std::string_view w : words) {
        if (!out.empty())
            out += '|';
        out += pattern::escape_regex_meta(w);
    }
    return out;
}

// Gives one byte for each byte of the text, 1 where it belongs to quoted speech, the quotation
// marks included. In “Go,” he said the first nine bytes are marked, as each curly mark takes
// three, and the rest are 0. A quotation that is never closed marks everything to the end of the
// text.
std::vector<unsigned char> quoted_speech_mask(std::string_view text)
{
    std::vector<unsigned char> mask(text.size(), 0);
    struct Char {
        char32_t c;
        std::size_t start, end;
    };
    // The characters are collected first, because telling a quotation mark from an apostrophe
    // takes the character on either side.
    std::vector<Char> chars;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const char32_t c = core::decode_utf8(text, pos);
        chars.push_back({c, start, pos});
    }
    bool dq = false, sq = false;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i].c;
        const bool has_prev = i > 0;
        const char32_t prev = has_prev ? chars[i - 1].c : 0;
        const bool next_letter = i + 1 < chars.size() && is_letter(chars[i + 1].c);
        bool mark = false;
        if (c == 0x201C) {
            dq = mark = true;
        } else if (c == 0x201D) {
            dq = false;
            mark = true;
        } else if (c == U'"') {
            // A straight double mark looks the same at both ends, so it simply switches the state.
            dq = !dq;
            mark = true;
        } else if (c == 0x2018) {
            sq = mark = true;
        } else if (c == 0x2019 && !next_letter) {
            // Reached only when no letter follows, so the apostrophe in "don’t" does not end a
            // quotation; it falls through to the last branch as an ordinary character.
            sq = false;
            mark = true;
        } else if (c == U'\'' && (!has_prev || prev == U'\t' || prev == U' ' || prev == U'(' || prev == U'-' ||
                                  prev == 0x2014) &&
                   next_letter) {
            // A straight single mark opens speech only before a letter and at the start, after a
            // tab, space, opening bracket or dash. The one in "don't" has a letter before it and
            // opens nothing.
            sq = mark = true;
        } else if (c == U'\'' && has_prev && sq && !next_letter && !models::reader_space(prev)) {
            // Closes only an open quotation, and not directly after a space.
            sq = false;
            mark = true;
        } else {
            // An ordinary character is speech while either kind of quotation is open.
            mark = dq || sq;
        }
        if (mark)
            std::fill(mask.begin() + static_cast<std::ptrdiff_t>(chars[i].start),
                      mask.begin() + static_cast<std::ptrdiff_t>(chars[i].end), 1);
    }
    return mask;
}

// Walks back from a name over at most four words and collects titles, known names and particles.
// In "Dr. John van Brown" with John known, the walk from "Brown" takes "van", then "John", then
// "Dr." as the title, and the words come out as John, van. The first word of any other kind ends
// the walk, so an ordinary sentence before the name gives an empty qualifier.
NameQualifier name_qualifier(std::string_view text, std::size_t name_offset,
                             const std::unordered_set<std::string_view>& known)
{
    NameQualifier q;
    std::vector<std::string> words;
    std::size_t p = name_offset;
    for (int round = 0; round < 4; ++round) {
        // A window of 40 characters keeps the cost of each step small however long the passage is.
        std::string_view window = chars_before(text, p, 40);
        const std::size_t window_start = p - window.size();
        bool line_break = false;
        // The word must be joined to what follows by a space, or by a space and a line break.
        // Punctuation directly before the name, as in "(Brown", ends the walk.
        if (window.size() >= 2 && window.ends_with(" \n")) {
            window.remove_suffix(2);
            line_break = true;
        } else if (window.ends_with(' ')) {
            window.remove_suffix(1);
        } else {
            break;
        }
        std::size_t word_start = 0;
        bool found_space = false;
        // Ends with word_start behind the last space in the window, which is where the nearest
        // word begins.
        for (std::size_t pos = 0; pos < window.size();) {
            const char32_t c = core::decode_utf8(window, pos);
            if (models::reader_space(c)) {
                word_start = pos;
                found_space = true;
            }
        }
        // With no space in the window the word may have been cut off at its start. It is accepted
        // only if a space stands just before the window or the text begins there.
        if (!found_space && window_start > 0) {
            std::size_t before = core::floor_char_boundary(text, window_start - 1);
            if (!models::reader_space(core::decode_utf8(text, before)))
                break;
        }
        std::string_view word = window.substr(word_start);
        // Two spaces in a row leave an empty word, and the walk goes no further.
        if (word.empty())
            break;
        bool skipped = false;
        // An opening mark is stripped so that the word behind it can still be recognised; the walk
        // stops after this word, because the phrase began there.
        while (!word.empty()) {
            std::size_t pos = 0;
            const char32_t c = core::decode_utf8(word, pos);
            if (c != U'(' && c != U'[' && c != U'"' && c != U'\'' && c != 0x2018 && c != 0x2019 && c != 0x201C &&
                c != 0x201D)
                break;
            word.remove_prefix(pos);
            skipped = true;
        }
        // The full stop is dropped for titles only, so "Mr." and "Mr" give the same qualifier.
        std::string_view bare = word;
        if (bare.ends_with('.'))
            bare.remove_suffix(1);
        if (person_titles().contains(bare)) {
            // The title nearest to the name wins; titles further left are kept among the words.
            if (q.title.empty())
                q.title = bare;
            else
                words.emplace_back(bare);
        } else if (name_particles().contains(word) || known.contains(word)) {
            words.emplace_back(word);
        } else {
            break;
        }
        // A word from the line above is still taken, but nothing beyond it.
        if (skipped || line_break)
            break;
        p = window_start + word_start;
    }
    // The words were gathered from right to left, so they are turned round into reading order.
    q.words.assign(words.rbegin(), words.rend());
    return q;
}

// Returns deaths told by the narrator, in story order. Sentences inside quotations are skipped
// whole, and the mask then catches speech that fills only part of a sentence.
std::vector<DeathHit> read_deaths(const std::vector<ReaderChapter>& chapters, const PeopleIndex& people)
{
    const NamePatterns names = name_patterns(people);
    if (names.names.empty())
        return {};
    const auto death = compile_or_stop("\\b" + optional_title_prefix() + "(?P<x>" + names.alternation + ") " + DEATH_ADVERBS +
                                           "(?P<v>" + verb_alternation(DEATH_PHRASES) + ")\\b",
                                       "the death pattern compiles");
    const Group g = groups_of(*death, "the death pattern has x", "the death pattern has v");
    std::vector<DeathHit> hits;
    for (std::size_t c = 0; c < chapters.size(); ++c) {
        for (std::size_t p = 0; p < chapters[c].passages.size(); ++p) {
            const std::string& text = chapters[c].passages[p];
            const CowText aligned = align_word_chars(text);
            // Made at the first match of a passage and reused for the others, since most of the
            // work would be wasted on passages without a death phrase.
            std::optional<std::vector<unsigned char>> mask;
            for (const SentenceSpan& sentence : sentence_spans(aligned.view())) {
                if (inside_quotation(aligned.view(), sentence.start, sentence.text))
                    continue;
                const std::string_view s = sentence.text;
                for (const pattern::Captures& caps : death->captures_all(s)) {
                    if (!caps[g.x] || !caps[g.v])
                        stop("and v");
                    const Span m = *caps[0], x = *caps[g.x], v = *caps[g.v];
                    if (!mask)
                        mask = quoted_speech_mask(text);
                    const std::string_view phrase = s.substr(v.start, v.end - v.start);
                    // The checks before the match start at m.start, not at the name, so a title
                    // does not hide the word in front: in "the son of Mr Brown died" the "of" is
                    // seen, and Brown is not taken for the dead person. Hedges count only within
                    // the same clause, but a question mark rules out the whole sentence.
                    if (any_marked(*mask, sentence.start + m.start, sentence.start + m.end) ||
                        idiom_after(phrase, s.substr(v.end)) ||
                        matches_folded(preposition_before_pattern(), chars_before(s, m.start, 30)) ||
                        matches_folded(hedge_word_pattern(), clause_before(s, m.start)) || is_question(s))
                        continue;
                    // Positions in the sentence become positions in the passage here. They come
                    // from the aligned text but are used on the original, so the two must match
                    // byte for byte.
                    const std::size_t name_offset = sentence.start + x.start;
                    hits.push_back(DeathHit{std::string(s.substr(x.start, x.end - x.start)), std::string(phrase),
                                            name_qualifier(text, name_offset, names.known), c, p, name_offset,
                                            sentence.start + v.end});
                }
            }
        }
    }
    std::stable_sort(hits.begin(), hits.end(), [](const DeathHit& a, const DeathHit& b) {
        return std::tie(a.chapter, a.passage, a.name_offset) < std::tie(b.chapter, b.passage, b.name_offset);
    });
    return hits;
}

namespace {

// Tells a speech tag such as “Go,” said John from the same words in plain narration, by what
// stands before the verb. At the start of the text there is nothing before it, so it is no tag.
bool tag_follows_speech(std::string_view text, std::size_t match_start, const std::vector<unsigned char>& mask)
{
    const std::string_view before = trim_end_space(text.substr(0, match_start));
    if (before.empty())
        return false;
    const char32_t last = last_char(before);
    // A closing quotation mark, comma, question or exclamation mark, or dash directly before the
    // verb is enough.
    if (std::u32string_view(U"\u201D\"\u2019',!?\u2014-").find(last) != std::u32string_view::npos)
        return true;
    // Otherwise one of the last three characters must be speech. The trimmed text is still a
    // prefix of the passage, so its offsets fit the mask.
    const std::string_view tail = chars_before(before, before.size(), 3);
    return any_marked(mask, before.size() - tail.size(), before.size());
}

}

// Finds people acting, as in "John walked", and speaking, as in "said John". It covers the whole
// story and knows nothing of deaths; death_candidates() picks out the acts that come too late.
// Unlike read_deaths() it searches whole passages, not single sentences, so quoted text is kept
// out by the mask alone.
std::vector<ActHit> read_after_death_acts(const std::vector<ReaderChapter>& chapters, const PeopleIndex& people)
{
    const NamePatterns names = name_patterns(people);
    if (names.names.empty())
        return {};
    const auto act = compile_or_stop("\\b" + optional_title_prefix() + "(?P<x>" + names.alternation + ") " + DEATH_ACT_ADVERBS +
                                         "(?P<v>" + verb_alternation(ACT_VERBS) + ")\\b",
                                     "the act pattern compiles");
    const auto tag = compile_or_stop("\\b(?P<v>" + verb_alternation(SPEECH_VERBS) + ") " + optional_title_prefix() + "(?P<x>" +
                                         names.alternation + ")\\b",
                                     "the tag pattern compiles");
    const Group act_groups = groups_of(*act, "act patterns have x", "and v");
    const Group tag_groups = groups_of(*tag, "act patterns have x", "and v");
    std::vector<ActHit> hits;
    for (std::size_t c = 0; c < chapters.size(); ++c) {
        for (std::size_t p = 0; p < chapters[c].passages.size(); ++p) {
            const std::string& text = chapters[c].passages[p];
            const CowText aligned = align_word_chars(text);
            const std::string_view a = aligned.view();
            const std::vector<unsigned char> mask = quoted_speech_mask(text);
            // Start offsets of the names that already gave an act, so that one mention counts
            // once.
            std::vector<std::size_t> used;
            // Acts are read before tags, so a name with a verb on both sides is recorded as a
            // subject. A name refused in the first pass is not noted and can still be taken as a
            // tag.
            for (const bool is_tag : {false, true}) {
                const Group g = is_tag ? tag_groups : act_groups;
                for (const pattern::Captures& caps : (is_tag ? tag : act)->captures_all(a)) {
                    if (!caps[g.x] || !caps[g.v])
                        stop("a match");
                    const Span m = *caps[0], x = *caps[g.x], v = *caps[g.v];
                    // Name and verb are tested each by itself, so narration right next to a
                    // quotation still counts.
                    if (any_marked(mask, x.start, x.end) || any_marked(mask, v.start, v.end) ||
                        std::find(used.begin(), used.end(), x.start) != used.end())
                        continue;
                    // "The son of John walked" is about someone else, and "had John walked" states
                    // no act. The windows of 30 and 12 characters are long enough for the listed
                    // words and the space after them.
                    if (!is_tag && (matches_folded(relation_word_before_pattern(), chars_before(a, m.start, 30)) ||
                                    matches_folded(auxiliary_before_pattern(), chars_before(a, m.start, 12))))
                        continue;
                    if (is_tag && !tag_follows_speech(a, m.start, mask))
                        continue;
                    used.push_back(x.start);
                    // In a tag the verb stands before the name, so the span runs from whichever
                    // starts first to whichever ends last.
                    hits.push_back(ActHit{std::string(a.substr(x.start, x.end - x.start)),
                                          std::string(a.substr(v.start, v.end - v.start)),
                                          name_qualifier(text, x.start, names.known), is_tag ? "tag" : "subject", c,
                                          p, std::min(x.start, v.start), std::max(x.end, v.end)});
                }
            }
        }
    }
    std::stable_sort(hits.begin(), hits.end(), [](const ActHit& a, const ActHit& b) {
        return std::tie(a.chapter, a.passage, a.start) < std::tie(b.chapter, b.passage, b.start);
    });
    return hits;
}

// Returns the names that appear with at least two different qualifiers. With both "Mr Brown" and
// "Mrs Brown" in the story, "Brown" is ambiguous. Quoted passages count too, as a name in speech
// still shows who exists.
AmbiguousNames death_name_pattern(const std::vector<ReaderChapter>& chapters, const PeopleIndex& people)
{
    const NamePatterns names = name_patterns(people);
    if (names.names.empty())
        return {};
    const auto name = compile_or_stop("\\b(?:" + names.alternation + ")\\b", "a name pattern compiles");
    std::map<std::string, std::set<NameQualifier>, std::less<>> seen;
    for (const auto& chapter : chapters) {
        for (const std::string& text : chapter.passages) {
            const CowText aligned = align_word_chars(text);
            for (const Span& m : name->find_all(aligned.view())) {
                // A bare mention says nothing about which person is meant, so it does not count as
                // a qualifier of its own.
                NameQualifier q = name_qualifier(text, m.start, names.known);
                if (!q.empty())
                    seen[std::string(aligned.view().substr(m.start, m.end - m.start))].insert(std::move(q));
            }
        }
    }
    AmbiguousNames out;
    for (const auto& [n, qualifiers] : seen)
        if (qualifiers.size() >= 2)
            out.insert(n);
    return out;
}

// Pairs each act with the first death recorded for the same person, if the act comes in a later
// passage. Pairs follow the order of the acts and hold the index of the death first, then that of
// the act.
std::vector<CandidatePair> death_candidates(const std::vector<DeathHit>& deaths, const std::vector<ActHit>& acts,
                                            std::size_t cap, const AmbiguousNames& ambiguous)
{
    std::map<PersonKey, std::size_t> first_death;
    // An existing key is left alone, so the earliest death stays, provided the deaths arrive in
    // story order.
    for (std::size_t i = 0; i < deaths.size(); ++i)
        if (auto key = person_key(deaths[i].name, deaths[i].qualifier, ambiguous))
            first_death.try_emplace(std::move(*key), i);
    std::map<PersonKey, std::size_t> given;
    std::vector<CandidatePair> out;
    for (std::size_t i = 0; i < acts.size(); ++i) {
        // For an ambiguous name the qualifier is part of the key, so the death of Mr Brown is not
        // set against an act of Mrs Brown.
        auto key = person_key(acts[i].name, acts[i].qualifier, ambiguous);
        if (!key)
            continue;
        const auto it = first_death.find(*key);
        if (it == first_death.end())
            continue;
        const DeathHit& d = deaths[it->second];
        // Acts in the same passage as the death are skipped as well, since the order within it is
        // not looked at. After a death in chapter 2, passage 5, an act in passage 6 or in chapter
        // 3 counts.
        if (std::tie(acts[i].chapter, acts[i].passage) <= std::tie(d.chapter, d.passage))
            continue;
        // The count belongs to the person's key, so a much-mentioned person cannot use up the room
        // of others. A cap of 0 gives no pairs.
        std::size_t& count = given[*key];
        if (count >= cap)
            continue;
        ++count;
        out.push_back(CandidatePair{it->second, i});
    }
    return out;
}

models::ScorerPair death_pair(const std::vector<ReaderChapter>& chapters, const DeathHit& death, const ActHit& act)
{
    // The act's excerpt is placed by the start of its span, which for a speech tag is the verb and
    // not the name.
    return models::ScorerPair{death.name, "death", pair_excerpt(chapters, death.chapter, death.passage, death.name_offset),
                      pair_excerpt(chapters, act.chapter, act.passage, act.start)};
}

Span death_hit_span(const std::vector<ReaderChapter>& chapters, std::size_t chapter, std::size_t passage,
                    std::size_t offset)
{
    return hit_sentence_range(chapters, chapter, passage, offset);
}

}
