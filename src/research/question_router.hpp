#pragma once

// Routing a research question to the tool calls that answer it, by what the question asks and the scope the
// writer chose.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/result.hpp"
#include "research/passage_index.hpp"
#include "research/snapshot.hpp"
#include "research/thesaurus.hpp"
#include "research/tool_calls.hpp"

namespace mirefold::research {

inline constexpr std::size_t MAX_QUESTION_UNITS = 2000;
inline constexpr std::size_t MAX_SEARCH_QUERY_UNITS = 500;
inline constexpr std::string_view QUESTION_TOO_LONG = "Keep the question under 2,000 characters.";
inline constexpr std::string_view SEARCH_TEXT_MISSING = "Type the words, name or phrase to search for.";
inline constexpr std::string_view RELATION_ENTITY_UNCLEAR =
    "Choose the entity in the relationship selector; that name is missing or ambiguous.";
inline constexpr std::string_view THESAURUS_NEEDS_ONE_WORD = "Choose one word for the local thesaurus.";

// One research tool call the router asks for; the tool runner makes it.
struct PlannedCall {
    std::string tool;
    // Keys in sorted order.
    nlohmann::json arguments;
    friend bool operator==(const PlannedCall&, const PlannedCall&) = default;
};

// What the router decided for one question: the mode and the tool calls to make, in order
// (none for "refusal" and "help"); the thesaurus route also names the word and its entry.
struct ResearchRoute {
    std::string mode;
    std::vector<PlannedCall> calls;
    std::optional<std::string> thesaurus_term;
    std::optional<ThesaurusEntry> thesaurus;
    friend bool operator==(const ResearchRoute&, const ResearchRoute&) = default;
};

// The one fixed explanation of an answer mode; an unknown word explains a search.
std::string_view research_explanation(std::string_view mode);

// Form and tool argument values, which may be of any JSON type. Set: true, a number other than
// zero, a string of at least one character, any array or object.
[[nodiscard]] bool value_is_set(const nlohmann::json* value);
std::optional<nlohmann::json> value_if_set(const nlohmann::json* value);
double value_as_number(const nlohmann::json& value);
nlohmann::json number_value(double x);
std::optional<std::string> form_text_value(const nlohmann::json& form, std::string_view key);

// Refuses writing requests, reads the scope, page and mode, and builds the arguments of the route's
// tool calls; the texts of a question that cannot be routed are returned as errors.
[[nodiscard]] Result<ResearchRoute> route_research_question(const ResearchSnapshot& snapshot, std::string_view question,
                                                            const nlohmann::json& form);

// Routes the question and makes the route's tool calls in order; a writing or wording request is
// the refusal answer, never an error, and the first failing call's sentence ends the question.
[[nodiscard]] Result<ResearchAnswer> answer_research_question(const ResearchSnapshot& snapshot,
                                                              const PassageIndex& index, std::string_view question,
                                                              const nlohmann::json& form);

}
