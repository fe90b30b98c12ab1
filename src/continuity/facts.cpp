/*
 * Builds the evidence for a statement from its passage, with a short excerpt around the matched
 * text.
 */
#include "continuity/facts.hpp"

#include "pattern/js_regex.hpp"

namespace mirefold::continuity {

pattern::Span evidence_excerpt_span(std::string_view text, std::string_view matched)
{
    const std::size_t found = text.find(matched);
    // Matched text that does not occur in the passage puts the excerpt at the passage's start.
    const std::size_t anchor = found == std::string_view::npos ? 0 : found;
    const std::size_t start = pattern::js_step_back(text, anchor, EXCERPT_UNITS_BEFORE);
    // The length counts from the excerpt's start, not from the match, so a long match can run past
    // the excerpt's end; matched_text still receives all of it.
    return {start, pattern::js_index_to_utf8(text, start, EXCERPT_UNITS)};
}

Evidence make_evidence(const Passage& passage, std::string_view matched, EntityRef entity, std::string_view certainty,
                       std::string_view note)
{
    // Without plain text the excerpt is empty.
    const std::string_view text = passage.plain_text ? std::string_view(*passage.plain_text) : std::string_view();
    const pattern::Span span = evidence_excerpt_span(text, matched);
    Evidence evidence;
    evidence.entity = std::move(entity);
    evidence.ref = passage.ref;
    evidence.source_type = passage.group;
    evidence.location = passage.location;
    evidence.source_digest = passage.source_digest;
    evidence.excerpt = text.substr(span.start, span.end - span.start);
    evidence.matched_text = matched;
    evidence.certainty = certainty;
    evidence.note = note;
    return evidence;
}

}
