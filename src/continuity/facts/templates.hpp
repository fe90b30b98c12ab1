#pragma once

// The fact templates of a scan, with their placeholders filled from the registry's names.

#include <string_view>

#include "continuity/entities/entity_registry.hpp"
#include "continuity/facts/fact_context.hpp"
#include "continuity/memory/memory_records.hpp"
#include "continuity/scan/scan_input.hpp"

namespace mirefold::continuity {

inline constexpr std::size_t MAX_NAME_ALTERNATION = 4'000;

// "he", "she", "her" or "his" standing alone, in either initial case.
inline constexpr std::string_view PRONOUN_PATTERN = "(?<![\\p{L}])(?:[Ss]he|[Hh]e|[Hh]er|[Hh]is)(?![\\p{L}])";

// The scan's fact reading state, with the placeholders built from the registry's names: the longest
// names are tried first, and beyond 4,000 names the scan is marked truncated.
FactContext build_name_pattern(const EntityRegistry& registry, const ScanInput& input, const Preferences& preferences);

// The template with its «KEY» tokens replaced, looked up once per scan for each (template, word) in
// the process-wide pattern cache. The word picks the colour context of «ED» and «C» ("eyes",
// "hair") and is what «WORD» inserts.
pattern::RegexPtr expand_template(FactContext& context, std::string_view template_text, std::string_view word,
                                  std::string_view flags);

}
