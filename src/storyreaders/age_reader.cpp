/*
 * Finds statements of a named person's age in story passages, turns each into a range of possible
 * ages, and pairs statements of one person whose ranges run backwards. read_ages() builds patterns
 * around the known names and gives the sentences outside quotations to an AgeReader, whose take()
 * filters the matches and collects hits. The number helpers read words such as "six and twenty";
 * hedges and decades then shape the low and high ends. age_candidates() relies on hits being in
 * story order, as read_ages() leaves them. The excerpt functions need the chapters the hits were
 * read from, because a hit holds positions.
 */
#include "storyreaders/age_reader.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <unordered_set>

#include "storyreaders/place_reader.hpp"
#include "storyreaders/reader_helpers.hpp"
#include "storyreaders/time_kin_patterns.hpp"
#include "core/chars.hpp"
#include "core/utf8.hpp"

namespace mirefold::storyreaders {

namespace {

// Matches "in his late twenties". The part group takes the hyphen or space after "late" with it,
// which decade_range() strips again. Like the constants below, the string is never freed, so the
// reference stays valid while the program exits.
const std::string& DECADE = *new const std::string("in (?:his|her) (?P<part>(?:early|late|middle|mid)[- ])?"
                           "(?P<dec>teens|twenties|thirties|forties|fifties|sixties|seventies|eighties|nineties)");
// A plain hyphen, U+2010, U+2011 or a space. number_phrase_value() splits at the same four
// characters, so a number joined by any of them can be read back.
const std::string& SEP = *new const std::string("[-‐‑ ]");
const std::string& ADVERBS = *new const std::string("(?:(?:then|now|at that time|at this time|by this time|by that time|already|still|only|"
                            "but|just|scarcely|barely) ){0,2}");
// Up to four lower-case words between the article and the noun, each with an optional comma, as in
// "a tall, thin man of forty".
const std::string& ADJECTIVES = *new const std::string("(?:[a-z]+(?:-[a-z]+)?,? ){0,4}");
const std::string& COPULA = *new const std::string("(?:was|is|had turned|turned|became|had become)");
// Carries its own trailing space inside the optional group, so a sentence that starts straight
// with "He" or "She" still matches.
const std::string& SENTENCE_LEAD = *new const std::string("(?:(?:And|But|Now|Then|Yet|Still|So|At that time|At this time|By this time|By that time) )?");

// Has n1 but none of the hedge, unit or decade groups, so take() reads a hyphened age as a bare
// number.
std::string hyphen_age() { return "(?P<n1>" + age_number() + ")" + SEP + "years?" + SEP + "old"; }

std::string noun_age()
{
    return "(?P<noun>" + person_nouns() + ")(?: of| aged?)? (?:" + age_phrase() + "|" + DECADE + ")";
}

// Each text is paired with the kind that take() branches on, so renaming a kind here changes which
// checks it gets. The order matters too: patterns are tried from first to last and the first
// accepted one claims the age, so the forms with a noun come before the plain "who" and "copula"
// forms, which would lose the noun. The "pron" text is tied to the sentence start, where the
// pronoun can be looked up among the names of the sentence before.
PatternTexts age_texts(const std::string& names)
{
    const std::string x = "\\b" + optional_title_prefix() + "(?P<x>" + names + ")";
    const std::string article = "(?:a|an) " + ADJECTIVES;
    const std::string age = "(?:" + age_phrase() + "|" + DECADE + ")";
    return {
        {"noun_appos", x + ", " + ADVERBS + article + noun_age()},
        {"noun_copula", x + " " + COPULA + " " + ADVERBS + article + noun_age()},
        {"noun_who", x + ", who (?:was|is|had become|became) " + ADVERBS + article + noun_age()},
        {"who", x + ", who (?:was|is|had turned) " + ADVERBS + age},
        {"copula", x + " " + COPULA + " " + ADVERBS + age},
        {"appos", x + ", (?P<lead>(?:now|then|already|only|just|barely|scarcely|still|but) )?(?:" + age_phrase() + ")"},
        {"aged", x + ",? aged (?:" + age_phrase() + ")"},
        {"hyphen_before", "\\b(?:the|a|an|young|little|old) (?:[a-z]+ )?" + hyphen_age() + " (?:(?:" +
                              person_nouns() + ") )?" + optional_title_prefix() + "(?P<x>" + names + ")\\b"},
        {"hyphen_after", x + ", (?:a|an|the) (?:[a-z]+ )?" + hyphen_age() + "\\b"},
        {"pron", "^[\\s\\x1c-\\x1f]*" + SENTENCE_LEAD + "(?P<p>[Hh]e|[Ss]he) " + COPULA + " " + ADVERBS +
                     "(?:(?:a|an) " + ADJECTIVES + "(?P<noun>" + person_nouns() + ")(?: of| aged?)? )?" + age},
    };
}

// Group numbers of one compiled age pattern; absent groups stay empty.
struct AgeGroups {
    std::optional<std::size_t> x, p, h, n1, n2, odd, unit, dec, part, lead, noun;
    explicit AgeGroups(const Regex& re)
        : x(re.group_index("x")), p(re.group_index("p")), h(re.group_index("h")), n1(re.group_index("n1")),
          n2(re.group_index("n2")), odd(re.group_index("odd")), unit(re.group_index("unit")),
          dec(re.group_index("dec")), part(re.group_index("part")), lead(re.group_index("lead")),
          noun(re.group_index("noun"))
    {
    }
};

// Gives nothing in three cases: the pattern has no such group, the number lies past the captures,
// or the group took no part in this match. Callers can therefore ask for any group of any kind.
std::optional<Span> group(const pattern::Captures& caps, std::optional<std::size_t> index)
{
    if (!index || *index >= caps.size())
        return std::nullopt;
    return caps[*index];
}

const std::unordered_set<std::string_view>& follow_words()
{
    static const std::unordered_set<std::string_view>& words = *new const std::unordered_set<std::string_view>{
        "and", "but", "or",  "who", "whom", "whose", "with", "that", "which", "in",    "at",      "on",
        "from", "by", "for", "she", "he",   "his",   "her",  "was",  "had",   "as",    "yet",     "so",
        "nor", "to",  "years", "now", "too", "this", "last", "next", "already", "still", "perhaps"};
    return words;
}

// The reason the words after the age phrase show it is no age, or nothing when they fit.
std::optional<std::string_view> following_reason(std::string_view sentence, std::size_t match_end)
{
    const std::string_view rest = trim_leading_space(sentence.substr(match_end));
    // An age at the end of the sentence, or one followed by closing punctuation, needs no further
    // check.
    if (rest.empty() || stop_after_phrase(rest))
        return std::nullopt;
    // Reading this byte is in range, because a non-empty rest means the sentence goes on past
    // match_end. A word must be set off by a space, tab or newline; anything else means the phrase
    // runs on into other text.
    const char after = sentence[match_end];
    const auto word = age_next_word_pattern().find_at(rest);
    if ((after != ' ' && after != '\t' && after != '\n') || !word)
        return "not_an_age";
    const std::string next = core::ascii_lower(slice(rest, *word));
    // "She was twenty when..." or "...before..." speaks of another time than the story's present,
    // so it gets a reason of its own.
    if (next == "before" || next == "until" || next == "when" || next == "then" || next == "till")
        return "past_after";
    // With an unlisted word the number probably counts something else: "he was twenty miles" stops
    // here at "miles", while "he was twenty and" passes.
    if (!follow_words().contains(next))
        return "not_an_age";
    return std::nullopt;
}

// at() throws for a word outside the table, so the word must be lower case and one of those the
// decade pattern lists.
std::int32_t decade_base(std::string_view word)
{
    static const std::map<std::string_view, std::int32_t>& bases = *new const std::map<std::string_view, std::int32_t>{
        {"teens", 13},   {"twenties", 20}, {"thirties", 30}, {"forties", 40},  {"fifties", 50},
        {"sixties", 60}, {"seventies", 70}, {"eighties", 80}, {"nineties", 90}};
    return bases.at(word);
}

// Splits a decade by its part: "early twenties" gives 20 to 23, "mid-forties" 43 to 46, "late
// thirties" 36 to 39, and a bare "fifties" 50 to 59. The teens are 13 to 19 whatever the part
// says.
std::pair<std::int32_t, std::int32_t> decade_range(std::string_view dec, std::optional<std::string_view> part)
{
    const std::string word = core::ascii_lower(dec);
    const std::int32_t base = decade_base(word);
    if (word == "teens")
        return {13, 19};
    std::string p = part ? core::ascii_lower(*part) : std::string();
    while (!p.empty() && (p.back() == '-' || p.back() == ' '))
        p.pop_back();
    if (p == "early")
        return {base, base + 3};
    if (p == "mid" || p == "middle")
        return {base + 3, base + 6};
    if (p == "late")
        return {base + 6, base + 9};
    return {base, base + 9};
}

// The first hedge word with a label other than "exact" decides; later ones are not looked at. No
// known hedge at all also gives "exact", which leaves the range as it is.
std::string_view hedge_class(std::string_view hedges)
{
    for (const Span& m : age_hedge_pattern().find_all(hedges)) {
        const std::string word = core::ascii_lower(slice(hedges, m));
        for (const HedgeLabel& label : age_hedge_labels())
            if (label.label != "exact" && std::find(label.words.begin(), label.words.end(), word) != label.words.end())
                return label.label;
    }
    return "exact";
}

// Moves the ends of a range that starts as the written number. From 40, "nearly" gives 39 to 40,
// "under" 36 to 39, "over" 40 to 45, "little_over" 40 to 41 and "well_over" 41 to 49. Other labels
// change nothing. Very small ages can leave low above high or below 1, which the range check in
// take() turns away.
void apply_hedge(std::string_view cls, std::int32_t& low, std::int32_t& high)
{
    if (cls == "nearly") {
        low -= 1;
    } else if (cls == "under") {
        low = std::max(low - 4, 1);
        high -= 1;
    } else if (cls == "about") {
        // Round ages from 30 up are taken more loosely: "about" makes 30 into 26 to 34, but 25
        // into 23 to 27 and 20 into 18 to 22.
        const std::int32_t d = low % 10 == 0 && low >= 30 ? 4 : 2;
        low = std::max(low - d, 1);
        high += d;
    } else if (cls == "over") {
        high += 5;
    } else if (cls == "little_over") {
        high += 1;
    } else if (cls == "well_over") {
        low += 1;
        high += 9;
    }
}

// Needs the n1 group to have matched, as it is read without a check; take() comes here only when
// there is no decade.
std::pair<std::int32_t, std::int32_t> number_range(std::string_view sentence, const pattern::Captures& caps,
                                                   const AgeGroups& g)
{
    std::int32_t a = parse_age_number(slice(sentence, *group(caps, g.n1)));
    std::int32_t low = a, high = a;
    if (const auto n2 = group(caps, g.n2)) {
        std::int32_t b = parse_age_number(slice(sentence, *n2));
        // Lets two numbers share one ten. "Two or three and twenty" gives a = 2 and b = 23, so a
        // becomes 22; "twenty-two or three" gives 22 and 3, so b becomes 23. A round partner such
        // as 20 is left alone, since it has no unit digit to share.
        if (a < 10 && b >= 20 && b % 10 != 0)
            a = a + b - b % 10;
        else if (a >= 20 && b < 10 && a % 10 != 0)
            b = a + b - a % 10;
        low = std::min(a, b);
        high = std::max(a, b);
    }
    // "Odd" adds up to nine years, so "thirty odd" is 30 to 39. Any other word in this group
    // counts as "about". The hedge in front of the number is not used when this group matched.
    if (const auto odd = group(caps, g.odd)) {
        const std::string_view word = reader_trim(slice(sentence, *odd));
        if (word == "odd")
            high += 9;
        else
            apply_hedge("about", low, high);
    } else {
        const auto h = group(caps, g.h);
        apply_hedge(h ? hedge_class(slice(sentence, *h)) : "exact", low, high);
    }
    return {low, high};
}

std::optional<Gender> noun_gender(std::string_view noun)
{
    for (const PersonNoun& p : person_noun_genders())
        if (p.noun == noun)
            return p.gender;
    return std::nullopt;
}

// The one earlier-named person of the pronoun's gender, when every earlier name has a known gender.
bool subordinate_clause_before(std::string_view sentence, std::size_t name_start)
{
    const std::string_view before = sentence.substr(0, name_start);
    // Stays at the start of the sentence when no separator is found; otherwise the last separator
    // before the name wins, so a subordinator in an earlier clause does not count against this
    // one.
    std::size_t clause_start = 0;
    for (const Span& m : age_clause_separator_pattern().find_all(before))
        clause_start = m.end;
    return age_subordinator_pattern().is_match(fold_dotted_i_cow(before.substr(clause_start)).view());
}

// What take() needs to know about the sentence at hand. It holds references and views into the
// loop variables of read_ages(), so it must not be kept after read_sentence() returns.
struct SentenceContext {
    const std::string& passage;
    std::string_view sentence;
    std::size_t sentence_start;
    std::size_t chapter;
    std::size_t passage_index;
    const std::vector<std::string_view>& previous_names;
};

// Holds the hits of the whole run. The entry groups[i] belongs to patterns[i], so both lists must
// have the same length and order before read_sentence() is called.
struct AgeReader {
    const PeopleIndex& people;
    ReasonCounts* reasons;
    const PatternList& patterns;
    std::vector<AgeGroups> groups;
    std::vector<AgeHit> hits;

