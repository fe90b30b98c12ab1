#pragma once

// The services the fact readers store through: the running context of a document, date phrases, gender and
// the one way into the fact list.

#include <optional>
#include <string>
#include <string_view>

#include "continuity/facts/fact_context.hpp"

namespace mirefold::continuity {

inline constexpr std::size_t RUNNING_CONTEXT_UNITS = 3'200;

// The text of the same document's manuscript passages before this one (at most the last 3,200
// UTF-16 units), advanced past this passage. A gap, another document, a card or a link starts over.
std::string rolling_passage_context(FactContext& context, const Passage& passage);

// The date, season, story day or named event that the text opens with ("In 1850,", "On Day 12,",
// "At the Siege of Harrow,"), also after a comma or semicolon inside it.
std::optional<EntityRef> read_date_phrase(FactContext& context, std::string_view text);

// "m", "f" or nothing, from the gendered words of the entity's names and card; once per entity.
std::optional<std::string> infer_entity_gender(FactContext& context, std::string_view entity_id);

// The one way into the fact list: at most 12,000 facts (then the scan is truncated), a missing id
// generated, a missing certainty or mode given its default.
void store_fact(FactContext& context, Fact fact);

void store_attribute_change(FactContext& context, const Passage& passage, bool reported, EntityRef subject,
                            std::string_view attribute, EntityRef object, bool by_magic, std::string_view matched);

// The document a passage belongs to: its file id when it has one, else its ref.
std::string_view passage_document_key(const Passage& passage);

}
