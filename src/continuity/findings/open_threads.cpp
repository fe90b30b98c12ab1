/*
 * Supplies the card text patterns for open threads and turns each open-thread fact into a
 * reminder.
 */
#include "continuity/findings/open_threads.hpp"

#include <fmt/format.h>

namespace mirefold::continuity {

const pattern::Regex& open_thread_status_pattern()
{
    // The pointer is allocated once and not freed, so the returned reference stays valid even
    // while other static objects are destroyed at exit. Case is ignored and one closing "." or "!"
    // is allowed: "status: Open!" matches, "Status: open for now" does not.
    static const pattern::RegexPtr& compiled = *new const pattern::RegexPtr(pattern::compile_js_regex(R"re((?:^|\n)Status:\s*(?:open|unresolved)\s*[.!]?\s*(?:$|\n))re", "i"));
    return *compiled;
}

const pattern::Regex& plot_thread_line_pattern()
{
    static const pattern::RegexPtr& compiled = *new const pattern::RegexPtr(pattern::compile_js_regex(R"re((?:^|\n)Plot thread:)re", "i"));
    return *compiled;
}

const pattern::Regex& quote_or_question_pattern()
{
    static const pattern::RegexPtr& compiled = *new const pattern::RegexPtr(pattern::compile_js_regex(R"re([“”"?])re", "u"));
    return *compiled;
}

void check_open_threads(std::span<const Fact> thread_facts, const Preferences& preferences, CandidateList& candidates)
{
    if (!preferences.open_threads)
        return;
    // The facts arrive already selected, so no status is tested here.
    for (const Fact& fact : thread_facts)
        push_candidate(candidates, "open thread", "openThreads", fact.subject, {fact},
                       fmt::format("Open plot thread recorded: {}", fact.subject.title),
                       "Your own record marks this thread open or unresolved. This is a reminder to review its status, "
                       "not a claim that it must be resolved.");
}

}
