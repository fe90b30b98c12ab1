#pragma once

// Reading the facts of one passage, sentence by sentence.

#include <string_view>

#include "continuity/facts/fact_context.hpp"

namespace mirefold::continuity {

inline constexpr std::uint64_t MAX_SCAN_SENTENCES = 20'000;
inline constexpr std::size_t MAX_SENTENCE_UNITS = 10'000;

// The facts of one source. Questions, hedges, lies, instruction-like passages and (unless the writer
// asked for them) reported accounts give none; a small pronoun context carries from sentence to
// sentence and into the next passage of the same document.
void extract_passage_facts(FactContext& context, const Passage& passage);

// Exactly "has father", "has mother", "father of" and "mother of".
bool is_parent_link_label(std::string_view label);

}
