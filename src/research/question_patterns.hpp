#pragma once

// Reading a research question: the fixed patterns that tell what it asks, and the scope, term and page it
// names.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/result.hpp"
#include "research/snapshot.hpp"

namespace mirefold::research {

// The fixed question patterns, in the ECMAScript syntax of the pattern layer.
inline constexpr std::string_view WRITING_REQUEST_PATTERN =
    R"re(\b(write|rewrite|draft|compose|continue|generate|invent|finish|expand|paraphrase|translate|polish|rephrase|ghostwrite)\b[\s\S]*\b(scene|chapter|paragraph|dialogue|dialog|story|prose|sentence|passage|ending|opening|manuscript|poem|text)\b|^\s*(?:(?:please|can you|could you|give me|make me|i(?:['’]d| would) like|i want|i need)[\s,]+)?(?:a|an|another|one more|some)\s+(?:new\s+|short\s+)?(story|scene|dialogue|paragraph)\s+(?:about|where|in which)\b)re";
inline constexpr std::string_view WORDING_ADVICE_PATTERN =
    R"re(\b(?:less|more)\s+\w+\s+(?:word|phrase|way)\b|\b(?:better|nicer|stronger|different|other)\s+(?:word|phrase|wording|way to say)\b|\bhow (?:should|could|can|would) I (?:say|phrase|word)\b|\b(?:reword|rephrase|improve|fix)\s+(?:this|my|the)\s+(?:sentence|line|wording)\b|\bin this sentence\b)re";
inline constexpr std::string_view THESAURUS_INTENT_PATTERN = R"re(\b(synonyms?|alternatives?|thesaurus)\b)re";
inline constexpr std::string_view COUNT_QUESTION_PATTERN =
    R"re(\b(?:how\s+many\s+times|how\s+often|number\s+of\s+(?:times|mentions|uses)|count)\b)re";
inline constexpr std::string_view SEARCH_INTENT_PATTERN = R"re(^\s*(?:search|find|look up)\b|\bwhere\b|\bmention(?:s|ed)?\b)re";
inline constexpr std::string_view GRAPH_INTENT_PATTERN =
    R"re(\b(characters?|locations?|connections?|linked|relationships?|world|entities)\b)re";
inline constexpr std::string_view CONTEXT_INTENT_PATTERN = R"re(\b(context|excerpt|source|passages?)\b)re";
inline constexpr std::string_view LEXICAL_INTENT_PATTERN =
    R"re(\b(count|times|often|occurrences?|frequency|frequent|repeated|echo|words?|vocabulary)\b)re";
inline constexpr std::string_view SCOPE_QUOTE_PATTERN = R"re(\b(?:folder|document|file)\s+["“]([^"”]+)["”])re";
inline constexpr std::string_view SCOPE_PHRASE_PATTERN =
    R"re(\b(?:folder|document|file)\s+([^?.!]+?)(?=\s+on\s+(?:that\s+)?page\b|[?.!]|$))re";
inline constexpr std::string_view PAGE_PATTERN = R"re(\bpage\s+(\d+)\b)re";
inline constexpr std::string_view QUOTE_PATTERN = R"re(["“]([^"”]+)["”])re";
inline constexpr std::string_view COUNT_REMAINDER_PATTERN =
    R"re(\b(?:how\s+many\s+times|how\s+often|number\s+of\s+(?:times|mentions|uses)(?:\s+of)?|count)\b([\s\S]*)$)re";
inline constexpr std::string_view WORD_AFTER_PATTERN = R"re(\b(?:word|count|for)\s+([\p{L}’'-]+))re";
inline constexpr std::string_view SEARCH_PREFIX_PATTERN = R"re(^\s*(?:search(?:\s+for)?|find|look up)\s+)re";
inline constexpr std::string_view RELATION_PATTERN =
    R"re(\b(?:connections? to|linked to|relationships? (?:of|for|to))\s+(?:the\s+)?([^?.!]+)(?:[?.!]|$))re";
inline constexpr std::string_view ENTITY_PAGE_PATTERN = R"re(\b(characters?|entities|locations?)\b.*\bpage\b)re";
inline constexpr std::string_view RELATIONSHIP_WORD_PATTERN = R"re(\b(connections?|linked|relationships?)\b)re";
inline constexpr std::string_view CHARACTER_PATTERN = R"re(\bcharacters?\b)re";
inline constexpr std::string_view LOCATION_PATTERN = R"re(\blocations?\b)re";

inline constexpr std::string_view SCOPE_NAME_MESSAGE =
    "That scope name is missing or ambiguous. Choose its full path in the scope selector.";

struct ScopedQuestion {
    std::string scope_id;
    // The question with its scope phrase taken out, or the whole question.
    std::string rest;
    friend bool operator==(const ScopedQuestion&, const ScopedQuestion&) = default;
};

// A request to write, rewrite or reword prose, which the research engine always refuses.
[[nodiscard]] bool is_writing_request(std::string_view question);
// "thesaurus", "lexical", "search", "graph", "context" or "help".
std::string classify_question_intent(std::string_view question);
// Whether the pattern, compiled with the flag "i", matches anywhere in the text.
[[nodiscard]] bool question_matches(std::string_view pattern_source, std::string_view text);
// The scope a folder, document or file named in the question stands for, with that phrase removed.
[[nodiscard]] Result<ScopedQuestion> resolve_scope_phrase(const ResearchSnapshot& snapshot, std::string_view question,
                                                          const nlohmann::json& form);
// The text with the first match removed, or unchanged.
std::string strip_with_pattern(std::string_view text, std::string_view pattern_source, std::string_view flags);
std::optional<std::string> relation_target_name(const std::optional<std::string>& quoted, std::string_view text);
[[nodiscard]] bool is_single_word(std::string_view text);
// Group 1 of the first quoted phrase, untrimmed.
std::optional<std::string> question_quoted_phrase(std::string_view text);
// The word or phrase to count or look up: quoted, counted, the word after, or the form's "term".
std::string question_term(std::string_view rest, const nlohmann::json& form);
// The page number named in the question, as its digits.
std::optional<std::string> question_page(std::string_view question);

}
