#pragma once

// Reading eye and hair colours from the free phrases of a sentence.

#include "continuity/facts/fact_context.hpp"

namespace mirefold::continuity {

// The eye and hair colours that free phrases of one sentence give ("her dark hair", "the red-haired
// Tom", "Mara, a tall grey-eyed woman"), appended to the scan's colour facts. A colour whose owner is
// a pronoun no one could be found for goes to the pronoun linker instead, when nearby context for
// pronouns is allowed.
void read_colour_statements(PassageFactContext& passage, SentenceInput& sentence);

}
