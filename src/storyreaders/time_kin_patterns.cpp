/*
 * Composes the regular expression texts for ages, weekdays, spans of years and kin words, and
 * compiles the fixed ones once per process. Small word lists are built into larger phrases by
 * accessors that make their string on first use, so one can call another without regard to
 * initialisation order. Single patterns come from one macro list that yields both an accessor and
 * an entry in the source listing, while weekday and year patterns are tagged lists in a fixed
 * order. Texts supplied by callers go through the compile functions, which end the process on a
 * pattern the engine rejects.
 */
#include "storyreaders/time_kin_patterns.hpp"
#include "pattern/patterns.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace mirefold::storyreaders {

// Makes the text case-insensitive and lets each "i" also match "İ" and "ı", which ordinary case
// folding doesn't equate with it: "in" becomes "(?i:[iİı]n)". Each byte "i" is replaced blindly,
// so the text must have none in a character class, an escape or an inline flag such as "(?i:". The
// group around the result also contains any "|" in the text.
std::string widen_dotted_i(std::string_view text)
{
    std::string out = "(?i:";
    for (char c : text) {
        if (c == 'i')
            out += "[iİı]";
        else
            out += c;
    }
    return out + ")";
}

namespace {

// Keeps the order and the tags of the texts, since callers may match entries by index, as
// read_relations does. Words put into a text at run time have to be escaped beforehand, because a
// pattern that doesn't compile aborts the process.
PatternList compile_list(const PatternTexts& texts)
{
    PatternList out;
    out.reserve(texts.size());
    for (const auto& [tag, text] : texts) {
        auto re = pattern::compile_reader_regex(text);
        if (!re) {
            std::fputs("the reader's patterns compile\n", stderr);
            std::abort();
        }
        out.emplace_back(tag, std::move(*re));
    }
    return out;
}

// These lists are bare alternations, so whoever puts one next to other pattern text has to group
// it first.
constexpr std::string_view UNITS = "one|two|three|four|five|six|seven|eight|nine";
constexpr std::string_view TENS = "twenty|thirty|forty|fifty|sixty|seventy|eighty|ninety";
constexpr std::string_view TEENS = "ten|eleven|twelve|thirteen|fourteen|fifteen|sixteen|seventeen|eighteen|nineteen";
constexpr std::string_view NUMBER_SEPARATOR = "[-‐‑ ]";
// Used outside any case-insensitive group, so a lower-case "monday" is not a weekday here.
constexpr std::string_view WEEKDAYS = "Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sunday";

}

// These wrappers differ only in name; each one compiles through compile_list.
PatternList compile_year_patterns(const PatternTexts& texts) { return compile_list(texts); }
PatternList compile_relation_patterns(const PatternTexts& texts) { return compile_list(texts); }
PatternList compile_day_patterns(const PatternTexts& texts) { return compile_list(texts); }
PatternList compile_age_patterns(const PatternTexts& texts) { return compile_list(texts); }
PatternList compile_place_patterns(const PatternTexts& texts) { return compile_list(texts); }
PatternList compile_limit_patterns(const PatternTexts& texts) { return compile_list(texts); }
PatternList compile_object_pattern_texts(const PatternTexts& texts) { return compile_list(texts); }

// person_nouns() is built from this table, so a noun added here is matched as well. The order of
// the rows doesn't matter, as the alternation is sorted by length. Gender::unknown marks nouns
// that fit either.
const std::vector<PersonNoun>& person_noun_genders()
{
    static const std::vector<PersonNoun>& table = *new const std::vector<PersonNoun>{
        {"girl", Gender::female}, {"woman", Gender::female}, {"lass", Gender::female}, {"lassie", Gender::female},
        {"maiden", Gender::female}, {"maid", Gender::female}, {"lady", Gender::female}, {"widow", Gender::female},
        {"spinster", Gender::female}, {"matron", Gender::female}, {"dame", Gender::female},
        {"damsel", Gender::female}, {"schoolgirl", Gender::female}, {"heiress", Gender::female},
        {"beauty", Gender::female}, {"boy", Gender::male}, {"man", Gender::male}, {"lad", Gender::male},
        {"laddie", Gender::male}, {"youth", Gender::male}, {"fellow", Gender::male}, {"gentleman", Gender::male},
        {"widower", Gender::male}, {"bachelor", Gender::male}, {"stripling", Gender::male},
        {"schoolboy", Gender::male}, {"chap", Gender::male}, {"heir", Gender::male}, {"child", Gender::unknown},
        {"baby", Gender::unknown}, {"infant", Gender::unknown}, {"person", Gender::unknown},
        {"creature", Gender::unknown}, {"youngster", Gender::unknown}, {"orphan", Gender::unknown},
        {"urchin", Gender::unknown}, {"invalid", Gender::unknown}, {"soul", Gender::unknown},
    };
    return table;
}

