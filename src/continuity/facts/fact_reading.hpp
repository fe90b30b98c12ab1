#pragma once

// Reading the facts of every source of a scan.

#include "continuity/facts/fact_context.hpp"
#include "continuity/scan/passage_modes.hpp"

namespace mirefold::continuity {

// Every source's facts, in source order, into a context built for the scan's registry.
FactContext read_scan_facts(const EntityRegistry& registry, const ScanInput& input, const PassageSet& passages,
                            const Preferences& preferences);

}
