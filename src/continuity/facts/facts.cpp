/*
 * Cuts the excerpt around a matched text and packs it with the passage's origin into an Evidence
 * record; a passage without plain text gives an empty excerpt but keeps the matched text.
 */
#include "continuity/facts/facts.hpp"

#include "core/text_offsets.hpp"
#include "pattern/js_regex.hpp"

namespace mirefold::continuity {

pattern::Span evidence_excerpt_span(std::string_view text, std::string_view matched)
{
    const std::size_t found = text.find(matched);
    const std::size_t anchor = found == std::string_view::npos ? 0 : found;
    // The forward length counts from this start, not from the match. A match at unit 500 gives an
    // excerpt from 320 to 1,320, so a match longer than 820 units is cut short.
    const core::ByteOffset start = core::utf16_step_back_including_straddler(text, core::ByteOffset{anchor}, EXCERPT_UNITS_BEFORE);
    return {core::to_size(start), core::to_size(core::utf16_advance_including_straddler(text, start, EXCERPT_UNITS))};
}

Evidence make_evidence(const Passage& passage, std::string_view matched, EntityRef entity, std::string_view certainty,
                       std::string_view note)
{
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