// Groups hedges by what they do to a number. Phrases of one label can contain those of another
// with a different sense: "not less than" is over while "less than" is under, and "just over" is
// little_over while "just" is exact. A phrase should therefore stand under one label only.
const std::vector<HedgeLabel>& age_hedge_labels()
{
    static const std::vector<HedgeLabel>& table = *new const std::vector<HedgeLabel>{
        {"exact", {"just", "only", "barely", "scarcely", "hardly", "full", "fully", "quite", "already", "still", "but",
                   "now", "then", "exactly", "aged", "age"}},
        {"nearly", {"nearly", "almost", "very nearly", "towards", "toward", "close on", "close upon", "getting on for",
                    "going on", "rising", "approaching", "nigh on", "near"}},
        {"under", {"under", "not yet", "not quite", "less than", "little less than", "little under",
                   "rather less than", "not more than", "no more than", "at most"}},
        {"over", {"past", "over", "upwards of", "more than", "at least", "rather more than", "not less than",
                  "no less than"}},
        {"little_over", {"little more than", "little over", "turned", "just over", "just past"}},
        {"well_over", {"well over", "well past", "long past", "far past"}},
        {"about", {"about", "some", "perhaps", "probably", "possibly", "maybe", "around", "roughly",
                   "somewhere about", "somewhere near", "apparently", "seemingly", "something like"}},
    };
    return table;
}

// Defines an accessor whose string is built at the first call and never freed, so references to it
// stay valid until the process ends, even while other statics are destroyed. A comma in `expr` has
// to be inside parentheses or a string, or the preprocessor takes it for the end of the argument.
#define MIREFOLD_TEXT(name, expr)                                   \
    const std::string& name()                                       \
    {                                                               \
        static const std::string& t = *new const std::string(expr); \
        return t;                                                   \
    }

// The order of the alternatives matters where the first one that fits wins. Compounds such as
// "forty-two" and "two-and-forty" come before their parts, or "forty-two" would stop at "forty".
// Teens and tens come before units, or "sixteen" and "sixty" would stop at "six".
MIREFOLD_TEXT(age_number_words,
              "(?:" + std::string(TENS) + ")" + std::string(NUMBER_SEPARATOR) + "(?:" + std::string(UNITS) + ")|(?:" +
                  std::string(UNITS) + ")" + std::string(NUMBER_SEPARATOR) + "and" + std::string(NUMBER_SEPARATOR) +
                  "(?:" + std::string(TENS) + ")|" + std::string(TEENS) + "|" + std::string(TENS) + "|" +
                  std::string(UNITS))
MIREFOLD_TEXT(age_number, "(?:(?i:" + age_number_words() + ")|[1-9][0-9]?)")
MIREFOLD_TEXT(person_nouns, [] {
    std::vector<std::string_view> nouns;
    for (const auto& p : person_noun_genders())
        nouns.push_back(p.noun);
    // Longest first puts "widower" before "widow" and "heiress" before "heir", so the shorter noun
    // doesn't win on the start of the longer one.
    return longest_first_alternation(nouns);
}())
MIREFOLD_TEXT(age_hedge_words, [] {
    std::vector<std::string_view> words;
    for (const auto& label : age_hedge_labels())
        words.insert(words.end(), label.words.begin(), label.words.end());
    // Sorting across all labels lets "just over" be tried before "just", so the whole phrase is
    // matched and not only its first word.
    return "(?i:" + longest_first_alternation(words) + ")";
}())
MIREFOLD_TEXT(age_phrase, "(?P<h>(?:" + age_hedge_words() + " ){0,2})(?P<n1>" + age_number() +
                              ")(?: (?:or|to) (?P<n2>" + age_number() +
                              "))?(?P<odd> odd| or so)?(?P<unit>(?: years? old| years? of age| years| summers old| "
                              "summers| winters old| winters))?")
