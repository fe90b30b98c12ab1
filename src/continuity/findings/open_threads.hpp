#pragma once

// The reminders of plot threads the cards mark as still open.

#include <span>

#include "continuity/facts/facts.hpp"
#include "continuity/findings/rule_candidates.hpp"
#include "continuity/memory/memory_records.hpp"
#include "pattern/js_regex.hpp"

namespace mirefold::continuity {

// The scan's tests of a card text for open threads; each is compiled once, on first use.
// A line of its own reading "Status: open" or "Status: unresolved".
const pattern::Regex& open_thread_status_pattern();
// A line that begins "Plot thread:".
const pattern::Regex& plot_thread_line_pattern();
// Any double quotation mark or question mark.
const pattern::Regex& quote_or_question_pattern();

// One reminder per open-thread fact of the cards, in order, when the writer asked for reminders.
void check_open_threads(std::span<const Fact> thread_facts, const Preferences& preferences, CandidateList& candidates);

}
