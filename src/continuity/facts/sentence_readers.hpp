#pragma once

// The sentence readers that find story facts in one readable sentence.

#include "continuity/facts/fact_context.hpp"

namespace mirefold::continuity {

// The entity kind of the people of a story.
inline constexpr std::string_view CHARACTER_KIND = "character";

// The story facts of one readable sentence, family by family in a fixed order, each family gated by
// the writer's switches and a cheap cue test before its templates run.
void extract_sentence_facts(PassageFactContext& passage, SentenceInput& sentence);

// The subject text of a possessive match: without a final "'s" or "’s".
std::string_view strip_possessor(std::string_view text);

}