MIREFOLD_TEXT(day_count_words,
              longest_first_alternation({"a", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine",
                                         "ten", "eleven", "twelve", "thirteen", "fourteen"}) +
                  "|\\d{1,2}")
MIREFOLD_TEXT(next_day_phrase,
              widen_dotted_i("(?:on )?(?:the )?(?:very )?(?:next|following) "
                             "(?:day|morning|afternoon|evening|night|forenoon)|the day after|(?:on )?the morrow|(?:" +
                             day_count_words() +
                             ") (?:days?|weeks?) (?:later|afterwards?)|a fortnight (?:later|afterwards?)"))
MIREFOLD_TEXT(years_count, [] {
    // A number in words or from 1 to 99 in digits; zero has no match. In years_texts a space has
    // to follow the number, so "100 years" isn't read as 10 or 1.
    const std::string y = "(?:" + widen_dotted_i(age_number_words()) + "|[1-9][0-9]?)";
    // n1 can also be an article, as in "a year later". n2 is set only for a choice: "two or three"
    // gives n1 "two" and n2 "three".
    return "(?P<n1>" + y + "|(?i:an|a))(?: or (?P<n2>" + y + "))?";
}())
MIREFOLD_TEXT(kin_words, longest_first_alternation({"brother", "sister", "cousin", "father", "mother", "son", "daughter",
                                                    "uncle", "aunt", "nephew", "niece", "husband", "wife",
                                                    "grandfather", "grandmother", "grandson", "granddaughter"}))
MIREFOLD_TEXT(clause_opener, std::string("(?:(?:And|But|Now|So|Then|Yet|At last|At length),? )?"))
MIREFOLD_TEXT(optional_title_prefix,
              std::string("(?:(?:Mr|Mrs|Miss|Ms|Dr|Lady|Sir|Lord|Captain|Colonel|Major|Master)\\.? )?"))
MIREFOLD_TEXT(pronoun_sentence_opener, std::string("(?:(?:And|But|Now|Then|Yet|Still|So) )?"))
#undef MIREFOLD_TEXT