    bool reject(std::string_view reason)
    {
        bump_reason_count(reasons, reason);
        return false;
    }

    // Checks one match and adds a hit if it passes. Accepted spans are relative to the sentence,
    // while hits hold offsets into the passage. A refused match claims nothing, so a later pattern
    // may still accept the same age.
    bool take(const SentenceContext& ctx, std::string_view kind, const AgeGroups& g, const pattern::Captures& caps,
              std::vector<Span>& accepted)
    {
        const std::string_view s = ctx.sentence;
        const bool hyphen = kind == "hyphen_before" || kind == "hyphen_after";
        std::optional<std::size_t> age_start;
        // The age begins at whichever of hedge, number, decade or decade part comes first, so
        // "nearly" is included in the hit's text.
        for (auto index : {g.h, g.n1, g.dec, g.part})
            if (const auto span = group(caps, index))
                age_start = std::min(age_start.value_or(span->start), span->start);
        if (!age_start)
            stop("an age");
        std::size_t age_end = caps[0]->end;
        // A hyphened match can run on past the age, as in "the twenty-year-old Mary", so its end
        // is found by matching the age alone from its start. The other kinds end with the age.
        if (hyphen) {
            const auto again = compound_age_pattern().find_at(s.substr(*age_start));
            if (!again)
                stop("the hyphened age again");
            age_end = *age_start + again->end;
        }
        // Two half-open spans overlap when each starts before the other ends. The age already has
        // a hit, so this is dropped without counting a reason.
        for (const Span& a : accepted)
            if (a.start < age_end && *age_start < a.end)
                return false;
        if (!hyphen) {
            if (const auto reason = following_reason(s, caps[0]->end))
                return reject(*reason);
            // "One" without a unit is more often a pronoun, as in "she was one of them"; "one year
            // old" passes.
            if (const auto n1 = group(caps, g.n1); n1 && parse_age_number(slice(s, *n1)) == 1) {
                const auto unit = group(caps, g.unit);
                if (!unit || unit->start == unit->end)
                    return reject("not_an_age");
            }
        }
        // Looks for a comparison in the words before the match. The pronoun form starts at the
        // beginning of the sentence and so has none to look at.
        if (kind != "hyphen_before" && kind != "pron" &&
            age_comparison_pattern().is_match(fold_dotted_i_cow(s.substr(0, caps[0]->start)).view()))
            return reject("comparison");
        std::string person;
        if (kind == "pron") {
            const Gender pronoun = slice(s, *group(caps, g.p)) == "He" || slice(s, *group(caps, g.p)) == "he"
                                       ? Gender::male
                                       : Gender::female;
            // The names come from the sentence before, so an unclear or missing person there drops
            // the statement rather than guessing.
            const auto name = resolve_pronoun(ctx.previous_names, pronoun, people);
            if (!name)
                return reject("pron_unclear");
            person = *name;
        } else {
            const auto x = group(caps, g.x);
            if (!x)
                stop("every pattern but pron has x");
            person = slice(s, *x);
            if (kind != "hyphen_before" && subordinate_clause_before(s, x->start))
                return reject("past_before");
        }
        // A number between commas after a name may be anything, so this form needs an adverb such
        // as "now", a unit or a hedge. "Mary, twenty" is refused and "Mary, now twenty" is kept.
        // Groups that matched an empty text do not count.
        if (kind == "appos") {
            bool stated = false;
            for (auto index : {g.lead, g.unit, g.h})
                if (const auto span = group(caps, index); span && span->start != span->end)
                    stated = true;
            if (!stated)
                return reject("bare_appos");
        }
        std::optional<std::string> noun;
        if (const auto n = group(caps, g.noun)) {
            noun = core::ascii_lower(slice(s, *n));
            const auto gender = noun_gender(*noun);
            // The noun speaks against the person only when both genders are known and differ; an
            // unknown gender on either side lets the match pass.
            const auto it = people.find(person);
            if (gender && *gender != Gender::unknown && it != people.end() && it->second != Gender::unknown &&
                it->second != *gender)
                return reject("noun_gender");
        }
        const auto dec = group(caps, g.dec);
        const auto [low, high] = dec ? decade_range(slice(s, *dec), [&]() -> std::optional<std::string_view> {
            const auto part = group(caps, g.part);
            return part ? std::optional(slice(s, *part)) : std::nullopt;
        }())
                                     : number_range(s, caps, g);
        // Also refuses ranges that a hedge turned round: "under" applied to 1 gives low 1 and high
        // 0.
        if (!(1 <= low && low <= high && high <= 110))
            return reject("range");
        accepted.push_back(Span{*age_start, age_end});
        // The offsets were found in the aligned text but cut the original passage here, so both
        // texts must agree byte for byte in position.
        const std::size_t start = ctx.sentence_start + *age_start, end = ctx.sentence_start + age_end;
        hits.push_back(AgeHit{std::move(person), ctx.chapter, ctx.passage_index, start, end,
                              ctx.passage.substr(start, end - start), low, high, kind, std::move(noun)});
        return true;
    }

