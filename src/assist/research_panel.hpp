#pragma once

// The research panel's questions and answers: asking through the research tools or meaning search, and
// keeping the last few exchanges.

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "assist/meaning_search.hpp"
#include "research/research_index.hpp"

namespace mirefold::assist {

inline constexpr std::size_t RESEARCH_EXCHANGES_KEPT = 6;
inline constexpr std::size_t QUESTION_UNIT_LIMIT = 2'000;
inline constexpr std::string_view SELECTED_ANALYSIS = "Selected analysis";
inline constexpr std::string_view TOOLS_STOPPED = "The research tools stopped: ";
inline constexpr std::string_view MEANING_TURNED_OFF = "Meaning search was turned off before it answered. Ask again.";
inline constexpr std::size_t MEANING_RESULT_LIMIT = 20;

// Whether the text holds a phrase between double quotes, straight or curly, of at least one character.
[[nodiscard]] bool has_quoted_phrase(std::string_view text);
// Whether one item of the comma-separated kinds is exactly "manuscript".
[[nodiscard]] bool kinds_include_manuscript(std::string_view kinds);

// Whether the worker has read the passages of the installed index for this handle's generation.
[[nodiscard]] bool meaning_search_ready(const research::ResearchPanelState& panel, const assist::MeaningSearchHandle& meaning);

// Appends an exchange with the next sequence number, dropping the oldest beyond six, and empties
// the question box.
void push_research_exchange(research::ResearchPanelState& panel, std::string question, research::ExchangeState state);

// Back to a fresh question: the default scope of the manuscript root (of none before the first
// index), no exchanges, question, failure or copy notice, and the scope section closed. The
// exchange counter is kept, so that sequence numbers never repeat.
void reset_research_scope(research::ResearchPanelState& panel);

// Answers through the research tools at once, or sends the question to meaning search and keeps a
// pending exchange. A failure leaves the question in the box and its sentence in `status_text`.
// Writing requests never reach the worker: the tools give them the refusal answer.
void ask_research_question(research::ResearchPanelState& panel, std::string question, nlohmann::json arguments,
                           assist::MeaningSearchHandle* meaning);

// Once per frame before the panel is drawn: without a handle every waiting question fails; with
// one, the worker is asked to read the index's passages whenever their content or the worker
// changed, and each reply completes its waiting exchange, ranked with the word search.
void update_meaning_exchanges(research::ResearchPanelState& panel, const research::ResearchIndexKey& current_key,
                              assist::MeaningSearchHandle* meaning);

}