namespace {

// An optional article and up to two lower-case words before the weekday, as few as will do. In
// "was a wet, windy Monday" the group holds "a wet, windy " with the trailing space; directly
// before the weekday it is empty.
const std::string& WEEKDAY_ADJ = *new const std::string("(?P<adj>(?:(?:a|an|the) )?(?:[a-z]+,? ){0,2}?)");
// Takes in the part of the day, so that patterns wanting a comma next find it after "Monday
// morning" as well as after "Monday". When no part follows, the closing word boundary still turns
// down "Mondays".
const std::string& WEEKDAY_PART = *new const std::string("(?: (?:morning|afternoon|evening|night|forenoon))?\\b");

// The group day is in each pattern, count only in those that tie the weekday to a phrase such as
// "the next day", and adj only where words may stand before the weekday. Code that reads the
// matches has to allow for count and adj being absent from a pattern.
PatternTexts weekday_texts()
{
    const std::string d = next_day_phrase();
    const std::string a = WEEKDAY_ADJ;
    const std::string w = std::string(WEEKDAYS);
    const std::string m = WEEKDAY_PART;
    const std::string o = clause_opener();
    // Narrower than next_day_phrase(): after the weekday, "Monday, the next day" is accepted but
    // "Monday, two days later" is not.
    const std::string x = widen_dotted_i("the (?:next|following) (?:day|morning)|the day after");
    // Several patterns must begin at the start of the text or after certain punctuation. This
    // keeps it_was from matching "He knew it was Monday", where "it" follows a plain word.
    // on_day_mid covers the opposite case, an "on" in mid-sentence, as in "He left on Monday".
    return {
        {"count_was", "\\b(?P<count>" + d + "),? (?:was|being|fell on|, which was|, being|which was) " + a +
                          "(?P<day>" + w + ")\\b"},
        {"count_appos", "\\b(?P<count>" + d + "), (?:a |an |on |on the |the )?(?P<day>" + w + ")\\b" + m + ","},
        {"count_paren", "\\b(?P<count>" + d + ") \\((?:a |on )?(?P<day>" + w + ")\\)"},
        {"count_it_was", "\\b(?P<count>" + d + "),? it was " + a + "(?P<day>" + w + ")\\b"},
        {"day_count", "(?:^|[,;] )" + o + "(?:[Oo]n )?(?:the )?(?P<day>" + w + ")" + m + ", (?:which was )?(?P<count>" +
                          x + ")\\b"},
        {"it_was", "(?:^|[,;:] |— |-- )" + o +
                       "(?:[Ii]t|[Tt]his|[Tt]he day|[Tt]oday|[Tt]o-day) (?:was|is) (?:now |already |still |then )?" + a +
                       "(?P<day>" + w + ")\\b" + m},
        {"on_day", "(?:^|; )" + o + "(?:[Ee]arly |[Ll]ate )?[Oo]n (?:the )?(?:(?:following|next) )?(?P<day>" + w +
                       ")\\b" + m},
        {"on_day_mid", "[a-z,] on (?:the )?(?P<day>" + w + ")\\b" + m},
        {"that_day", "(?:^|; )" + o + "(?:[Tt]hat|[Tt]his) (?P<day>" + w + ")\\b" + m},
        {"day_came", "(?:^|; )" + o + "(?P<day>" + w + ")" + m + " (?:came|dawned|arrived|broke)\\b"},
    };
}

// Matches a count with its unit and the word that makes it a passage of time: "two long years
// passed" gives n1 "two", adj "long", unit "years" and word "passed".
PatternTexts years_texts()
{
    const std::string n = years_count();
    const std::string j =
        "(?: (?P<adj>long|whole|full|weary|short|quiet|busy|happy|eventful|uneventful|lonely|hard|dreary|peaceful|"
        "slow|swift|good|bitter|anxious|strange|patient|weary|dull|silent|empty|lean|fat|wandering|lost))?";
    const std::string u = " (?P<unit>(?i:years?|twelvemonths?|decades?))";
    // The first half lists participles that may follow "had" or "have", so "had passed" is
    // captured whole; the second half lists past tenses that stand alone. The text has a "|" at
    // its top level and relies on the word group around it.
    const std::string p =
        "(?:had |have )?(?:passed|elapsed|gone by|gone past|rolled by|rolled away|slipped by|slipped away|crept by|"
        "flown by|worn away|run their course)|went by|went past|rolled by|rolled away|slipped by|slipped away|crept "
        "by|flew by|flew past|wore away|ran their course";
    const std::string o = clause_opener();
    const std::string l = widen_dotted_i("in|by|early in|late in|towards the end of|at the end of|in the spring of|in "
                                         "the summer of|in the autumn of|in the winter of");
    // The patterns don't share all their groups: "after" has no word, and "next_year" has neither
    // n1 nor unit but may set lead. "next_year" also matches only at the start of the text, apart
    // from blanks and a clause opener.
    return {
        {"later", "\\b" + n + j + u + " (?P<word>later|afterwards?|after|on)\\b"},
        {"passed", "\\b" + n + j + u + " (?P<word>" + p + ")\\b"},
        {"after", "\\b(?i:after) " + n + j + u},
        {"it_was", "\\b(?:It|it) (?:was|had been) " + n + j + u + " (?P<word>before|until|till|ere|later|afterwards?)\\b"},
        {"next_year", "^[\\s\\x1c-\\x1f]*" + o + "(?P<lead>" + l + " )?(?:the|The) (?P<word>next|following|succeeding) year\\b"},
    };
}

// X(accessor, source): the single compiled-once patterns.
#define MIREFOLD_TIME_KIN_PATTERNS(X)                                                                               \
    X(age_hedge_pattern, age_hedge_words())                                                                         \
    X(compound_age_pattern, "^" + age_number() + "[-‐‑ ]years?[-‐‑ ]old")                                           \
    X(age_next_word_pattern, std::string("^[A-Za-z]+"))                                                             \
    X(age_comparison_pattern, std::string(R"re(\b(?i:than|as|like)\W*$)re"))                                        \
    X(age_unit_after_pattern, std::string(R"re(^(?i:months?|weeks?|days?|hours?|minutes?|seconds?)\b)re"))          \
    X(age_clause_separator_pattern, std::string("[,;:—–(]|--"))                                                     \
    X(age_subordinator_pattern,                                                                                     \
      std::string(R"re(\b(?i:when|whenever|since|until|till|before|after|while|whilst|if|unless|once|though|although|because|as soon as|by the time|ever since|from the time|the year|the day|the summer|the winter|the spring|the autumn|the time|the night|the week|the month)\b)re")) \
    X(day_count_pattern, "^(" + day_count_words() + ") (days?|weeks?)")                                             \
    X(next_day_pattern, "\\b" + next_day_phrase() + "\\b")                                                          \
    X(weekday_pattern, "\\b(?:" + std::string(WEEKDAYS) + ")\\b")                                                   \
    X(single_digit_pattern, std::string(R"re(^\d$)re"))                                                             \
    X(weekday_possessive_pattern, std::string(R"re(^[\s\x1c-\x1f]*(?:'s|’s|but one)\b)re"))                         \
    X(lower_word_pattern, std::string("[a-z]+"))                                                                    \
    X(day_intention_pattern,                                                                                        \
      std::string(R"re(\b(?i:would|should|shall|will|must|was to|were to|is to|are to|am to|intended|meant|hoped|planned|promised|expected|arranged|fixed|appointed|proposed|wished|wanted|hoping|planning|going to|ought)\b)re")) \
    X(day_habit_pattern,                                                                                            \
      std::string(R"re(\b(?i:might|could|may|can|used to|habit|always|usually|generally|often|sometimes|never|every|each|whenever|wont)\b)re")) \
    X(day_subordinator_pattern,                                                                                     \
      std::string(R"re(\b(?i:when|whenever|since|until|till|before|after|if|unless|though|although|because|whether|lest|as soon as|by the time|ever since|from the time|in case|as if|as though|once|while|whilst)\b)re")) \
    X(pluperfect_clause_pattern,                                                                                    \
      std::string(R"re(^[^.;:]{0,60}?\bhad (?:(?:not|never|already|just|long|once|all|both) )?(?:been|[a-z]+(?:ed|en|ne|wn|ght|ld|nt|ft|pt|lt))\b)re")) \
    X(weekday_suffix_pattern, std::string(R"re(^(?:(?:'s|’s)|[ -]([A-Za-z]+)))re"))                                 \
    X(day_once_more_pattern, std::string(R"re(\b(?i:once (?:more|again))\b)re"))                                    \
    X(years_next_word_pattern, std::string("^[A-Za-z]+"))                                                           \
    X(years_clause_separator_pattern, std::string("[;:—–(]|--"))                                                    \
    X(years_comma_clause_pattern, std::string("[,;:—–(]|--"))                                                       \
    X(years_possessive_pattern, std::string("^(?:'s|’s)"))                                                          \
    X(years_condition_pattern,                                                                                      \
      std::string(R"re(\b(?i:if|unless|though|although|whether|lest|until|till|before|suppose|supposing|whereas|in case|as if|as though|would|should|will|shall|might|could|may|must|was to|were to|perhaps|expected|hoped|feared|meant|planned|promised|intended)\b)re")) \
    X(years_intention_pattern,                                                                                      \
      std::string(R"re(\b(?i:would|should|will|shall|was to|were to|is to|are to|going to|expected|hoped|meant|planned|intended|promised)\b)re")) \
    X(years_then_pattern, std::string(R"re(^[\s\x1c-\x1f]+then\b)re"))                                              \
    X(years_hedge_before_pattern,                                                                                   \
      std::string(R"re(\b(?i:nearly|almost|about|around|some|perhaps|maybe|roughly|over|more than|less than|under|not|barely|hardly|scarcely|upwards of|close on|close upon|getting on for|nigh on|well over|fully|full|at least|at most|no more than|no less than|within|several|few|many|another|other|the|those|these|first|last|next|same|of|for|in|during|through|throughout|all)[\s\x1c-\x1f]*$)re")) \
    X(years_since_pattern, std::string(R"re(^[\s\x1c-\x1f]*(?:away[\s\x1c-\x1f]+)?since\b)re"))                      \
    X(years_unit_pattern, std::string(R"re((?i:years?|twelvemonths?|decades?)\b)re"))                               \
    X(name_run_pattern, std::string(R"re((?:\p{Lu}[\p{L}\p{M}'’-]*\.?)(?:[ \t]+\p{Lu}[\p{L}\p{M}'’-]*){0,3})re"))   \
    X(name_char_pattern, std::string(R"re(^[\p{L}\p{M}\p{N}'’-]$)re"))                                              \
    X(lowercase_letter_pattern, std::string(R"re(\p{Ll})re"))                                                       \
    X(kin_alternation_pattern, kin_words())                                                                         \
    X(in_law_suffix_pattern, std::string("^[–—]in[-‐‑–—]law"))                                                      \
    X(people_word_pattern, std::string(R"re(\b[A-Za-z][a-z]+\b)re"))                                                \
    X(long_capitalised_word_pattern, std::string(R"re(\b[A-Z][a-z]{2,}\b)re"))                                      \
    X(he_she_pattern, std::string(R"re((?i)\b(he|she)\b)re"))                                                       \
    X(sentence_start_context_pattern, std::string(R"re((?:^|[.!?]['"”’)]*[\s\x1c-\x1f]+|["“‘][\s\x1c-\x1f]*)$)re"))

}