    // The accepted list is shared by all patterns of one sentence and starts empty for the next,
    // which is what keeps one age from giving two hits.
    void read_sentence(const SentenceContext& ctx)
    {
        std::vector<Span> accepted;
        for (std::size_t i = 0; i < patterns.size(); ++i)
            for (const pattern::Captures& caps : patterns[i].second->captures_all(ctx.sentence))
                take(ctx, patterns[i].first, groups[i], caps, accepted);
    }
};

}

std::optional<char32_t> stop_after_phrase(std::string_view rest)
{
    // Must come before the character lookup, because a single "-" is not in the list and does not
    // end a phrase.
    if (rest.starts_with("--"))
        return U'-';
    if (rest.empty())
        return std::nullopt;
    std::size_t pos = 0;
    const char32_t c = core::decode_utf8(rest, pos);
    if (std::u32string_view(U",.;:!?)\u2014\u2013\"\u201D\u2019'").find(c) == std::u32string_view::npos)
        return std::nullopt;
    return c;
}

// Knows lower-case single words only; "forty-two" has to be split first, and "hundred" is not in
// the table.
std::optional<std::int32_t> number_word_value(std::string_view word)
{
    static const std::map<std::string_view, std::int32_t>& values = *new const std::map<std::string_view, std::int32_t>{
        {"one", 1},        {"two", 2},        {"three", 3},     {"four", 4},      {"five", 5},      {"six", 6},
        {"seven", 7},      {"eight", 8},      {"nine", 9},      {"ten", 10},      {"eleven", 11},   {"twelve", 12},
        {"thirteen", 13},  {"fourteen", 14},  {"fifteen", 15},  {"sixteen", 16},  {"seventeen", 17},
        {"eighteen", 18},  {"nineteen", 19},  {"twenty", 20},   {"thirty", 30},   {"forty", 40},    {"fifty", 50},
        {"sixty", 60},     {"seventy", 70},   {"eighty", 80},   {"ninety", 90}};
    const auto it = values.find(word);
    if (it == values.end())
        return std::nullopt;
    return it->second;
}

// Adds up the words, so "forty-two" is 40 + 2 = 42 and "six and twenty" is 6 + 20 = 26. A text
// without words is 0, not nothing. A first word made of digits decides alone, and words after it
// are ignored.
std::optional<std::int32_t> number_phrase_value(std::string_view text, UnknownNumberWord unknown)
{
    std::string spaced;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const char32_t c = core::decode_utf8(text, pos);
        if (c == U'-' || c == 0x2010 || c == 0x2011 || c == U' ')
            spaced += ' ';
        else
            spaced += core::ascii_lower(text.substr(start, pos - start));
    }
    const std::vector<std::string_view> words = models::collect_whitespace_words(spaced);
    if (words.empty())
        return 0;
    if (std::all_of(words[0].begin(), words[0].end(), [](char c) { return c >= '0' && c <= '9'; })) {
        std::int64_t v = 0;
        for (char c : words[0]) {
            // Checking after each digit stops long before the 64-bit sum itself could overflow.
            v = v * 10 + (c - '0');
            if (v > INT32_MAX)
                return std::nullopt;
        }
        return static_cast<std::int32_t>(v);
    }
    std::vector<std::string_view> counted = words;
    // The "and" is taken out so that Refuses does not turn down "six and twenty" for it. In
    // phrases of any other length "and" stays and counts as an unknown word.
    if (words.size() == 3 && words[1] == "and")
        counted = { words[0], words[2] };
    std::int32_t sum = 0;
    for (std::string_view w : counted) {
        const auto v = number_word_value(w);
        if (!v && unknown == UnknownNumberWord::Refuses)
            return std::nullopt;
        sum += v.value_or(0);
    }
    return sum;
}

