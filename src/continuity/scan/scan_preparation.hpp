#pragma once

// The passages and entity registry a scan prepares before it reads any fact.

#include <vector>

#include "continuity/entities/alias_reader.hpp"
#include "continuity/entities/entity_registry.hpp"
#include "continuity/memory/memory_records.hpp"
#include "continuity/scan/passage_modes.hpp"
#include "continuity/scan/scan_input.hpp"

namespace mirefold::continuity {

// The scan's passages and its entity registry, built in the scan's order: the card texts' narrator
// lines first (they decide which points of view are unreliable), then the passages, then the registry.
struct ScanPreparation {
    PassageSet passages;
    EntityRegistry registry;
};

ScanPreparation prepare_scan_passages(const ScanInput& input, const std::vector<SavedAlias>& saved,
                                      const Preferences& preferences, const PassageReuseMap* earlier);

}