// Each pattern is compiled at the first call of its accessor and kept for the rest of the process,
// so calls in a loop don't compile again. The accessor's own name is passed along with the source.
#define MIREFOLD_DEFINE_PATTERN(name, source)                                                         \
    const Regex& name()                                                                               \
    {                                                                                                 \
        static const auto& re = *new const auto(pattern::compile_reader_regex_or_die(source, #name)); \
        return *re;                                                                                   \
    }
// A pattern that begins with ^ tests the text after some point, and one that ends with $ the text
// before it, so callers have to cut the text there first. kin_word_continues does this when it
// gives in_law_suffix_pattern only what follows the kin word.
MIREFOLD_TIME_KIN_PATTERNS(MIREFOLD_DEFINE_PATTERN)
#undef MIREFOLD_DEFINE_PATTERN

const PatternList& weekday_patterns()
{
    // Compiled together at the first call, in the order of weekday_texts(); the reference stays
    // valid for the whole process.
    static const PatternList& list = *new const PatternList(compile_day_patterns(weekday_texts()));
    return list;
}

const PatternList& years_patterns()
{
    static const PatternList& list = *new const PatternList(compile_year_patterns(years_texts()));
    return list;
}

// Lists the source texts without compiling them: single patterns under their accessor names, then
// the weekday and year patterns under their tags. A name alone doesn't identify an entry, because
// "it_was" is a tag in both lists. Relation patterns are absent, as they depend on the names in a
// people index.
std::vector<NamedSource> time_kin_pattern_sources()
{
#define MIREFOLD_SOURCE_ENTRY(name, source) NamedSource{#name, source},
    std::vector<NamedSource> out = {MIREFOLD_TIME_KIN_PATTERNS(MIREFOLD_SOURCE_ENTRY)};
#undef MIREFOLD_SOURCE_ENTRY
    // weekday_texts() returns a fresh list on each call, so moving its texts out takes nothing
    // from the compiled patterns.
    for (auto& [tag, text] : weekday_texts())
        out.push_back({tag, std::move(text)});
    for (auto& [tag, text] : years_texts())
        out.push_back({tag, std::move(text)});
    return out;
}

}