std::int32_t parse_age_number(std::string_view text)
{
    return number_phrase_value(text, UnknownNumberWord::CountsZero).value_or(0);
}

std::vector<AgeHit> read_ages(const std::vector<ReaderChapter>& chapters, const PeopleIndex& people,
                              ReasonCounts* reasons)
{
    const std::vector<std::string_view> names = collect_name_keys_for_ages(people);
    // With no names there is nothing to search for, and the patterns need names for their x group.
    if (names.empty())
        return {};
    const PatternList patterns = compile_age_patterns(age_texts(word_alternation(names)));
    // Filled below in pattern order, because read_sentence() pairs the two lists by index.
    AgeReader reader{people, reasons, patterns, {}, {}};
    for (const auto& [tag, re] : patterns)
        reader.groups.emplace_back(*re);
    for (std::size_t c = 0; c < chapters.size(); ++c) {
        for (std::size_t p = 0; p < chapters[c].passages.size(); ++p) {
            const std::string& text = chapters[c].passages[p];
            const CowText aligned = align_word_chars(text);
            std::vector<std::string_view> previous;
            for (const SentenceSpan& sentence : sentence_spans(aligned.view())) {
                // Ages inside quotations are not read. Clearing the names also keeps a pronoun
                // after the quotation from reaching back across it.
                if (inside_quotation(aligned.view(), sentence.start, sentence.text)) {
                    previous.clear();
                    continue;
                }
                std::vector<std::string_view> current = known_names_in_text(sentence.text, people);
                reader.read_sentence(SentenceContext{text, sentence.text, sentence.start, c, p, previous});
                // Replaced only after the sentence was read, as the context refers to this list.
                // It is replaced even by an empty list, so a pronoun looks back one sentence and
                // no further.
                previous = std::move(current);
            }
        }
    }
    // Within a sentence the hits come in pattern order, so they still have to be put into text
    // order.
    std::stable_sort(reader.hits.begin(), reader.hits.end(), [](const AgeHit& a, const AgeHit& b) {
        return std::tie(a.chapter, a.passage, a.start) < std::tie(b.chapter, b.passage, b.start);
    });
    // A member of a local object is not moved on return by itself; without std::move the list
    // would be copied.
    return std::move(reader.hits);
}

