/*
 * Builds one context from the registry, input and preferences, then hands it to
 * extract_passage_facts for each passage in order, so facts gather in passage order.
 */
#include "continuity/facts/fact_reading.hpp"

#include "continuity/facts/passage_facts.hpp"
#include "continuity/facts/templates.hpp"

namespace mirefold::continuity {

FactContext read_scan_facts(const EntityRegistry& registry, const ScanInput& input, const PassageSet& passages,
                            const Preferences& preferences)
{
    FactContext context = build_name_pattern(registry, input, preferences);
    for (const Passage& passage : passages.passages)
        extract_passage_facts(context, passage);
    return context;
}

}
