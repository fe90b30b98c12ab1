/*
 * Reads a typed question with regular expressions and turns it into an intent, a scope, a search
 * term, a quoted phrase or a page. The functions keep no state between calls apart from compiled
 * patterns. Resolving the scope also returns the question with the scope phrase cut out, and that
 * remainder is the kind of text the term lookup takes as `rest`. Values from the JSON form are
 * fallbacks: wording in the question wins over them.
 */
#include "research/question_patterns.hpp"

#include <algorithm>
#include <vector>

#include "core/chars.hpp"
#include "core/text_offsets.hpp"
#include "pattern/js_regex.hpp"
#include "pattern/tokens.hpp"

namespace mirefold::research {

namespace {

constexpr std::string_view SINGLE_WORD_SOURCE = R"re(^[\p{L}’'-]{1,60}$)re";
constexpr std::size_t MAX_COUNTED_PHRASE_UNITS = 200;

// Applied once each, from top to bottom, and the order matters: the verb pattern is anchored to
// the end, so the punctuation and the place must go first. "the word storm used in chapter two?"
// loses "?", then " in chapter two", then " used", then "the word ", leaving "storm".
constexpr std::string_view STRIP_PATTERNS[][2] = {
    {R"re([?.!]+\s*$)re", ""},
    {R"re(\s+(?:in|on|across|throughout|within)\b[\s\S]*$)re", "i"},
    {R"re(\s+(?:mentioned|used|said|written|named|appear(?:s|ed)?|occur(?:s|red)?|(?:show|shows|showed|come|comes|came)\s+up)\s*$)re", "i"},
    {R"re(^\s*(?:is|are|was|were|does|do|did|has|have|had)\s+)re", "i"},
    {R"re(^\s*(?:I|we|you)\s+(?:use|used|say|said|write|wrote|mention|mentioned)\s+)re", "i"},
    {R"re(^\s*(?:the\s+)?(?:word|phrase|name)s?\s+)re", "i"},
    {R"re(^\s*(?:the|a|an)\s+)re", "i"},
};

bool matches(std::string_view source, std::string_view flags, std::string_view text)
{
    return pattern::js_is_match(*pattern::cached_js_regex(source, flags), text);
}

std::optional<pattern::Captures> first_match(std::string_view source, std::string_view flags, std::string_view text)
{
    return pattern::js_captures(*pattern::cached_js_regex(source, flags), text);
}

std::optional<std::string> group_text(std::string_view source, std::string_view flags, std::string_view text)
{
    const auto caps = first_match(source, flags, text);
    if (!caps)
        return std::nullopt;
    return std::string(pattern::js_capture_text(*caps, text, 1));
}

// A form that is not an object, a missing key, a non-string and an empty string all give nullopt,
// so callers can fall back with one test. The type check must come before `get_ref`, which throws
// on another type.
std::optional<std::string> form_string(const nlohmann::json& form, const char* key)
{
    if (!form.is_object())
        return std::nullopt;
    const auto value = form.find(key);
    if (value == form.end() || !value->is_string() || value->get_ref<const std::string&>().empty())
        return std::nullopt;
    return value->get<std::string>();
}

// The result can be an empty string when nothing is left after stripping; question_term skips it.
// The length limit applies after stripping, and a phrase of exactly 200 UTF-16 units is kept.
std::optional<std::string> counted_phrase(std::string_view rest)
{
    if (!matches(COUNT_QUESTION_PATTERN, "i", rest))
        return std::nullopt;
    std::string phrase = group_text(COUNT_REMAINDER_PATTERN, "i", rest).value_or("");
    for (const auto& [source, flags] : STRIP_PATTERNS)
        phrase = strip_with_pattern(phrase, source, flags);
    phrase = std::string(core::trim_unicode_white(phrase));
    if (core::utf16_length(phrase) > MAX_COUNTED_PHRASE_UNITS)
        return std::nullopt;
    return phrase;
}

}

// classify_question_intent does not test these patterns, so a caller has to ask this separately.
bool is_writing_request(std::string_view question)
{
    return matches(WRITING_REQUEST_PATTERN, "i", question) || matches(WORDING_ADVICE_PATTERN, "i", question);
}

std::string classify_question_intent(std::string_view question)
{
    // The first match wins, so the order settles questions that fit several patterns. A count
    // question is "lexical" even if it also reads as a search, while the broader lexical pattern
    // is tried last.
    static constexpr std::pair<std::string_view, std::string_view> INTENTS[] = {
        {THESAURUS_INTENT_PATTERN, "thesaurus"}, {COUNT_QUESTION_PATTERN, "lexical"},
        {SEARCH_INTENT_PATTERN, "search"},       {GRAPH_INTENT_PATTERN, "graph"},
        {CONTEXT_INTENT_PATTERN, "context"},     {LEXICAL_INTENT_PATTERN, "lexical"},
    };
    for (const auto& [source, mode] : INTENTS)
        if (matches(source, "i", question))
            return std::string(mode);
    return "help";
}

bool question_matches(std::string_view pattern_source, std::string_view text)
{
    return matches(pattern_source, "i", text);
}

Result<ScopedQuestion> resolve_scope_phrase(const ResearchSnapshot& snapshot, std::string_view question,
                                            const nlohmann::json& form)
{
    const std::string default_scope = form_string(form, "scopeId").value_or(snapshot.manuscript_id);
    auto caps = first_match(SCOPE_QUOTE_PATTERN, "i", question);
    if (!caps)
        caps = first_match(SCOPE_PHRASE_PATTERN, "i", question);
    if (!caps)
        return ScopedQuestion{default_scope, std::string(question)};
    const std::string title =
        pattern::unicode_lower(core::trim_unicode_white(pattern::js_capture_text(*caps, question, 1)));
    const SnapshotScope* found = nullptr;
    std::size_t count = 0;
    for (const SnapshotScope& scope : snapshot.scopes)
        if (pattern::unicode_lower(scope.title) == title) {
            found = &scope;
            ++count;
        }
    // No match and duplicate titles, compared without case, both fail: a shared title cannot tell
    // which scope is meant. There is no fallback to the default scope once the question names one.
    if (count != 1)
        return std::unexpected(std::string(SCOPE_NAME_MESSAGE));
    const std::string_view whole = pattern::js_capture_text(*caps, question, 0);
    std::string rest(question);
    // `rest` starts as a copy of the question, so the matched text is found in it.
    rest.erase(rest.find(whole), whole.size());
    return ScopedQuestion{found->id, std::move(rest)};
}

// Removes the first match only and joins what lies on either side, without trimming. Text without
// a match comes back unchanged.
std::string strip_with_pattern(std::string_view text, std::string_view pattern_source, std::string_view flags)
{
    const auto caps = first_match(pattern_source, flags, text);
    if (!caps || !(*caps)[0])
        return std::string(text);
    const pattern::Span whole = *(*caps)[0];
    return std::string(text.substr(0, whole.start)).append(text.substr(whole.end));
}

// A quoted phrase is returned as it stands, even if empty; only a name taken from the pattern is
// trimmed.
std::optional<std::string> relation_target_name(const std::optional<std::string>& quoted, std::string_view text)
{
    if (quoted)
        return quoted;
    const auto name = group_text(RELATION_PATTERN, "i", text);
    if (!name)
        return std::nullopt;
    return std::string(core::trim_unicode_white(*name));
}

bool is_single_word(std::string_view text)
{
    // Compiled on the first call and reused. "well-known" passes; an empty text, a digit or a
    // space fails.
    static const pattern::RegexPtr single_word =
        pattern::compile_reader_regex_or_die(SINGLE_WORD_SOURCE, "single-word pattern");
    return pattern::js_is_match(*single_word, text);
}

std::optional<std::string> question_quoted_phrase(std::string_view text)
{
    return group_text(QUOTE_PATTERN, "", text);
}

std::string question_term(std::string_view rest, const nlohmann::json& form)
{
    // In order of priority, with the form's term last. All four are worked out before the loop,
    // and an empty one passes its turn to the next.
    const std::optional<std::string> choices[] = {question_quoted_phrase(rest), counted_phrase(rest),
                                                  group_text(WORD_AFTER_PATTERN, "iu", rest),
                                                  form_string(form, "term")};
    for (const auto& choice : choices)
        if (choice && !choice->empty())
            return std::string(core::trim_unicode_white(*choice));
    return {};
}

// The page stays text as matched; it is not converted to a number or checked against a range.
std::optional<std::string> question_page(std::string_view question)
{
    return group_text(PAGE_PATTERN, "i", question);
}

}
