/*
 * Keeps pattern sources and word lists as text and turns each into a shared object when its
 * accessor first runs. Function-local statics make that build happen once even with several
 * threads, and the objects are never deleted, so returned references hold until the process ends.
 * Reader-dialect patterns stop the program if they fail to compile, while the kin words would
 * become a pattern that never matches.
 */
#include "pattern/patterns.hpp"

namespace mirefold::pattern {

namespace {

// The first character must be a letter or number, so a token never starts with an apostrophe or
// hyphen but may end in one: "'tis" gives "tis".
constexpr std::string_view WORD_SOURCE = R"re([\p{L}\p{N}][\p{L}\p{M}\p{N}'’-]*)re";
constexpr std::string_view TRAILING_PUNCTUATION_SOURCE = R"re([,.;:!?]+$)re";
constexpr std::string_view WHITE_SPACE_SOURCE = R"re(\s+)re";
constexpr std::string_view LEADING_ARTICLE_SOURCE = R"re((?i)^(the|a|an)\s+)re";
constexpr std::string_view TRAILING_STOPS_SOURCE = R"re([.!]+$)re";
constexpr std::string_view ALIAS_SEPARATOR_SOURCE = R"re([,;|])re";
constexpr std::string_view KIN_WORDS_SOURCE =
    R"re(\b(?:brother|sister|cousin|twin|uncle|aunt|nephew|niece|son|daughter|father|mother|wife|husband|married|sibling|relatives?)\b)re";
// The placeholder sits inside its own group, which keeps the bars of the inserted words from
// splitting the whole pattern. In "learned to read" the gap is " to ", 4 of the 40 characters
// allowed.
constexpr std::string_view LEARNING_TEMPLATE =
    R"re(\b(?i:learn(?:ed|t|s|ing)?|taught|teach(?:es|ing)?|lessons?)\b[^.!?]{0,40}\b(?i:{})\b)re";


// The word "letters" serves two skills, so "learned her letters" matches both reading and writing.
// Any skill other than those two gets the swimming words.
std::string skill_alternation(std::string_view skill)
{
    if (skill == "read")
        return "read|reading|letters|alphabet|spell|spelling|primer";
    if (skill == "write")
        return "write|writing|letters|pen|penmanship|copybook";
    return "swim|swimming";
}

std::string learning_source(std::string_view skill)
{
    std::string source(LEARNING_TEMPLATE);
    source.replace(source.find("{}"), 2, skill_alternation(skill));
    return source;
}

#define MIREFOLD_SCAN_PATTERN(name, source)                                                          \
    const Regex& name()                                                                              \
    {                                                                                                \
        static const RegexPtr& re = *new const RegexPtr(compile_reader_regex_or_die(source, #name)); \
        return *re;                                                                                  \
    }

}

MIREFOLD_SCAN_PATTERN(word_pattern, WORD_SOURCE)
MIREFOLD_SCAN_PATTERN(trailing_punctuation_pattern, TRAILING_PUNCTUATION_SOURCE)
MIREFOLD_SCAN_PATTERN(white_space_pattern, WHITE_SPACE_SOURCE)
MIREFOLD_SCAN_PATTERN(leading_article_pattern, LEADING_ARTICLE_SOURCE)
MIREFOLD_SCAN_PATTERN(trailing_stops_pattern, TRAILING_STOPS_SOURCE)
MIREFOLD_SCAN_PATTERN(alias_separator_pattern, ALIAS_SEPARATOR_SOURCE)
#undef MIREFOLD_SCAN_PATTERN

const Regex& kin_words_pattern()
{
    static const RegexPtr& re = *new const RegexPtr(compile_js_regex(KIN_WORDS_SOURCE, "iu"));
    return *re;
}

const std::unordered_set<std::string>& never_a_name_words()
{
    // Each piece but the last ends in a space; without it "years" and "chapter" would join into
    // one word.
    static const auto& words = *new const auto(split_words(
        "a an the he she her his him it its they their them in on at during before after then later year years "
        "chapter scene book part people someone anyone nobody everyone i we you your my our father mother dad mum "
        "mom parent son daughter child brother sister born alive dead now here there"));
    return words;
}

const std::unordered_set<std::string>& honorific_words()
{
    static const auto& words = *new const auto(split_words("mr ms dr mrs sir miss lady lord captain colonel professor"));
    return words;
}

const std::unordered_set<std::string>& question_words()
{
    static const auto& words = *new const auto(split_words(
        "who what where when why how is are was were did does do has had can could which whose and or the please "
        "compare find show list tell me about from with"));
    return words;
}

const std::vector<std::pair<std::string, RegexPtr>>& learning_patterns()
{
    static const auto& patterns = *new const auto([] {
        std::vector<std::pair<std::string, RegexPtr>> out;
        out.reserve(3);
        for (std::string_view skill : {"read", "write", "swim"})
            out.emplace_back(std::string(skill), compile_reader_regex_or_die(learning_source(skill), "learning pattern"));
        return out;
    }());
    return patterns;
}

// The comparison is exact, so "Read" gives null. The caller must not delete the result, which the
// shared list owns.
const Regex* learning_pattern(std::string_view skill)
{
    for (const auto& [name, re] : learning_patterns())
        if (name == skill)
            return re.get();
    return nullptr;
}

// The list is written by hand, so a pattern added through the macro must be added here too or the
// check will not see it.
std::vector<BuiltInPattern> scan_pattern_sources()
{
    std::vector<BuiltInPattern> out = {
        {"word_pattern", std::string(WORD_SOURCE)},
        {"trailing_punctuation_pattern", std::string(TRAILING_PUNCTUATION_SOURCE)},
        {"white_space_pattern", std::string(WHITE_SPACE_SOURCE)},
        {"leading_article_pattern", std::string(LEADING_ARTICLE_SOURCE)},
        {"trailing_stops_pattern", std::string(TRAILING_STOPS_SOURCE)},
        {"alias_separator_pattern", std::string(ALIAS_SEPARATOR_SOURCE)},
    };
    for (std::string_view skill : {"read", "write", "swim"})
        out.push_back({"learning_pattern", learning_source(skill)});
    return out;
}

std::unordered_set<std::string> split_words(std::string_view text)
{
    std::unordered_set<std::string> out;
    std::size_t start = 0;
    // The end of the text closes the last word: in "mr ms" the second word runs from 3 to 5, then
    // start 6 ends the loop. Empty text, or a leading, trailing or doubled space, puts an empty
    // string in the set.
    while (start <= text.size()) {
        std::size_t space = text.find(' ', start);
        if (space == std::string_view::npos)
            space = text.size();
        out.emplace(text.substr(start, space - start));
        start = space + 1;
    }
    return out;
}

}