// The groups hold views of the names inside the hits, so the hits must outlive the result and stay
// unchanged.
AgeHitsByPerson age_hits_by_person(const std::vector<AgeHit>& hits)
{
    AgeHitsByPerson groups;
    for (std::size_t i = 0; i < hits.size(); ++i) {
        auto& members = groups.members[hits[i].person];
        if (members.empty())
            groups.order.push_back(hits[i].person);
        members.push_back(i);
    }
    return groups;
}

// Compares each hit with the person's earlier ones and keeps the pair when even the highest later
// age is below the lowest earlier one. After "about thirty", which is 26 to 34, a later 24 makes a
// pair and a later 28 does not. The numbers in a pair are indexes into hits, earlier first.
std::vector<CandidatePair> age_candidates(const std::vector<AgeHit>& hits, std::size_t cap)
{
    const AgeHitsByPerson groups = age_hits_by_person(hits);
    std::vector<CandidatePair> pairs;
    for (std::string_view person : groups.order) {
        const auto& members = groups.members.at(person);
        std::size_t given = 0;
        // Both loops stop at the cap, so a person's earliest later statements use it up first.
        for (std::size_t l = 0; l < members.size() && given < cap; ++l)
            for (std::size_t e = 0; e < l && given < cap; ++e)
                if (hits[members[l]].high < hits[members[e]].low) {
                    pairs.push_back(CandidatePair{members[e], members[l]});
                    ++given;
                }
    }
    // The pairs were made person by person; this puts them in the order in which the later
    // statements appear.
    std::stable_sort(pairs.begin(), pairs.end(), [&](const CandidatePair& a, const CandidatePair& b) {
        const AgeHit& x = hits[a.second];
        const AgeHit& y = hits[b.second];
        return std::tie(x.chapter, x.passage, x.start) < std::tie(y.chapter, y.passage, y.start);
    });
    return pairs;
}

std::string age_excerpt(const std::vector<ReaderChapter>& chapters, const AgeHit& hit)
{
    return pair_excerpt(chapters, hit.chapter, hit.passage, hit.start);
}

models::ScorerPair age_pair(const std::vector<ReaderChapter>& chapters, const AgeHit& earlier, const AgeHit& later)
{
    return models::ScorerPair{earlier.person, "age", age_excerpt(chapters, earlier), age_excerpt(chapters, later)};
}

std::string_view age_hit_span(const std::vector<ReaderChapter>& chapters, const AgeHit& hit)
{
    return hit_sentence_text(chapters, hit.chapter, hit.passage, hit.start);
}

}
